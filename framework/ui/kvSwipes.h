#pragma once
// Swipes: a node dragged by a finger inside a screen area, with a rubber band past its bounds and,
// on release, an inertial glide (kvSwipe) or a snap to the nearest page (kvSwipeStepped). The
// kvSwipes manager steps them every frame and lets only one follow a finger at a time. Page dots
// and a vertical scrollbar complete the set.
#include <list>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "framework/core/kvManager.h"
#include "framework/ui/kvUILayout.h"

namespace engine {
class Action;
class Node;
class Scale9Sprite;
class Sprite;
class SpriteFrame;
}  // namespace engine

class kvGesture;
class kvMenuItemSprite;

enum kvSwipeState : int32_t {
    KVSWIPE_JUST_ACTIVE = 0,  // a finger has just taken the swipe
    KVSWIPE_ACTIVE = 1,       // following the finger
    KVSWIPE_LAUNCHED = 2,     // released, moving on its own
    KVSWIPE_OFF = 3,          // idle, ready
    KVSWIPE_DISABLED = 4,
};

enum kvSwipeDir : int32_t { KVSWIPE_HORIZONTAL = 0, KVSWIPE_VERTICAL = 1, KVSWIPE_BOTH = 2 };

// How far a finger must move, in centimetres, before a swipe takes it.
extern float SWIPE_DETECTION_DISTANCE_CM;

class kvSwipeBase {
public:
    static constexpr int MOVE_ACTION_TAG = 29468;

    kvSwipeBase();
    kvSwipeBase(const kvSwipeBase&) = delete;
    kvSwipeBase& operator=(const kvSwipeBase&) = delete;
    virtual ~kvSwipeBase();

    // `area` in viewport units: where a gesture must start. `layer`: the button layer the swipe
    // reacts in, -1 for any. A finger already down is not taken until every finger is lifted.
    virtual void Init(const engine::Rect& area, engine::Node* node, int layer);
    virtual void Update(float dt);
    virtual bool _LaunchSwipable() { return false; }
    virtual void _StopLaunch() {}
    virtual float _GetMinX() = 0;
    virtual float _GetMaxX() = 0;
    virtual float _GetMinY() = 0;
    virtual float _GetMaxY() = 0;

    // Idle: state "off", gesture dropped.
    void Reset();
    // Stops any move, drops the gesture and the node: state "disabled".
    void Disable();
    engine::Vec2 GetSwipablePosition() const;
    void SetSwipablePosition(const engine::Vec2& position);
    void EnsureSwipableIsInBounds();
    bool IsAnySwipeActionRunning() const;
    // The rubber band: past a bound, only 0.3 of the excess counts.
    static float _AdaptOutOfBounds(float value, float min, float max);
    // Moves the node to `target` (quartic ease-out), then the swipe is "off".
    void _RunMoveAction(const engine::Vec2& target, float duration);
    void _CheckForEnablingGesture();
    static const char* _StateToStr(int state);

    engine::Node* swipable = nullptr;  // not owned
    engine::Vec2 swipablePos;
    float ratio = 1.0f;
    engine::Rect area;
    kvGesture* gesture = nullptr;
    engine::Vec2 startPos;
    int layer = 0;
    bool waitForRelease = true;
    int dir = KVSWIPE_BOTH;
    int state = KVSWIPE_DISABLED;
    engine::Action* moveAction = nullptr;  // owned by the node while it runs

protected:
    bool _IsBlocked() const;
    // The gesture is still one the input manager holds (it drops ended ones each frame).
    bool _GestureAlive() const;
};

// Free scrolling with inertia.
class kvSwipe : public kvSwipeBase {
public:
    using kvSwipeBase::Init;
    // Bounds from two corners; all four coordinates 0 means no bounds (both axes).
    void Init(const engine::Rect& area, engine::Node* node, const engine::Vec2& minPos, const engine::Vec2& maxPos,
              bool inertia, int layer);
    // Bounds and direction from two corners: vertical when the x are equal, horizontal when the y are.
    void SetMaxSwipablePositions(const engine::Vec2& a, const engine::Vec2& b);
    void _CheckMinMax(const engine::Vec2& a, const engine::Vec2& b);
    bool _LaunchSwipable() override;
    bool _RunActionIfOutOfBounds();
    void _StopLaunch() override;
    void Update(float dt) override;
    float _GetMinX() override { return minPos.x; }
    float _GetMaxX() override { return maxPos.x; }
    float _GetMinY() override { return minPos.y; }
    float _GetMaxY() override { return maxPos.y; }

