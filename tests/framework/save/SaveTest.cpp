/*
 * Checks the save path from record to bytes and back, using wrappers that keep the data in memory.
 * Saving appends four check bytes to the JSON text, and loading must reject bytes that do not
 * match them. A wrapper that refuses writes shows how a chain of targets stops, and the last test
 * follows the kvSave::Get pointer through two overlapping instances.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "framework/save/kvSave.h"
#include "tests/support/LogCapture.h"

namespace {

struct Progress : kvSerializable {
    int level = 0;
    std::string name;
    Progress() {
        _AddField("level", level);
        _AddField("name", name);
    }
};

// Refuses every write, and counts them.
struct FailingWrapper : kvSaveRWWrapper {
    int saves = 0;
    bool Save(std::vector<uint8_t>&) override {
        ++saves;
        return false;
    }
    bool Load(std::vector<uint8_t>&) override { return false; }
};

}  // namespace

TEST(Save, VectorRoundTripWithIntegrity) {
    std::vector<uint8_t> bytes;
    // The wrapper works on the caller's vector, which is why the tests can inspect or damage bytes
    // between save and load.
    kvSaveRWWrapperVector wrapper(bytes);
    Progress p;
    p.level = 17;
    p.name = "seventeen";
    ASSERT_TRUE(kvSave::Save(wrapper, p));
    // The stored form is the JSON text and 4 check bytes, nothing else.
    std::string text(bytes.begin(), bytes.end() - 4);
    EXPECT_EQ(text.front(), '{');
    EXPECT_NE(text.find("\"level\":17"), std::string::npos);

    Progress back;
    ASSERT_TRUE(kvSave::Load(wrapper, back));
    EXPECT_EQ(back.level, 17);
    EXPECT_EQ(back.name, "seventeen");
}

TEST(Save, EveryChangedByteFailsTheCheck) {
    std::vector<uint8_t> bytes;
    kvSaveRWWrapperVector wrapper(bytes);
    Progress p;
    p.level = 3;
    ASSERT_TRUE(kvSave::Save(wrapper, p));
    const std::vector<uint8_t> good = bytes;
    for (size_t i = 0; i < good.size(); ++i) {
        bytes = good;
        // Flips one bit, in the check bytes too. In a letter this only swaps the case, 'l'
        // becoming 'L', so the text can remain valid JSON and the check has to catch it.
        bytes[i] ^= 0x20;
        Progress back;
        back.level = -1;
        EXPECT_FALSE(kvSave::Load(wrapper, back)) << i;
        EXPECT_EQ(back.level, -1);
    }
    // Lengths 0 to 3 cannot even hold the check value.
    for (size_t n = 0; n < 4; ++n) {
        bytes.assign(good.begin(), good.begin() + static_cast<long>(n));
        Progress back;
        EXPECT_FALSE(kvSave::Load(wrapper, back));
    }
}

TEST(Save, MultiWrapperStopsAtFirstFailureAndCannotLoad) {
    engine::LogCapture log;
    std::vector<uint8_t> first, last = {1, 2, 3};
    kvSaveRWWrapperVector a(first), c(last);
    FailingWrapper b;
    kvSaveRWMultiWrapper multi;
    // The refusing wrapper sits in the middle: the target before it has been written, the one
    // after it must keep its old bytes.
    multi.Add(&a);
    multi.Add(&b);
    multi.Add(&c);
    Progress p;
    EXPECT_FALSE(kvSave::Save(multi, p));
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(b.saves, 1);
    EXPECT_EQ(last, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(log.Count("error saving kvSaveData"), 1);
    EXPECT_FALSE(kvSave::Load(multi, p));
    EXPECT_EQ(log.Count("only write is supported"), 1);
}

TEST(Save, SecondInstanceTakesOver) {
    engine::LogCapture log;
    {
        kvSave first;
        EXPECT_EQ(kvSave::Get, &first);
        {
            kvSave second;
            EXPECT_EQ(kvSave::Get, &second);
            EXPECT_TRUE(log.Contains("already existing singleton"));
        }
    }
    // The inner instance is destroyed first, then the outer one; after both, no stale pointer may
    // remain.
    EXPECT_EQ(kvSave::Get, nullptr);
}
