#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/FileUtils.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "framework/core/kvContent.h"
#include "framework/core/kvContentLoader.h"
#include "tests/engine/AssetTestUtil.h"

namespace {

// Sheet whose texture is named after the sheet itself; the plist names another file on purpose.
const char* SHEET = R"(<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>star_0000.png</key><dict>
      <key>textureRect</key><string>{{0,0},{4,4}}</string>
      <key>spriteOffset</key><string>{0,0}</string>
      <key>spriteSize</key><string>{4,4}</string>
      <key>spriteSourceSize</key><string>{4,4}</string>
      <key>textureRotated</key><false/>
    </dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>3</integer>
    <key>textureFileName</key><string>elsewhere.png</string></dict>
</dict></plist>)";

class AssetContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = engine::FileUtils::Get().GetResourceRoot();
        _paths = engine::FileUtils::Get().GetSearchPaths();
        _dir = testutil::MakeTempDir("contents");
        testutil::UseResourceRoot(_dir);
        engine::TextureCache::Get().SetScheduler(&_scheduler);
    }
    void TearDown() override {
        DrainCompletions();
        engine::TextureCache::Get().SetScheduler(nullptr);
        engine::TextureCache::Get().RemoveAllTextures();
        engine::SpriteFrameCache::Get().RemoveSpriteFramesFromFile("ui_0.plist");
        engine::FileUtils::Get().SetResourceRoot(_root);
        engine::FileUtils::Get().SetSearchPaths(_paths);
    }
    // The decoder thread posts a completion a moment after its decode is done: wait (bounded)
    // until every request has been delivered through the main-thread queue.
    void DrainCompletions() {
        for (int i = 0; i < 2000 && engine::TextureCache::Get().GetPendingAsyncCount() > 0; ++i) {
            engine::TextureCache::Get().WaitForAsyncDecodes();
            _scheduler.Update(0);
            if (engine::TextureCache::Get().GetPendingAsyncCount() > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    // One frame of the loader, after the completions requested so far have arrived.
    void Frame(kvContentLoader& loader) {
        DrainCompletions();
        _scheduler.Update(1.0f / 60.0f);
        loader.Update(1.0f / 60.0f);
    }

    engine::Scheduler _scheduler;
    std::string _dir, _root;
    std::vector<std::string> _paths;
};

}  // namespace

TEST_F(AssetContentTest, TextureLoadsAsynchronouslyAndCompletesInALaterFrame) {
    testutil::WritePng(_dir + "logo.png", 8, 8, 255, 0, 0);
    kvContentTexture2D texture("logo.png");
    kvContentLoader loader;
    loader.AddToLoad(&texture);
    loader.SetInited();
    loader.Update(1.0f / 60.0f);
    EXPECT_TRUE(texture.IsInProgress());
    for (int i = 0; i < 5 && !loader.IsFinished(); ++i) {
        Frame(loader);
    }
    EXPECT_TRUE(loader.IsFinished());
    EXPECT_TRUE(texture.IsLoaded());
    EXPECT_NE(engine::TextureCache::Get().GetTextureForKey("logo.png"), nullptr);
    texture.Unload();
    EXPECT_NE(engine::TextureCache::Get().GetTextureForKey("logo.png"), nullptr);  // stays cached
}

TEST_F(AssetContentTest, TexturePathFunctionAndMissingFileDoNotHoldTheLoader) {
    testutil::WritePng(_dir + "title_fr.png", 4, 4, 0, 0, 255);
    kvContentTexture2D title("title", [] { return std::string("title_fr.png"); });
    kvContentTexture2D missing("missing.png");
    kvContentLoader loader;
    loader.AddToLoad(kvContentList{&title, &missing});
    loader.SetInited();
    for (int i = 0; i < 10 && !loader.IsFinished(); ++i) {
        Frame(loader);
    }
    EXPECT_TRUE(loader.IsFinished());
    EXPECT_NE(engine::TextureCache::Get().GetTextureForKey("title_fr.png"), nullptr);
}

TEST_F(AssetContentTest, SpriteSheetLoadsTheTextureNamedAfterIt) {
    testutil::WritePng(_dir + "ui_0.png", 8, 8, 0, 255, 0);
    testutil::WriteText(_dir + "ui_0.plist", SHEET);
    kvContentSpriteFrame sheet("ui_0.plist");
    kvContentLoader loader;
    loader.AddToLoad(&sheet);
    loader.SetInited();
    for (int i = 0; i < 5 && !loader.IsFinished(); ++i) {
        Frame(loader);
    }
    EXPECT_TRUE(sheet.IsLoaded());
    EXPECT_NE(engine::TextureCache::Get().GetTextureForKey("ui_0.png"), nullptr);
    EXPECT_TRUE(engine::SpriteFrameCache::Get().HasSpriteFrame("star_0000.png"));
}

TEST_F(AssetContentTest, CompletionAfterTheContentIsGoneIsIgnored) {
    testutil::WritePng(_dir + "late.png", 4, 4, 9, 9, 9);
    {
        kvContentTexture2D texture("late.png");
        texture.Load();
    }
    DrainCompletions();  // must not touch the destroyed content
    SUCCEED();
}
