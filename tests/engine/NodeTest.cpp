#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "tests/engine/EngineTestUtil.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::ExpectNear;
using enginetest::ExpectRectNear;

namespace {

// Draws one white quad over its content and records its name in draw order.
class Box : public Node {
public:
    explicit Box(std::string name, std::vector<std::string>* log = nullptr) : _log(log) { SetName(name); }
    void Draw(Renderer& r, const AffineTransform& world) override {
        if (_log) _log->push_back(GetName());
        r.DrawQuad(nullptr, MakeQuad(world, Rect(Vec2::ZERO, GetContentSize()), Color4B(GetDisplayedColor(), GetDisplayedOpacity())));
        if (onDraw) onDraw();
    }
    std::function<void()> onDraw;

private:
    std::vector<std::string>* _log;
};

class LifeNode : public Node {
public:
    explicit LifeNode(std::vector<std::string>* log) : _log(log) {}
    void OnEnter() override {
        Node::OnEnter();
        _log->push_back("enter " + GetName());
    }
    void OnExit() override {
        _log->push_back("exit " + GetName());
        Node::OnExit();
    }

private:
    std::vector<std::string>* _log;
};

}  // namespace

TEST_F(EngineTest, ChildrenOrderedByZThenArrivalAndWalkedAroundSelf) {
    std::vector<std::string> log;
    auto* parent = Create<Box>("parent", &log);
    parent->AddChild(Create<Box>("a", &log), 1);
    parent->AddChild(Create<Box>("b", &log), -1);
    parent->AddChild(Create<Box>("c", &log), 0);
    parent->AddChild(Create<Box>("d", &log), -1);
    parent->AddChild(Create<Box>("e", &log), 1);
    scene->AddChild(parent);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "d", "parent", "c", "a", "e"}));

    // Reordering moves a child to the end of its new z group.
    parent->GetChildByName("b")->SetLocalZOrder(1);
    log.clear();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"d", "parent", "c", "a", "e", "b"}));

    // Invisible nodes are skipped with their subtree.
    parent->GetChildByName("c")->AddChild(Create<Box>("under c", &log));
    parent->GetChildByName("c")->SetVisible(false);
    log.clear();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"d", "parent", "a", "e", "b"}));
}

TEST_F(EngineTest, TagsNamesAndRemoval) {
    auto* parent = Node::Create();
    auto* a = Node::Create();
    auto* b = Node::Create();
    parent->AddChild(a, 0, 7);
    parent->AddChild(b, 0, "bee");
    EXPECT_EQ(parent->GetChildByTag(7), a);
    EXPECT_EQ(parent->GetChildByName("bee"), b);
    EXPECT_EQ(parent->GetChildByTag(8), nullptr);
    EXPECT_EQ(parent->GetChildByName("nope"), nullptr);

    LogCapture cap;
    parent->AddChild(a);
    EXPECT_TRUE(cap.Contains("child already added"));
    EXPECT_EQ(parent->GetChildrenCount(), 2u);

    a->Retain();
    parent->RemoveChildByTag(7);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetReferenceCount(), 2u);  // ours and the pool's
    a->Release();
    b->RemoveFromParent();
    EXPECT_EQ(parent->GetChildrenCount(), 0u);
    parent->AddChild(Node::Create());
    parent->AddChild(Node::Create());
    parent->RemoveAllChildren();
    EXPECT_EQ(parent->GetChildrenCount(), 0u);
}

