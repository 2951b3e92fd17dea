/*
 * Picks display colours by blending or by table lookup and works out a pixel scale from the
 * current view, with fallbacks for out-of-range input and for a missing view.
 */
#include "game/screens/GlobalsCommon.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/View.h"

engine::Color3B GlobalsCommon::GetColorFromDifficulty(float difficulty) {
    static const engine::Color3B stops[5] = {
        {69, 85, 163}, {163, 187, 255}, {170, 234, 0}, {255, 192, 0}, {212, 0, 0}};
    // Maps 1..10 onto 0..1, split into four equal segments. Difficulty 2 gives x = 0.111, k = 1
    // and t = 0.444, which blends the first two stops to about (110, 130, 203). Above 10, or for
    // NaN, none of the tests holds and the last stop is returned.
    float x = (difficulty - 1.f) / 9.f;
    int k;
    if (x <= 0.25f) k = 1;
    else if (x <= 0.5f) k = 2;
    else if (x <= 0.75f) k = 3;
    else if (x <= 1.f) k = 4;
    else return stops[4];
    float t = (x - float(k - 1) * 0.25f) / 0.25f;
    const engine::Color3B& lo = stops[k - 1];
    const engine::Color3B& hi = stops[k];
    // Below 1 the segment extrapolates; keep each channel inside a byte instead of wrapping.
    auto mix = [t](uint8_t a, uint8_t b) {
        float v = (1.f - t) * float(a) + t * float(b);
        if (v < 0.f) v = 0.f;
        if (v > 255.f) v = 255.f;
        return uint8_t(int(v));
    };
    return {mix(lo.r, hi.r), mix(lo.g, hi.g), mix(lo.b, hi.b)};
}

engine::Color3B GlobalsCommon::GetNiceColor(int color) {
    static const engine::Color3B colors[9] = {{255, 255, 255}, {69, 85, 163},  {163, 187, 255},
                                              {170, 234, 0},   {255, 192, 0},  {212, 0, 0},
                                              {250, 240, 108}, {201, 201, 221}, {50, 50, 52}};
    if (color < 0 || color > 8) {
        KV_LOG("GlobalsCommon", "invalid  nice color");
        return colors[0];
    }
    return colors[color];
}

float GlobalsCommon::GetPixelPerfectCoef() {
    engine::View* view = engine::Director::Get().GetOpenGLView();
    if (view == nullptr) return 1.f;
    return view->GetRetinaFactor() * (view->IsRetinaDisplay() ? 2.f : 1.f);
}
