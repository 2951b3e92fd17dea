/*
 * Moves a node, or a stored position when there is no node, after a finger: kvSwipe scrolls
 * between two limits and can glide on, kvSwipeStepped snaps to pages. Swipes enter themselves in
 * kvSwipes, whose Update drives them once a frame. A swipe goes from off to just active when a
 * finger has dragged far enough, then to active, and on release to launched or straight back to
 * off; a disabled one stays so until Init. The dots node reads the current page from a stepped
 * swipe, while the scrollbar both reads and sets the position of a kvSwipe.
 */
#include "framework/ui/kvSwipes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvInput.h"
#include "framework/core/kvMath.h"
#include "framework/core/kvSingleton.h"
#include "framework/ui/kvButtonLayerSelector.h"
#include "framework/ui/kvMenuItemSprite.h"
#include "framework/ui/kvStage2d.h"
#include "framework/ui/kvTween.h"
#include "framework/ui/kvUI.h"

// Finger travel in centimetres, not pixels, so that a drag needs the same hand movement on screens
// of different density. Travel must exceed it; reaching it exactly is not enough.
float SWIPE_DETECTION_DISTANCE_CM = 0.3f;

namespace {

constexpr const char* TAG = "kvSwipes";

// The two states in which a finger holds the swipe. A launched swipe is moving too, but no longer
// has a gesture.
bool Follows(int state) { return state == KVSWIPE_JUST_ACTIVE || state == KVSWIPE_ACTIVE; }

// The gesture list can still hold ended gestures, so its size would count fingers that are already
// up.
int FingersDown(const kvInput& input) {
    int down = 0;
    for (const kvGesture& g : input._gestures) {
        if (!g._ended) ++down;
    }
    return down;
}

// Logs a missing frame and passes the null on; the nodes below test for it and fail their
// creation.
engine::SpriteFrame* FindFrame(const std::string& name) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::Get().GetSpriteFrameByName(name);
    if (frame == nullptr) {
        KV_LOG(TAG, "sprite frame not found: %s", name.c_str());
    }
    return frame;
}

}  // namespace

// ---- kvSwipeBase ----

kvSwipeBase::kvSwipeBase() {
    // Registration happens only here, so a swipe constructed before kvSwipes exists is not entered
    // in its list and gets no updates from it.
    if (kvSwipes::Get != nullptr) {
        kvSwipes::Get->Add(this);
    }
}

kvSwipeBase::~kvSwipeBase() {
    // A snap still running on the node would call back into this swipe when it ends.
    if (moveAction != nullptr && swipable != nullptr) {
        swipable->StopAllActionsByTag(MOVE_ACTION_TAG);
    }
    // The manager may be gone before its swipes. Removal in the middle of kvSwipes::Update is
    // allowed for, because that walk looks each swipe up in the list before touching it.
    if (kvSwipes::Get != nullptr) {
        kvSwipes::Get->Remove(this);
    }
}

void kvSwipeBase::Init(const engine::Rect& area_, engine::Node* node, int layer_) {
    gesture = nullptr;
    state = KVSWIPE_OFF;
    swipable = node;
    // Written as a negated comparison so that a NaN size is reported as well as zero and negative
    // ones.
    if (!(area_.size.width > 0) || !(area_.size.height > 0)) {
        KV_LOG(TAG, "invalid swipe area");
    }
    area = area_;
    layer = layer_;
    // A finger already on the screen, such as the one whose tap opened the panel, cannot start
    // this swipe; all fingers have to lift once first.
    waitForRelease = true;
}

void kvSwipeBase::Reset() {
    state = KVSWIPE_OFF;
    gesture = nullptr;
}

// Also lets go of the node, so using the swipe again takes a new Init. _StopLaunch has to run
// first: it needs the node to stop a running move, and it leaves the state at off, which is then
// overwritten.
void kvSwipeBase::Disable() {
    _StopLaunch();
    state = KVSWIPE_DISABLED;
    // The input manager drops ended gestures: a reference kept here would dangle by the time
    // the swipe is enabled again.
    gesture = nullptr;
    swipable = nullptr;
}

