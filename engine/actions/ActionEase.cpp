/*
 * Bends the progress of a wrapped interval action. Update receives the linear progress, passes it
 * through Ease and hands the result to the inner action's Update. Start and stop go to both, so
 * they share a target. The inner action's Step is never called here: timing rests with the
 * wrapper, whose duration is copied from the inner action at construction.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr float PI = 3.14159265358979323846f;
// Sets the overshoot of the back curves: BACK_IN dips to about -0.1 near t = 0.42 before it rises
// to 1.
constexpr float BACK = 1.70158f;
}  // namespace

float EaseInRate(float t, float rate) { return std::pow(t, rate); }

float EaseOutRate(float t, float rate) { return std::pow(t, 1.f / rate); }

float EaseInOutRate(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.f - 0.5f * std::pow(2.f - t, rate);
}

// Every curve runs from 0 to 1, up to rounding, but the back curves leave that range on the way,
// so inner actions must accept such progress.
float EaseValue(EEase curve, float t) {
    switch (curve) {
        case EEase::LINEAR: return t;
        case EEase::SINE_IN: return 1.f - std::cos(t * PI / 2);
        case EEase::SINE_OUT: return std::sin(t * PI / 2);
        case EEase::SINE_IN_OUT: return -0.5f * (std::cos(PI * t) - 1.f);
        case EEase::QUAD_IN: return t * t;
        case EEase::QUAD_OUT: return -t * (t - 2.f);
        case EEase::QUAD_IN_OUT: {
            float u = t * 2;
            if (u < 1) return 0.5f * u * u;
            u -= 1;
            return -0.5f * (u * (u - 2.f) - 1.f);
        }
        case EEase::CUBIC_IN: return t * t * t;
        case EEase::CUBIC_OUT: {
            float u = t - 1;
            return u * u * u + 1.f;
        }
        case EEase::CUBIC_IN_OUT: {
            float u = t * 2;
            if (u < 1) return 0.5f * u * u * u;
            u -= 2;
            return 0.5f * (u * u * u + 2.f);
        }
        case EEase::QUART_IN: return t * t * t * t;
        case EEase::QUART_OUT: {
            float u = t - 1;
            return -(u * u * u * u - 1.f);
        }
        case EEase::QUART_IN_OUT: {
            float u = t * 2;
            if (u < 1) return 0.5f * u * u * u * u;
            u -= 2;
            return -0.5f * (u * u * u * u - 2.f);
        }
        // The power never reaches 0: without the test the curve would start at 2^-10, about 0.001.
        // EXPO_OUT has the same gap at its end.
        case EEase::EXPO_IN: return t == 0 ? 0.f : std::pow(2.f, 10.f * (t - 1.f));
        case EEase::EXPO_OUT: return t == 1 ? 1.f : 1.f - std::pow(2.f, -10.f * t);
        case EEase::EXPO_IN_OUT: {
            if (t == 0 || t == 1) return t;
            float u = t * 2;
            if (u < 1) return 0.5f * std::pow(2.f, 10.f * (u - 1.f));
            return 0.5f * (2.f - std::pow(2.f, -10.f * (u - 1.f)));
        }
        case EEase::BACK_IN: return t * t * ((BACK + 1.f) * t - BACK);
        case EEase::BACK_OUT: {
            float u = t - 1;
            return u * u * ((BACK + 1.f) * u + BACK) + 1.f;
        }
        case EEase::BACK_IN_OUT: {
            // Each half is scaled by 0.5, so a larger factor is needed to keep the dip at about
            // -0.1.
            const float s = BACK * 1.525f;
            float u = t * 2;
            if (u < 1) return 0.5f * (u * u * ((s + 1.f) * u - s));
            u -= 2;
            return 0.5f * (u * u * ((s + 1.f) * u + s) + 2.f);
        }
    }
    // Reached only by a value outside the enum, which is treated as linear.
    return t;
}

ActionEase::ActionEase(ActionInterval* inner) : ActionInterval(inner ? inner->GetDuration() : 0.f), _inner(inner) {
    if (!_inner) {
        LogWarning("engine", "ease without action");
        // A zero-length delay stands in for a missing action, so the other methods can use _inner
        // without a null check.
        _inner.Reset(DelayTime::Create(0));
    }
}

ActionEase::~ActionEase() = default;

void ActionEase::StartWithTarget(Node* target) {
    ActionInterval::StartWithTarget(target);
    _inner->StartWithTarget(target);
}

void ActionEase::Stop() {
    _inner->Stop();
    ActionInterval::Stop();
}

void ActionEase::Update(float t) {
    // Stop clears _target, so a later Update no longer reaches the inner action.
    if (_target) _inner->Update(Ease(t));
}

namespace {
// The cast relies on an interval action cloning to an interval action. If the inner action cannot
// be cloned, the null reaches the constructor, which logs it and substitutes the empty delay.
ActionInterval* CloneInner(const ActionInterval* a) { return static_cast<ActionInterval*>(a->Clone()); }
}  // namespace

Action* EaseCurve::Clone() const { return Create(CloneInner(_inner.Get()), _curve); }
Action* EaseIn::Clone() const { return Create(CloneInner(_inner.Get()), _rate); }
Action* EaseOut::Clone() const { return Create(CloneInner(_inner.Get()), _rate); }
Action* EaseInOut::Clone() const { return Create(CloneInner(_inner.Get()), _rate); }

}  // namespace engine
