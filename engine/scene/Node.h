#pragma once
// The scene graph. A node has a transform (position, anchor, size, scale, rotation), colour and
// opacity that can cascade to its children, an ordered list of retained children, and hooks into
// the scheduler, action manager and event dispatcher of the director.
//
// Child order: by local z, then by the order in which children were added (or last reordered).
// The scene walk draws children with z < 0, then the node itself, then the others.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Renderer;
class Action;
class Scene;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    Node();
    ~Node() override;
    static Node* Create() { return engine::Create<Node>(); }

    // Children.
    virtual void AddChild(Node* child);
    virtual void AddChild(Node* child, int localZOrder);
    virtual void AddChild(Node* child, int localZOrder, int tag);
    virtual void AddChild(Node* child, int localZOrder, const std::string& name);
    // With `cleanup`, the child's actions and scheduled callbacks stop (and its subtree's).
    virtual void RemoveChild(Node* child, bool cleanup = true);
    void RemoveChildByTag(int tag, bool cleanup = true);
    void RemoveChildByName(const std::string& name, bool cleanup = true);
    virtual void RemoveAllChildrenWithCleanup(bool cleanup);
    void RemoveAllChildren() { RemoveAllChildrenWithCleanup(true); }
    void RemoveFromParent() { RemoveFromParentAndCleanup(true); }
    void RemoveFromParentAndCleanup(bool cleanup);
    Node* GetChildByTag(int tag) const;
    Node* GetChildByName(const std::string& name) const;
    template <class T>
    T* GetChildByTag(int tag) const { return dynamic_cast<T*>(GetChildByTag(tag)); }
    template <class T>
    T* GetChildByName(const std::string& name) const { return dynamic_cast<T*>(GetChildByName(name)); }
    // Children in walk order.
    const std::vector<Node*>& GetChildren() const;
    size_t GetChildrenCount() const { return _children.size(); }
    Node* GetParent() const { return _parent; }
    virtual void ReorderChild(Node* child, int localZOrder);
    void SortAllChildren() const;

    int GetTag() const { return _tag; }
    void SetTag(int tag) { _tag = tag; }
    const std::string& GetName() const { return _name; }
    void SetName(const std::string& name) { _name = name; }
    void* GetUserData() const { return _userData; }
    void SetUserData(void* data) { _userData = data; }
    int GetLocalZOrder() const { return _localZOrder; }
    // Moves the node among its siblings (to the end of its new z group).
    void SetLocalZOrder(int z);

    // Life cycle: OnEnter when the node (or an ancestor) joins a running scene, OnExit when it
    // leaves. Overrides must call the base. Running nodes have their actions and callbacks live.
    virtual void OnEnter();
    virtual void OnEnterTransitionDidFinish();
    virtual void OnExitTransitionDidStart();
    virtual void OnExit();
    bool IsRunning() const { return _running; }
    // Stops actions and scheduled callbacks of this node and its subtree.
    virtual void Cleanup();

    // Geometry.
    virtual void SetPosition(const Vec2& position);
    void SetPosition(float x, float y) { SetPosition(Vec2(x, y)); }
    const Vec2& GetPosition() const { return _position; }
    void SetPositionX(float x) { SetPosition(Vec2(x, _position.y)); }
    void SetPositionY(float y) { SetPosition(Vec2(_position.x, y)); }
    float GetPositionX() const { return _position.x; }
    float GetPositionY() const { return _position.y; }
    // Anchor in fractions of the content size: the point that `position` places and that scale
    // and rotation turn about.
    virtual void SetAnchorPoint(const Vec2& anchor);
    const Vec2& GetAnchorPoint() const { return _anchorPoint; }
    Vec2 GetAnchorPointInPoints() const {
        return Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
    }
    // When set, `position` places the bottom-left corner whatever the anchor (scale and
    // rotation still turn about the anchor).
    void SetIgnoreAnchorPointForPosition(bool ignore);
    bool IsIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void SetContentSize(const Size& size);
    const Size& GetContentSize() const { return _contentSize; }
    virtual void SetScale(float scale) { SetScaleX(scale); SetScaleY(scale); }
    void SetScale(float sx, float sy) { SetScaleX(sx); SetScaleY(sy); }
    virtual void SetScaleX(float sx);
    virtual void SetScaleY(float sy);
    // Scale x (meaningful when both axes are equal).
    float GetScale() const { return _scaleX; }
    float GetScaleX() const { return _scaleX; }
    float GetScaleY() const { return _scaleY; }
    // Degrees, clockwise.
    virtual void SetRotation(float degrees);
    float GetRotation() const { return _rotation; }
    virtual void SetVisible(bool visible) {
        if (visible == _visible) return;
        _visible = visible;
        _Changed();
    }
    bool IsVisible() const { return _visible; }

    // Transforms.
    const AffineTransform& GetNodeToParentTransform() const;
    AffineTransform GetParentToNodeTransform() const { return GetNodeToParentTransform().Inverse(); }
    AffineTransform GetNodeToWorldTransform() const;
    AffineTransform GetWorldToNodeTransform() const { return GetNodeToWorldTransform().Inverse(); }
    // Overrides the computed transform (used to measure a node as if untransformed).
    void SetNodeToParentTransform(const AffineTransform& transform);
    void ClearNodeToParentTransform();
    bool IsNodeToParentTransformOverridden() const { return _transformOverridden; }
    Vec2 ConvertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 ConvertToWorldSpace(const Vec2& nodePoint) const;
    // "AR" variants measure node points from the anchor point instead of the bottom-left.
    Vec2 ConvertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 ConvertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The content rectangle in the parent's space.
    virtual Rect GetBoundingBox() const;

    // Colour and opacity. "Real" values are the node's own; "displayed" ones include what a
    // cascading parent passes down (value * parent's displayed / 255).
    virtual void SetOpacity(uint8_t opacity);
    uint8_t GetOpacity() const { return _realOpacity; }
    uint8_t GetDisplayedOpacity() const { return _displayedOpacity; }
    virtual void SetColor(const Color3B& color);
    const Color3B& GetColor() const { return _realColor; }
    const Color3B& GetDisplayedColor() const { return _displayedColor; }
    void SetCascadeOpacityEnabled(bool enabled);
    bool IsCascadeOpacityEnabled() const { return _cascadeOpacity; }
    void SetCascadeColorEnabled(bool enabled);
    bool IsCascadeColorEnabled() const { return _cascadeColor; }
    virtual void UpdateDisplayedOpacity(uint8_t parentOpacity);
    virtual void UpdateDisplayedColor(const Color3B& parentColor);

    // Drawing. Visit walks the subtree (skipping invisible nodes and their children); Draw
    // emits this node's own quads, already placed by `nodeToWorld`.
    virtual void Visit(Renderer& renderer, const AffineTransform& parentToWorld);
    virtual void Draw(Renderer& renderer, const AffineTransform& nodeToWorld);

    // Scheduling (callbacks stop on Cleanup; they are paused while the node is not running).
    virtual void Update(float dt);
    void ScheduleUpdate() { ScheduleUpdateWithPriority(0); }
    void ScheduleUpdateWithPriority(int priority);
    void UnscheduleUpdate();
    void Schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void Schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void ScheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void Unschedule(const std::string& key);
    bool IsScheduled(const std::string& key) const;
    void UnscheduleAllCallbacks();
    // Pauses or resumes this node's callbacks, actions and event listeners.
    void Pause();
    void Resume();

    // Actions (see Action.h). Running an action on a node that is not in a running scene keeps
    // it paused until the node enters.
    Action* RunAction(Action* action);
    void StopAllActions();
    void StopAction(Action* action);
    void StopActionByTag(int tag);
    void StopAllActionsByTag(int tag);
    Action* GetActionByTag(int tag) const;
    size_t GetNumberOfRunningActions() const;

    // Hooks for actions that change what a node shows. Nodes that can show a sprite frame
    // (sprites) override SetDisplayFrameHook; progress timers override SetPercentage.
    virtual void SetDisplayFrameHook(class SpriteFrame* frame) { (void)frame; }
    virtual class SpriteFrame* GetDisplayFrameHook() const { return nullptr; }
    virtual void SetPercentage(float percentage) { (void)percentage; }
    virtual float GetPercentage() const { return 0.f; }

    // Walks this node and every descendant in child order (the callback may not add or remove).
    void Enumerate(const std::function<void(Node*)>& fn);
    Scene* GetScene() const;
    // Order of this node in the last scene walk (higher is drawn later); -1 when not drawn.
    int GetVisitOrder() const { return _visitOrder; }

