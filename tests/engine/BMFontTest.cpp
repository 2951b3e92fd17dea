/*
 * Feeds font descriptions to BMFont::Parse as text and checks both the resulting font and the
 * messages logged on the way. A bad glyph or kerning line costs only that line, while a missing
 * common line or page leaves no font at all. The last test writes real files and goes through
 * BMFontCache, which reads the font once and takes its page images from TextureCache. Fonts made
 * directly by Parse are released by the test, those of the cache by emptying it.
 */
#include <gtest/gtest.h>

#include "engine/render/BMFont.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/AssetTestUtil.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

const char* FONT = R"(info face="Test Sans" size=-32 bold=0 italic=0 charset="" unicode=1 padding=0,0,0,0 spacing=1,1
common lineHeight=40 base=30 scaleW=64 scaleH=64 pages=2 packed=0
page id=0 file="test_0.png"
page id=1 file="test_1.png"
chars count=6
char id=65   x=0  y=0  width=10 height=20 xoffset=1 yoffset=5 xadvance=12 page=0 chnl=15
char id=66   x=10 y=0  width=9  height=20 xoffset=0 yoffset=5 xadvance=11 page=1 chnl=15
char id=32   x=0  y=0  width=0  height=0  xoffset=0 yoffset=0 xadvance=6  page=0 chnl=15
char id=128  x=20 y=0  width=14 height=14 xoffset=0 yoffset=8 xadvance=16 page=0 chnl=15
char id=67   x=1x y=0  width=9  height=20 xoffset=0 yoffset=5 xadvance=11 page=0 chnl=15
char id=68   x=0  y=0  width=9  height=20 xoffset=0 yoffset=5 xadvance=11 page=7 chnl=15
kernings count=2
kerning first=65 second=66 amount=-2
kerning first=66 second=65 amount=99999999999
)";

