/*
 * Wraps an action in one of the engine's easing curves, chosen by a small number that indexes a
 * fixed table.
 */
#include "framework/ui/kvTween.h"

#include "engine/actions/ActionEase.h"
#include "engine/base/Log.h"

engine::ActionInterval* kvTween::Tween(engine::ActionInterval* action, int type) {
    // Indexed by kvTweenType, so its order must match the enum: type 6, KVTWEEN_QUARTIC_OUT, picks
    // QUART_OUT.
    static const engine::EEase curves[] = {
        engine::EEase::QUART_IN,  engine::EEase::QUAD_IN,     engine::EEase::SINE_IN,
        engine::EEase::SINE_OUT,  engine::EEase::BACK_IN,     engine::EEase::BACK_OUT,
        engine::EEase::QUART_OUT, engine::EEase::EXPO_OUT,    engine::EEase::QUAD_OUT,
        engine::EEase::SINE_IN_OUT, engine::EEase::CUBIC_IN_OUT,
    };
    if (type < 0 || type >= static_cast<int>(sizeof(curves) / sizeof(curves[0]))) {
        KV_LOG("kvTween", "unsupported tween type");
        return nullptr;
    }
    if (action == nullptr) {
        return nullptr;
    }
    return engine::EaseCurve::Create(action, curves[type]);
}
