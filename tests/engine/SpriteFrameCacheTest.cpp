/*
 * Loads small sprite sheets from a temporary resource folder and checks the frames that the shared
 * SpriteFrameCache then hands out. The fixture writes two plists and their pictures before each
 * test and resets the engine's shared state afterwards, because the cache outlives a single test.
 * The tests go from parsing (two formats, trimming, rotation, aliases) to removal and reloading,
 * then to damaged files, whose log messages are checked by text. The last test calls the plist
 * geometry parser directly, with no files.
 */
#include <gtest/gtest.h>

#include "engine/platform/FreshStart.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/internal/PlistParser.h"
#include "tests/engine/AssetTestUtil.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

// Three entries: a trimmed and rotated frame, a plain one, and one whose size holds a word instead
// of a number. The last must be skipped without costing the other two. The metadata names the
// texture, and that name is read relative to the plist's own folder.
const char* SHEET_FORMAT_2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>img/island_normal.png</key>
    <dict>
      <key>frame</key><string>{{2,4},{60,50}}</string>
      <key>offset</key><string>{3,-2}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{5,9},{60,50}}</string>
      <key>sourceSize</key><string>{64,64}</string>
    </dict>
    <key>img/plain.png</key>
    <dict>
      <key>frame</key><string>{{70,0},{10,12}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{10,12}</string>
    </dict>
    <key>img/broken.png</key>
    <dict>
      <key>frame</key><string>{{1,2},{three,4}}</string>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>sheet.png</string>
    <key>size</key><string>{128,64}</string>
  </dict>
</dict>
</plist>)";

// Format 3 uses other key names for the same facts (textureRect, spriteOffset, spriteSourceSize)
// and adds aliases. The metadata names no texture here, so the picture has to be found from the
// plist's name: ui_0.plist leads to ui_0.png.
const char* SHEET_FORMAT_3 = R"(<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>a.png</key><dict>
      <key>aliases</key><array><string>alias_a.png</string></array>
      <key>spriteOffset</key><string>{-1,1}</string>
      <key>spriteSize</key><string>{20,30}</string>
      <key>spriteSourceSize</key><string>{24,34}</string>
      <key>textureRect</key><string>{{0,0},{20,30}}</string>
      <key>textureRotated</key><false/>
    </dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>3</integer></dict>
</dict></plist>)";

// Gives each test a fresh resource root with both sheets in it.
class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testutil::MakeTempDir("sheets");
        testutil::UseResourceRoot(dir);
        // Lies in ui/ beside 1_0.plist, since that sheet's metadata says just sheet.png.
        testutil::WritePng(dir + "ui/sheet.png", 128, 64, 255, 255, 255);
        testutil::WritePng(dir + "ui_0.png", 32, 32, 255, 255, 255);
        testutil::WriteText(dir + "ui/1_0.plist", SHEET_FORMAT_2);
        testutil::WriteText(dir + "ui_0.plist", SHEET_FORMAT_3);
    }
    // The caches are reached through Get() and shared by the whole process. Without the reset,
    // frames from one test would still be counted in the next, such as where a count of 0 is
    // expected.
    void TearDown() override { FreshStart(); }
    std::string dir;
};