// Every overload refuses the node itself and any of its ancestors, which would make a cycle.
TEST_F(EngineTest, EveryAddChildOverloadRefusesSelfAndAncestors) {
    const std::vector<std::function<void(Node*, Node*)>> overloads = {
        [](Node* p, Node* c) { p->AddChild(c); },
        [](Node* p, Node* c) { p->AddChild(c, 1); },
        [](Node* p, Node* c) { p->AddChild(c, 1, 5); },
        [](Node* p, Node* c) { p->AddChild(c, 1, std::string("n")); },
    };
    for (size_t i = 0; i < overloads.size(); ++i) {
        SCOPED_TRACE(i);
        auto* root = Node::Create();
        auto* mid = Node::Create();
        auto* leaf = Node::Create();
        root->AddChild(mid);
        mid->AddChild(leaf);
        LogCapture cap;
        overloads[i](leaf, leaf);
        overloads[i](leaf, root);
        EXPECT_EQ(cap.Count("cannot add a node to itself"), 1);
        EXPECT_EQ(cap.Count("cannot add an ancestor as a child"), 1);
        EXPECT_EQ(leaf->GetChildrenCount(), 0u);
        EXPECT_EQ(root->GetParent(), nullptr);
        EXPECT_EQ(leaf->GetReferenceCount(), 2u);  // mid's and the pool's
    }
}

TEST_F(EngineTest, EnterAndExitFollowTheRunningScene) {
    std::vector<std::string> log;
    auto* p = Create<LifeNode>(&log);
    p->SetName("p");
    auto* c = Create<LifeNode>(&log);
    c->SetName("c");
    p->AddChild(c);
    EXPECT_FALSE(p->IsRunning());
    scene->AddChild(p);
    EXPECT_TRUE(p->IsRunning());
    EXPECT_TRUE(c->IsRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"enter c", "enter p"}));
    log.clear();
    p->RemoveFromParent();
    EXPECT_FALSE(c->IsRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"exit p", "exit c"}));
}

TEST_F(EngineTest, RemovingNodesDuringTheWalkIsSafe) {
    std::vector<std::string> log;
    auto* parent = Create<Box>("parent", &log);
    auto* a = Create<Box>("a", &log);
    auto* b = Create<Box>("b", &log);
    auto* c = Create<Box>("c", &log);
    parent->AddChild(a);
    parent->AddChild(b);
    parent->AddChild(c);
    scene->AddChild(parent);
    // a removes itself and its next sibling, and adds a new one: the walk goes on with what
    // is still attached, and the new child is drawn from the next frame.
    a->onDraw = [&] {
        parent->RemoveChild(b);
        a->RemoveFromParent();
        parent->AddChild(Create<Box>("new", &log));
    };
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "a", "c"}));
    log.clear();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "c", "new"}));

    // A node that removes its own parent from the scene while drawn.
    c->onDraw = [&] { parent->RemoveFromParent(); };
    log.clear();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "c", "new"}));
    log.clear();
    Frame();
    EXPECT_TRUE(log.empty());
}

TEST_F(EngineTest, TransformsAndSpaceConversions) {
    auto* parent = Node::Create();
    parent->SetContentSize(Size(100, 50));
    parent->SetAnchorPoint(Vec2(0.5f, 0.5f));
    parent->SetPosition(200, 100);
    parent->SetRotation(90);  // clockwise
    parent->SetScale(2);
    auto* child = Node::Create();
    child->SetContentSize(Size(10, 10));
    child->SetPosition(50, 25);  // the parent's centre
    parent->AddChild(child);
    scene->AddChild(parent);

    // The parent's anchor (50, 25) sits at its position.
    ExpectNear(parent->ConvertToWorldSpace(Vec2(50, 25)), Vec2(200, 100));
    // One unit along the parent's x, turned clockwise by 90 and doubled, points down.
    ExpectNear(parent->ConvertToWorldSpace(Vec2(51, 25)), Vec2(200, 98));
    ExpectNear(parent->ConvertToWorldSpace(Vec2(50, 26)), Vec2(202, 100));
    ExpectNear(child->ConvertToWorldSpace(Vec2(0, 0)), Vec2(200, 100));
    ExpectNear(child->ConvertToNodeSpace(Vec2(202, 98)), Vec2(1, 1));
    ExpectNear(parent->ConvertToNodeSpaceAR(Vec2(200, 100)), Vec2(0, 0));
    ExpectNear(parent->ConvertToWorldSpaceAR(Vec2(0, 1)), Vec2(202, 100));
    // Round trip through an arbitrary point.
    ExpectNear(child->ConvertToNodeSpace(child->ConvertToWorldSpace(Vec2(3.5f, -7))), Vec2(3.5f, -7), 1e-3f);

    // Bounding box in the parent's space: 100x50 rotated 90 and doubled is 100 wide, 200 high.
    ExpectRectNear(parent->GetBoundingBox(), Rect(150, 0, 100, 200));

    // Ignoring the anchor for position: position places the bottom-left corner.
    auto* n = Node::Create();
    n->SetContentSize(Size(20, 10));
    n->SetAnchorPoint(Vec2(0.5f, 0.5f));
    n->SetPosition(5, 5);
    ExpectRectNear(n->GetBoundingBox(), Rect(-5, 0, 20, 10));
    n->SetIgnoreAnchorPointForPosition(true);
    ExpectRectNear(n->GetBoundingBox(), Rect(5, 5, 20, 10));
    n->SetScale(2);  // scaling still turns about the anchor
    ExpectRectNear(n->GetBoundingBox(), Rect(-5, 0, 40, 20));
}