protected:
    bool _CanAdopt(const Node* child) const;
    void _InsertChild(Node* child, int z);
    void _DetachChild(Node* child, size_t index, bool cleanup);
    // With SPANWISE_VALIDATE: every child names this node as its parent, else aborts.
    void _ValidateChildren() const;
    void _SetDirty() {
        _transformDirty = true;
        _Changed();
    }
    // What this node shows changed: a node in the running scene asks the director for a redraw.
    void _Changed() const;

    std::vector<Node*> _children;
    Node* _parent = nullptr;

private:
    friend class Director;

    mutable bool _childrenDirty = false;
    mutable bool _transformDirty = true;
    bool _transformOverridden = false;
    bool _running = false;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    bool _cascadeOpacity = false;
    bool _cascadeColor = false;
    int _tag = INVALID_TAG;
    int _localZOrder = 0;
    unsigned long _orderOfArrival = 0;
    int _visitOrder = -1;
    std::string _name;
    void* _userData = nullptr;
    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1.f, _scaleY = 1.f;
    float _rotation = 0.f;
    uint8_t _realOpacity = 255, _displayedOpacity = 255;
    Color3B _realColor, _displayedColor;
    mutable AffineTransform _transform;
};

// The root of what the director shows: a node the size of the visible area.
class Scene : public Node {
public:
    Scene();
    static Scene* Create() { return engine::Create<Scene>(); }
};

}  // namespace engine
