/*
 * Tests how EventDispatcher orders listeners and copes with changes to its list while an event is
 * going out, and how the view turns raw input into events. Events enter in two ways: directly
 * through DispatchEvent or DispatchCustomEvent, or through the view's Handle methods, which also
 * convert coordinates. Listeners write to a vector or variable in the test, and the order tests
 * compare the exact sequence, so a missing, doubled or misplaced call shows up.
 */
#include <string>
#include <vector>

#include "engine/platform/EventDispatcher.h"
#include "tests/engine/EngineTestUtil.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::ExpectNear;

namespace {

// Makes a listener that appends name to log on each key press; the caller registers it. The name
// is copied but log is held by pointer, so no key event may arrive once the vector is gone.
EventListenerKeyboard* KeyLogger(std::vector<std::string>* log, const std::string& name) {
    auto* l = EventListenerKeyboard::Create();
    l->onKeyPressed = [log, name](EKeyCode, Event*) { log->push_back(name); };
    return l;
}

}  // namespace

TEST_F(EngineTest, ListenersRunInPriorityOrderWithSceneGraphInTheMiddle) {
    auto& d = Director::Get().GetEventDispatcher();
    std::vector<std::string> log;
    d.AddEventListenerWithFixedPriority(KeyLogger(&log, "p5"), 5);
    d.AddEventListenerWithFixedPriority(KeyLogger(&log, "p-1"), -1);
    d.AddEventListenerWithFixedPriority(KeyLogger(&log, "p-100000"), -100000);
    d.AddEventListenerWithFixedPriority(KeyLogger(&log, "p5b"), 5);
    auto* below = Node::Create();
    auto* above = Node::Create();
    scene->AddChild(above, 2);
    scene->AddChild(below, 1);
    d.AddEventListenerWithSceneGraphPriority(KeyLogger(&log, "below"), below);
    d.AddEventListenerWithSceneGraphPriority(KeyLogger(&log, "above"), above);
    Frame();  // the walk decides which node is on top
    Director::Get().GetView()->HandleKey(EKeyCode::KEY_BACK, true);
    // Negative priorities come first from the lowest up, then scene graph listeners from the
    // topmost node down, then positive ones. Equal priorities keep the order of registration: p5
    // before p5b.
    EXPECT_EQ(log, (std::vector<std::string>{"p-100000", "p-1", "above", "below", "p5", "p5b"}));

    // Listeners of a node not running (or paused) get nothing; cleanup removes them.
    log.clear();
    // Held by the test, because removal takes away the scene's reference and the node is used
    // again below.
    above->Retain();
    // Without cleanup the node keeps its listener registered; it is silent only because the node
    // no longer runs.
    above->RemoveFromParentAndCleanup(false);
    below->Pause();
    Director::Get().GetView()->HandleKey(EKeyCode::KEY_A, true);
    EXPECT_EQ(log, (std::vector<std::string>{"p-100000", "p-1", "p5", "p5b"}));
    size_t before = d.GetListenerCount();
    above->Cleanup();
    EXPECT_EQ(d.GetListenerCount(), before - 1);
    above->Release();
}

