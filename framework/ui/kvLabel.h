#pragma once
// The label that draws every text: a bitmap-font label with inline colour tags
// "<color=#rrggbb>...</color>" and "<color=#rrggbbaa>...</color>". The tags are stripped before
// layout; the colour runs are kept by letter index (UTF-16 code units of the stripped text) and
// painted onto the letter quads whenever the label's colours are refreshed.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/scene/Label.h"

class kvLabel : public engine::Label {
public:
    // Colour from its letter index on; alpha 0 stands for the label's own opacity.
    using LetterColors = std::map<uint32_t, engine::Color4B>;

    // With the first font of the localization; null when there is none or it fails.
    static kvLabel* create(const std::string& text,
                           engine::ETextHAlignment hAlignment = engine::ETextHAlignment::LEFT,
                           float maxLineWidth = 0, const engine::Vec2& imageOffset = engine::Vec2::ZERO);
    // Autoreleased; null when the font cannot be loaded.
    static kvLabel* createWithBMFont(const std::string& fontFile, const std::string& text,
                                     engine::ETextHAlignment hAlignment = engine::ETextHAlignment::LEFT,
                                     float maxLineWidth = 0, const engine::Vec2& imageOffset = engine::Vec2::ZERO);

    void setString(const std::string& text);
    // Engine-side callers get the tags converted too.
    void SetString(const std::string& text) override { setString(text); }
    // Also re-reads the text, so that the untagged letters and those after each closing tag follow.
    void setColor(const engine::Color3B& color);
    void updateColor();
    void UpdateColor() override { updateColor(); }

    // Returns the text without its tags and fills `letterColors` (emptied first); `closings`, when
    // given, receives the letter indices where a closing tag hands back to the label's colour.
    static std::string ConvertColors(const std::string& text, LetterColors& letterColors,
                                     const engine::Color3B& defaultColor, std::set<uint32_t>* closings = nullptr);

    // -1: bound not given. Scales so that the one-line width is `width`.
    void ScaleToFit(float width, float minScale = -1, float maxScale = -1);
    // Shrinks by 5% steps from `startScale` until the text, wrapped at the on-screen width
    // `width`, has at most `maxLines` lines.
    void ScaleToFitMultiline(float width, float startScale, int maxLines);

    std::string rawText;
    LetterColors letterColors;

private:
    // Entries of `letterColors` that stand for the label's own colour: painted with the colour
    // displayed at paint time (a tint, a parent's colour), not the one stored when the text was set.
    std::set<uint32_t> _closings;
};