// Without a node the swipe still works as a plain value kept in swipablePos; reading and writing
// through this pair of methods hides the difference.
engine::Vec2 kvSwipeBase::GetSwipablePosition() const {
    return swipable != nullptr ? swipable->GetPosition() : swipablePos;
}

void kvSwipeBase::SetSwipablePosition(const engine::Vec2& position) {
    if (swipable != nullptr) {
        swipable->SetPosition(position);
    } else {
        swipablePos = position;
    }
}

void kvSwipeBase::EnsureSwipableIsInBounds() {
    if (swipable == nullptr) return;
    engine::Vec2 p = swipable->GetPosition();
    if (dir == KVSWIPE_HORIZONTAL || dir == KVSWIPE_BOTH) {
        // The lower limit is applied last and wins if the limits cross: with min 10, max 0 and x
        // 5, the inner min gives 0 and the outer max gives 10.
        p.x = std::max(_GetMinX(), std::min(p.x, _GetMaxX()));
    }
    if (dir == KVSWIPE_VERTICAL || dir == KVSWIPE_BOTH) {
        p.y = std::max(_GetMinY(), std::min(p.y, _GetMaxY()));
    }
    swipable->SetPosition(p);
}

// Counts every action on the node, including ones this swipe did not start, so it can be true
// while moveAction is null.
bool kvSwipeBase::IsAnySwipeActionRunning() const {
    return swipable != nullptr && swipable->GetNumberOfRunningActions() > 0;
}

// Rubber band: past a limit the node follows at 30 percent of the drag. With min 0, a value of -10
// becomes -3; inside the limits the value is unchanged.
float kvSwipeBase::_AdaptOutOfBounds(float value, float min, float max) {
    if (value < min) return min - 0.3f * (min - value);
    if (value > max) return max + 0.3f * (value - max);
    return value;
}

// Eases the node to the target and sets the state to off at the end. The state is not touched at
// the start, so the caller decides whether the move counts as launched. Without a node the
// position jumps to the target at once and moveAction is left as it was.
void kvSwipeBase::_RunMoveAction(const engine::Vec2& target, float duration) {
    if (swipable == nullptr) {
        swipablePos = target;
        state = KVSWIPE_OFF;
        return;
    }
    // Two moves on one node would fight over its position, so an earlier one is stopped before the
    // new one starts.
    swipable->StopAllActionsByTag(MOVE_ACTION_TAG);
    engine::ActionInterval* move = kvTween::Tween(engine::MoveTo::Create(duration, target), KVTWEEN_QUARTIC_OUT);
    engine::Sequence* action = engine::Sequence::Create(move, engine::CallFunc::Create([this]() {
                                                            moveAction = nullptr;
                                                            state = KVSWIPE_OFF;
                                                        }));
    action->SetTag(MOVE_ACTION_TAG);
    moveAction = action;
    swipable->RunAction(action);
}

// Layer -1 belongs to no button layer and is never blocked. Any other layer must be the current
// one, which keeps a swipe under a popup still.
bool kvSwipeBase::_IsBlocked() const {
    return layer != -1 && kvButtonLayerSelector::Get != nullptr && layer != kvButtonLayerSelector::Get->curLayer;
}

// Compares addresses only and does not read through the stored pointer, which may refer to a
// gesture the input manager has already dropped.
bool kvSwipeBase::_GestureAlive() const {
    if (gesture == nullptr || kvInput::Get == nullptr) return false;
    for (const kvGesture& g : kvInput::Get->_gestures) {
        if (&g == gesture) return true;
    }
    return false;
}