TEST_F(EngineTest, RemovingListenersDuringDispatchIsSafe) {
    auto& d = Director::Get().GetEventDispatcher();
    std::vector<std::string> log;
    auto* second = KeyLogger(&log, "second");
    auto* first = EventListenerKeyboard::Create();
    EventListenerKeyboard* added = nullptr;
    first->onKeyPressed = [&](EKeyCode, Event*) {
        log.push_back("first");
        d.RemoveEventListener(first);   // itself
        d.RemoveEventListener(second);  // a later one
        added = KeyLogger(&log, "added");
        // At -50 it sorts between first and third, so it would be called in this same dispatch if
        // it joined the list at once.
        d.AddEventListenerWithFixedPriority(added, -50);  // from the next event on
    };
    d.AddEventListenerWithFixedPriority(first, -100);
    d.AddEventListenerWithFixedPriority(second, -10);
    d.AddEventListenerWithFixedPriority(KeyLogger(&log, "third"), 1);
    EventKeyboard e(EKeyCode::KEY_SPACE, true);
    d.DispatchEvent(&e);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    log.clear();
    EventKeyboard e2(EKeyCode::KEY_SPACE, true);
    d.DispatchEvent(&e2);
    EXPECT_EQ(log, (std::vector<std::string>{"added", "third"}));

    // Stopping propagation.
    auto* stopper = EventListenerKeyboard::Create();
    stopper->onKeyPressed = [](EKeyCode, Event* ev) { ev->StopPropagation(); };
    d.AddEventListenerWithFixedPriority(stopper, -1000);
    log.clear();
    EventKeyboard e3(EKeyCode::KEY_SPACE, true);
    d.DispatchEvent(&e3);
    EXPECT_TRUE(log.empty());
}

TEST_F(EngineTest, AListenerTakenOffAndPutBackDuringDispatchIsListedOnce) {
    // What a menu moved to another parent from its own callback does: exit, then enter again.
    auto& d = Director::Get().GetEventDispatcher();
    std::vector<std::string> log;
    auto* mover = EventListenerKeyboard::Create();
    // Limits the removal and return to the first event; the second then shows how often mover is
    // listed.
    bool move = true;
    mover->onKeyPressed = [&](EKeyCode, Event*) {
        log.push_back("mover");
        if (!move) return;
        move = false;
        d.RemoveEventListener(mover);
        d.AddEventListenerWithFixedPriority(mover, -5);
    };
    d.AddEventListenerWithFixedPriority(mover, -5);
    auto* byNode = KeyLogger(&log, "node");
    auto* node = Node::Create();
    scene->AddChild(node);
    // Replaces KeyLogger's handler, since this one has to name byNode itself. Unlike mover it
    // registers again on both events.
    byNode->onKeyPressed = [&](EKeyCode, Event*) {
        log.push_back("node");
        d.RemoveEventListenersForTarget(node);
        d.AddEventListenerWithSceneGraphPriority(byNode, node);
    };
    d.AddEventListenerWithSceneGraphPriority(byNode, node);
    EventKeyboard e(EKeyCode::KEY_SPACE, true);
    d.DispatchEvent(&e);
    // Two listeners, each listed once; a leftover entry from before the re-adding would raise the
    // count.
    EXPECT_EQ(d.GetListenerCount(), 2u);
    log.clear();
    EventKeyboard e2(EKeyCode::KEY_SPACE, true);
    d.DispatchEvent(&e2);
    EXPECT_EQ(log, (std::vector<std::string>{"mover", "node"}));
    d.RemoveEventListener(mover);
    d.RemoveEventListener(byNode);
    EXPECT_EQ(d.GetListenerCount(), 0u);
}

