/*
 * Checks bitmap fonts in two ways: the committed .fnt and .png files are parsed and inspected
 * pixel by pixel, and the builder behind them is run on small recipes and hand-worked inputs. The
 * shipped fonts are read through Shipped and judged by ExpectSoundPage, then loaded once more
 * through the localization and compared with a fresh build. The remaining tests take the builder
 * apart: recipe errors, choice of face, the text table, UTF-8 decoding, shape coverage and icons.
 * The localization test changes process-wide singletons (file paths, texture cache, font cache),
 * so it saves the paths first and puts everything back at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/BMFont.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/actions/Scheduler.h"
#include "engine/render/TextureCache.h"
#include "framework/core/kvContentLoader.h"
#include "framework/core/kvLoc.h"
#ifdef SPANWISE_WITH_GAME_TEXTS
#include "game/GameTexts.h"
#endif
#include "tests/engine/AssetTestUtil.h"
#include "tools/fontbuilder/FontBuilder.h"
#include "tools/fontbuilder/Icons.h"
#include "tools/fontbuilder/Raster.h"
#include "tests/support/LogCapture.h"

namespace fontbuilder {
namespace {

// Ends with a slash, so paths relative to the resource folder are appended as they are.
const std::string RESOURCES = std::string(SPANWISE_RESOURCE_DIR) + "/";

// Reads in binary mode, so line ends and PNG bytes arrive unchanged. A file that cannot be opened
// gives an empty string and no error, which is why callers that depend on the content check it or
// what is parsed from it.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// Pads to at least four hex digits and grows beyond that: 0xE9 gives U+00E9, 0x1F600 gives
// U+1F600. The longest result, eight digits, still fits the buffer.
std::string Hex(uint32_t cp) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", cp);
    return buffer;
}

// A shipped font parsed as the engine reads it, with its decoded page.
struct Shipped {
    // Owned here and released in the destructor. Pass a Shipped by reference, because a copy would
    // release the same font a second time.
    engine::BMFont* font = nullptr;
    engine::Image page;
    int badLines = 0;

    explicit Shipped(const std::string& fntPath) {
        // The capture has to exist before Parse runs, otherwise the complaints about bad lines
        // would not be counted.
        engine::LogCapture log;
        font = engine::BMFont::Parse(ReadFile(RESOURCES + fntPath), fntPath);
        badLines = log.CountContaining("invalid font");
        // With no font or no page name the image stays empty, so tests assert that font is not
        // null before they look further.
        if (font && !font->GetPageFiles().empty()) {
            std::string png = ReadFile(RESOURCES + font->GetPageFiles()[0]);
            page.InitWithData(reinterpret_cast<const uint8_t*>(png.data()), png.size(), font->GetPageFiles()[0]);
        }
    }
    ~Shipped() {
        if (font) font->Release();
    }
};

// Every glyph lies in its page with a transparent border (nothing clipped, nothing bleeding in),
// no two overlap, the ink is white, and every glyph but the spaces has ink and an advance.
void ExpectSoundPage(const Shipped& s) {
    // A failed ASSERT in a helper leaves the helper, not the calling test. The test goes on with
    // its own checks.
    ASSERT_TRUE(s.page.IsValid());
    EXPECT_EQ(s.page.GetWidth(), s.font->GetScaleW());
    EXPECT_EQ(s.page.GetHeight(), s.font->GetScaleH());
    std::vector<engine::Rect> rects;
    for (const auto& entry : s.font->GetChars()) {
        const engine::BMFontChar& c = entry.second;
        // Stands before the exit for empty rectangles, so the spaces need a positive advance as
        // well.
        EXPECT_GT(c.xAdvance, 0) << Hex(c.id);
        int x0 = int(c.rect.origin.x), y0 = int(c.rect.origin.y);
        int w = int(c.rect.size.width), h = int(c.rect.size.height);
        // An empty rectangle is accepted for four characters: space, no-break space, thin space
        // and narrow no-break space. They skip the pixel and overlap checks, as there is nothing
        // to look at.
        if (w == 0 || h == 0) {
            EXPECT_TRUE(c.id == ' ' || c.id == 0xA0 || c.id == 0x2009 || c.id == 0x202F) << Hex(c.id) << " has no ink";
            continue;
        }
        // These two must stop the function, not just record a failure, because the loop below
        // indexes the pixel data and would read past the page.
        ASSERT_LE(x0 + w, s.page.GetWidth()) << Hex(c.id);
        ASSERT_LE(y0 + h, s.page.GetHeight()) << Hex(c.id);
        int ink = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                // Four bytes per pixel, row by row. On a page 256 wide, pixel (3, 2) starts at
                // byte (2 * 256 + 3) * 4 = 2060.
                const uint8_t* rgba = &s.page.GetData()[(size_t(y) * s.page.GetWidth() + x) * 4];
                uint8_t alpha = rgba[3];
                bool border = x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1;
                if (border) {
                    EXPECT_EQ(alpha, 0) << Hex(c.id) << " touches its rectangle at " << x << "," << y;
                }
                // The colour must be full white even where coverage is partial, so smooth edges
                // live in the alpha byte alone. A pixel at half coverage is 255, 255, 255, 128 and
                // not a grey.
                if (alpha) {
                    ++ink;
                    EXPECT_TRUE(rgba[0] == 255 && rgba[1] == 255 && rgba[2] == 255) << Hex(c.id);
                }
            }
        EXPECT_GT(ink, 0) << Hex(c.id);
        // Strict comparisons let rectangles share an edge: spans 0..10 and 10..20 pass, 0..11 and
        // 10..20 fail. Comparing with the earlier rectangles before adding this one tests each
        // pair once and keeps a glyph from meeting itself.
        for (const engine::Rect& r : rects)
            EXPECT_FALSE(x0 < r.origin.x + r.size.width && r.origin.x < x0 + w && y0 < r.origin.y + r.size.height &&
                         r.origin.y < y0 + h)
                << Hex(c.id) << " overlaps another glyph";
        rects.push_back(c.rect);
    }
}

FontSources Sources() {
    FontSources sources;
    sources.dejavuDir = DEJAVU_DIR;
    sources.cjkFile = NOTO_CJK_FILE;
    return sources;
}

// Each text font draws its fixed set, every icon, and every character its columns of the shipped
// table use; its icons share the reference icon's advance and sit on the line like capitals.
TEST(ShippedFonts, TextFontsDrawEveryCharacterAndIcon) {
    const std::string table = ReadFile(RESOURCES + "loc/loc.csv");
    ASSERT_FALSE(table.empty());
    for (const TextFont& textFont : TextFonts()) {
        SCOPED_TRACE(textFont.code);
        const std::string fnt = "fonts/" + textFont.code + ".fnt";
        Shipped shipped(fnt);
        ASSERT_NE(shipped.font, nullptr);
        EXPECT_EQ(shipped.badLines, 0);
        ASSERT_EQ(shipped.font->GetPageFiles().size(), 1u);
        EXPECT_EQ(shipped.font->GetPageFiles()[0], "fonts/" + textFont.code + "_0.png");
        ExpectSoundPage(shipped);

        std::set<uint32_t> wanted;
        // The CJK fonts are not held to the fixed set. Printable ASCII, the icons and the
        // characters of their own table columns are still required of them.
        if (!textFont.cjk) wanted = BaseTextCharacters();
        for (uint32_t c = 0x20; c < 0x7F; ++c) wanted.insert(c);
        wanted.insert(AllIcons().begin(), AllIcons().end());
        std::vector<std::string> warnings;
        std::set<uint32_t> used = TableCharacters(table, textFont.columns, warnings);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        if (textFont.code != "nd") {  // Norwegian and Danish are not written yet; Polish is
            EXPECT_GT(used.size(), 40u);
        }
        wanted.insert(used.begin(), used.end());
        for (uint32_t cp : wanted) EXPECT_NE(shipped.font->GetChar(cp), nullptr) << Hex(cp);

        // The icons are measured against two glyphs of the same font: the reference icon for the
        // advance and the capital H for height and vertical place.
        const engine::BMFontChar* ref = shipped.font->GetChar(ICON_REFERENCE);
        const engine::BMFontChar* capital = shipped.font->GetChar('H');
        ASSERT_TRUE(ref && capital);
        for (uint32_t icon : AllIcons()) {
            const engine::BMFontChar* c = shipped.font->GetChar(icon);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->xAdvance, ref->xAdvance) << Hex(icon);
            // The middle is the top offset plus half the height. A capital with offset 5 and
            // height 20 has its middle at 15, and an icon with offset 4 and height 23 has it at
            // 15.5, which is within the 1.5 allowed.
            float iconMiddle = c->yOffset + c->rect.size.height * 0.5f;
            float capitalMiddle = capital->yOffset + capital->rect.size.height * 0.5f;
            EXPECT_NEAR(iconMiddle, capitalMiddle, 1.5f) << Hex(icon);
            EXPECT_GE(c->rect.size.height, capital->rect.size.height) << Hex(icon);
        }
        // Negative kerning for pairs such as A and V is expected of the fonts that are not CJK;
        // for the others nothing is asserted.
        if (!textFont.cjk) {
            EXPECT_LT(shipped.font->GetKerning('A', 'V'), 0);
            EXPECT_LT(shipped.font->GetKerning('T', 'o'), 0);
        }
    }
    // The CJK fonts hold only what the table shows, not the thousands of characters of the face.
    Shipped zh("fonts/zh.fnt");
    ASSERT_NE(zh.font, nullptr);
    EXPECT_LT(zh.font->GetChars().size(), 1000u);
}

TEST(ShippedFonts, NumberFontHasLargeDigitsAndTheReferenceIcon) {
    Shipped numbers("numbers.fnt");
    ASSERT_NE(numbers.font, nullptr);
    EXPECT_EQ(numbers.badLines, 0);
    EXPECT_EQ(numbers.font->GetPageFiles()[0], "numbers_0.png");
    ExpectSoundPage(numbers);
    for (uint32_t cp : std::vector<uint32_t>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '?', ICON_REFERENCE})
        EXPECT_NE(numbers.font->GetChar(cp), nullptr) << Hex(cp);
    EXPECT_GE(numbers.font->GetChar('8')->rect.size.height, 64);
}

// The game's own path: the localization loads each offered language's font and the numbers as
// contents, by the names the game uses, and measures the reference icon; every text of the table,
// in every language and with the game's tags replaced by their icons, can be drawn with its
// language's font.
TEST(ShippedFonts, LoadThroughTheLocalization) {
    // Taken before UseResourceRoot changes them, and handed back in the last two lines so that
    // later tests see the earlier paths.
    const std::string root = engine::FileUtils::Get().GetResourceRoot();
    const std::vector<std::string> paths = engine::FileUtils::Get().GetSearchPaths();
    testutil::UseResourceRoot(RESOURCES);
    engine::Scheduler scheduler;
    // The cache keeps a pointer to this local scheduler, so it has to be detached before the
    // function ends.
    engine::TextureCache::Get().SetScheduler(&scheduler);
    // Without the table the fonts can still be tested: exactly one "could not load" message is
    // then expected, and the checks on the texts have nothing to run over.
    const bool haveTable = Exists(RESOURCES + "loc/loc.csv");
    const std::vector<int>& languages = kvLoc::OfferedLanguages();
    EXPECT_EQ(languages.size(), 13u);
    for (int language : languages) {
        SCOPED_TRACE(kvLoc::GetLanguageAsString(language));
        engine::LogCapture log;
        kvLoc loc;
        // Language, second font and tag replacements are set before the loader receives the
        // object, so that they are in place when loading starts.
        loc.SetLanguage(language);
        loc.AddSecondaryFont("numbers.fnt");
#ifdef SPANWISE_WITH_GAME_TEXTS
        GameTexts::AddLocReplacements(loc);
#endif
        kvContentLoader loader;
        loader.AddToLoad(&loc);
        loader.SetInited();
        // One turn stands for one frame: finish the decodes, let the scheduler run, then let the
        // loader look at the result. The limit of 100 frames keeps a stuck load from hanging the
        // test, and the checks below then report what did not arrive.
        for (int frames = 0; !loader.IsFinished() && frames < 100; ++frames) {
            engine::TextureCache::Get().WaitForAsyncDecodes();
            scheduler.Update(1.0f / 60.0f);
            loader.Update(1.0f / 60.0f);
        }
        EXPECT_TRUE(loc.IsLoaded());
        EXPECT_EQ(loc.GetLanguage(), language);
        EXPECT_EQ(log.CountContaining("could not load"), haveTable ? 0 : 1);
        EXPECT_GT(loc.GetLetterWidth(ICON_REFERENCE), 0.0f);
        EXPECT_GT(loc.GetLetterWidth('7', "numbers.fnt"), 0.0f);
        EXPECT_GT(loc.GetLetterWidth(ICON_REFERENCE, "numbers.fnt"), 0.0f);
        // Counted after the three width queries above, so a complaint from any of them is caught.
        EXPECT_EQ(log.CountContaining("could not find letter width"), 0);
        EXPECT_EQ(loc.GetFontFiles()[0], kvLoc::GetLanguageFont(language));
        // Comes from the shared cache and is not released here, unlike the fonts the other tests
        // get from BMFont::Parse.
        engine::BMFont* font = engine::BMFontCache::Get().GetFont(kvLoc::GetLanguageFont(language));
        ASSERT_NE(font, nullptr);
        EXPECT_NE(font->GetPageTexture(0), nullptr);
        if (haveTable) {
            EXPECT_FALSE(loc._texts.empty());
        }
        for (const auto& text : loc._texts) {
            std::vector<uint32_t> cps;
            EXPECT_TRUE(DecodeUtf8(text.second, cps)) << text.first;
            for (uint32_t cp : cps)
                if (cp >= 0x20) {
                    EXPECT_NE(font->GetChar(cp), nullptr) << text.first << " needs " << Hex(cp);
                }
        }
    }
    // The order matters: pending decodes end first, one more scheduler update lets work that waits
    // on it run, and then the scheduler is detached before it is destroyed. The caches are emptied
    // while the test's paths are still set.
    engine::TextureCache::Get().WaitForAsyncDecodes();
    scheduler.Update(0);
    engine::TextureCache::Get().SetScheduler(nullptr);
    engine::TextureCache::Get().RemoveAllTextures();
    engine::BMFontCache::Get().RemoveAll();
    engine::FileUtils::Get().SetResourceRoot(root);
    engine::FileUtils::Get().SetSearchPaths(paths);
}

// The committed files are what the builder makes now from the shipped text table; otherwise run
// tools/fontbuilder/build-fonts.sh. Pages are compared by their pixels, not their compressed bytes.
TEST(ShippedFonts, MatchAFreshBuild) {
    std::vector<std::string> warnings;
    for (const FontJob& job : AllFonts(Sources(), ReadFile(RESOURCES + "loc/loc.csv"), warnings)) {
        Font font;
        std::string error;
        ASSERT_TRUE(Build(job.recipe, font, error)) << error;
        EXPECT_EQ(FntText(font), ReadFile(RESOURCES + job.fntPath))
            << job.fntPath << " is stale: run tools/fontbuilder/build-fonts.sh";
        // Keeps the slash: "fonts/zh.fnt" gives "fonts/". For "numbers.fnt" nothing is found, and
        // npos + 1 wraps to 0, so the folder is empty and the page is looked up in the root.
        const std::string folder = job.fntPath.substr(0, job.fntPath.find_last_of('/') + 1);
        const std::string png = ReadFile(RESOURCES + folder + font.pageFile);
        engine::Image page;
        ASSERT_TRUE(page.InitWithData(reinterpret_cast<const uint8_t*>(png.data()), png.size())) << job.fntPath;
        // Equal sizes are a precondition of the loop below, which uses one index for both pages.
        ASSERT_EQ(page.GetWidth(), font.page.width);
        ASSERT_EQ(page.GetHeight(), font.page.height);
        size_t differing = 0;
        // The built page has one coverage byte per pixel and the decoded image has four, so pixel
        // i is compared with byte i * 4 + 3. Differences are counted and reported once, not pixel
        // by pixel.
        for (size_t i = 0; i < font.page.alpha.size(); ++i)
            if (page.GetData()[i * 4 + 3] != font.page.alpha[i]) ++differing;
        EXPECT_EQ(differing, 0u) << folder + font.pageFile << " is stale: run tools/fontbuilder/build-fonts.sh";
    }
}

TEST(Builder, SameInputsGiveTheSameBytes) {
    std::vector<std::string> warnings;
    // An empty table is enough, because only the recipe of the number font is used and it is found
    // by its path.
    std::vector<FontJob> jobs = AllFonts(Sources(), "", warnings);
    auto numbers = std::find_if(jobs.begin(), jobs.end(), [](const FontJob& j) { return j.fntPath == "numbers.fnt"; });
    ASSERT_NE(numbers, jobs.end());
    const Recipe& recipe = numbers->recipe;
    Font a, b;
    std::string error;
    // Two separate builds are compared down to the PNG bytes, so output that depended on anything
    // but the recipe, such as the order of pointers, would show up.
    ASSERT_TRUE(Build(recipe, a, error)) << error;
    ASSERT_TRUE(Build(recipe, b, error)) << error;
    std::vector<uint8_t> pngA, pngB;
    ASSERT_TRUE(EncodePng(a.page, pngA));
    ASSERT_TRUE(EncodePng(b.page, pngB));
    EXPECT_EQ(FntText(a), FntText(b));
    EXPECT_EQ(pngA, pngB);
}

TEST(Builder, WrittenFilesLoadWithTheEngineReader) {
    Recipe recipe;
    recipe.ttf = std::string(DEJAVU_DIR) + "/DejaVuSans.ttf";
    recipe.pixels = 20;
    recipe.characters = {'A', 'V', ' ', 0x00E9};
    recipe.icons = {ICON_OK};
    recipe.pageWidth = 64;
    recipe.pageFile = FirstPageName("fonts/tiny.fnt");
    Font font;
    std::string error;
    ASSERT_TRUE(Build(recipe, font, error)) << error;
    const std::string dir = testutil::MakeTempDir("fontbuilder");
    ASSERT_TRUE(WriteFont(font, dir + "fonts/tiny.fnt", error)) << error;
    // Starts after the writing, so the zero entries expected below are about the reader alone.
    engine::LogCapture log;
    engine::BMFont* parsed = engine::BMFont::Parse(ReadFile(dir + "fonts/tiny.fnt"), "fonts/tiny.fnt");
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(log.Entries().size(), 0u);
    EXPECT_EQ(parsed->GetPageFiles()[0], "fonts/tiny_0.png");
    // Four characters and one icon.
    EXPECT_EQ(parsed->GetChars().size(), 5u);
    EXPECT_EQ(parsed->GetLineHeight(), font.lineHeight);
    // The fallback to 0 avoids front() on an empty list. A font without kerning would pass this
    // line and fail the next, which wants a negative amount.
    EXPECT_EQ(parsed->GetKerning('A', 'V'), font.kernings.empty() ? 0 : font.kernings.front().amount);
    EXPECT_LT(parsed->GetKerning('A', 'V'), 0);
    for (const Glyph& g : font.glyphs) {
        const engine::BMFontChar* c = parsed->GetChar(g.id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->rect.origin.x, g.x);
        EXPECT_EQ(c->rect.size.width, g.bitmap.width);
        EXPECT_EQ(c->yOffset, g.yOffset);
        EXPECT_EQ(c->xAdvance, g.xAdvance);
    }
    parsed->Release();
    engine::Image page;
    // Both temporary strings live until the whole expression ends, so the data pointer is valid
    // during the call. Kept in a variable, that pointer would dangle.
    EXPECT_TRUE(page.InitWithData(reinterpret_cast<const uint8_t*>(ReadFile(dir + "fonts/tiny_0.png").data()),
                                  ReadFile(dir + "fonts/tiny_0.png").size()));
    EXPECT_EQ(page.GetWidth(), 64);
}

TEST(Builder, RefusesWhatItCannotDraw) {
    struct Case {
        const char* what;
        std::string ttf;
        std::string family;
        std::set<uint32_t> characters;
        std::vector<uint32_t> icons;
        int pageWidth;
        const char* error;
    };
    const std::string sans = std::string(DEJAVU_DIR) + "/DejaVuSans.ttf";
    // The error column is a part of the message, not the whole of it. In the "no glyph" row A can
    // be drawn, and both missing characters must be named together, so a build that stopped at the
    // first one would fail.
    const Case cases[] = {
        {"missing file", "/nonexistent/font.ttf", "", {'A'}, {}, 256, "cannot read"},
        {"no glyph", sans, "", {'A', 0x4E00, 0xAC00}, {}, 256, "U+4E00 U+AC00"},
        {"unknown icon", sans, "", {'A'}, {0x20CD}, 256, "no icon drawn for U+20CD"},
        {"page too narrow", sans, "", {'W'}, {}, 8, "wider than the page"},
        {"no such face in the collection", NOTO_CJK_FILE, "Noto Sans CJK XX", {'A'}, {}, 256, "(Noto Sans CJK XX)"},
    };
    for (const Case& c : cases) {
        Recipe recipe;
        recipe.ttf = c.ttf;
        recipe.family = c.family;
        recipe.pixels = 32;
        recipe.characters = c.characters;
        recipe.icons = c.icons;
        recipe.pageWidth = c.pageWidth;
        Font font;
        std::string error;
        EXPECT_FALSE(Build(recipe, font, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

// One Han character, drawn by the Japanese and the Simplified Chinese faces of the collection: the
// regional shapes differ, so each language gets the face its readers expect.
TEST(Builder, PicksTheFaceOfACollectionByFamily) {
    std::map<std::string, std::vector<uint8_t>> pages;
    for (const char* family : {"Noto Sans CJK JP", "Noto Sans CJK SC"}) {
        Recipe recipe;
        recipe.ttf = NOTO_CJK_FILE;
        recipe.family = family;
        recipe.pixels = 40;
        recipe.characters = {0x76F4};  // 直
        recipe.pageWidth = 64;
        Font font;
        std::string error;
        ASSERT_TRUE(Build(recipe, font, error)) << error;
        // The built font reports the face that was used, which shows that the family was matched
        // and not replaced by another face of the collection.
        EXPECT_EQ(font.face, family);
        pages[family] = font.page.alpha;
    }
    EXPECT_NE(pages["Noto Sans CJK JP"], pages["Noto Sans CJK SC"]);
}

TEST(TextTable, CharactersOfTheEuropeanColumns) {
    // Column 0 is free, 1 the id; "zh" is drawn by another font. A quoted field may hold commas,
    // quotes and a line break; the line break is no glyph.
    const std::string csv =
        "comment,id,en,fr,zh\n"
        "Ωmega,a,Ab,\"\xC3\xA9, \"\"q\"\"\n\xC5\x93\",\xE4\xB8\x80\n"
        ",b,\xE2\x80\xA6,\n"
        ",,\xE2\x82\xAC\n"  // no id: skipped
        ",c,bad\xFF\n";
    std::vector<std::string> warnings;
    std::set<uint32_t> got = TableCharacters(csv, {"en", "fr"}, warnings);
    EXPECT_EQ(got, (std::set<uint32_t>{'A', 'b', 0xE9, ',', ' ', '"', 'q', 0x153, 0x2026, 'a', 'd'}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("text c"), std::string::npos);
    // A header without the codes gives nothing.
    EXPECT_TRUE(TableCharacters("x,y,de\n,a,Hallo\n", {"en", "fr"}, warnings).empty());
}

TEST(TextTable, Utf8Decoding) {
    struct Case {
        std::string bytes;
        bool valid;
        std::vector<uint32_t> cps;
    };
    // A bad sequence makes the result false, but decoding goes on and keeps the good characters;
    // in the last row the parenthesis after the broken start byte survives. The literals are split
    // because a hex escape swallows following hex digits, so "\xAF" "b" cannot be written as one.
    // For a valid one, E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC.
    const Case cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, {'a', 0xE9, 0x20AC, 0x1F600}},
        {"\xC2\x80\xC2\x89", true, {0x80, 0x89}},
        {"\xC0\xAF" "b", false, {'b'}},           // overlong
        {"\xED\xA0\x80" "c", false, {'c'}},       // surrogate
        {"\x80" "d", false, {'d'}},               // stray continuation
        {"e\xE2\x82", false, {'e'}},              // cut short
        {"\xE2(\xA1" "f", false, {'(', 'f'}},     // bad continuation
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> out;
        EXPECT_EQ(DecodeUtf8(c.bytes, out), c.valid);
        EXPECT_EQ(out, c.cps);
    }
}

TEST(Raster, PrimitivesCoverTheirArea) {
    struct Case {
        const char* what;
        Shape shape;
        double area;  // in the unit square
    };
    const double pi = std::acos(-1.0);
    // The areas are worked out by hand. The capsule is a 0.6 by 0.2 bar plus two half discs of
    // radius 0.1, about 0.151. The round rectangle loses (4 - pi) * r * r at its corners, about
    // 0.311 left of 0.32. The last case fixes that operations apply in the order they were added:
    // were cuts applied last, nothing would remain of the small circle.
    Case cases[] = {
        {"circle", Shape().Circle(0.5, 0.5, 0.4), pi * 0.16},
        {"ring", Shape().Ring(0.5, 0.5, 0.4, 0.2), pi * (0.16 - 0.04)},
        {"cut circle", Shape().RoundRect(0, 0, 1, 1, 0).Circle(0.5, 0.5, 0.3, Shape::Op::CUT), 1 - pi * 0.09},
        {"capsule", Shape().Capsule(0.2, 0.5, 0.8, 0.5, 0.1), 0.6 * 0.2 + pi * 0.01},
        {"round rect", Shape().RoundRect(0.1, 0.1, 0.9, 0.5, 0.1), 0.8 * 0.4 - (4 - pi) * 0.01},
        {"triangle", Shape().Polygon({{0.1, 0.9}, {0.9, 0.9}, {0.5, 0.1}}), 0.32},
        {"added after a cut", Shape().Circle(0.5, 0.5, 0.4).Circle(0.5, 0.5, 0.4, Shape::Op::CUT).Circle(0.5, 0.5, 0.2),
         pi * 0.04},
    };
    for (const Case& c : cases) {
        // Summed coverage over 64 * 64 pixels is the drawn share of the unit square. The tolerance
        // of 0.004 equals about 16 full pixels.
        Bitmap bm = c.shape.Render(64);
        double sum = 0;
        bool partial = false;
        for (uint8_t a : bm.alpha) {
            sum += a / 255.0;
            partial = partial || (a > 0 && a < 255);
        }
        EXPECT_NEAR(sum / (64.0 * 64.0), c.area, 0.004) << c.what;
        EXPECT_TRUE(partial) << c.what << " has no smooth edge";
    }
}

TEST(Icons, EachIsItsOwnShapeInsideItsSquare) {
    std::map<std::vector<uint8_t>, uint32_t> seen;
    for (uint32_t icon : AllIcons()) {
        Shape shape;
        ASSERT_TRUE(IconShape(icon, shape));
        Bitmap bm = shape.Render(40);
        int ink = 0, edge = 0;
        for (int y = 0; y < bm.height; ++y)
            for (int x = 0; x < bm.width; ++x) {
                if (bm.At(x, y) > 0) ++ink;
                // Faint coverage on the outermost pixels is allowed; above 128 it counts as a
                // shape running out of its square.
                if ((x == 0 || y == 0 || x == bm.width - 1 || y == bm.height - 1) && bm.At(x, y) > 128) ++edge;
            }
        // Of 1600 pixels more than 200 and fewer than 1200 must be touched, so an icon is neither
        // a speck nor a filled block.
        EXPECT_GT(ink, 40 * 40 / 8) << Hex(icon);
        EXPECT_LT(ink, 40 * 40 * 3 / 4) << Hex(icon);
        EXPECT_EQ(edge, 0) << Hex(icon) << " is cut by its square";
        // The whole bitmap is the key. emplace leaves an existing entry alone, so on a clash
        // inserted.first points to the earlier icon with the same picture.
        auto inserted = seen.emplace(bm.alpha, icon);
        EXPECT_TRUE(inserted.second) << Hex(icon) << " looks like " << Hex(inserted.first->second);
    }
    Shape none;
    // A character that is not an icon is refused.
    EXPECT_FALSE(IconShape('A', none));
}

}  // namespace
}  // namespace fontbuilder
