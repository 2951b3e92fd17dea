#pragma once
// Colours and display helpers shared by the menus and the renderer.
#include "engine/Types.h"

enum ENiceColor {
    NICE_WHITE = 0,
    NICE_DARK_BLUE = 1,
    NICE_LIGHT_BLUE = 2,
    NICE_GREEN = 3,
    NICE_ORANGE = 4,
    NICE_RED = 5,
    NICE_YELLOW = 6,
    NICE_LIGHT_GREY = 7,
    NICE_DARK_GREY = 8,
};

class GlobalsCommon {
public:
    // 1 (dark blue) .. 10 (red) through light blue, green and orange.
    static engine::Color3B GetColorFromDifficulty(float difficulty);
    static engine::Color3B GetNiceColor(int color);
    // The view's retina factor, doubled on a high-density display (1 without a view); line
    // thicknesses are divided by it.
    static float GetPixelPerfectCoef();
};