TEST_F(SpriteFrameCacheTest, TrimmedRotatedFramesKeepOffsetAndOriginalSize) {
    LogCapture log;
    // Succeeds although one of the three frames is bad: the damage is logged with the frame and
    // sheet name, and the rest of the sheet is kept.
    ASSERT_TRUE(SpriteFrameCache::Get().AddSpriteFramesWithFile("ui/1_0.plist"));
    EXPECT_TRUE(log.Contains("invalid sprite frame img/broken.png in ui/1_0.plist"));
    SpriteFrame* island = SpriteFrameCache::Get().GetSpriteFrameByName("img/island_normal.png");
    ASSERT_NE(island, nullptr);
    // The rect keeps the size as the sheet writes it, 60 × 50, although the frame is stored
    // rotated; swapping the sides is left to whoever computes texture coordinates.
    EXPECT_EQ(island->GetRect(), Rect(2, 4, 60, 50));
    EXPECT_TRUE(island->IsRotated());
    EXPECT_EQ(island->GetOffset(), Vec2(3, -2));
    EXPECT_EQ(island->GetOriginalSize(), Size(64, 64));
    // The texture is named by the metadata, relative to the sheet's folder.
    EXPECT_EQ(island->GetTexture(), TextureCache::Get().GetTextureForKey("ui/sheet.png"));
    SpriteFrame* plain = SpriteFrameCache::Get().GetSpriteFrameByName("img/plain.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsRotated());
    EXPECT_EQ(plain->GetOriginalSize(), Size(10, 12));
    EXPECT_EQ(SpriteFrameCache::Get().GetSpriteFrameByName("img/broken.png"), nullptr);
    // The lookup also works backwards, from a frame to its name.
    EXPECT_EQ(SpriteFrameCache::Get().GetSpriteFrameName(plain), "img/plain.png");
}

TEST_F(SpriteFrameCacheTest, Format3WithAliasesAndTextureFromSheetName) {
    ASSERT_TRUE(SpriteFrameCache::Get().AddSpriteFramesWithFile("ui_0.plist"));
    SpriteFrame* a = SpriteFrameCache::Get().GetSpriteFrameByName("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetRect(), Rect(0, 0, 20, 30));
    EXPECT_EQ(a->GetOffset(), Vec2(-1, 1));
    EXPECT_EQ(a->GetOriginalSize(), Size(24, 34));
    // Compares pointers: an alias is a second name for the same frame and not a copy of it.
    EXPECT_EQ(SpriteFrameCache::Get().GetSpriteFrameByName("alias_a.png"), a);
    EXPECT_EQ(a->GetTexture(), TextureCache::Get().GetTextureForKey("ui_0.png"));
}

TEST_F(SpriteFrameCacheTest, RemoveFramesOfOneSheet) {
    LogCapture log;  // the sheet's damaged frame is logged at each load
    ASSERT_TRUE(SpriteFrameCache::Get().AddSpriteFramesWithFile("ui/1_0.plist"));
    ASSERT_TRUE(SpriteFrameCache::Get().AddSpriteFramesWithFile("ui_0.plist"));
    // The list holds just this sheet's good frames: the damaged entry is absent, and so are those
    // from ui_0.plist.
    EXPECT_EQ(SpriteFrameCache::Get().GetSpriteFrameNames("ui/1_0.plist"),
              (std::vector<std::string>{"img/island_normal.png", "img/plain.png"}));
    SpriteFrame* kept = SpriteFrameCache::Get().GetSpriteFrameByName("img/plain.png");
    // Taken before the removal, so that the frame is still there to be examined once the cache has
    // let go.
    kept->Retain();
    SpriteFrameCache::Get().RemoveSpriteFramesFromFile("ui/1_0.plist");
    EXPECT_FALSE(SpriteFrameCache::Get().HasSpriteFrame("img/plain.png"));
    EXPECT_FALSE(SpriteFrameCache::Get().IsSpriteFramesWithFileLoaded("ui/1_0.plist"));
    // An alias from the other sheet, which the removal must leave alone.
    EXPECT_TRUE(SpriteFrameCache::Get().HasSpriteFrame("alias_a.png"));
    EXPECT_EQ(kept->GetReferenceCount(), 1u);  // a caller's frame outlives its sheet
    kept->Release();
    // Loading again reads the sheet again.
    ASSERT_TRUE(SpriteFrameCache::Get().AddSpriteFramesWithFile("ui/1_0.plist"));
    EXPECT_TRUE(SpriteFrameCache::Get().HasSpriteFrame("img/plain.png"));
    // One message per load. A second load answered from memory would leave the count at 1.
    EXPECT_EQ(log.Count("invalid sprite frame img/broken.png in ui/1_0.plist"), 2);
}

// Each text breaks at a different stage: XML syntax, an empty document, frames of the wrong type,
// an unknown format number, an unknown element, and a value without a key.
TEST_F(SpriteFrameCacheTest, DamagedSheetsAreLoggedAndAddNothing) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"<plist><dict><key>frames</key>", "invalid plist bad.plist: XML_ERROR_PARSING"},
        {"", "invalid plist bad.plist: XML_ERROR_EMPTY_DOCUMENT"},
        {"<plist><dict><key>frames</key><array/></dict></plist>", "invalid sprite sheet bad.plist: no frames"},
        {"<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>9</integer>"
         "</dict></dict></plist>",
         "invalid sprite sheet bad.plist: unsupported format 9"},
        {"<plist><dict><key>frames</key><foo/></dict></plist>", "invalid plist bad.plist: unknown element foo"},
        {"<plist><dict><string>x</string></dict></plist>", "invalid plist bad.plist: dict entry without key"},
    };
    // The picture exists, so no case can fail merely because its texture is missing.
    testutil::WritePng(dir + "bad.png", 4, 4, 0, 0, 0);
    for (const Case& c : cases) {
        // The same file name is rewritten for each case. This works only if a failed load is not
        // remembered, as otherwise the later texts would not be read and their messages would not
        // appear.
        testutil::WriteText(dir + "bad.plist", c.text);
        LogCapture log;
        SpriteFrameCache::Get().AddSpriteFramesWithFile("bad.plist");
        EXPECT_EQ(SpriteFrameCache::Get().GetSpriteFrameCount(), 0u) << c.text;
        EXPECT_TRUE(log.Contains(c.message)) << c.text << " → " << (log.Messages().empty() ? "" : log.Messages()[0]);
    }
    LogCapture log;
    // A file that is not there gets its own message, apart from those for a file that was read but
    // is damaged.
    EXPECT_FALSE(SpriteFrameCache::Get().AddSpriteFramesWithFile("none.plist"));
    EXPECT_TRUE(log.Contains("could not read plist none.plist"));
}

// Spaces around numbers are accepted, as are signs and fractions.
TEST(PlistParserTest, GeometryStrings) {
    Rect r;
    Vec2 v;
    Size s;
    EXPECT_TRUE(PlistParser::ParseRect("{{1.5, -2},{ 3,4 }}", r));
    EXPECT_EQ(r, Rect(1.5f, -2, 3, 4));
    EXPECT_TRUE(PlistParser::ParseVec2("{-1,2}", v));
    EXPECT_EQ(v, Vec2(-1, 2));
    EXPECT_TRUE(PlistParser::ParseSize("{10,12}", s));
    // Both parsers must refuse each string. 1e99 is well formed but exceeds the largest float,
    // about 3.4e38, and nan is refused although common number parsers accept it.
    for (const char* bad : {"", "{}", "{1}", "{1,2,3}", "{{1,2},{3}}", "{a,b}", "{1e99,2}", "{nan,1}", "{1,,2}"})
        EXPECT_FALSE(PlistParser::ParseVec2(bad, v) || PlistParser::ParseRect(bad, r)) << bad;
    EXPECT_FALSE(PlistParser::ParseVec2("{1,2,3}", v));
    EXPECT_FALSE(PlistParser::ParseRect("{{1,2},{3}}", r));
}

}  // namespace
