/*
 * Holds the game's shared colours, the list of repeating textures and the screen background. Init
 * fills the list and clears the cached keys; ApplyTilingParameters then resolves each name to a
 * cache key and sets filtering and repeat wrapping on the textures already loaded. AddBackground
 * depends on that wrapping, since it draws rectangles sized to the frame.
 */
#include "game/GlobalsCommon.h"

#include <cmath>
#include <set>
#include <string>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/platform/View.h"
#include "framework/core/kvGraphics.h"

std::vector<TilingTexture> GlobalsCommon::_tiling_textures;

namespace {

// Cache keys of the tiling textures once resolved, and the names already reported missing.
std::vector<std::string>& ResolvedKeys() {
    // Created at first use, so it does not depend on the order in which static objects are
    // initialized. Entry i belongs to _tiling_textures[i].
    static std::vector<std::string> keys;
    return keys;
}

std::set<std::string>& ReportedMissing() {
    static std::set<std::string> names;
    return names;
}

engine::Size FrameSize() {
    // A width of zero counts as not yet known, and the view is asked instead; without a view, the
    // director's visible size serves.
    if (kvGraphics::Get != nullptr && kvGraphics::Get->_frameSize.width > 0) return kvGraphics::Get->_frameSize;
    engine::View* view = engine::Director::Get().GetOpenGLView();
    return view != nullptr ? view->GetFrameSize() : engine::Director::Get().GetVisibleSize();
}

}  // namespace

engine::Color3B GlobalsCommon::GetColorFromDifficulty(float difficulty) {
    static const engine::Color3B stops[5] = {
        {69, 85, 163}, {163, 187, 255}, {170, 234, 0}, {255, 192, 0}, {212, 0, 0}};
    // Maps difficulty 1 to 10 onto 0 to 1, where each quarter blends two neighbouring stops.
    // Difficulty 2.125 gives x = 0.125, so k = 1 and t = 0.5, halfway between the first two stops:
    // (116, 136, 209).
    float x = (difficulty - 1.f) / 9.f;
    int k;
    // Upper bounds are inclusive: 5.5 gives x = 0.5, k = 2 and t = 1, exactly stops[2]. Anything
    // above 10 gets the last stop, as does NaN, which fails every comparison.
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
    // Entries 1 to 5 repeat the five difficulty stops; the two tables are separate, so a change to
    // one does not reach the other.
    static const engine::Color3B colors[9] = {{255, 255, 255}, {69, 85, 163},  {163, 187, 255},
                                              {170, 234, 0},   {255, 192, 0},  {212, 0, 0},
                                              {250, 240, 108}, {201, 201, 221}, {50, 50, 52}};
    // An index outside 0 to 8 is logged and gives white.
    if (color < 0 || color > 8) {
        KV_LOG("GlobalsCommon", "invalid  nice color");
        return colors[0];
    }
    return colors[color];
}

float GlobalsCommon::GetPixelPerfectCoef() {
    engine::View* view = engine::Director::Get().GetOpenGLView();
    // Without a view the factor is 1, which leaves sizes unchanged when multiplied.
    if (view == nullptr) return 1.f;
    return view->GetRetinaFactor() * (view->IsRetinaDisplay() ? 2.f : 1.f);
}

void GlobalsCommon::Init() {
    // A new start looks every texture up again and reports what is missing afresh.
    ResolvedKeys().clear();
    ReportedMissing().clear();
    _tiling_textures = {
        {"bridge.png", true},       {"dialog_bg.png", false},       {"bg_pattern.png", false},
        {"grid_pattern.png", true}, {"vertical_pattern.png", true},
    };
}

// Can be called repeatedly: textures not in the cache are skipped, and a later call picks them up
// once loaded.
void GlobalsCommon::ApplyTilingParameters(bool reportMissing) {
    std::vector<std::string>& keys = ResolvedKeys();
    // Init empties the keys, so the sizes differ and the names are resolved again. Before Init
    // both lists are empty and nothing happens.
    if (keys.size() != _tiling_textures.size()) {
        // Resolving a name walks the search paths on disk: done once, then the key is used.
        keys.clear();
        for (const TilingTexture& tiling : _tiling_textures) {
            std::string full = engine::FileUtils::Get().FullPathForFilename(tiling.name);
            // A name found on no search path stands as its own key, which keeps both lists the
            // same length.
            keys.push_back(full.empty() ? tiling.name : full);
        }
    }
    engine::TextureCache& cache = engine::TextureCache::Get();
    for (size_t i = 0; i < _tiling_textures.size(); ++i) {
        const TilingTexture& tiling = _tiling_textures[i];
        engine::Texture2D* texture = cache.GetTextureForKey(keys[i]);
        if (texture == nullptr) {
            // insert reports true only for a new name, so each missing texture is logged once
            // until the next Init. With reportMissing false the name is not recorded, and a later
            // reporting call can still log it.
            if (reportMissing && ReportedMissing().insert(tiling.name).second) {
                KV_LOG("GlobalsCommon", "tiling texture %s is not loaded", tiling.name);
            }
            continue;
        }
        engine::ETexFilter filter = tiling.smooth ? engine::ETexFilter::LINEAR : engine::ETexFilter::NEAREST;
        engine::TexParams params{filter, filter, engine::ETexWrap::REPEAT, engine::ETexWrap::REPEAT};
        // Skips textures that already have these parameters, so repeated calls cause no needless
        // state changes.
        if (texture->GetTexParameters() != params) texture->SetTexParameters(params);
    }
}

void GlobalsCommon::AddBackground(engine::Node* node, bool withVerticalBand) {
    if (node == nullptr) return;
    // Twice: an earlier call may have left both the pattern and the band.
    node->RemoveChildByTag(BACKGROUND_TAG, true);
    node->RemoveChildByTag(BACKGROUND_TAG, true);
    engine::Size frame = FrameSize();
    // Whole numbers keep the rectangles on pixel boundaries: 1080.5 becomes 1080.
    float width = std::floor(frame.width);
    float height = std::floor(frame.height);
    // The rectangle covers the frame, whatever the image's size; REPEAT wrapping is what fills the
    // rest with copies.
    engine::Sprite* pattern = engine::Sprite::Create("bg_pattern.png", engine::Rect(0, 0, width, height));
    if (pattern != nullptr) {
        pattern->SetAnchorPoint(engine::Vec2(0, 0));
        node->AddChild(pattern, -9, BACKGROUND_TAG);
    }
    if (!withVerticalBand) return;
    engine::Texture2D* band = engine::TextureCache::Get().AddImage("vertical_pattern.png");
    if (band == nullptr) return;
    engine::Sprite* sprite =
        engine::Sprite::CreateWithTexture(band, engine::Rect(0, 0, float(band->GetPixelsWide()), height));
    if (sprite == nullptr) return;
    sprite->SetAnchorPoint(engine::Vec2(0, 0));
    // With the anchor at (0, 0) this places the band's left edge, at 270 for a width of 1080.
    sprite->SetPosition(width * 0.25f, 0);
    // Shares the pattern's tag, which is why two removals are needed at the top.
    node->AddChild(sprite, -9, BACKGROUND_TAG);
}