// Captures the first finger once its drag is long enough and along the right axis. Multi-touch
// does not matter here: only gesture 0 can start a swipe.
void kvSwipeBase::_CheckForEnablingGesture() {
    const kvInput* input = kvInput::Get;
    const kvGraphics* graphics = kvGraphics::Get;
    if (input == nullptr || graphics == nullptr) return;
    if (FingersDown(*input) == 0) {
        waitForRelease = false;
        return;
    }
    if (waitForRelease) return;
    kvGesture* first = kvInput::Get->GetGesture(0);
    if (first == nullptr || first->_ended) return;
    // The point where the finger went down decides, not where it is now, so a drag that wanders
    // into the area from outside does not start the swipe.
    if (!kvMath::IsInside(graphics->ScreenToViewport(first->GetFirstPosition()), area)) return;
    const engine::Vec2 d = first->GetDistance();
    float moved = 0;
    if (dir == KVSWIPE_HORIZONTAL) {
        // The drag counts only while its main axis is the swipe's own, which leaves vertical drags
        // over a horizontal swipe to others. An exact diagonal counts as 0 for both directions.
        moved = std::fabs(d.x) > std::fabs(d.y) ? std::fabs(d.x) : 0;
    } else if (dir == KVSWIPE_VERTICAL) {
        moved = std::fabs(d.y) > std::fabs(d.x) ? std::fabs(d.y) : 0;
    } else {
        moved = d.Length();
    }
    if (kvGraphics::PixelsToCentimeters(moved) <= SWIPE_DETECTION_DISTANCE_CM) return;
    _StopLaunch();  // a glide or a snap gives way to the finger
    gesture = first;
    state = KVSWIPE_JUST_ACTIVE;
    const engine::Vec2 position = GetSwipablePosition();
    // Takes off the distance already dragged, so the node does not jump when the swipe starts. At
    // position 100 with a drag of 20 and ratio 2, startPos is 90; Update then gives 90 + 20 / 2 =
    // 100, and 105 when the drag reaches 30.
    startPos = position - d * (1.0f / (ratio != 0 ? ratio : 1.0f));
    // The cross axis does not follow the finger, so its part of the drag must not be subtracted
    // either.
    if (dir == KVSWIPE_HORIZONTAL) startPos.y = position.y;
    if (dir == KVSWIPE_VERTICAL) startPos.x = position.x;
}

void kvSwipeBase::Update(float dt) {
    (void)dt;
    if (state == KVSWIPE_DISABLED) return;
    // Done before the check for a new gesture, so that just active, set further down, can be seen
    // from outside until the next update.
    if (state == KVSWIPE_JUST_ACTIVE) state = KVSWIPE_ACTIVE;
    const bool blocked = _IsBlocked();
    if (gesture != nullptr && !_GestureAlive()) {
        // Gone without this swipe seeing it end (not updated for a frame): nothing to launch with.
        gesture = nullptr;
        state = KVSWIPE_OFF;
    }
    if (gesture == nullptr && !blocked) {
        _CheckForEnablingGesture();
    }
    if (gesture == nullptr) return;
    // A layer change during a drag ends it just as lifting the finger does, with the same glide or
    // snap.
    if (blocked || gesture->_ended) {
        state = _LaunchSwipable() ? KVSWIPE_LAUNCHED : KVSWIPE_OFF;
        gesture = nullptr;
        return;
    }
    const float r = ratio != 0 ? ratio : 1.0f;
    const engine::Vec2 d = gesture->GetDistance();
    engine::Vec2 p = startPos;
    if (dir == KVSWIPE_HORIZONTAL || dir == KVSWIPE_BOTH) p.x = startPos.x + d.x / r;
    if (dir == KVSWIPE_VERTICAL || dir == KVSWIPE_BOTH) p.y = startPos.y + d.y / r;
    // Only single-axis swipes are damped past their limits; with KVSWIPE_BOTH the node follows the
    // finger without resistance.
    if (dir == KVSWIPE_HORIZONTAL) p.x = _AdaptOutOfBounds(p.x, _GetMinX(), _GetMaxX());
    if (dir == KVSWIPE_VERTICAL) p.y = _AdaptOutOfBounds(p.y, _GetMinY(), _GetMaxY());
    SetSwipablePosition(p);
}

const char* kvSwipeBase::_StateToStr(int s) {
    switch (s) {
        case KVSWIPE_JUST_ACTIVE: return "just_active";
        case KVSWIPE_ACTIVE: return "active";
        case KVSWIPE_LAUNCHED: return "launched";
        case KVSWIPE_OFF: return "off";
        case KVSWIPE_DISABLED: return "disabled";
        default: return "unknown";
    }
}

// ---- kvSwipe ----

