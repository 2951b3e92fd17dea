// The game object on the headless backend: its start-up contents behind the loading screen, its
// game modes, click sounds, cloud merge and the saves on the way out.
#include "game/SpanGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "OnlineTestUtil.h"
#include "game/SpanGameFixture.h"
#include "TestFolders.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/headless/HeadlessBackend.h"
#include "framework/core/kvLoc.h"
#include "framework/online/kvGPG.h"
#include "framework/save/kvSaveLegacy.h"
#include "game/board/GMGame.h"
#include "game/model/PlayerBoard.h"
#include "game/GlobalsCommon.h"
#include "game/menus/LoadingAnimation.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"
#include "game/Sounds.h"
#include "framework/ui/kvUILayout.h"
#include "tests/support/LogCapture.h"

namespace {

// Reads the content list straight after Launch, before the test runs a frame of its own, so it
// sees what start-up queued whether or not it has loaded yet.
TEST_F(SpanGameTest, StartUpContentsInOrder) {
    Launch();
    std::vector<std::string> names;
    // Names are gathered in list order and compared as a whole vector, so a swapped, missing or
    // extra entry fails the test.
    for (kvContent* content : game->_contents) names.push_back(content->_name);
    // The two grid_pattern.png entries stand at indexes 1 and 11, which the pointer comparison
    // further down uses; a content added ahead of either one shifts those numbers.
    std::vector<std::string> expected = {"kelvara.png", "grid_pattern.png", "btn_advance", "btn_back", "bridge",
                                         "eol",         "open_popup",       "kvLoc",       "bridge.png",
                                         "dialog_bg.png", "bg_pattern.png", "grid_pattern.png",
                                         "vertical_pattern.png"};
    // The sheets are counted on disk up to the first missing number, so a new one needs no change
    // here: with 1_0.plist and 1_1.plist present, two names are expected.
    for (int i = 0; engine::FileUtils::Get().IsFileExist("1_" + std::to_string(i) + ".plist"); ++i) {
        expected.push_back("1_" + std::to_string(i) + ".plist");
    }
    expected.push_back("CloudSave");
    expected.push_back("ChooseStartingGameMode");
    EXPECT_EQ(names, expected);
    for (kvContent* content : game->_contents) EXPECT_TRUE(content->_permanent) << content->_name;
    // Listed twice, loaded once: the second entry is the same content.
    EXPECT_EQ(game->_contents[1], game->_contents[11]);
    EXPECT_NE(std::find(game->_loc.GetFontFiles().begin(), game->_loc.GetFontFiles().end(), "numbers.fnt"),
              game->_loc.GetFontFiles().end());
}

// Runs the loading frame by frame, sampling the bar while no game mode exists, then checks the
// samples as a series and the scene once the menu is up.
TEST_F(SpanGameTest, LogoFillsFromLeftToRightWhileLoadingThenTheMainMenuShows) {
    // The known width of 200 turns the node's scale into a width on screen: 30% of 720 is 216, so
    // a scale of about 1.08 is expected.
    FakeTexture(LoadingAnimation::LOGO, 200, 50);
    Launch();
    ShowLoadingAtOnce();
    std::vector<float> percents;
    float logoWidth = 0;
    engine::Vec2 logoCentre;
    // The limit of 600 samples keeps a loading that never ends from hanging the test; the check
    // for the menu after the loop then fails instead.
    while (game->GetCurGameMode() == nullptr && percents.size() < 600) {
        Frame();
        // The frame just run may have created the mode and taken the loading picture off the
        // scene, so the picture must not be examined any more.
        if (game->GetCurGameMode() != nullptr) break;
        engine::ProgressTimer* bar = game->_loadingAnim->GetBar();
        ASSERT_NE(bar, nullptr) << "the logo is the first content: the picture exists from the first frame";
        ASSERT_NE(game->GetScene()->GetChildByName("loading_anim"), nullptr);
        EXPECT_EQ(game->_loadingAnim->GetBase()->GetOpacity(), LoadingAnimation::BASE_OPACITY);
        EXPECT_EQ(bar->GetOpacity(), 255);
        EXPECT_EQ(bar->GetMidpoint(), engine::Vec2(0, 0.5f));
        EXPECT_EQ(bar->GetBarChangeRate(), engine::Vec2(1, 0));
        percents.push_back(bar->GetPercentage());
        engine::Node* node = game->_loadingAnim->GetNode();
        // Width and centre are copied out on each pass because the node can't be relied on once
        // loading is over; the checks below use the last values.
        logoWidth = node->GetScale() * 200.0f;
        logoCentre = node->GetPosition();
        // Shown from the left edge, as much as has loaded.
        engine::Rect shown = bar->GetShownFraction();
        EXPECT_FLOAT_EQ(shown.origin.x, 0.0f);
        // At 40 percent, for example, the visible part must be 0.4 of the picture's width.
        EXPECT_NEAR(shown.size.width, bar->GetPercentage() / 100.0f, 1e-5);
    }
    // With too few samples the order check would pass trivially. The first below 50 and the last
    // above it show that the bar really moves through the middle.
    ASSERT_GT(percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_LT(percents.front(), 50.0f);
    EXPECT_GT(percents.back(), 50.0f);

    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(game->GetCurGameModeId(), SpanGame::GAMEMODE_MAINMENU);
    EXPECT_EQ(game->GetScene()->GetChildByName("loading_anim"), nullptr);
    EXPECT_TRUE(log.Contains("creating game mode 1"));
    // Portrait: the logo is 30% of the safe width, centred.
    EXPECT_NEAR(logoWidth, 0.3f * 720.0f, 0.5f);
    EXPECT_NEAR(logoCentre.x, 360, 0.5f);
    EXPECT_NEAR(logoCentre.y, 640, 0.5f);
}

// The height rules here: 8% of 720 is 57.6, which for a logo 50 high means a scale of about 1.15.
TEST_F(SpanGameTest, InLandscapeTheLogoTakesEightPercentOfTheHeight) {
    FakeTexture(LoadingAnimation::LOGO, 200, 50);
    Launch(1280, 720);
    ShowLoadingAtOnce();
    Frame();
    // The loading picture is read next, so one frame must not have been enough to finish loading.
    ASSERT_EQ(game->GetCurGameMode(), nullptr);
    engine::Node* node = game->_loadingAnim->GetNode();
    EXPECT_NEAR(node->GetScale() * 50.0f, 0.08f * 720.0f, 0.5f);
    EXPECT_NEAR(node->GetPosition().x, 640, 0.5f);
    EXPECT_NEAR(node->GetPosition().y, 360, 0.5f);
}

// The play mode is requested by id and looked at a frame later, while the unknown ids 7 and 0 go
// straight to CreateGameMode, which must answer null and leave the current mode alone.
TEST_F(SpanGameTest, EachIdGetsItsModeAndOthersNone) {
    Launch();
    ASSERT_TRUE(RunToGameMode());
    game->SetGameModeId(SpanGame::GAMEMODE_GAME);
    Frame();
    EXPECT_NE(dynamic_cast<GMGame*>(game->GetCurGameMode()), nullptr);
    EXPECT_EQ(game->CreateGameMode(7), nullptr);
    EXPECT_EQ(game->CreateGameMode(0), nullptr);
}

TEST_F(SpanGameTest, IconGlyphsOfTheTextTagsExistInTheFonts) {
    Launch();
    ASSERT_TRUE(RunToGameMode());
    const unsigned icons[] = {0x0089, 0x20CB, 0x20CC, 0x0082, 0x008A, 0x20D0, 0x20D1, 0x20D2, 0x20D3, 0x20D4};
    for (unsigned icon : icons) {
        // A letter width above zero is taken as proof that a loaded font has the glyph; the code
        // point is printed in hex on failure.
        EXPECT_GT(game->_loc.GetLetterWidth(static_cast<char32_t>(icon)), 0.0f) << std::hex << icon;
    }
    EXPECT_EQ(game->_loc.ParseLoc("<hint>a</hint><role>b</role>"), "<color=#19aeff>a</color><color=#0aab9c>b</color>");
    // The bytes E2 83 8B are the UTF-8 form of U+20CB, the second code point in the list above, so
    // the tag stands for a glyph that was just checked.
    EXPECT_EQ(game->_loc.ParseLoc("<iconok>"), "<color=#ffffff>\xE2\x83\x8B</color>");
}

TEST_F(SpanGameTest, ClickSoundFollowsTheMessageTypeAndTheSoundSwitch) {
    Launch();
    ASSERT_TRUE(RunToGameMode());
    // Pairs a message type with part of the path it must play; a null path means that the type
    // must stay silent.
    const std::pair<kvUIType, const char*> cases[] = {{KVUI_BUTTON, "sounds/btn_advance.ogg"},
                                                      {KVUI_BACK, "sounds/btn_back.ogg"},
                                                      {KVUI_POPUP_ANSWER, "sounds/btn_advance.ogg"},
                                                      {KVUI_POPUP_OPENED, "sounds/open_popup.ogg"},
                                                      {static_cast<kvUIType>(4), nullptr}};
    for (const auto& c : cases) {
        // Emptied for each case, so that the count of one below belongs to this message alone.
        played.clear();
        game->UICallback("hint", c.first);
        if (c.second == nullptr) {
            EXPECT_TRUE(played.empty());
        } else {
            ASSERT_EQ(played.size(), 1u) << c.first;
            // Matches a part of the path, so the folder in front of it doesn't matter.
            EXPECT_NE(played[0].find(c.second), std::string::npos) << played[0];
        }
    }
    // The cloud dialog's messages are not the mode's to answer.
    EXPECT_FALSE(game->UICallback("cauiconnect", KVUI_BUTTON));
    // The switch sits in the progress record. With it off, both ways to a sound are tried: the
    // messages, and a direct Play, which must return -1.
    game->_progress->SetSFX(false);
    played.clear();
    for (const auto& c : cases) game->UICallback("hint", c.first);
    EXPECT_EQ(Sounds::Get->Play(SOUND_BRIDGE), -1);
    EXPECT_TRUE(played.empty());
}

// Uses no game, so the two Sounds objects here are the test's own; the inner block ends them
// before the singleton pointer is checked for null.
TEST(SoundsTable, NamesInOrderAndTheWrongCountIsLogged) {
    engine::LogCapture log;
    {
        Sounds sounds;
        // The position in this list is the sound's id: SOUND_EOL gives index 3, "eol". A reordered
        // list would play the wrong sounds.
        EXPECT_EQ(sounds._names, (std::vector<std::string>{"btn_advance", "btn_back", "bridge", "eol", "open_popup"}));
        EXPECT_EQ(sounds._GetName(SOUND_EOL), "eol");
        // With five names the last valid id is 4, so 5 is the first one out of range and must give
        // an empty name.
        EXPECT_EQ(sounds.GetSoundNameById(5), "");
        EXPECT_EQ(sounds.Play(SOUND_NONE), -1);
        EXPECT_EQ(log.Count("invalid number of sounds"), 0);
        // Four names instead of five log the wrong count, and a second live object logs the
        // singleton clash; even so, the newer object takes over Sounds::Get.
        Sounds second({"a", "b", "c", "d"});
        EXPECT_TRUE(log.Contains("already existing singleton"));
        EXPECT_TRUE(log.Contains("invalid number of sounds"));
        EXPECT_EQ(Sounds::Get, &second);
    }
    // The locals end in reverse order, the second object first; after both are gone the pointer
    // must not refer to either.
    EXPECT_EQ(Sounds::Get, nullptr);
}

// The progress file as the game left it.
std::unique_ptr<SaveLegacy> ReadSaveFile() {
    // A new record is filled from the file on every call, so the checks see what is on disk and
    // not the game's record in memory.
    auto record = std::make_unique<SaveLegacy>();
    record->LoadGame();
    return record;
}

TEST_F(SpanGameTest, ProgressIsSavedInTheBackgroundAndOnQuit) {
    Launch();
    ASSERT_TRUE(RunToGameMode());
    // Set directly in the record, without playing a level, so no completion save can put it on
    // disk before the background event does.
    game->_progress->levelStates[0][3] = 2;
    _backend->EnterBackground();
    _backend->FlushEvents();
    ASSERT_TRUE(std::filesystem::exists(_folder.Path() + "save"));
    EXPECT_EQ(ReadSaveFile()->levelStates[0][3], 2);
    _backend->EnterForeground();
    _backend->FlushEvents();

    // A different level from the one above, since the earlier save already holds that one and
    // would hide a Quit that writes nothing.
    game->_progress->levelStates[1][0] = 1;
    game->Quit();
    // Written before Quit returns: nothing after it can lose the last level.
    EXPECT_EQ(ReadSaveFile()->levelStates[1][0], 1);
    EXPECT_GT(ReadSaveFile()->playTime, 0.0f);

    // Without a record there is nothing to save, and nothing breaks.
    game->_progress.reset();
    game->ApplicationDidEnterBackground();
    game->Quit();
    EXPECT_TRUE(log.Contains("no progress record to save in the background"));
    EXPECT_TRUE(log.Contains("no progress record to save on quit"));
}

// A board being built is in the progress the background and the quit write, even right after a
// bridge whose own save was held back (they come at most once a second).
TEST_F(SpanGameTest, TheBoardBeingBuiltIsSavedInTheBackgroundAndOnQuit) {
    Launch();
    ASSERT_TRUE(RunToGameMode());
    GMGame::LaunchLevel(0, 0);
    // Waits up to 300 frames for the play mode to exist and be installed; the assertion after the
    // loop catches a mode that never came.
    for (int i = 0; i < 300 && (GMGame::Get == nullptr || !GMGame::Get->IsInstalled()); ++i) Frame();
    ASSERT_NE(GMGame::Get, nullptr);
    for (int i = 0; i < 10; ++i) Frame();
    const std::vector<SolutionMove> moves = GMGame::Get->GetGrid().GetSolutionMoves();
    // Three different moves are needed: one that is saved as it is made, one held back for the
    // background event and one left for Quit.
    ASSERT_GE(moves.size(), 3u);
    auto keptOnDisk = [&]() {
        // One read of the file: the board is found in the record it was read into.
        const auto record = ReadSaveFile();
        auto it = record->keptBoards.find({0, 0});
        return it == record->keptBoards.end() ? std::string("none") : it->second.bridges;
    };
    _run.DragCells(moves[0].from, moves[0].to, 3);
    _run.DragCells(moves[1].from, moves[1].to, 3);  // within the second: held back
    ASSERT_TRUE(GMGame::Get->IsKeptBoardUnsaved());
    const std::string built = PlayerBoard::Encode(GMGame::Get->GetGrid());
    // Shows that the file lacks the second bridge before the event, so the match afterwards can
    // only come from the background save.
    EXPECT_NE(keptOnDisk(), built);
    _backend->EnterBackground();
    _backend->FlushEvents();
    EXPECT_EQ(keptOnDisk(), built);
    _backend->EnterForeground();
    _backend->FlushEvents();
    _run.DragCells(moves[2].from, moves[2].to, 3);
    // Encoded before Quit, while the live grid is certain to be there to compare with.
    const std::string more = PlayerBoard::Encode(GMGame::Get->GetGrid());
    game->Quit();
    EXPECT_EQ(keptOnDisk(), more);
}

// Follows one level result through the whole way out: set in the record, sent by Quit, finished by
// Stop, then read back from the stored bytes.
TEST_F(SpanGameTest, TheLastCloudSaveCompletesBeforeTheProgramEnds) {
    DesktopCloud cloud;
    cloud.Options().delayMs = 150;  // a slow network: the commit is still running at the end
    Launch();
    ASSERT_TRUE(RunToGameMode());
    // Signing in and settling come first, so that the merge is over and the copy read at the end
    // has to come from the save made by Quit.
    cloud.SignInAndMerge(*kvGPG::Get);
    cloud.Settle(*kvGPG::Get);
    game->_progress->levelStates[4][7] = 2;
    game->Quit();
    Stop();
    DesktopCloud::Stored stored = cloud.Read();
    ASSERT_TRUE(stored.exists);
    Packs::Init();  // the record's arrays follow the catalogue, gone with the game
    {
        // Filled from the cloud's bytes rather than the save file; the surrounding block ends the
        // record before Packs::Term removes the catalogue.
        SaveLegacy record;
        kvSaveRWWrapperVectorLegacy reader(stored.bytes);
        record.LoadGame(&reader);
        // Guards the index below: without a fifth pack, levelStates[4] would read past the end.
        ASSERT_GT(record.levelStates.size(), 4u);
        EXPECT_EQ(record.levelStates[4][7], 2);
    }
    Packs::Term();
}

// Puts cloud bytes in place by hand and calls the load callback itself, then follows the result
// through the record, the file and the open page.
TEST_F(SpanGameTest, ACloudCopyIsMergedOnceSavedAndShown) {
    Launch();
    ASSERT_TRUE(RunToGameMode());
    ASSERT_NE(Menu(), nullptr);
    game->UICallback("openpacklist", KVUI_BUTTON);
    for (int i = 0; i < 20; ++i) Frame();
    engine::Node* shown = Menu()->GetMainNode()->GetChildByTag(GMMainMenu::PAGE_PACK_LIST);
    ASSERT_NE(shown, nullptr);
    // The name serves as a mark: a page that is built again won't carry it.
    shown->SetName("before the merge");
    // The cloud knows a level this device has not solved.
    SaveLegacy cloud;
    cloud.levelStates[2][5] = 2;
    cloud.playTime = 5000;
    std::vector<uint8_t> bytes;
    kvSaveRWWrapperVectorLegacy writer(bytes);
    ASSERT_TRUE(cloud.WriteTo(&writer));
    kvGPG::Get->_loadedData = bytes;

    // A failed load must leave the record alone even though valid bytes are waiting in
    // _loadedData.
    game->kvGPGGameLoaded(false);
    Frame();
    EXPECT_TRUE(log.Contains("GPG: we failed GPG loading"));
    EXPECT_EQ(game->_progress->levelStates[2][5], 0);

    // Two callbacks before the next frame must lead to a single merge, which the log count below
    // confirms.
    game->kvGPGGameLoaded(true);
    game->kvGPGGameLoaded(true);
    EXPECT_EQ(game->_progress->levelStates[2][5], 0) << "merged in the next frame, not in the callback";
    Frame();
    Frame();
    EXPECT_EQ(log.Count("kvGPG::Merge Save"), 1);
    EXPECT_EQ(game->_progress->levelStates[2][5], 2);
    EXPECT_EQ(ReadSaveFile()->levelStates[2][5], 2) << "the merge is on disk at once";
    EXPECT_GE(ReadSaveFile()->playTime, 5000.0f);
    // The pack list is built again from the merged record: pack 2 counts its solved level.
    shown = Menu()->GetMainNode()->GetChildByTag(GMMainMenu::PAGE_PACK_LIST);
    ASSERT_NE(shown, nullptr);
    // Compares the name and not the pointer, because a new page could be allocated at the address
    // of the old one.
    EXPECT_NE(shown->GetName(), "before the merge");
    std::vector<std::string> counts;
    for (engine::Node* n : Menu()->GetMovingNode()->GetChildByTag(GMMainMenu::TEXT_TAG)->GetChildren()) {
        // The tag is the pack's number, so these are pack 2's labels; one of them must read "1"
        // for the level that came from the cloud. The cast relies on children with this tag being
        // labels.
        if (n->GetTag() == 2) counts.push_back(static_cast<engine::Label*>(n)->GetString());
    }
    EXPECT_NE(std::find(counts.begin(), counts.end(), "1"), counts.end());
}

// Calls the online callbacks directly and judges them by the log: the load count stays at 0 after
// a refused sign-in and reaches 1 after a successful one.
TEST_F(SpanGameTest, OnlyASuccessfulSignInLoadsTheCloudCopy) {
    Launch();
    ASSERT_TRUE(RunToGameMode());
    game->kvGPGConnected(false, "cancelled");
    EXPECT_EQ(log.Count("GPG: Connected, launch a load"), 0);
    EXPECT_TRUE(log.Contains("GPG: not connected (cancelled), no load"));
    game->kvGPGConnected(true, "");
    EXPECT_EQ(log.Count("GPG: Connected, launch a load"), 1);
    game->kvGPGGameSaved(false);
    EXPECT_TRUE(log.Contains("kvGPG Save Error"));
}

TEST_F(SpanGameTest, TilingTexturesGetTheirParametersEveryFrameAndAreNeverLoadedThere) {
    FakeTexture("bridge.png");
    FakeTexture("bg_pattern.png");
    Launch();
    ASSERT_TRUE(RunToGameMode());
    for (int i = 0; i < 10; ++i) Frame();
    engine::TextureCache& cache = engine::TextureCache::Get();
    engine::Texture2D* bridge = cache.GetTextureForKey("bridge.png");
    engine::Texture2D* pattern = cache.GetTextureForKey("bg_pattern.png");
    ASSERT_NE(bridge, nullptr);
    ASSERT_NE(pattern, nullptr);
    // Both textures must repeat in order to tile, but their filters differ: linear for the bridge,
    // nearest for the background pattern.
    EXPECT_EQ(bridge->GetTexParameters(), (engine::TexParams{engine::ETexFilter::LINEAR, engine::ETexFilter::LINEAR,
                                                             engine::ETexWrap::REPEAT, engine::ETexWrap::REPEAT}));
    EXPECT_EQ(pattern->GetTexParameters(), (engine::TexParams{engine::ETexFilter::NEAREST, engine::ETexFilter::NEAREST,
                                                              engine::ETexWrap::REPEAT, engine::ETexWrap::REPEAT}));
    // A texture the engine reloads comes back with the defaults and gets them again.
    bridge->SetTexParameters(engine::TexParams{});
    Frame();
    EXPECT_EQ(bridge->GetTexParameters().wrapS, engine::ETexWrap::REPEAT);

    // A tiling texture that is missing is reported once, not loaded every frame.
    cache.RemoveTextureForKey("bg_pattern.png");
    std::string key = engine::FileUtils::Get().FullPathForFilename("bg_pattern.png");
    // The cache may hold the texture under its full path as well as its short name, so both keys
    // are removed; otherwise it could still be found.
    if (!key.empty()) cache.RemoveTextureForKey(key);
    // Cleared here so that the counts below cover just these ten frames: one report, and no
    // attempt to load.
    log.Clear();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(log.Count("tiling texture bg_pattern.png is not loaded"), 1);
    EXPECT_EQ(log.CountContaining("could not load texture"), 0);
    EXPECT_EQ(cache.GetTextureForKey("bg_pattern.png"), nullptr);
}

TEST_F(SpanGameTest, BackgroundCoversTheFrameAndReplacesAnEarlierOne) {
    FakeTexture("bg_pattern.png", 32, 32);
    FakeTexture("vertical_pattern.png", 40, 32);
    Launch();
    ASSERT_TRUE(RunToGameMode());
    engine::Node* node = engine::Node::Create();
    GlobalsCommon::AddBackground(node, true);
    GlobalsCommon::AddBackground(node, true);
    // Two calls leave two children, the pattern and the band, and not four: the second call
    // removed what the first had added.
    ASSERT_EQ(node->GetChildren().size(), 2u);
    auto* pattern = dynamic_cast<engine::Sprite*>(node->GetChildren()[0]);
    auto* band = dynamic_cast<engine::Sprite*>(node->GetChildren()[1]);
    ASSERT_NE(pattern, nullptr);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(pattern->GetTag(), GlobalsCommon::BACKGROUND_TAG);
    EXPECT_EQ(pattern->GetLocalZOrder(), -9);
    // The rectangle is the whole 720 x 1280 frame although the texture is 32 x 32, so the pattern
    // covers it by repeating.
    EXPECT_EQ(pattern->GetTextureRect().size, engine::Size(720, 1280));
    EXPECT_EQ(pattern->GetAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(band->GetTextureRect().size, engine::Size(40, 1280));
    // The band starts at a quarter of the frame's width: 720 / 4 = 180.
    EXPECT_EQ(band->GetPosition(), engine::Vec2(180, 0));
    // Without the band the pattern is the single child left, so the band of the earlier calls is
    // taken away too.
    GlobalsCommon::AddBackground(node, false);
    EXPECT_EQ(node->GetChildren().size(), 1u);
}

// Points the file search at a temporary folder, so a test decides exactly which files exist; Touch
// writes one byte, as these tests depend on a file's presence and not its content.
class ContentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_folder.Made());
        engine::FileUtils::Get().SetSearchPaths({_folder.Path()});
    }
    void Touch(const std::string& name) { std::ofstream(_folder.Path() + name) << "x"; }
    ScopedFilePaths _paths;
    ScopedTempFolder _folder{"contents"};
    engine::LogCapture log;
};

