// The debug-only invariant checks of the sanitizer builds fire: each test breaks an invariant the
// way only a bug of ours could (no public call can) and expects the abort with its message. The
// other builds compile the checks out, and these tests with them.
#include <gtest/gtest.h>

#include <utility>

#include "engine/actions/Scheduler.h"
#include "engine/scene/Node.h"
#include "tests/engine/EngineTestUtil.h"

#ifdef SPANWISE_VALIDATE

namespace engine {
struct SchedulerTestAccess {
    static void SwapFirstTwoUpdates(Scheduler& s) { std::swap(s._updates[0], s._updates[1]); }
};
}  // namespace engine

using namespace engine;

namespace {

class Meddler : public Node {
public:
    static Meddler* create() { return engine::Create<Meddler>(); }
    void PointParentAt(Node* other) { _parent = other; }
};

// An update list whose first two entries were swapped behind the scheduler's back, then a frame.
void RunOutOfOrderScheduler() {
    Scheduler s;
    int a = 0;
    int b = 0;
    s.ScheduleUpdate(&a, 0, false, [](float) {});
    s.ScheduleUpdate(&b, 1, false, [](float) {});
    SchedulerTestAccess::SwapFirstTwoUpdates(s);
    s.Update(0.1f);
}

// A child told it belongs to another node, then one more child for its parent.
void AddBesideAMisparentedChild() {
    Node* parent = Node::Create();
    Node* stranger = Node::Create();
    Meddler* child = Meddler::create();
    parent->AddChild(child);
    child->PointParentAt(stranger);
    parent->AddChild(Node::Create());
}

}  // namespace

TEST(ValidateDeathTest, SchedulerUpdatesOutOfOrderAbortAtTheSweep) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(RunOutOfOrderScheduler(), "invariant broken: scheduler updates out of priority and arrival order");
}

TEST(ValidateDeathTest, ChildWhoseParentIsAnotherNodeAbortsAtTheNextChange) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(AddBesideAMisparentedChild(), "invariant broken: a child whose parent is not its node");
}

#endif  // SPANWISE_VALIDATE
