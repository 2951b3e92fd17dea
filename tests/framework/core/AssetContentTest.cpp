/*
 * Loads textures, sprite sheets and animations through their content classes and checks what
 * reaches the texture, frame and animation caches. The texture and sheet tests write real files
 * into a temporary resource folder and give the texture cache a scheduler of their own, so a load
 * completes only when the test drains that scheduler and then updates the loader. The animation
 * tests need neither files nor a loader: they register frames by name, call Load directly and read
 * the animation it built. The caches are shared through their Get functions, so tests must remove
 * what they registered or rely on the fresh start in teardown.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/platform/FreshStart.h"
#include "engine/platform/FileUtils.h"
#include "engine/actions/Scheduler.h"
#include "engine/actions/ActionInterval.h"
#include "engine/render/AnimationCache.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/core/kvContent.h"
#include "framework/core/kvContentLoader.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGenerics.h"
#include "tests/engine/AssetTestUtil.h"
#include "tests/support/LogCapture.h"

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
    // The tests append file names straight to `_dir`, as in `_dir + "logo.png"`, so the path has
    // to end with a separator.
    void SetUp() override {
        _dir = testutil::MakeTempDir("contents");
        testutil::UseResourceRoot(_dir);
        // Completions are queued on this scheduler and nothing but the fixture updates it. A test
        // therefore decides exactly when a finished decode becomes visible to its content.
        engine::TextureCache::Get().SetScheduler(&_scheduler);
    }
    void TearDown() override {
        DrainCompletions();  // posted to this test's scheduler, which the fresh start does not run
        // Comes after the drain because `_scheduler` dies with the fixture, and a request still
        // pending would have nowhere left to be delivered.
        engine::FreshStart();
    }
    // The decoder thread posts a completion a moment after its decode is done: wait (bounded)
    // until every request has been delivered through the main-thread queue.
    void DrainCompletions() {
        // Sleeps at most 2000 times 1 ms, about two seconds besides the decode waits. On running
        // out it returns without an error, so a stuck request shows up in the caller's own
        // expectations instead of hanging the run.
        for (int i = 0; i < 2000 && engine::TextureCache::Get().GetPendingAsyncCount() > 0; ++i) {
            engine::TextureCache::Get().WaitForAsyncDecodes();
            // A step of zero runs what is queued without moving the scheduler's time forward.
            _scheduler.Update(0);
            // Counts again after the delivery, so the round that empties the queue does not sleep.
            if (engine::TextureCache::Get().GetPendingAsyncCount() > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    // One frame of the loader, after the completions requested so far have arrived.
    void Frame(kvContentLoader& loader) {
        // Delivering first lets the loader see a content that has just finished in this same
        // frame, which keeps the small frame limits in the tests sufficient.
        DrainCompletions();
        _scheduler.Update(1.0f / 60.0f);
        loader.Update(1.0f / 60.0f);
    }

    engine::Scheduler _scheduler;
    std::string _dir;
};

}  // namespace

TEST_F(AssetContentTest, TextureLoadsAsynchronouslyAndCompletesInALaterFrame) {
    testutil::WritePng(_dir + "logo.png", 8, 8, 255, 0, 0);
    kvContentTexture2D texture("logo.png");
    kvContentLoader loader;
    loader.AddToLoad(&texture);
    loader.SetInited();
    // Updates the loader without draining. Even if the decode is already done its completion still
    // sits in the queue, so the in-progress check below does not depend on thread timing.
    loader.Update(1.0f / 60.0f);
    EXPECT_TRUE(texture.IsInProgress());
    // The frame limit turns a load that never ends into a failed expectation instead of an endless
    // loop.
    for (int i = 0; i < 5 && !loader.IsFinished(); ++i) {
        Frame(loader);
    }
    EXPECT_TRUE(loader.IsFinished());
    EXPECT_TRUE(texture.IsLoaded());
    // The cache key is the name relative to the resource root, not the full path under `_dir`.
    EXPECT_NE(engine::TextureCache::Get().GetTextureForKey("logo.png"), nullptr);
    texture.Unload();
    EXPECT_NE(engine::TextureCache::Get().GetTextureForKey("logo.png"), nullptr);  // stays cached
}

TEST_F(AssetContentTest, TexturePathFunctionAndMissingFileDoNotHoldTheLoader) {
    testutil::WritePng(_dir + "title_fr.png", 4, 4, 0, 0, 255);
    // The function supplies the path and the first argument is just the content's name. No file
    // called title exists, so finding title_fr.png in the cache shows that the function's result
    // was used.
    kvContentTexture2D title("title", [] { return std::string("title_fr.png"); });
    kvContentTexture2D missing("missing.png");
    kvContentLoader loader;
    loader.AddToLoad(kvContentList{&title, &missing});
    loader.SetInited();
    // Has to exist before the first frame, since the loads start, and the missing file is
    // reported, inside the loop.
    engine::LogCapture log;
    for (int i = 0; i < 10 && !loader.IsFinished(); ++i) {
        Frame(loader);
    }
    EXPECT_TRUE(loader.IsFinished());
    EXPECT_NE(engine::TextureCache::Get().GetTextureForKey("title_fr.png"), nullptr);
    // Exactly one message: the failure is neither swallowed nor repeated in later frames.
    EXPECT_EQ(log.Count("could not load texture missing.png"), 1);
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
    // The plist names elsewhere.png, which is never written, so this key can only come from
    // swapping the extension of ui_0.plist.
    EXPECT_NE(engine::TextureCache::Get().GetTextureForKey("ui_0.png"), nullptr);
    EXPECT_TRUE(engine::SpriteFrameCache::Get().HasSpriteFrame("star_0000.png"));
}

// The "hd/" folder comes first; a sheet missing half of its pair there is taken whole from the
// folder that has both, and named in one warning. With no whole pair anywhere nothing is loaded.
TEST_F(AssetContentTest, ASheetsDescriptionAndPictureComeFromOneFolder) {
    // The two descriptions differ only in the frame name, so whichever name gets registered tells
    // which folder the plist was read from.
    const std::string hdSheet = kvGenerics::Replace(SHEET, "star_0000.png", "hd_star.png");
    struct Case {
        const char* name;
        // Which of the four files exist in the case. In the second row the hd plist is absent, so
        // a plain search would pair the base plist with the hd picture; the base folder has both
        // and is used whole.
        bool hdPlist, hdPicture, basePlist, basePicture;
        const char* frame;  // the frame registered, or none
        // Built at run time because the messages contain the temporary folder. Empty means that
        // nothing may be logged.
        std::string warning;
    } cases[] = {
        {"hd pair", true, true, true, true, "hd_star.png", ""},
        {"hd description missing", false, true, true, true, "star_0000.png",
         "sprite sheet ui_0.plist: " + _dir + "ui_0.plist and " + _dir + "hd/ui_0.png are from different folders; using the pair in " + _dir},
        {"hd picture missing", true, false, true, true, "star_0000.png",
         "sprite sheet ui_0.plist: " + _dir + "hd/ui_0.plist and " + _dir + "ui_0.png are from different folders; using the pair in " + _dir},
        {"no whole pair", false, true, true, false, nullptr,
         "sprite sheet ui_0.plist: " + _dir + "ui_0.plist has no picture ui_0.png beside it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every file of the previous case has to go. The last row, for one, would otherwise find
        // the base picture written by the row before it and have a whole pair.
        std::filesystem::remove_all(_dir + "hd");
        std::filesystem::create_directories(_dir + "hd");
        std::filesystem::remove(_dir + "ui_0.plist");
        std::filesystem::remove(_dir + "ui_0.png");
        if (c.hdPlist) testutil::WriteText(_dir + "hd/ui_0.plist", hdSheet);
        // The hd picture is 8 pixels wide and the base one 4, so the texture's width later tells
        // which of them was loaded.
        if (c.hdPicture) testutil::WritePng(_dir + "hd/ui_0.png", 8, 8, 255, 0, 0);
        if (c.basePlist) testutil::WriteText(_dir + "ui_0.plist", SHEET);
        if (c.basePicture) testutil::WritePng(_dir + "ui_0.png", 4, 4, 0, 255, 0);
        engine::FileUtils::Get().SetSearchPaths({"hd/", ""});
        // All cases use the same sheet and picture names, so entries cached by an earlier case
        // would hide what this one loads.
        engine::SpriteFrameCache::Get().RemoveSpriteFrames();
        engine::TextureCache::Get().RemoveAllTextures();
        kvContentSpriteFrame sheet("ui_0.plist");
        kvContentLoader loader;
        loader.AddToLoad(&sheet);
        loader.SetInited();
        engine::LogCapture log;
        for (int i = 0; i < 5 && !loader.IsFinished(); ++i) Frame(loader);
        // Holds for the row without a whole pair too: a sheet that cannot be loaded still counts
        // as loaded, so it does not hold the loader.
        EXPECT_TRUE(sheet.IsLoaded());
        for (const char* frame : {"hd_star.png", "star_0000.png"}) {
            // Looks for both names in every case, so a sheet registered from the wrong folder
            // fails as well as a missing one. The null test must stay first, because comparing a
            // string with a null pointer is undefined.
            EXPECT_EQ(engine::SpriteFrameCache::Get().HasSpriteFrame(frame), c.frame != nullptr && std::string(frame) == c.frame)
                << frame;
        }
        if (c.frame != nullptr) {
            engine::SpriteFrame* frame = engine::SpriteFrameCache::Get().GetSpriteFrameByName(c.frame);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->GetTexture()->GetPixelsWide(), std::string(c.frame) == "hd_star.png" ? 8 : 4);
        }
        // Counts all captured entries, so an unexpected extra message fails the case even when the
        // expected warning is there.
        EXPECT_EQ(log.Entries().size(), c.warning.empty() ? 0u : 1u);
        if (!c.warning.empty()) {
            EXPECT_EQ(log.Count(c.warning), 1);
        }
    }
}

// The fault it looks for shows only under AddressSanitizer: a completion reaching the destroyed
// content is a use after free there and silent in the other builds. Here it only checks that the
// completion was delivered at all.
TEST_F(AssetContentTest, CompletionAfterTheContentIsGoneTouchesNothingUnderASan) {
    testutil::WritePng(_dir + "late.png", 4, 4, 9, 9, 9);
    {
        kvContentTexture2D texture("late.png");
        // The content is destroyed at the end of this scope and the scheduler is not updated
        // before that, so the completion always arrives after its content is gone.
        texture.Load();
    }
    DrainCompletions();
    EXPECT_EQ(engine::TextureCache::Get().GetPendingAsyncCount(), 0);
}

namespace {

// Registers frames named `names` over one small texture.
void AddFrames(const std::vector<std::string>& names) {
    // Four by four pixels of four bytes each.
    std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    engine::Texture2D* texture = new engine::Texture2D(pixels, 4, 4, false, "anim-test");
    for (const std::string& name : names) {
        engine::SpriteFrameCache::Get().AddSpriteFrame(
            engine::SpriteFrame::Create(texture, engine::Rect(0, 0, 4, 4)), name);
    }
    // Gives up the reference that came with `new`; from here on the frames keep the texture alive.
    texture->Release();
}

// Undoes AddFrames. Frames left behind would join the next row of the table: boom_0002 from a row
// of four would lengthen the row that registers only two.
void RemoveFrames(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        engine::SpriteFrameCache::Get().RemoveSpriteFrameByName(name);
    }
    engine::AutoreleasePool::Get().Drain();  // no frame loop here to do it
}

}  // namespace

TEST(AnimationContentTest, FrameNumberingStepAndDelay) {
    struct Case {
        std::vector<std::string> frames;
        // When false, the name "boom" is looked up as boom/boom_NNNN.png, the name serving as
        // folder and as prefix. When true it is the whole prefix, as in boom_000.png.
        bool fullPrefix;
        bool pingPong;
        size_t expectedFrames;
        // The distance between neighbouring frame numbers: 0, 2, 4 gives 2 and 0, 4, 8 gives 4.
        int step;
    };
    const Case cases[] = {
        {{"boom/boom_0000.png", "boom/boom_0001.png", "boom/boom_0002.png", "boom/boom_0003.png"}, false, false, 4, 1},
        {{"boom/boom_0000.png", "boom/boom_0001.png", "boom/boom_0002.png", "boom/boom_0003.png"}, false, true, 6, 1},
        {{"boom/boom_0000.png", "boom/boom_0001.png"}, false, true, 2, 1},  // two frames: nothing appended
        {{"boom/boom_0000.png", "boom/boom_0002.png", "boom/boom_0004.png"}, false, false, 3, 2},
        {{"boom/boom_0000.png", "boom/boom_0004.png", "boom/boom_0008.png"}, false, false, 3, 4},
        {{"boom_000.png", "boom_001.png"}, true, false, 2, 1},  // three digits
    };
    for (const Case& c : cases) {
        AddFrames(c.frames);
        kvContentAnimation animation("boom", 1.0f, c.fullPrefix, c.pingPong);
        animation.Load();
        EXPECT_TRUE(animation.IsLoaded());
        ASSERT_NE(animation.GetAnimation(), nullptr);
        EXPECT_EQ(animation.GetAnimation()->GetFrames().size(), c.expectedFrames) << c.frames.size();
        EXPECT_EQ(animation.GetStep(), c.step);
        // The delay grows with the step, so an animation with frames left out keeps its pace: at
        // step 4 each frame stays for 4/60 s.
        EXPECT_FLOAT_EQ(animation.GetAnimation()->GetDelayPerUnit(), c.step / 60.0f);
        EXPECT_EQ(engine::AnimationCache::Get().GetAnimation("boom"), animation.GetAnimation());
        animation.Unload();
        EXPECT_EQ(engine::AnimationCache::Get().GetAnimation("boom"), nullptr);
        RemoveFrames(c.frames);
    }
}

TEST(AnimationContentTest, PingPongOrderAndMissingFramesAreLogged) {
    const std::vector<std::string> names = {"a/x/x_0000.png"};
    engine::LogCapture log;
    {
        kvContentAnimation none("nothing", 1.0f, false, false);
        none.Load();
        EXPECT_TRUE(log.Contains("no frames for this anim"));
        // With no four-digit frame to be found the content ends up in three-digit mode, even
        // though that finds nothing either.
        EXPECT_TRUE(none._threeDigits);
    }
    const std::vector<std::string> four = {"p_0000.png", "p_0001.png", "p_0002.png", "p_0003.png"};
    AddFrames(four);
    kvContentAnimation pingPong("p", 2.0f, true, true);
    pingPong.Load();
    std::vector<std::string> order;
    for (const auto& frame : pingPong.GetAnimation()->GetFrames()) {
        // Animation frames are identified by asking the cache for their names, so this has to run
        // before RemoveFrames.
        order.push_back(engine::SpriteFrameCache::Get().GetSpriteFrameName(frame.frame));
    }
    const std::vector<std::string> expected = {"p_0000.png", "p_0001.png", "p_0002.png",
                                               "p_0003.png", "p_0002.png", "p_0001.png"};
    EXPECT_EQ(order, expected);
    // Step 1 at speed 2 halves the usual 1/60 s.
    EXPECT_FLOAT_EQ(pingPong.GetAnimation()->GetDelayPerUnit(), 1.0f / 120.0f);
    RemoveFrames(four);

    const std::vector<std::string> single = {"solo_0000.png"};
    AddFrames(single);
    kvContentAnimation solo("solo", 1.0f, true, false);
    solo.Load();
    EXPECT_TRUE(log.Contains("only one frame? invalid"));
    EXPECT_EQ(solo.GetAnimation()->GetFrames().size(), 1u);
    EXPECT_EQ(solo.GetAnimationName(), "solo");
    // An instant app ships trimmed animations: a single frame is expected there.
    log.Clear();
    // A static flag seen by the whole process. It is reset right after the load, with no assertion
    // in between that could leave the test early.
    kvGame::_googleplay_instant = true;
    kvContentAnimation instant("solo", 1.0f, true, false);
    instant.Load();
    kvGame::_googleplay_instant = false;
    EXPECT_FALSE(log.Contains("only one frame? invalid"));
    EXPECT_EQ(instant.GetAnimation()->GetFrames().size(), 1u);
    instant.Unload();
    RemoveFrames(single);
    solo.Unload();
    pingPong.Unload();

    // Cached under the last part of the name.
    const std::vector<std::string> spark = {"ui/effects/spark_0000.png", "ui/effects/spark_0001.png"};
    AddFrames(spark);
    // The whole path finds the frames, but only "spark" becomes the cache key, so names ending in
    // the same part share one key.
    kvContentAnimation nested("ui/effects/spark", 1.0f, true, false);
    nested.Load();
    EXPECT_EQ(nested.GetAnimation()->GetFrames().size(), 2u);
    EXPECT_EQ(engine::AnimationCache::Get().GetAnimation("spark"), nested.GetAnimation());
    nested.Unload();
    EXPECT_EQ(engine::AnimationCache::Get().GetAnimation("spark"), nullptr);
    RemoveFrames(spark);
}
