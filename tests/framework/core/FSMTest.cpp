/*
 * Records the callbacks of a small kvFSM subclass as strings, so the tests can compare their exact
 * order with a written list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/kvFSM.h"

namespace {

enum EState { NONE = -1, A = 0, B = 1 };

class Machine : public kvFSM<EState> {
public:
    Machine() : kvFSM<EState>(NONE) {}
    void BeginState(EState s) override { calls.push_back("begin " + std::to_string(s)); }
    void EndState(EState s) override { calls.push_back("end " + std::to_string(s)); }
    void UpdateState(EState s, float dt) override {
        (void)dt;
        calls.push_back("update " + std::to_string(s));
    }
    std::vector<std::string> calls;
};

}  // namespace

TEST(FSMTest, TransitionsEndTheOldStateEvenTheInitialOne) {
    Machine m;
    EXPECT_EQ(m.GetState(), NONE);
    m.UpdateFSM(0.5f);
    m.SetState(A);
    EXPECT_EQ(m.GetTimeInState(), 0.0f);
    m.UpdateFSM(0.25f);
    m.SetState(B);
    EXPECT_EQ(m.GetState(), B);
    EXPECT_EQ(m.GetPreviousState(), A);
    // NONE gets an update and an end but no begin: the constructor puts the machine in -1
    // silently, while leaving it for 0 runs the usual end hook.
    const std::vector<std::string> expected = {"update -1", "end -1", "begin 0", "update 0", "end 0", "begin 1"};
    EXPECT_EQ(m.calls, expected);
}

TEST(FSMTest, SettingTheCurrentStateDoesNothing) {
    Machine m;
    m.SetState(A);
    m.UpdateFSM(0.75f);
    m.calls.clear();
    m.SetState(A);
    EXPECT_TRUE(m.calls.empty());
    EXPECT_FLOAT_EQ(m.GetTimeInState(), 0.75f);
    // The repeated request must not shift A into the previous state, which would lose NONE.
    EXPECT_EQ(m.GetPreviousState(), NONE);
}