void kvSwipe::Init(const engine::Rect& area_, engine::Node* node, const engine::Vec2& a, const engine::Vec2& b,
                   bool inertia_, int layer_) {
    kvSwipeBase::Init(area_, node, layer_);
    velocity = 0;
    inertia = inertia_;
    // All four coordinates at zero mean that no limits were given, and the swipe is left open in
    // both directions.
    if (a.x != 0 || a.y != 0 || b.x != 0 || b.y != 0) {
        SetMaxSwipablePositions(a, b);
    } else {
        minPos = maxPos = engine::Vec2::ZERO;
        dir = KVSWIPE_BOTH;
    }
    EnsureSwipableIsInBounds();
}

void kvSwipe::SetMaxSwipablePositions(const engine::Vec2& a, const engine::Vec2& b) {
    _CheckMinMax(a, b);
    // The direction follows from the axes that have room: (0, 0) and (0, 300) give a vertical
    // swipe. Two equal points also count as vertical, because x is tested first.
    if (minPos.x == maxPos.x) {
        dir = KVSWIPE_VERTICAL;
    } else if (minPos.y != maxPos.y) {
        dir = KVSWIPE_BOTH;
    } else {
        dir = KVSWIPE_HORIZONTAL;
    }
}

// Sorts each axis on its own, so any two opposite corners will do: (0, 300) and (100, 0) give min
// (0, 0) and max (100, 300).
void kvSwipe::_CheckMinMax(const engine::Vec2& a, const engine::Vec2& b) {
    minPos = engine::Vec2(std::min(a.x, b.x), std::min(a.y, b.y));
    maxPos = engine::Vec2(std::max(a.x, b.x), std::max(a.y, b.y));
}

// True only when a glide starts. A snap back to a limit takes precedence over inertia and returns
// false, so the state is then off while moveAction still runs.
bool kvSwipe::_LaunchSwipable() {
    velocity = 0;
    if (swipable != nullptr) {
        if (!_RunActionIfOutOfBounds() && inertia && gesture != nullptr) {
            const engine::Vec2 v = gesture->GetVelocity();
            velocity = dir == KVSWIPE_HORIZONTAL ? v.x : v.y;
        }
    } else {
        // With no node to glide or snap, the stored position falls back to zero on release.
        swipablePos = engine::Vec2::ZERO;
    }
    return velocity != 0;
}

// Starts a 0.4 second move to the limit that was passed, keeping x, and tells whether it did. With
// limits 0 and 300, a y of 320 goes to 300.
bool kvSwipe::_RunActionIfOutOfBounds() {
    if (dir != KVSWIPE_VERTICAL) {
        KV_LOG(TAG, "not supported");
        return false;
    }
    if (swipable == nullptr) return false;
    const float y = swipable->GetPositionY();
    if (y < minPos.y || y > maxPos.y) {
        _RunMoveAction(engine::Vec2(swipable->GetPositionX(), y < minPos.y ? minPos.y : maxPos.y), 0.4f);
        return true;
    }
    return false;
}

void kvSwipe::_StopLaunch() {
    if (moveAction != nullptr) {
        if (swipable != nullptr) swipable->StopAllActionsByTag(MOVE_ACTION_TAG);
        moveAction = nullptr;
    }
    // The state is tested before it is overwritten: it tells whether a glide was under way whose
    // speed has to be dropped.
    if (state == KVSWIPE_LAUNCHED) velocity = 0;
    state = KVSWIPE_OFF;
}

void kvSwipe::Update(float dt) {
    kvSwipeBase::Update(dt);
    // A snap begun at the end of a glide keeps the launched state with velocity 0. Leaving here
    // lets the action alone move the node.
    if (state != KVSWIPE_LAUNCHED || swipable == nullptr || velocity == 0) return;
    float k = friction;
    const float y = swipable->GetPositionY();
    if (dir == KVSWIPE_VERTICAL && (y < minPos.y || y > maxPos.y)) k *= 5;
    // The clamp keeps a long frame from turning the glide around. With friction 2 and dt 0.1 the
    // factor is 0.8; past a limit the friction is 10 and the factor 0.
    velocity *= kvMath::Clamp(1 - k * dt, 0.0f, 1.0f);
    engine::Vec2 p = swipable->GetPosition();
    if (dir == KVSWIPE_HORIZONTAL) {
        p.x += velocity * dt;
    } else {
        p.y += velocity * dt;
    }
    swipable->SetPosition(p);
    // Below one centimetre a second the glide ends. If it ends outside the limits, the state stays
    // launched until the snap's callback sets it to off.
    if (std::fabs(velocity) < kvGraphics::CentimetersToPixels(1)) {
        velocity = 0;
        if (!_RunActionIfOutOfBounds()) state = KVSWIPE_OFF;
    }
}

