/*
 * Implements the tree that the scene is made of: ownership of children, entering and leaving,
 * transforms, colour passed down, and the drawing walk. A parent retains its children, while a
 * child's link back to its parent is a plain pointer that is cleared on detaching. Child order and
 * the local transform are caches, rebuilt on the next read after something marks them dirty. The
 * running flag ties it together: it decides whether new children enter at once, whether callbacks
 * and actions start paused, and whether a change asks for a redraw. Walks that call handlers work
 * on a retained snapshot and check the parent again before each child.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/platform/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Validate.h"

namespace engine {

namespace {
// Shared by all nodes and only counted up, so two siblings do not tie on it. The sort needs that,
// since std::sort does not keep equal elements in order.
unsigned long g_orderOfArrival = 1;

// Children retained for the length of a walk, so callbacks may remove them (or their parent's
// other children) without pulling the node out from under the loop.
struct ChildSnapshot {
    explicit ChildSnapshot(const std::vector<Node*>& children) : nodes(children) {
        for (Node* n : nodes) n->Retain();
    }
    ~ChildSnapshot() {
        for (Node* n : nodes) n->Release();
    }
    // A copy of the list, so its iterators stay valid while the node's own vector grows or
    // shrinks.
    std::vector<Node*> nodes;
};
}  // namespace

Node::Node() = default;

Node::~Node() {
    Director& d = Director::Get();
    // Scheduled updates capture a raw pointer to this node, so they have to go before its memory
    // does.
    d.GetScheduler().Unschedule(this);
    d.GetEventDispatcher().RemoveEventListenersForTarget(this);
    for (Node* child : _children) {
        // Someone else may still retain the child, which must not be left pointing at a destroyed
        // parent.
        child->_parent = nullptr;
        child->Release();
    }
}

// ---- children ----

void Node::AddChild(Node* child) { AddChild(child, child ? child->_localZOrder : 0, child ? child->_tag : INVALID_TAG); }

// The tag is read before _CanAdopt gets to reject null, hence the test here.
void Node::AddChild(Node* child, int localZOrder) { AddChild(child, localZOrder, child ? child->_tag : INVALID_TAG); }

void Node::AddChild(Node* child, int localZOrder, int tag) {
    if (!_CanAdopt(child)) return;
    child->_tag = tag;
    _InsertChild(child, localZOrder);
}

void Node::AddChild(Node* child, int localZOrder, const std::string& name) {
    if (!_CanAdopt(child)) return;
    child->_name = name;
    _InsertChild(child, localZOrder);
}

// Every overload goes through here: adopting itself or an ancestor would make a cycle of
// retains and send every walk of the tree round for ever.
bool Node::_CanAdopt(const Node* child) const {
    if (!child) {
        LogWarning("engine", "cannot add a null child");
        return false;
    }
    if (child == this) {
        LogWarning("engine", "cannot add a node to itself");
        return false;
    }
    for (const Node* n = _parent; n; n = n->_parent) {
        if (n == child) {
            LogWarning("engine", "cannot add an ancestor as a child");
            return false;
        }
    }
    if (child->_parent) {
        LogWarning("engine", "child already added");
        return false;
    }
    return true;
}

void Node::_InsertChild(Node* child, int z) {
    // Balanced by the Release in _DetachChild, or by the one in the destructor if the child is
    // still here then.
    child->Retain();
    child->_parent = this;
    child->_localZOrder = z;
    // A fresh number puts the child last among siblings of the same z.
    child->_orderOfArrival = g_orderOfArrival++;
    _children.push_back(child);
    _childrenDirty = true;
    _Changed();
    // Inherited opacity and colour are settled before the child enters, so its OnEnter already
    // sees the displayed values.
    if (_cascadeOpacity) child->UpdateDisplayedOpacity(_displayedOpacity);
    if (_cascadeColor) child->UpdateDisplayedColor(_displayedColor);
    _ValidateChildren();
    // In a running parent the child enters now; otherwise it waits for the parent's own OnEnter.
    if (_running) {
        child->OnEnter();
        child->OnEnterTransitionDidFinish();
    }
}

// The index goes unused because the exit and cleanup handlers can change the list; the child is
// looked up again after they have run.
void Node::_DetachChild(Node* child, size_t, bool cleanup) {
    // Keeps the child alive to the last line, even if a handler detaches it and so drops the
    // parent's reference.
    child->Retain();
    if (_running && child->_running) {
        child->OnExitTransitionDidStart();
        child->OnExit();
    }
    // Runs after the exit calls and while the child normally still has its parent, so handlers can
    // reach up the tree.
    if (cleanup) child->Cleanup();
    // The exit handlers may already have detached it.
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) {
        _Changed();
        _children.erase(it);
        child->_parent = nullptr;
        // 255 and white are the neutral factors: without a parent the child shows its own values
        // again.
        if (_cascadeOpacity) child->UpdateDisplayedOpacity(255);
        if (_cascadeColor) child->UpdateDisplayedColor(Color3B::WHITE);
        child->Release();
    }
    child->Release();
    _ValidateChildren();
}

void Node::_ValidateChildren() const {
#ifdef SPANWISE_VALIDATE
    for (const Node* child : _children) {
        SPANWISE_VALIDATE_CHECK(child->_parent == this, "a child whose parent is not its node");
    }
#endif
}

void Node::RemoveChild(Node* child, bool cleanup) {
    if (!child || child->_parent != this) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    _DetachChild(child, size_t(it - _children.begin()), cleanup);
}

void Node::RemoveChildByTag(int tag, bool cleanup) {
    if (tag == INVALID_TAG) LogWarning("engine", "invalid tag");
    if (Node* child = GetChildByTag(tag)) RemoveChild(child, cleanup);
}

void Node::RemoveChildByName(const std::string& name, bool cleanup) {
    if (Node* child = GetChildByName(name)) RemoveChild(child, cleanup);
}

void Node::RemoveAllChildrenWithCleanup(bool cleanup) {
    ChildSnapshot snap(_children);
    // Going through the virtual RemoveChild lets an override such as the menu's see each removal.
    // The parent test skips children that a handler has already moved away.
    for (Node* child : snap.nodes)
        if (child->_parent == this) RemoveChild(child, cleanup);
}

void Node::RemoveFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->RemoveChild(this, cleanup);
}

Node* Node::GetChildByTag(int tag) const {
    for (Node* c : GetChildren())
        if (c->_tag == tag) return c;
    return nullptr;
}

Node* Node::GetChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* c : GetChildren())
        if (c->_name == name) return c;
    return nullptr;
}

// Sorts on demand and returns the live vector, so adding or removing a child while looping over
// the result breaks the loop.
const std::vector<Node*>& Node::GetChildren() const {
    SortAllChildren();
    return _children;
}

void Node::SortAllChildren() const {
    if (!_childrenDirty) return;
    auto& children = const_cast<std::vector<Node*>&>(_children);
    // With (z, arrival) pairs (0, 5), (-1, 9) and (0, 3), the order becomes (-1, 9), (0, 3), (0,
    // 5).
    std::sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
        return a->_localZOrder < b->_localZOrder ||
               (a->_localZOrder == b->_localZOrder && a->_orderOfArrival < b->_orderOfArrival);
    });
    _childrenDirty = false;
    _ValidateChildren();
}

void Node::ReorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) return;
    child->_localZOrder = localZOrder;
    // Taking a new number moves the child to the end of its z group even when z stays the same.
    child->_orderOfArrival = g_orderOfArrival++;
    _childrenDirty = true;
    _Changed();
}

void Node::SetLocalZOrder(int z) {
    // The parent has to do it, since its list needs sorting again. Without a parent the value is
    // just stored, and AddChild without a z picks it up later.
    if (_parent)
        _parent->ReorderChild(this, z);
    else
        _localZOrder = z;
}

// ---- life cycle ----

void Node::OnEnter() {
    // Set before the children are visited, so a child added by one of their handlers enters
    // through _InsertChild. The loop's running test then keeps a child that was removed and added
    // again from entering twice.
    _running = true;
    ChildSnapshot snap(GetChildren());
    for (Node* child : snap.nodes)
        if (child->_parent == this && !child->_running) child->OnEnter();
    // A child's OnEnter may have taken this node out of the scene, in which case it must stay
    // paused.
    if (_running) Resume();
}

void Node::OnEnterTransitionDidFinish() {
    ChildSnapshot snap(GetChildren());
    for (Node* child : snap.nodes)
        if (child->_parent == this) child->OnEnterTransitionDidFinish();
}

void Node::OnExitTransitionDidStart() {
    ChildSnapshot snap(GetChildren());
    for (Node* child : snap.nodes)
        if (child->_parent == this) child->OnExitTransitionDidStart();
}

void Node::OnExit() {
    // Lowered first, so a child added by an exit handler does not enter a node that is leaving.
    _running = false;
    Pause();
    ChildSnapshot snap(GetChildren());
    for (Node* child : snap.nodes)
        if (child->_parent == this && child->_running) child->OnExit();
}

// Stops the activity of the subtree but detaches nothing; the children stay where they are.
void Node::Cleanup() {
    StopAllActions();
    UnscheduleAllCallbacks();
    Director::Get().GetEventDispatcher().RemoveEventListenersForTarget(this);
    ChildSnapshot snap(_children);
    for (Node* child : snap.nodes)
        if (child->_parent == this) child->Cleanup();
}

// ---- geometry ----

void Node::SetPosition(const Vec2& position) {
    // Setting the same value again costs neither a rebuilt transform nor a redraw. The other
    // geometry setters do the same.
    if (position == _position) return;
    _position = position;
    _SetDirty();
}

void Node::SetAnchorPoint(const Vec2& anchor) {
    if (anchor == _anchorPoint) return;
    _anchorPoint = anchor;
    _SetDirty();
}

void Node::SetIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = ignore;
    _SetDirty();
}

void Node::SetContentSize(const Size& size) {
    if (size == _contentSize) return;
    _contentSize = size;
    _SetDirty();
}

void Node::SetScaleX(float sx) {
    if (sx == _scaleX) return;
    _scaleX = sx;
    _SetDirty();
}

void Node::SetScaleY(float sy) {
    if (sy == _scaleY) return;
    _scaleY = sy;
    _SetDirty();
}

void Node::SetRotation(float degrees) {
    if (degrees == _rotation) return;
    _rotation = degrees;
    _SetDirty();
}

const AffineTransform& Node::GetNodeToParentTransform() const {
    // An override wins even while the cache is dirty, so changes to position or scale stay hidden
    // until it is cleared.
    if (!_transformDirty || _transformOverridden) return _transform;
    Vec2 anchor = GetAnchorPointInPoints();
    float x = _position.x, y = _position.y;
    // A 200 by 100 node with a centre anchor at position (10, 20) has its anchor moved to (110,
    // 70), which puts its bottom-left corner at (10, 20) when unscaled and unrotated.
    if (_ignoreAnchorPointForPosition) {
        x += anchor.x;
        y += anchor.y;
    }
    float c = 1.f, s = 0.f;
    if (_rotation != 0.f) {
        // Clockwise in a y-up space is a negative mathematical angle.
        double rad = -double(_rotation) * 3.14159265358979323846 / 180.0;
        c = float(std::cos(rad));
        s = float(std::sin(rad));
    }
    AffineTransform t;
    // For 90 degrees clockwise, cosine is about 0 and sine -1, so at scale 1 the point (1, 0) goes
    // to (0, -1): right turns to down.
    t.a = c * _scaleX;
    t.b = s * _scaleX;
    t.c = -s * _scaleY;
    t.d = c * _scaleY;
    // Chosen so that the anchor lands on (x, y). With scale 2, anchor (50, 20) and target (100,
    // 100) the offset is (0, 60), and 2 * 50 + 0 and 2 * 20 + 60 both give 100.
    t.tx = x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = y - (t.b * anchor.x + t.d * anchor.y);
    _transform = t;
    _transformDirty = false;
    return _transform;
}

void Node::SetNodeToParentTransform(const AffineTransform& transform) {
    _transform = transform;
    _transformOverridden = true;
    _Changed();
}

void Node::ClearNodeToParentTransform() {
    _transformOverridden = false;
    // The cache still holds the override matrix, so it must be marked dirty to be computed from
    // the node's properties again.
    _SetDirty();
}

AffineTransform Node::GetNodeToWorldTransform() const {
    AffineTransform t = GetNodeToParentTransform();
    // Each ancestor is put on the outside, so a point passes through this node's transform first
    // and the root's last. Nothing is cached here: the cost grows with depth.
    for (const Node* p = _parent; p; p = p->_parent) t = p->GetNodeToParentTransform().Concat(t);
    return t;
}

Vec2 Node::ConvertToNodeSpace(const Vec2& worldPoint) const { return GetWorldToNodeTransform().Apply(worldPoint); }

Vec2 Node::ConvertToWorldSpace(const Vec2& nodePoint) const { return GetNodeToWorldTransform().Apply(nodePoint); }

Vec2 Node::ConvertToNodeSpaceAR(const Vec2& worldPoint) const {
    // In a 100 by 40 node with a centre anchor, a world point that falls on (60, 30) from the
    // corner gives (10, 10).
    return ConvertToNodeSpace(worldPoint) - GetAnchorPointInPoints();
}

Vec2 Node::ConvertToWorldSpaceAR(const Vec2& nodePoint) const {
    return ConvertToWorldSpace(nodePoint + GetAnchorPointInPoints());
}

Rect Node::GetBoundingBox() const {
    // Only the node's own content size counts; children that stick out do not enlarge the box.
    return GetNodeToParentTransform().ApplyRect(Rect(Vec2::ZERO, _contentSize));
}

// ---- colour ----

void Node::SetOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    // A parent that does not cascade counts as 255, which leaves the node's own value unchanged.
    UpdateDisplayedOpacity(_parent && _parent->_cascadeOpacity ? _parent->_displayedOpacity : 255);
}

void Node::UpdateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is at most 65025, so it is computed as unsigned and narrowed after the division,
    // which rounds down: 128 under a parent at 128 gives 64.
    uint8_t displayed = uint8_t(unsigned(_realOpacity) * parentOpacity / 255);
    if (displayed != _displayedOpacity) _Changed();
    _displayedOpacity = displayed;
    // Children receive the displayed value, not the real one, so the factors multiply down the
    // tree until a node that does not cascade.
    if (_cascadeOpacity)
        for (Node* c : _children) c->UpdateDisplayedOpacity(_displayedOpacity);
}

void Node::SetColor(const Color3B& color) {
    _realColor = color;
    UpdateDisplayedColor(_parent && _parent->_cascadeColor ? _parent->_displayedColor : Color3B::WHITE);
}

void Node::UpdateDisplayedColor(const Color3B& p) {
    Color3B displayed(uint8_t(unsigned(_realColor.r) * p.r / 255), uint8_t(unsigned(_realColor.g) * p.g / 255),
                      uint8_t(unsigned(_realColor.b) * p.b / 255));
    if (displayed != _displayedColor) _Changed();
    _displayedColor = displayed;
    if (_cascadeColor)
        for (Node* c : _children) c->UpdateDisplayedColor(_displayedColor);
}

void Node::SetCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacity == enabled) return;
    _cascadeOpacity = enabled;
    // Switching off sends the neutral 255, so the children lose what this node had passed down.
    for (Node* c : _children) c->UpdateDisplayedOpacity(enabled ? _displayedOpacity : 255);
}

void Node::SetCascadeColorEnabled(bool enabled) {
    if (_cascadeColor == enabled) return;
    _cascadeColor = enabled;
    for (Node* c : _children) c->UpdateDisplayedColor(enabled ? _displayedColor : Color3B::WHITE);
}

// ---- drawing ----

void Node::_Changed() const {
    // Nodes outside the running scene may change freely without causing a frame to be drawn.
    if (_running) Director::Get().RequestRedraw();
}

void Node::Visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!_visible) return;
    AffineTransform world = parentToWorld.Concat(GetNodeToParentTransform());
    SortAllChildren();
    Director& director = Director::Get();
    // A leaf skips the snapshot, saving a vector copy on the most common path of the walk.
    if (_children.empty()) {
        _visitOrder = director.NextVisitOrder();
        Draw(renderer, world);
        return;
    }
    ChildSnapshot snap(_children);
    size_t i = 0;
    // Relies on the sort above: with z values -2, 0 and 3 this loop draws -2, the node draws
    // itself, and the second loop carries on from the same index with 0 and 3.
    for (; i < snap.nodes.size() && snap.nodes[i]->_localZOrder < 0; ++i)
        if (snap.nodes[i]->_parent == this) snap.nodes[i]->Visit(renderer, world);
    // Taken between the two loops, so the number matches the node's real place in the drawing
    // order.
    _visitOrder = director.NextVisitOrder();
    Draw(renderer, world);
    for (; i < snap.nodes.size(); ++i)
        if (snap.nodes[i]->_parent == this) snap.nodes[i]->Visit(renderer, world);
}

void Node::Draw(Renderer&, const AffineTransform&) {}

// ---- scheduling ----

void Node::Update(float) {}

void Node::ScheduleUpdateWithPriority(int priority) {
    // Passing the negated running flag registers the update as paused before the node has entered;
    // Resume in OnEnter then sets it going.
    Director::Get().GetScheduler().ScheduleUpdate(this, priority, !_running, [this](float dt) { Update(dt); });
}

void Node::UnscheduleUpdate() { Director::Get().GetScheduler().UnscheduleUpdate(this); }

void Node::Schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    Schedule(std::move(callback), interval, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::Schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Director::Get().GetScheduler().Schedule(std::move(callback), this, interval, repeat, delay, !_running, key);
}

void Node::ScheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // A zero interval and zero repeats leave the delay as the only timing.
    Schedule(std::move(callback), 0.f, 0, delay, key);
}

void Node::Unschedule(const std::string& key) { Director::Get().GetScheduler().Unschedule(key, this); }

bool Node::IsScheduled(const std::string& key) const {
    return Director::Get().GetScheduler().IsScheduled(key, const_cast<Node*>(this));
}

void Node::UnscheduleAllCallbacks() { Director::Get().GetScheduler().Unschedule(this); }

// Scheduler, actions and listeners are switched together, so a node outside the scene neither
// moves nor hears events. Children are not touched: OnEnter and OnExit reach them one by one.
void Node::Pause() {
    Director& d = Director::Get();
    d.GetScheduler().PauseTarget(this);
    d.GetActionManager().PauseTarget(this);
    d.GetEventDispatcher().PauseEventListenersForTarget(this);
}

void Node::Resume() {
    Director& d = Director::Get();
    d.GetScheduler().ResumeTarget(this);
    d.GetActionManager().ResumeTarget(this);
    d.GetEventDispatcher().ResumeEventListenersForTarget(this);
}

// ---- actions ----

Action* Node::RunAction(Action* action) {
    if (!action) {
        LogWarning("engine", "cannot run a null action");
        return nullptr;
    }
    // On a node that is not running the action is added paused, and OnEnter resumes it.
    Director::Get().GetActionManager().AddAction(action, this, !_running);
    return action;
}

void Node::StopAllActions() { Director::Get().GetActionManager().RemoveAllActionsFromTarget(this); }
// Identified by the action alone, unlike the tag versions, which also pass this node as the
// target.
void Node::StopAction(Action* action) { Director::Get().GetActionManager().RemoveAction(action); }
void Node::StopActionByTag(int tag) { Director::Get().GetActionManager().RemoveActionByTag(tag, this); }
void Node::StopAllActionsByTag(int tag) { Director::Get().GetActionManager().RemoveAllActionsByTag(tag, this); }
Action* Node::GetActionByTag(int tag) const { return Director::Get().GetActionManager().GetActionByTag(tag, this); }
size_t Node::GetNumberOfRunningActions() const {
    return Director::Get().GetActionManager().GetNumberOfRunningActionsInTarget(this);
}

// ---- misc ----

void Node::Enumerate(const std::function<void(Node*)>& fn) {
    fn(this);
    // Loops over the live list, so the callback must not change a z order and then read the
    // parent's children either, as that would sort the list under the loop.
    for (Node* c : GetChildren()) c->Enumerate(fn);
}

Scene* Node::GetScene() const {
    const Node* n = this;
    while (n->_parent) n = n->_parent;
    // The topmost ancestor need not be a scene: a detached subtree yields null.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

Scene::Scene() {
    // The size is read once here, so a later change of the window size is not picked up by this
    // constructor's value.
    SetContentSize(Director::Get().GetWinSize());
}

}  // namespace engine