    float velocity = 0.0f;  // screen units per second
    float friction = 5.0f;  // per second
    bool inertia = true;
    engine::Vec2 minPos;
    engine::Vec2 maxPos;
};

// Paging along x. A step size of 0 or fewer than one step is refused ("invalid step size",
// "invalid step count"): the swipe stays disabled and nothing moves.
class kvSwipeStepped : public kvSwipeBase {
public:
    using kvSwipeBase::Init;
    void Init(const engine::Rect& area, engine::Node* node, int stepCount, float origin, float stepSize,
              int startStep, int dir, int layer);
    void SetCurrentStep(int step);
    void _Animate(int step);
    engine::Vec2 _ComputePositionFromStep(int step) const;
    float GetCurrentStepAsFloat() const;
    bool _LaunchSwipable() override;
    float _GetMinX() override { return origin; }
    float _GetMaxX() override { return origin + stepSize * (stepCount - 1); }
    float _GetMinY() override { return origin; }
    float _GetMaxY() override { return origin + stepSize * (stepCount - 1); }

    bool reversed = false;
    int stepCount = 0;
    int currentStep = 0;
    float stepSize = 0.0f;
    float origin = 0.0f;
    float moveDuration = 0.3f;
};

class kvSwipes : public kvManager {
public:
    kvSwipes();
    ~kvSwipes() override;

    void Add(kvSwipeBase* swipe);
    void Remove(kvSwipeBase* swipe);
    // Swipes following a finger are updated alone; otherwise the idle ones in creation order,
    // until one takes a finger.
    void Update(float dt) override;
    bool IsAnySwipeActive() const;

    std::list<kvSwipeBase*> swipes;

    static kvSwipes* Get;
};

// A row of dots, the current page's active, following a stepped swipe.
class kvSwipeDotsNode : public kvUILayoutableNode {
public:
    static kvSwipeDotsNode* create(const std::string& activeFrameName, const std::string& inactiveFrameName);
    ~kvSwipeDotsNode() override;
    bool init(const std::string& activeFrameName, const std::string& inactiveFrameName);
    void Setup(kvSwipeStepped* stepped);
    void Update(float dt) override;

    kvSwipeStepped* stepped = nullptr;  // not owned
    int shownStep = -1;
    engine::RefPtr<engine::SpriteFrame> activeFrame;
    engine::RefPtr<engine::SpriteFrame> inactiveFrame;
};

// A vertical scrollbar for a vertical kvSwipe: arrow buttons above and below a track, and a
// thumb that shows the position and can be dragged.
class kvScrollbarNode : public kvUILayoutableNode {
public:
    static constexpr float HEIGHT_TO_WIDTH_RATIO = 14.0f;
    // Scrolling speed of a held arrow button, screen units per second.
    static constexpr float BUTTON_SPEED = 500.0f;

    static kvScrollbarNode* create(kvSwipe* swipe, const std::string& trackName, const std::string& thumbName,
                                   const std::string& upName, const std::string& downName);
    ~kvScrollbarNode() override;
    void Update(float dt) override;
    void _Scroll(float delta);

    bool enabled = true;
    kvSwipe* swipe = nullptr;  // not owned
    kvMenuItemSprite* upButton = nullptr;
    kvMenuItemSprite* downButton = nullptr;
    engine::RefPtr<engine::SpriteFrame> thumbPressedFrame;
    engine::RefPtr<engine::SpriteFrame> thumbFrame;
    engine::Sprite* thumb = nullptr;
    engine::Scale9Sprite* track = nullptr;
    float trackHeight = 0.0f;

private:
    bool _Init(kvSwipe* swipe, const std::string& trackName, const std::string& thumbName, const std::string& upName,
               const std::string& downName);
    // False when the swipe is not vertical ("only vert swipes are supported") or has nothing to
    // scroll ("scrollbar with nothing to scroll"), logged once while it lasts.
    bool _CanScroll();
    bool _flatLogged = false;
};