// ---- kvSwipeStepped ----

void kvSwipeStepped::Init(const engine::Rect& area_, engine::Node* node, int stepCount_, float origin_,
                          float stepSize_, int startStep, int dir_, int layer_) {
    // Comes before the checks below, because it sets the state to off and would undo a Disable.
    kvSwipeBase::Init(area_, node, layer_);
    if (dir_ != KVSWIPE_HORIZONTAL) {
        KV_LOG(TAG, "unsupported direction");
    }
    dir = KVSWIPE_HORIZONTAL;  // pages are measured along x only
    stepCount = stepCount_;
    origin = origin_;
    stepSize = stepSize_;
    currentStep = startStep;
    reversed = false;
    // Either would divide by zero or move between pages that do not exist.
    if (stepSize == 0 || !std::isfinite(stepSize)) {
        KV_LOG(TAG, "invalid step size");
        Disable();
        return;
    }
    if (stepCount < 1) {
        KV_LOG(TAG, "invalid step count");
        Disable();
        return;
    }
    // Pages laid out towards negative x are renumbered so that stepSize is positive from here on.
    // With 4 pages, origin 0, step size -100 and start step 1, the step becomes 2 and the origin
    // -300; -300 + 2 * 100 is still -100. The origin must be computed before the sign is flipped.
    if (stepSize < 0) {
        currentStep = stepCount - 1 - startStep;
        origin = origin + (stepCount - 1) * stepSize;
        stepSize = -stepSize;
        reversed = true;
    }
    currentStep = std::max(0, std::min(currentStep, stepCount - 1));
    if (swipable != nullptr) {
        swipable->SetPosition(_ComputePositionFromStep(currentStep));
    }
}

// Uses the stored numbering, which is mirrored when reversed is set. The comparison comes before
// the clamp in _Animate, so a step past the end animates to the last page.
void kvSwipeStepped::SetCurrentStep(int step) {
    if (step != currentStep) _Animate(step);
}

void kvSwipeStepped::_Animate(int step) {
    if (state == KVSWIPE_DISABLED) return;
    step = std::max(0, std::min(step, stepCount - 1));
    _RunMoveAction(_ComputePositionFromStep(step), moveDuration);
    currentStep = step;
}

engine::Vec2 kvSwipeStepped::_ComputePositionFromStep(int step) const {
    return engine::Vec2(origin + stepSize * step, GetSwipablePosition().y);
}

// Position measured in pages: with origin 0 and step size 100, x = 140 gives 1.4. A zero step size
// falls back to the whole step instead of dividing by it.
float kvSwipeStepped::GetCurrentStepAsFloat() const {
    if (stepSize == 0) return static_cast<float>(currentStep);
    return (GetSwipablePosition().x - origin) / stepSize;
}

bool kvSwipeStepped::_LaunchSwipable() {
    if (gesture == nullptr || stepSize == 0) return false;
    const float r = ratio != 0 ? ratio : 1.0f;
    const engine::Vec2 d = gesture->GetDistance();
    const float safeWidth = kvGraphics::Get != nullptr ? kvGraphics::Get->_safeSize.width : 0.0f;
    const float speed = safeWidth > 0 ? std::fabs(gesture->GetVelocity().x / safeWidth) : 0.0f;
    int step = currentStep;
    // The page turns after a drag of 30 percent of a page or a flick faster than a fifth of the
    // safe width per second; otherwise the node returns to its current page. Without a known width
    // only the distance counts.
    if (d.Length() / r >= 0.3f * stepSize || speed > 0.2f) {
        const float f = GetCurrentStepAsFloat();
        // Goes to the next whole page in the drag's direction. From page 1 with step size 100, a
        // drag of +40 gives 1.4 and ends on page 2, while -40 gives 0.6 and ends on page 0. A
        // longer drag can pass several pages, up to the first or last.
        if (d.x > 0) {
            while (f > step && step < stepCount - 1) ++step;
        } else {
            while (f < step && step > 0) --step;
        }
    }
    _RunMoveAction(_ComputePositionFromStep(step), moveDuration);
    currentStep = step;
    // Without a node nothing is animated, so the swipe is off at once instead of waiting as
    // launched for a callback.
    return moveAction != nullptr;
}

