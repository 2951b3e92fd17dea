/*
 * Wraps an interval action so that it sees curved progress instead of linear. ActionEase holds the
 * inner action and forwards start, stop and update, while the concrete classes add Ease and Clone.
 * EaseCurve selects a fixed formula by enum value; EaseIn, EaseOut and EaseInOut carry a rate
 * instead. The named classes at the end only preset the enum value.
 */
#pragma once
// Easing: an action wrapped so that its progress follows a curve. The curves are Robert Penner's
// (sine, quadratic, cubic, quartic, exponential, back; in, out and in-out) plus the rate curves
// EaseIn (t^rate), EaseOut (t^(1/rate)) and EaseInOut.
#include "engine/actions/ActionInterval.h"

namespace engine {

// A new value also needs a case in EaseValue, or it will behave as LINEAR.
enum class EEase {
    LINEAR,
    SINE_IN, SINE_OUT, SINE_IN_OUT,
    QUAD_IN, QUAD_OUT, QUAD_IN_OUT,
    CUBIC_IN, CUBIC_OUT, CUBIC_IN_OUT,
    QUART_IN, QUART_OUT, QUART_IN_OUT,
    EXPO_IN, EXPO_OUT, EXPO_IN_OUT,
    BACK_IN, BACK_OUT, BACK_IN_OUT,
};

// The curve value at progress t (0..1).
float EaseValue(EEase curve, float t);
// The rate functions expect t in 0..1, since a negative t with a fractional rate gives NaN. A rate
// of 1 leaves t unchanged in all three.
float EaseInRate(float t, float rate);
float EaseOutRate(float t, float rate);
float EaseInOutRate(float t, float rate);

class ActionEase : public ActionInterval {
public:
    // Reads the inner duration once, so changing it on the inner action later does not change the
    // wrapper. Null is accepted and replaced by an empty delay.
    explicit ActionEase(ActionInterval* inner);
    ~ActionEase() override;
    void StartWithTarget(Node* target) override;
    void Stop() override;
    void Update(float t) override;
    // Borrowed pointer; the wrapper keeps the reference.
    ActionInterval* GetInnerAction() const { return _inner.Get(); }
    // The eased progress for t.
    virtual float Ease(float t) const = 0;

protected:
    // Keeps the inner action alive as long as the wrapper. It has a single target and is driven
    // from here, so it should not be run separately as well.
    RefPtr<ActionInterval> _inner;
};

// Any of the fixed curves.
class EaseCurve : public ActionEase {
public:
    EaseCurve(ActionInterval* inner, EEase curve) : ActionEase(inner), _curve(curve) {}
    // The engine:: qualifier is needed, because inside the class Create means this member and
    // hides the function template.
    static EaseCurve* Create(ActionInterval* inner, EEase curve) { return engine::Create<EaseCurve>(inner, curve); }
    Action* Clone() const override;
    float Ease(float t) const override { return EaseValue(_curve, t); }
    EEase GetCurve() const { return _curve; }

private:
    EEase _curve;
};

// Still abstract: it only stores the rate, and subclasses supply the formula and the copy.
class EaseRateAction : public ActionEase {
public:
    EaseRateAction(ActionInterval* inner, float rate) : ActionEase(inner), _rate(rate) {}
    float GetRate() const { return _rate; }

protected:
    float _rate;
};

// Slow start for rates above 1: with rate 2 the inner action is a quarter done at half time. Rates
// between 0 and 1 turn this into a fast start.
class EaseIn : public EaseRateAction {
public:
    using EaseRateAction::EaseRateAction;
    static EaseIn* Create(ActionInterval* inner, float rate) { return engine::Create<EaseIn>(inner, rate); }
    Action* Clone() const override;
    float Ease(float t) const override { return EaseInRate(t, _rate); }
};

// The inverse of EaseIn at the same rate: with rate 2, t = 0.25 already gives 0.5.
class EaseOut : public EaseRateAction {
public:
    using EaseRateAction::EaseRateAction;
    static EaseOut* Create(ActionInterval* inner, float rate) { return engine::Create<EaseOut>(inner, rate); }
    Action* Clone() const override;
    float Ease(float t) const override { return EaseOutRate(t, _rate); }
};

// Passes through 0.5 at half time whatever the rate, which only sets how sharply the middle part
// runs.
class EaseInOut : public EaseRateAction {
public:
    using EaseRateAction::EaseRateAction;
    static EaseInOut* Create(ActionInterval* inner, float rate) { return engine::Create<EaseInOut>(inner, rate); }
    Action* Clone() const override;
    float Ease(float t) const override { return EaseInOutRate(t, _rate); }
};

// Named forms of the fixed curves: EaseSineIn::Create(action) and so on.
#define ENGINE_EASE_CLASS(Name, Curve)                                                          \
    class Name : public EaseCurve {                                                             \
    public:                                                                                     \
        explicit Name(ActionInterval* inner) : EaseCurve(inner, EEase::Curve) {}                \
        static Name* Create(ActionInterval* inner) { return engine::Create<Name>(inner); }      \
    };
// These classes do not override Clone, so a cloned EaseSineIn is a plain EaseCurve holding
// SINE_IN: it moves the same way, but a cast to the named class would fail.
ENGINE_EASE_CLASS(EaseSineIn, SINE_IN)
ENGINE_EASE_CLASS(EaseSineOut, SINE_OUT)
ENGINE_EASE_CLASS(EaseSineInOut, SINE_IN_OUT)
ENGINE_EASE_CLASS(EaseQuadraticActionIn, QUAD_IN)
ENGINE_EASE_CLASS(EaseQuadraticActionOut, QUAD_OUT)
ENGINE_EASE_CLASS(EaseQuadraticActionInOut, QUAD_IN_OUT)
ENGINE_EASE_CLASS(EaseCubicActionIn, CUBIC_IN)
ENGINE_EASE_CLASS(EaseCubicActionOut, CUBIC_OUT)
ENGINE_EASE_CLASS(EaseCubicActionInOut, CUBIC_IN_OUT)
ENGINE_EASE_CLASS(EaseQuarticActionIn, QUART_IN)
ENGINE_EASE_CLASS(EaseQuarticActionOut, QUART_OUT)
ENGINE_EASE_CLASS(EaseQuarticActionInOut, QUART_IN_OUT)
ENGINE_EASE_CLASS(EaseExponentialIn, EXPO_IN)
ENGINE_EASE_CLASS(EaseExponentialOut, EXPO_OUT)
ENGINE_EASE_CLASS(EaseExponentialInOut, EXPO_IN_OUT)
ENGINE_EASE_CLASS(EaseBackIn, BACK_IN)
ENGINE_EASE_CLASS(EaseBackOut, BACK_OUT)
ENGINE_EASE_CLASS(EaseBackInOut, BACK_IN_OUT)
#undef ENGINE_EASE_CLASS

}  // namespace engine