TEST_F(ContentFiles, SpriteSheetsUpToTheFirstGap) {
    Touch("1_0.plist");
    Touch("1_1.plist");
    // With 1_2.plist missing, this sheet lies beyond the gap and must not be listed.
    Touch("1_3.plist");
    GameContents contents;
    kvContents list;
    contents._LoadSpriteFrame("1", list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->_name, "1_0.plist");
    EXPECT_EQ(list[1]->_name, "1_1.plist");
    EXPECT_EQ(log.Count("There must be at least one file"), 0);
    // The list is passed on still holding two entries: a prefix without files must add nothing,
    // remove nothing and log the message.
    contents._LoadSpriteFrame("instant", list);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(log.Contains("There must be at least one file"));
    list.clear();
}

TEST_F(ContentFiles, TitleImageFallsBackToEnglishOnce) {
    kvLoc loc;
    // Its font is not in this folder, so not through SetLanguage.
    loc._language = kvLoc::LANGUAGE_FRENCH;
    loc._languageSet = true;
    {
        GameContents contents;
        EXPECT_EQ(contents.GetLocalizedTitleImage(), "title_en.png");
        EXPECT_TRUE(log.Contains("Language title not found, using default"));
        EXPECT_TRUE(log.Contains("didn't find any title"));
    }
    Touch("title_en.png");
    log.Clear();
    // A new object is needed because the title is worked out once per object; the earlier one
    // would repeat its answer without searching or logging.
    GameContents contents;
    EXPECT_EQ(contents.GetLocalizedTitleImage(), "title_en.png");
    EXPECT_EQ(log.Count("Language title not found, using default"), 1);
    EXPECT_EQ(log.Count("didn't find any title"), 0);
    Touch("title_fr.png");
    EXPECT_EQ(contents.GetLocalizedTitleImage(), "title_en.png") << "computed once";
}

}  // namespace

