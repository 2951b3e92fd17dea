#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <string>

#include "engine/platform/Application.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/support/LogCapture.h"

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

// Faults carry a level: bad input or data is a warning, a failure the player sees an error; a
// warning or error no capture records fails the test that logged it.
TEST(Log, FaultsHaveALevelAndAnUncapturedOneFailsTheTest) {
    {
        engine::LogCapture log;
        EXPECT_EQ(engine::TextureCache::Get().AddImage("no such picture.png"), nullptr);
        EXPECT_EQ(log.LevelOf("could not load texture no such picture.png"), engine::LogLevel::Warning);
        engine::HeadlessBackend backend;
        struct Refusing : engine::Application {
            bool ApplicationDidFinishLaunching() override { return false; }
        } app;
        EXPECT_FALSE(backend.Start(app));
        EXPECT_EQ(log.LevelOf("application did not launch"), engine::LogLevel::Error);
        // The cache remembers the failed file and would not log it again in this process.
        engine::TextureCache::Get().RemoveAllTextures();
    }
    EXPECT_NONFATAL_FAILURE(engine::LogWarning("t", "a stray warning"), "unexpected log line W/t: a stray warning");
    EXPECT_NONFATAL_FAILURE(engine::LogError("t", "a stray error"), "unexpected log line E/t: a stray error");
    engine::Log("t", "plain information passes");
}
