/*
 * Checks that the shared TextureCache keeps one texture per file, whether it is loaded at once or
 * decoded in the background. The fixture hands the cache its own Scheduler, so background results
 * are delivered when a test calls scheduler.Update. The usual sequence is to request, wait for the
 * decodes, confirm that nothing has arrived, and then run an update and look at the results. Other
 * tests cover search paths, failures, removal while a caller holds a reference, and parameters
 * kept on a cached texture.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/platform/FreshStart.h"
#include "engine/base/Log.h"
#include "engine/actions/Scheduler.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/AssetTestUtil.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

// Sets up two pictures, logo.png in the root and bg.png in hd/, so that a bare bg.png is found
// only through a search path.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testutil::MakeTempDir("textures");
        testutil::UseResourceRoot(dir);
        testutil::WritePng(dir + "logo.png", 4, 2, 255, 0, 0, 128);
        testutil::WritePng(dir + "hd/bg.png", 8, 8, 0, 0, 255);
        TextureCache::Get().SetScheduler(&scheduler);
    }
    void TearDown() override {
        // Posted to this test's scheduler, which the fresh start does not run.
        TextureCache::Get().WaitForAsyncDecodes();
        // Comes after the wait, so that finished decodes are already queued when this update runs
        // them. The other way round, a result could be posted after the last update.
        scheduler.Update(0);
        FreshStart();
    }
    std::string dir;
    Scheduler scheduler;
};

TEST_F(TextureCacheTest, SyncLoadThroughSearchPathsIsCachedByFullPath) {
    // Makes bg.png resolve to hd/bg.png. The root itself is still searched, as logo.png is found
    // below without a path of its own.
    FileUtils::Get().SetSearchPaths({"hd/"});
    Texture2D* bg = TextureCache::Get().AddImage("bg.png");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->GetPixelsWide(), 8);
    // The key is the resolved path, so the short name and the full path lead to the same entry.
    EXPECT_EQ(bg->GetKey(), dir + "hd/bg.png");
    EXPECT_EQ(TextureCache::Get().AddImage("bg.png"), bg);
    EXPECT_EQ(TextureCache::Get().GetTextureForKey("bg.png"), bg);
    EXPECT_EQ(TextureCache::Get().GetTextureForKey(dir + "hd/bg.png"), bg);
    // Straight-alpha file pixels are premultiplied once in the texture.
    Texture2D* logo = TextureCache::Get().AddImage("logo.png");
    ASSERT_NE(logo, nullptr);
    // Red 255 at alpha 128 becomes 255 × 128 / 255 = 128. Multiplying a second time would give
    // about 64.
    EXPECT_EQ(logo->GetPixel(0, 0), Color4B(128, 0, 0, 128));
}

// A missing file and one that cannot be decoded end alike: null, a message with the requested
// name, and no entry left in the cache.
TEST_F(TextureCacheTest, MissingOrDamagedFileIsLoggedAndGivesNull) {
    testutil::WriteText(dir + "broken.png", "not a picture");
    LogCapture log;
    EXPECT_EQ(TextureCache::Get().AddImage("nothing.png"), nullptr);
    EXPECT_EQ(TextureCache::Get().AddImage("broken.png"), nullptr);
    EXPECT_TRUE(log.Contains("could not load texture nothing.png"));
    EXPECT_TRUE(log.Contains("could not load texture broken.png"));
    EXPECT_EQ(TextureCache::Get().GetTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncCompletionArrivesOnMainThreadInALaterFrame) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<Texture2D*> results;
    int frameOfCompletion = -1, frame = 0;
    // Reads frame by reference, so it records the frame in which it is called and not the one in
    // which it was handed over.
    auto callback = [&](Texture2D* t) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        results.push_back(t);
        frameOfCompletion = frame;
    };
    TextureCache::Get().AddImageAsync("logo.png", callback);
    TextureCache::Get().AddImageAsync("logo.png", callback);  // shares the decode
    TextureCache::Get().AddImageAsync("missing.png", callback);
    EXPECT_TRUE(results.empty());
    TextureCache::Get().WaitForAsyncDecodes();
    EXPECT_TRUE(results.empty()) << "nothing is delivered outside a frame";
    // Starts after the decodes are done, so the message for missing.png has to be logged during
    // the update that delivers the result.
    LogCapture log;
    ++frame;
    scheduler.Update(1.f / 60);
    // Three requests give three answers. The two for the same file receive the same texture, and
    // the failure is reported to its callback as null, not left out.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(frameOfCompletion, 1);
    ASSERT_NE(results[0], nullptr);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[2], nullptr);
    EXPECT_TRUE(log.Contains("could not load texture missing.png"));
    EXPECT_EQ(TextureCache::Get().GetTextureForKey("logo.png"), results[0]);
    EXPECT_EQ(TextureCache::Get().GetPendingAsyncCount(), 0u);

    // Already cached: still answered from the queue, never inside the request.
    results.clear();
    TextureCache::Get().AddImageAsync("logo.png", callback);
    EXPECT_TRUE(results.empty());
    // Needs no wait for a decode, as the texture is in the cache and only the callback is queued.
    scheduler.Update(1.f / 60);
    ASSERT_EQ(results.size(), 1u);
}

// Names are resolved when asked for, on the main thread: a name found nowhere then fails at
// once, even when the search paths that would find it change before the decoding thread runs.
TEST_F(TextureCacheTest, AsyncNameIsResolvedWhenAskedNotOnTheDecodingThread) {
    // Written before the first request, so it is the search path alone that decides whether
    // late.png is found.
    testutil::WritePng(dir + "later/late.png", 2, 2, 0, 255, 0);
    std::vector<Texture2D*> results;
    LogCapture log;
    TextureCache::Get().AddImageAsync("late.png", [&](Texture2D* t) { results.push_back(t); });
    FileUtils::Get().SetSearchPaths({"later/"});
    TextureCache::Get().AddImageAsync("bg.png", [&](Texture2D* t) { results.push_back(t); });  // not under later/
    TextureCache::Get().WaitForAsyncDecodes();
    scheduler.Update(0);
    // Even names that fail at once are answered through the queue, in the order they were asked
    // for.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], nullptr);
    EXPECT_EQ(results[1], nullptr);
    EXPECT_TRUE(log.Contains("could not load texture late.png"));
    EXPECT_TRUE(log.Contains("could not load texture bg.png"));
    // Asked again now that it can be found, it loads.
    TextureCache::Get().AddImageAsync("late.png", [&](Texture2D* t) { results.push_back(t); });
    // Asking again must start a new attempt: had the first failure been kept for that name, this
    // would give null again.
    TextureCache::Get().WaitForAsyncDecodes();
    scheduler.Update(0);
    ASSERT_EQ(results.size(), 3u);
    ASSERT_NE(results[2], nullptr);
    EXPECT_EQ(results[2]->GetKey(), dir + "later/late.png");
}

// The synchronous load may finish before or after the background decode. In either order the
// callback must get the texture already handed out, not a second copy of the same file.
TEST_F(TextureCacheTest, SyncLoadDuringAsyncKeepsOneTexture) {
    Texture2D* delivered = nullptr;
    TextureCache::Get().AddImageAsync("logo.png", [&](Texture2D* t) { delivered = t; });
    Texture2D* sync = TextureCache::Get().AddImage("logo.png");
    TextureCache::Get().WaitForAsyncDecodes();
    scheduler.Update(0);
    EXPECT_EQ(delivered, sync);
    EXPECT_EQ(TextureCache::Get().GetTextureCount(), 1u);
}

TEST_F(TextureCacheTest, RemovalKeepsTexturesOthersHold) {
    Texture2D* logo = TextureCache::Get().AddImage("logo.png");
    Texture2D* bg = TextureCache::Get().AddImage("hd/bg.png");
    ASSERT_TRUE(logo && bg);
    // Marks logo as used by someone besides the cache. For bg the cache's reference is the last
    // one, so it goes with RemoveUnusedTextures and its pointer is not used again.
    logo->Retain();
    TextureCache::Get().RemoveUnusedTextures();
    EXPECT_EQ(TextureCache::Get().GetTextureForKey("logo.png"), logo);
    EXPECT_EQ(TextureCache::Get().GetTextureForKey("hd/bg.png"), nullptr);
    // Removal by name drops the entry even though the texture is in use. The count of 1 is this
    // test's own reference, given back at the end.
    TextureCache::Get().RemoveTextureForKey("logo.png");
    EXPECT_EQ(TextureCache::Get().GetTextureCount(), 0u);
    EXPECT_EQ(logo->GetReferenceCount(), 1u);
    logo->Release();
}

TEST_F(TextureCacheTest, TextureParametersSurviveInTheCache) {
    Texture2D* bg = TextureCache::Get().AddImage("hd/bg.png");
    ASSERT_NE(bg, nullptr);
    TexParams repeat{ETexFilter::NEAREST, ETexFilter::NEAREST, ETexWrap::REPEAT, ETexWrap::REPEAT};
    bg->SetTexParameters(repeat);
    // A second request returns the cached texture as it is and does not put the default parameters
    // back.
    EXPECT_EQ(TextureCache::Get().AddImage("hd/bg.png")->GetTexParameters(), repeat);
}

}  // namespace
