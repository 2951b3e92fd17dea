#pragma once
// The contents the game loads behind its loading screen at start (all permanent), and the file
// name of the title image in the player's language.
#include <memory>
#include <string>
#include <vector>

#include "framework/core/kvContent.h"

class SpanGame;

class GameContents {
public:
    // Appends, in order: the logo, "grid_pattern.png", the five sounds, the localization (with the
    // font "numbers.fnt"), the tiling textures, the sprite sheets, then
    // the cloud-save content and "ChooseStartingGameMode". The contents are owned by this object.
    void Prepare(SpanGame* game, kvContents& contents);
    // One sprite-sheet content per existing "<prefix>_0.plist", "<prefix>_1.plist"... up to the
    // first missing number; logs "There must be at least one file" when there is none.
    void _LoadSpriteFrame(const std::string& prefix, kvContents& contents);

    // "title_<language>.png", falling back to English; computed once.
    std::string GetLocalizedTitleImage();
    std::string _ComputeLocalizedTitleImage();

private:
    template <class T, class... Args>
    void _Add(kvContents& contents, Args&&... args) {
        _owned.push_back(std::make_unique<T>(std::forward<Args>(args)...));
        contents.push_back(_owned.back().get());
    }

    std::vector<std::unique_ptr<kvContent>> _owned;
    std::string _titleImage;  // without ".png"; empty until computed
};