// ---- kvSwipes ----

kvSwipes* kvSwipes::Get = nullptr;

kvSwipes::kvSwipes() { kvRegisterSingleton(Get, this, "kvSwipes"); }

kvSwipes::~kvSwipes() { kvUnregisterSingleton(Get, this); }

void kvSwipes::Add(kvSwipeBase* swipe) {
    if (std::find(swipes.begin(), swipes.end(), swipe) == swipes.end()) swipes.push_back(swipe);
}

void kvSwipes::Remove(kvSwipeBase* swipe) { swipes.remove(swipe); }

void kvSwipes::Update(float dt) {
    // A walk over a copy: moves ending on a node may lead an owner to delete a swipe.
    const std::vector<kvSwipeBase*> all(swipes.begin(), swipes.end());
    // Looks for the pointer only, so an entry of the copy that was deleted meanwhile is skipped
    // without being read.
    auto listed = [this](kvSwipeBase* s) { return std::find(swipes.begin(), swipes.end(), s) != swipes.end(); };
    std::vector<kvSwipeBase*> aside;
    for (kvSwipeBase* swipe : all) {
        if (!listed(swipe)) continue;
        if (Follows(swipe->state)) {
            swipe->Update(dt);
        } else if (swipe->state == KVSWIPE_LAUNCHED || swipe->state == KVSWIPE_OFF) {
            // Idle and gliding swipes wait until those holding a finger have had their turn. One
            // released in the first pass is not in this list and so is not updated twice.
            aside.push_back(swipe);
        }
    }
    for (kvSwipeBase* swipe : swipes) {
        // While this holds, glides of other swipes pause too, since they are moved only in the
        // second pass.
        if (Follows(swipe->state)) return;  // a swipe that follows a finger keeps it alone
    }
    for (kvSwipeBase* swipe : aside) {
        if (!listed(swipe)) continue;
        swipe->Update(dt);
        if (Follows(swipe->state)) return;  // at most one takes a new finger per frame
    }
}

bool kvSwipes::IsAnySwipeActive() const {
    for (const kvSwipeBase* swipe : swipes) {
        // moveAction is tested as well because snaps and page changes can run while the state is
        // off.
        if (Follows(swipe->state) || swipe->moveAction != nullptr) return true;
    }
    return false;
}

// ---- kvSwipeDotsNode ----

kvSwipeDotsNode* kvSwipeDotsNode::create(const std::string& activeFrameName, const std::string& inactiveFrameName) {
    kvSwipeDotsNode* node = engine::Create<kvSwipeDotsNode>();
    return node->init(activeFrameName, inactiveFrameName) ? node : nullptr;
}

kvSwipeDotsNode::~kvSwipeDotsNode() = default;

bool kvSwipeDotsNode::init(const std::string& activeFrameName, const std::string& inactiveFrameName) {
    SetName("kvSwipeDotsNode");
    ScheduleUpdate();
    activeFrame.Reset(FindFrame(activeFrameName));
    inactiveFrame.Reset(FindFrame(inactiveFrameName));
    if (activeFrame == nullptr || inactiveFrame == nullptr) return false;
    AddChild(engine::Sprite::CreateWithSpriteFrame(inactiveFrame.Get()));
    return true;
}

