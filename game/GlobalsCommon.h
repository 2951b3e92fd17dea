#pragma once
// Colours and display helpers shared by the menus and the renderer, the standard background and
// the textures drawn tiled.
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
}

struct TilingTexture {
    const char* name;
    bool smooth;  // linear filtering; otherwise nearest
};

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

    // Fills the list of tiling textures; their lookups and missing reports start afresh.
    static void Init();
    // Gives every tiling texture found in the texture cache its filtering and repeat wrapping.
    // Only looks textures up, never loads them. With `reportMissing` (once loading is over), a
    // texture missing from the cache is logged, once per name.
    static void ApplyTilingParameters(bool reportMissing);
    // The repeating pattern over the whole frame behind `node`'s children (tag BACKGROUND_TAG),
    // with a vertical band at a quarter of the width when asked; an earlier background goes.
    static void AddBackground(engine::Node* node, bool withVerticalBand);

    static constexpr int BACKGROUND_TAG = 500;
    static std::vector<TilingTexture> _tiling_textures;
};