TEST(BMFontTest, ParsesMetricsPagesGlyphsAndKerning) {
    LogCapture log;
    BMFont* font = BMFont::Parse(FONT, "fonts/test.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFace(), "Test Sans");
    // Written as size=-32 in the text; the sign is dropped.
    EXPECT_EQ(font->GetFontSize(), 32);
    EXPECT_EQ(font->GetLineHeight(), 40);
    EXPECT_EQ(font->GetBase(), 30);
    // Page files are named relative to the font's folder, so test_0.png of fonts/test.fnt becomes
    // fonts/test_0.png.
    EXPECT_EQ(font->GetPageFiles(), (std::vector<std::string>{"fonts/test_0.png", "fonts/test_1.png"}));
    const BMFontChar* a = font->GetChar('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->rect, Rect(0, 0, 10, 20));
    EXPECT_EQ(a->xOffset, 1);
    EXPECT_EQ(a->yOffset, 5);
    EXPECT_EQ(a->xAdvance, 12);
    EXPECT_EQ(font->GetChar('B')->page, 1);
    EXPECT_EQ(font->GetChar(128)->xAdvance, 16);
    EXPECT_EQ(font->GetKerning('A', 'B'), -2);
    EXPECT_EQ(font->GetKerning('B', 'A'), 0);
    // The bad number and the out-of-range amount are logged and their lines skipped; a glyph on a
    // page that does not exist is dropped.
    EXPECT_EQ(font->GetChar('C'), nullptr);
    EXPECT_EQ(font->GetChar('D'), nullptr);
    EXPECT_TRUE(log.Contains("invalid font fonts/test.fnt line 10: bad char"));
    EXPECT_TRUE(log.Contains("invalid font fonts/test.fnt line 14: bad kerning"));
    // Six char lines less C and D leave A, B, the space and 128.
    EXPECT_EQ(font->GetChars().size(), 4u);
    font->Release();
}

TEST(BMFontTest, UnusableFilesGiveNull) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Messages about one line carry its number, those about the whole file do not. A bad number in
    // the common line is fatal, unlike one in a char line.
    const Case cases[] = {
        {"", "invalid font bad.fnt: no common line"},
        {"info face=x\nchar id=65 x=0 y=0 width=1 height=1 xadvance=1 page=0", "invalid font bad.fnt: no common line"},
        {"common lineHeight=10 base=8 pages=1\nchar id=65", "invalid font bad.fnt: no page"},
        {"common lineHeight=abc base=8 pages=1\npage id=0 file=\"a.png\"", "invalid font bad.fnt line 1: bad number"},
        {"common lineHeight=10 pages=1\npage id=99999 file=\"a.png\"", "invalid font bad.fnt line 2: bad page"},
        {"common lineHeight=10 pages=1\npage id=0 file=\"", "invalid font bad.fnt line 2: bad page"},
        {"\x01\x02\xff binary", "invalid font bad.fnt: no common line"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(BMFont::Parse(c.text, "bad.fnt"), nullptr) << c.text;
        EXPECT_TRUE(log.Contains(c.message)) << c.text << " → " << (log.Messages().empty() ? "" : log.Messages()[0]);
    }
}

// A font file cut short still draws what it has, and says once how much it lost.
TEST(BMFontTest, ATruncatedFileIsNamedInOneWarning) {
    const std::string whole =
        "common lineHeight=10 base=8 pages=1\npage id=0 file=\"a.png\"\nchars count=3\n"
        "char id=48 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=0\n"
        "char id=49 x=4 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=0\n"
        "char id=50 x=8 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=0\n";
    {
        LogCapture log;
        BMFont* font = BMFont::Parse(whole, "numbers.fnt");
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(log.Messages().empty());
        font->Release();
    }
    // The cuts fall inside the third glyph's line, inside the second's and just before the
    // first's, which leaves 2, 1 and 0 complete glyphs.
    for (size_t cut : {whole.size() - 20, whole.find("char id=49") + 12, whole.find("char id=48")}) {
        LogCapture log;
        BMFont* font = BMFont::Parse(whole.substr(0, cut), "numbers.fnt");
        ASSERT_NE(font, nullptr) << cut;
        const size_t kept = cut > whole.find("char id=49") ? 1u : 0u;
        EXPECT_EQ(font->GetChar(50), nullptr) << cut;
        // kept is 1 for the first two cuts, and the comparison adds 1 for the longest text.
        // Comparing the whole list also proves that the broken last line logs no message of its
        // own.
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"damaged font numbers.fnt: " + std::to_string(kept + (cut == whole.size() - 20)) +
                                                           " of its 3 glyphs"})
            << cut;
        font->Release();
    }
}

TEST(BMFontTest, CacheLoadsOncePagesBesideTheFont) {
    std::string dir = testutil::MakeTempDir("fonts");
    testutil::UseResourceRoot(dir);
    testutil::WriteText(dir + "fonts/test.fnt", FONT);
    testutil::WritePng(dir + "fonts/test_0.png", 64, 64, 255, 255, 255);
    testutil::WritePng(dir + "fonts/test_1.png", 64, 64, 255, 255, 255);
    LogCapture log;  // the font's bad lines, checked where it is parsed
    BMFont* font = BMFontCache::Get().GetFont("fonts/test.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(BMFontCache::Get().GetFont("fonts/test.fnt"), font);
    EXPECT_TRUE(BMFontCache::Get().IsLoaded("fonts/test.fnt"));
    // The page texture is the very one TextureCache holds under that key, not a second copy.
    EXPECT_EQ(font->GetPageTexture(1), TextureCache::Get().GetTextureForKey("fonts/test_1.png"));
    EXPECT_EQ(font->GetPageTexture(2), nullptr);
    EXPECT_EQ(BMFontCache::Get().GetFont("fonts/none.fnt"), nullptr);
    EXPECT_TRUE(log.Contains("could not read font fonts/none.fnt"));
    // Both caches outlive the test, so they are emptied to keep its files from turning up in a
    // later one.
    BMFontCache::Get().RemoveAll();
    TextureCache::Get().RemoveAllTextures();
}

}  // namespace