// Replaces all dots with one per page. Passing null detaches the node from its swipe and leaves it
// empty.
void kvSwipeDotsNode::Setup(kvSwipeStepped* stepped_) {
    stepped = stepped_;
    // No page has the number -1, so the next Update sets the frames of the new dots whatever the
    // current page is.
    shownStep = -1;
    RemoveAllChildren();
    if (stepped == nullptr || inactiveFrame == nullptr) return;
    for (int i = 0; i < stepped->stepCount; ++i) {
        AddChild(engine::Sprite::CreateWithSpriteFrame(inactiveFrame.Get()));
    }
    AlignHorizontally(0.8f * inactiveFrame->GetOriginalSize().width);
}

void kvSwipeDotsNode::Update(float dt) {
    (void)dt;
    if (stepped == nullptr || activeFrame == nullptr) return;
    const int n = stepped->stepCount;
    const int a = stepped->reversed ? n - 1 - stepped->currentStep : stepped->currentStep;
    if (a == shownStep) return;
    shownStep = a;
    const auto& dots = GetChildren();
    for (size_t i = 0; i < dots.size(); ++i) {
        auto* dot = dynamic_cast<engine::Sprite*>(dots[i]);
        engine::SpriteFrame* frame = static_cast<int>(i) == n - 1 - a ? activeFrame.Get() : inactiveFrame.Get();
        if (dot != nullptr) dot->SetSpriteFrame(frame);
    }
}

// ---- kvScrollbarNode ----

kvScrollbarNode* kvScrollbarNode::create(kvSwipe* swipe, const std::string& trackName, const std::string& thumbName,
                                         const std::string& upName, const std::string& downName) {
    kvScrollbarNode* node = engine::Create<kvScrollbarNode>();
    return node->_Init(swipe, trackName, thumbName, upName, downName) ? node : nullptr;
}

kvScrollbarNode::~kvScrollbarNode() = default;

bool kvScrollbarNode::_Init(kvSwipe* swipe_, const std::string& trackName, const std::string& thumbName,
                            const std::string& upName, const std::string& downName) {
    SetName("kvScrollbarNode");
    ScheduleUpdate();
    swipe = swipe_;
    engine::SpriteFrame* up = FindFrame(upName + ".png");
    engine::SpriteFrame* upDown = FindFrame(upName + "_down.png");
    engine::SpriteFrame* down = FindFrame(downName + ".png");
    engine::SpriteFrame* downDown = FindFrame(downName + "_down.png");
    engine::SpriteFrame* trackFrame = FindFrame(trackName + ".png");
    thumbFrame.Reset(FindFrame(thumbName + ".png"));
    thumbPressedFrame.Reset(FindFrame(thumbName + "_down.png"));
    if (!up || !upDown || !down || !downDown || !trackFrame || !thumbFrame || !thumbPressedFrame) return false;

    // The click callbacks are empty because the arrows scroll for as long as they are held, which
    // Update polls.
    upButton = kvMenuItemSprite::create(engine::Sprite::CreateWithSpriteFrame(up),
                                        engine::Sprite::CreateWithSpriteFrame(upDown), [](engine::MenuItem*) {});
    upButton->SetAnchorPoint(engine::Vec2(0.5f, 0));
    downButton = kvMenuItemSprite::create(engine::Sprite::CreateWithSpriteFrame(down),
                                          engine::Sprite::CreateWithSpriteFrame(downDown), [](engine::MenuItem*) {});
    downButton->SetAnchorPoint(engine::Vec2(0.5f, 1));
    trackHeight = upButton->GetContentSize().width * HEIGHT_TO_WIDTH_RATIO;
    const engine::Size frameSize = trackFrame->GetOriginalSize();
    // Only the middle 6 percent of the image height stretches: in a frame 100 high, the 6 rows
    // starting at 47. The ends of the track keep their shape at any length.
    track = engine::Scale9Sprite::CreateWithSpriteFrame(
        trackFrame, engine::Rect(0, frameSize.height * 0.47f, frameSize.width, frameSize.height * 0.06f));
    track->SetAnchorPoint(engine::Vec2(0.5f, 1));
    track->SetContentSize(engine::Size(frameSize.width, trackHeight));
    // The node's origin is the top of the track, which reaches down to -trackHeight. The down
    // arrow hangs from that lower end by its top edge, and the up arrow is anchored by its bottom
    // edge.
    downButton->SetPosition(0, -trackHeight);
    thumb = engine::Sprite::CreateWithSpriteFrame(thumbFrame.Get());
    thumb->SetPosition(0, -trackHeight / 2);
    AddChild(track);
    AddChild(thumb);
    // The menu takes part in the button layers: under a popup its arrows do not react.
    kvUILayoutableMenu* menu = kvUI::CreateMenu(this, "menu_scrollbar");
    menu->AddChild(upButton);
    menu->AddChild(downButton);
    return true;
}