// Once its entrance is over the main menu draws nothing until something changes; pressing a
// button (Play, the first one, two fifths down the screen) is drawn.
TEST_F(SpanGameTest, ARestingMainMenuDrawsNoFrameAfterItSettles) {
    Launch();
    ASSERT_TRUE(RunToGameMode());
    for (int i = 0; i < 300; ++i) Frame();  // five seconds for the entrance
    const int drawn = _backend->GetFramesDrawn();
    for (int i = 0; i < 600; ++i) Frame();
    EXPECT_EQ(_backend->GetFramesDrawn(), drawn) << "ten resting seconds";
    // Every frame run is either drawn or skipped, so the counters add up and the resting frames
    // appear as skipped.
    EXPECT_EQ(_backend->GetFramesSkipped() + drawn, _backend->GetFramesRun());
    EXPECT_TRUE(_backend->IsResting());
    _backend->InjectTouchBegan(1, 360, 542);
    Frame();
    EXPECT_GT(_backend->GetFramesDrawn(), drawn) << "the pressed button";
    EXPECT_FALSE(_backend->IsResting()) << "a finger is held";
    // Cancelled rather than lifted, so the button is let go without a click and the menu stays
    // open to come to rest again.
    _backend->InjectTouchCancelled(1, 360, 542);
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_TRUE(_backend->IsResting());
}
