#include "engine/Log.h"

#include <gtest/gtest.h>

#include <string>

TEST(Log, CaptureSeesFormattedLinesAndStopsWhenDestroyed) {
    auto* capture = new engine::LogCapture();
    engine::Log("grid", "invalid GetIsland(%d/%d,%d/%d)", 12, 10, 3, 8);
    std::string longText(5000, 'x');
    engine::Log("t", "%s", longText.c_str());
    EXPECT_EQ(capture->Count("invalid GetIsland(12/10,3/8)"), 1);
    EXPECT_EQ(capture->Entries()[0].tag, "grid");
    EXPECT_EQ(capture->Entries()[1].message.size(), 5000u);
    delete capture;
    engine::LogCapture later;
    EXPECT_FALSE(later.Contains("invalid GetIsland(12/10,3/8)"));
}
