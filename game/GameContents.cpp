/*
 * Builds the ordered list of what the loading screen has to load, and works out the title image's
 * file name. Prepare creates most entries through _Add, which keeps ownership in _owned and hands
 * the list plain pointers, so this object must outlive the list's use. The title name is computed
 * on first request and then cached.
 */
#include "game/GameContents.h"

#include <cstdio>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvLoc.h"
#include "framework/online/kvCloudSave.h"
#include "game/GlobalsCommon.h"
#include "game/SpanGame.h"
#include "game/Sounds.h"

namespace {
const char* const kTag = "GameContents";
}

void GameContents::Prepare(SpanGame* game, kvContents& contents) {
    // Start-up contents stay for the whole run.
    const bool permanent = true;
    _Add<kvContentTexture2D>(contents, "kelvara.png", permanent);
    _Add<kvContentTexture2D>(contents, "grid_pattern.png", permanent);
    for (const std::string& name : Sounds::GameSoundNames()) {
        _Add<kvContentSound>(contents, name, permanent);
    }
    if (game != nullptr) {
        game->_loc.AddSecondaryFont("numbers.fnt");
        // The localization belongs to the game and is only borrowed here, so the game must outlive
        // the list.
        contents.push_back(&game->_loc);
    }
    // Fills _tiling_textures, which the loop below walks; it has to come first.
    GlobalsCommon::Init();
    for (const TilingTexture& tiling : GlobalsCommon::_tiling_textures) {
        // A texture already in the list ("grid_pattern.png") comes again as the same content:
        // the loader then finds it loaded and spends no frame on it.
        kvContent* earlier = nullptr;
        // Compares by name against everything added so far. Of the five tiling textures,
        // "grid_pattern.png" is found and the other four are created.
        for (const std::unique_ptr<kvContent>& owned : _owned) {
            if (owned->_name == tiling.name) earlier = owned.get();
        }
        if (earlier != nullptr) {
            contents.push_back(earlier);
        } else {
            _Add<kvContentTexture2D>(contents, tiling.name, permanent);
        }
    }
    _LoadSpriteFrame(kvGame::_googleplay_instant ? "instant" : "1", contents);
    _Add<kvCloudSaveContent>(contents);
    _Add<kvContentFunc>(contents, "ChooseStartingGameMode", permanent, 0.0f, [] {});
}

void GameContents::_LoadSpriteFrame(const std::string& prefix, kvContents& contents) {
    // Numbers must be contiguous: with 1_0, 1_1 and 1_3 on disk, the search stops at 1_2 and 1_3
    // is not loaded.
    for (int i = 0;; ++i) {
        char name[256];
        std::snprintf(name, sizeof(name), "%s_%d.plist", prefix.c_str(), i);
        if (!engine::FileUtils::Get().IsFileExist(name)) {
            if (i == 0) KV_LOG(kTag, "There must be at least one file");
            return;
        }
        _Add<kvContentSpriteFrame>(contents, name, true);
    }
}

std::string GameContents::GetLocalizedTitleImage() {
    // Empty can mean "not computed" because every computed name starts with "title_". A language
    // change after the first call does not alter the result.
    if (_titleImage.empty()) _titleImage = _ComputeLocalizedTitleImage();
    return _titleImage + ".png";
}

std::string GameContents::_ComputeLocalizedTitleImage() {
    int language = kvLoc::Get != nullptr ? kvLoc::Get->GetLanguage() : kvLoc::LANGUAGE_ENGLISH;
    std::string name = "title_" + kvLoc::GetLanguageAsString(language);
    engine::FileUtils& files = engine::FileUtils::Get();
    if (!files.IsFileExist(name + ".png")) {
        KV_LOG(kTag, "Language title not found, using default");
        name = "title_" + kvLoc::GetLanguageAsString(kvLoc::LANGUAGE_ENGLISH);
        // The English name is returned even when its file is missing, so callers can receive a
        // name with no file behind it.
        if (!files.IsFileExist(name + ".png")) KV_LOG(kTag, "didn't find any title");
    }
    return name;
}