bool kvScrollbarNode::_CanScroll() {
    // Logged once while the condition lasts, not every frame.
    if (swipe->dir != KVSWIPE_VERTICAL) {
        if (!_flatLogged) KV_LOG(TAG, "only vert swipes are supported");
        _flatLogged = true;
        return false;
    }
    // Nothing to scroll: the thumb's mapping would divide by the empty range.
    if (!(swipe->_GetMinY() < swipe->_GetMaxY())) {
        if (!_flatLogged) KV_LOG(TAG, "scrollbar with nothing to scroll");
        _flatLogged = true;
        return false;
    }
    // Lets the message appear again if the swipe later loses its range or changes direction.
    _flatLogged = false;
    return true;
}

// Moves the content directly, without a glide, and stops at the limits, so a held arrow cannot
// push it into the rubber band range.
void kvScrollbarNode::_Scroll(float delta) {
    if (swipe == nullptr || swipe->state == KVSWIPE_DISABLED || !_CanScroll()) return;
    engine::Vec2 p = swipe->GetSwipablePosition();
    p.y = kvMath::Clamp(p.y + delta, swipe->_GetMinY(), swipe->_GetMaxY());
    swipe->SetSwipablePosition(p);
}

void kvScrollbarNode::Update(float dt) {
    if (swipe == nullptr || swipe->state == KVSWIPE_DISABLED || !enabled) {
        SetVisible(false);
        return;
    }
    SetVisible(true);
    if (thumb == nullptr) return;
    const float thumbHeight = thumb->GetContentSize().height;
    if (!_CanScroll()) {
        thumb->SetSpriteFrame(thumbFrame.Get());
        // With nothing to scroll the thumb rests at the top, half its height below the origin
        // because it is placed by its centre.
        thumb->SetPositionY(-thumbHeight / 2);
        return;
    }
    // Held as the touch handling records it (the pressed look follows in the button's update).
    if (upButton->_IsSelected()) _Scroll(-BUTTON_SPEED * dt);
    if (downButton->_IsSelected()) _Scroll(BUTTON_SPEED * dt);
    const float minY = swipe->_GetMinY();
    const float maxY = swipe->_GetMaxY();
    thumb->SetSpriteFrame(thumbFrame.Get());
    kvGesture* finger = kvInput::Get != nullptr ? kvInput::Get->GetGesture(0) : nullptr;
    // A finger anywhere on the track takes the thumb along; it does not have to start on the
    // thumb.
    if (finger != nullptr && !finger->_ended && kvStage2d::IsPointInNode(finger->GetLastPosition(), track)) {
        const float y = track->ConvertToNodeSpace(finger->GetLastPosition()).y;
        engine::Vec2 p = swipe->GetSwipablePosition();
        // Track y grows upwards from its lower end, hence the swapped maxY and minY. With a track
        // of 200 and a thumb of 40, y = 20 gives maxY and y = 180 gives minY. Half a thumb is left
        // out at each end so that the thumb stays on the track.
        p.y = kvMath::ChangeInterval(y, thumbHeight / 2, trackHeight - thumbHeight / 2, maxY, minY);
        swipe->SetSwipablePosition(p);
        thumb->SetSpriteFrame(thumbPressedFrame.Get());
    }
    // Runs after the arrows and the finger, so the thumb shows this frame's position. It is the
    // reverse mapping, measured down from the top: in the same example minY puts the thumb at -20
    // and maxY at -180.
    thumb->SetPositionY(kvMath::ChangeInterval(swipe->GetSwipablePosition().y, minY, maxY, -thumbHeight / 2,
                                               thumbHeight / 2 - trackHeight, false));
}