TEST_F(EngineTest, DrawnQuadsAreInWorldSpace) {
    auto* box = Create<Box>("box");
    box->SetContentSize(Size(10, 20));
    box->SetPosition(30, 40);
    box->SetScaleX(-1);  // mirrored
    scene->AddChild(box);
    Frame();
    ASSERT_EQ(renderer.GetQuads().size(), 1u);
    ExpectRectNear(renderer.GetQuads()[0].Bounds(), Rect(20, 40, 10, 20));
    EXPECT_EQ(renderer.GetQuads()[0].texture, nullptr);
    EXPECT_EQ(renderer.GetFrameStats().drawCalls, 1u);
}

TEST_F(EngineTest, CascadingOpacityAndColour) {
    auto* p = Node::Create();
    auto* c = Node::Create();
    auto* g = Node::Create();
    p->AddChild(c);
    c->AddChild(g);
    p->SetOpacity(128);
    EXPECT_EQ(c->GetDisplayedOpacity(), 255);  // no cascade by default
    p->SetCascadeOpacityEnabled(true);
    EXPECT_EQ(c->GetDisplayedOpacity(), 128);
    EXPECT_EQ(g->GetDisplayedOpacity(), 255);  // c does not cascade
    c->SetCascadeOpacityEnabled(true);
    c->SetOpacity(128);
    EXPECT_EQ(c->GetOpacity(), 128);
    EXPECT_EQ(c->GetDisplayedOpacity(), 64);
    EXPECT_EQ(g->GetDisplayedOpacity(), 64);
    // A child added later picks the cascade up; one removed gets its own value back.
    auto* late = Node::Create();
    late->SetOpacity(200);
    c->AddChild(late);
    EXPECT_EQ(late->GetDisplayedOpacity(), 200 * 64 / 255);
    late->RemoveFromParent();
    EXPECT_EQ(late->GetDisplayedOpacity(), 200);
    p->SetCascadeOpacityEnabled(false);
    EXPECT_EQ(c->GetDisplayedOpacity(), 128);

    p->SetCascadeColorEnabled(true);
    p->SetColor(Color3B(255, 128, 0));
    c->SetColor(Color3B(128, 255, 255));
    EXPECT_EQ(c->GetColor(), Color3B(128, 255, 255));
    EXPECT_EQ(c->GetDisplayedColor(), Color3B(128, 128, 0));
    EXPECT_EQ(g->GetDisplayedColor(), Color3B::WHITE);
}

TEST_F(EngineTest, CleanupStopsUpdatesButPlainRemovalKeepsThem) {
    int ticks = 0;
    auto* n = Node::Create();
    scene->AddChild(n);
    n->Schedule([&](float) { ++ticks; }, 0, "tick");
    Frame();
    EXPECT_EQ(ticks, 1);
    n->Retain();
    n->RemoveFromParentAndCleanup(false);
    Frame();  // not running: paused
    EXPECT_EQ(ticks, 1);
    scene->AddChild(n);
    Frame();
    EXPECT_EQ(ticks, 2);
    n->RemoveFromParent();  // with cleanup
    scene->AddChild(n);
    Frame();
    EXPECT_EQ(ticks, 2);
    n->Release();
}