TEST_F(EngineTest, TouchesConvertToDesignSpaceAndAreTrackedByTheView) {
    View* view = Director::Get().GetView();  // 480 x 320 frame
    // Design 240 x 160 shown with NO_BORDER: scale 2, no crop.
    view->SetDesignResolutionSize(240, 160, EResolutionPolicy::NO_BORDER);
    auto& d = Director::Get().GetEventDispatcher();
    std::vector<std::string> log;
    // Copies, not pointers, so each entry keeps the touch as it stood at that event.
    std::vector<Touch> seen;
    auto* all = EventListenerTouchAllAtOnce::Create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { for (Touch* x : t) seen.push_back(*x); };
    all->onTouchesMoved = all->onTouchesBegan;
    all->onTouchesEnded = all->onTouchesBegan;
    d.AddEventListenerWithFixedPriority(all, -100000);

    int id = 1;
    float x = 100, y = 20;  // 20 px from the top
    view->HandleTouchesBegin(1, &id, &x, &y);
    ASSERT_EQ(seen.size(), 1u);
    // Input is in frame pixels from the top, locations in design units from the bottom: x is 100 /
    // 2 = 50, y is 160 - 20 / 2 = 150.
    ExpectNear(seen[0].GetLocation(), Vec2(50, 150));
    ASSERT_EQ(view->GetAllTouches().size(), 1u);
    x = 120;
    y = 40;
    view->HandleTouchesMove(1, &id, &x, &y);
    // 120 / 2 = 60 and 160 - 40 / 2 = 140; after a single move the previous and the start location
    // are the same.
    ExpectNear(seen[1].GetLocation(), Vec2(60, 140));
    ExpectNear(seen[1].GetPreviousLocation(), Vec2(50, 150));
    ExpectNear(seen[1].GetStartLocation(), Vec2(50, 150));
    view->HandleTouchesEnd(1, &id, &x, &y);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_TRUE(view->GetAllTouches().empty());
    // An end for a finger that is not down is ignored.
    view->HandleTouchesEnd(1, &id, &x, &y);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(EngineTest, OneByOneListenersClaimAndSwallowTouches) {
    View* view = Director::Get().GetView();
    auto& d = Director::Get().GetEventDispatcher();
    std::vector<std::string> log;
    auto* menu = EventListenerTouchOneByOne::Create();
    menu->SetSwallowTouches(true);
    // Returning true claims the finger: finger 1 at x=50 is taken, finger 2 at x=200 is not. The
    // claim also brings the finger's end to this listener.
    menu->onTouchBegan = [&](Touch* t, Event*) { return t->GetLocation().x < 100; };
    menu->onTouchEnded = [&](Touch* t, Event*) { log.push_back("menu ended " + std::to_string(t->GetId())); };
    auto* all = EventListenerTouchAllAtOnce::Create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) {
        for (Touch* x : t) log.push_back("all began " + std::to_string(x->GetId()));
    };
    all->onTouchesEnded = [&](const std::vector<Touch*>& t, Event*) {
        for (Touch* x : t) log.push_back("all ended " + std::to_string(x->GetId()));
    };
    d.AddEventListenerWithFixedPriority(menu, -10);
    d.AddEventListenerWithFixedPriority(all, 10);
    int ids[2] = {1, 2};
    float xs[2] = {50, 200}, ys[2] = {10, 10};
    view->HandleTouchesBegin(2, ids, xs, ys);
    view->HandleTouchesEnd(2, ids, xs, ys);
    // Finger 1 was swallowed, so the later listener sees neither its beginning nor its end.
    EXPECT_EQ(log, (std::vector<std::string>{"all began 2", "menu ended 1", "all ended 2"}));
}

TEST_F(EngineTest, CustomEventsAndMouse) {
    auto& d = Director::Get().GetEventDispatcher();
    int hits = 0;
    // User data is an untyped pointer, so the cast has to match what the dispatching side passes.
    d.AddCustomEventListener("loaded", [&](EventCustom* e) { hits += *static_cast<int*>(e->GetUserData()); });
    int five = 5;
    d.DispatchCustomEvent("loaded", &five);
    d.DispatchCustomEvent("other", &five);
    EXPECT_EQ(hits, 5);
    d.RemoveCustomEventListeners("loaded");
    d.DispatchCustomEvent("loaded", &five);
    EXPECT_EQ(hits, 5);

    Vec2 moved, scroll;
    auto* mouse = EventListenerMouse::Create();
    mouse->onMouseMove = [&](EventMouse* e) { moved = e->GetLocation(); };
    mouse->onMouseScroll = [&](EventMouse* e) { scroll = Vec2(e->GetScrollX(), e->GetScrollY()); };
    d.AddEventListenerWithFixedPriority(mouse, -1);
    Director::Get().GetView()->HandleMouseMove(10, 20);
    Director::Get().GetView()->HandleMouseScroll(10, 20, 0, -1);
    // The y axis is flipped here too: 320 - 20 = 300. The scroll amounts pass through unchanged.
    ExpectNear(moved, Vec2(10, 300));
    ExpectNear(scroll, Vec2(0, -1));
}
