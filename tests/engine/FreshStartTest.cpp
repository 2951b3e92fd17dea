// The engine's fresh start leaves no singleton holding what a game before it left there.
#include <gtest/gtest.h>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Ref.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FreshStart.h"
#include "engine/render/AnimationCache.h"
#include "engine/render/BMFont.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/AssetTestUtil.h"
#include "tests/engine/EngineTestUtil.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace engine;

// The base fixture supplies the scene that the test hangs its running sprite on.
class FreshStartTest : public enginetest::EngineTest {};

// Each store is filled through its public calls before FreshStart runs, so an empty one afterwards
// shows that it was cleared and not merely never used. The closing lines then load the font again
// in the same process.
TEST_F(FreshStartTest, EverySingletonIsEmptiedAndPendingDecodesCallNoOne) {
    const std::string dir = testutil::MakeTempDir("fresh");
    testutil::UseResourceRoot(dir);
    testutil::WriteText(dir + "fonts/one.fnt",
                        "common lineHeight=10 base=8 scaleW=8 scaleH=8 pages=1\npage id=0 file=\"one_0.png\"\n"
                        "chars count=1\nchar id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=0\n");
    testutil::WritePng(dir + "fonts/one_0.png", 8, 8, 255, 255, 255);
    testutil::WritePng(dir + "late.png", 8, 8, 10, 20, 30);
    // This gives the list of search paths an entry to lose; the font itself is asked for by its
    // path under the resource root.
    FileUtils::Get().AddSearchPath(dir + "fonts/");
    FileUtils::Get().SetWritablePath(dir + "data/");
    ASSERT_NE(BMFontCache::Get().GetFont("fonts/one.fnt"), nullptr);
    Texture2D* texture = Texture2D::CreateSolid(4, 4, Color4B(1, 2, 3, 255), "solid");
    TextureCache::Get().AddTexture(texture, "solid");
    SpriteFrame* frame = SpriteFrame::Create(texture, Rect(0, 0, 4, 4));
    SpriteFrameCache::Get().AddSpriteFrame(frame, "frame");
    AnimationCache::Get().AddAnimation(Animation::Create({frame}, 0.1f), "anim");
    Sprite* sprite = Sprite::Create();
    scene->AddChild(sprite);
    sprite->RunAction(DelayTime::Create(5));
    // Nothing keeps this sprite, so it sits in the autorelease pool and gives FreshStart something
    // to drain there.
    Sprite::Create();  // autoreleased, not yet drained
    bool called = false;
    // The callback writes to a local flag, so a decode delivered late would show up as called
    // being true.
    TextureCache::Get().AddImageAsync("late.png", [&](Texture2D*) { called = true; });
    // Guards the later check for an empty pool, which would prove nothing if the pool had been
    // empty all along.
    ASSERT_GT(AutoreleasePool::Get().Size(), 0u);

    // The texture, frame and sprite pointers from above are not used past this call, as their
    // owners let go of them here.
    FreshStart();

    EXPECT_FALSE(called) << "the game that asked is gone";
    EXPECT_EQ(Director::Get().GetRunningScene(), nullptr);
    EXPECT_EQ(Director::Get().GetView(), nullptr);
    EXPECT_EQ(TextureCache::Get().GetTextureCount(), 0u);
    EXPECT_EQ(TextureCache::Get().GetPendingAsyncCount(), 0u);
    EXPECT_EQ(SpriteFrameCache::Get().GetSpriteFrameCount(), 0u);
    EXPECT_EQ(AnimationCache::Get().GetCount(), 0u);
    EXPECT_FALSE(BMFontCache::Get().IsLoaded("fonts/one.fnt"));
    EXPECT_EQ(AutoreleasePool::Get().Size(), 0u);
    EXPECT_TRUE(FileUtils::Get().GetSearchPaths().empty());
    EXPECT_NE(FileUtils::Get().GetWritablePath(), dir + "data/");
    EXPECT_NE(FileUtils::Get().GetResourceRoot(), dir);
    // The fresh engine starts a game again.
    testutil::UseResourceRoot(dir);
    EXPECT_NE(BMFontCache::Get().GetFont("fonts/one.fnt"), nullptr);
    // Loading the font brings in its single page image, so the count goes from 0 to 1.
    EXPECT_EQ(TextureCache::Get().GetTextureCount(), 1u);
}

}  // namespace
