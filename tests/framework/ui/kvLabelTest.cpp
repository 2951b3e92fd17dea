#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/FreshStart.h"
#include "engine/render/BMFont.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/TextureCache.h"
#include "framework/core/kvLoc.h"
#include "framework/ui/kvLabel.h"
#include "tests/engine/AssetTestUtil.h"
#include "tests/support/LogCapture.h"

using engine::Color3B;
using engine::Color4B;

namespace {

const Color4B RED(255, 0, 0, 0);
const Color4B GREEN(0, 255, 0, 0);
const Color4B BLUE(0, 0, 255, 0);
const Color3B DEFAULT(10, 20, 30);
const Color4B CLOSING(DEFAULT, 0);

// Capitals, a space and one character outside the 16-bit range; glyphs 8 wide, advance 10,
// line height 20.
std::string FontText() {
    std::string t =
        "info face=\"t\" size=20\ncommon lineHeight=20 base=16 scaleW=256 scaleH=64 pages=1\n"
        "page id=0 file=\"t_0.png\"\n"
        "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=0\n"
        "char id=128512 x=0 y=32 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0\n";
    int x = 0;
    for (char c = 'A'; c <= 'Z'; ++c, x += 8) {
        t += "char id=" + std::to_string(int(c)) + " x=" + std::to_string(x) +
             " y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0\n";
    }
    return t;
}

class kvLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = testutil::MakeTempDir("richlabels");
        testutil::UseResourceRoot(_dir);
        testutil::WriteText(_dir + "fonts/t.fnt", FontText());
        testutil::WritePng(_dir + "fonts/t_0.png", 256, 64, 255, 255, 255);
    }
    void TearDown() override { engine::FreshStart(); }
    kvLabel* Make(const std::string& text, float maxLineWidth = 0) {
        kvLabel* label = kvLabel::createWithBMFont("fonts/t.fnt", text, engine::ETextHAlignment::LEFT, maxLineWidth);
        EXPECT_NE(label, nullptr);
        return label;
    }
    // Colour of every letter's quad, in letter order; undrawn letters (spaces, line feeds) are skipped.
    static std::vector<Color4B> QuadColors(const kvLabel& label) {
        std::vector<Color4B> colors;
        for (const auto& info : label.GetLettersInfo()) {
            if (info.drawn) {
                colors.push_back(label.GetPageQuads()[size_t(info.page)][size_t(info.quadIndex)].tl.color);
            }
        }
        return colors;
    }
    std::string _dir;
};

}  // namespace

TEST(kvLabelConvertTest, TagsBecomeColourChangesAtLetterIndices) {
    struct Case {
        const char* text;
        const char* plain;
        kvLabel::LetterColors colors;
        const char* log;  // a message the conversion must log, or null for none
    };
    const Case cases[] = {
        {"Tap here", "Tap here", {}, nullptr},
        {"Tap <color=#ff0000>here</color> now", "Tap here now", {{4, RED}, {8, CLOSING}}, nullptr},
        {"<color=#00ff0080>AB</color>CD", "ABCD", {{0, Color4B(0, 255, 0, 128)}, {2, CLOSING}}, nullptr},
        {"<color=#19AEff>x</color>", "x", {{0, Color4B(0x19, 0xae, 0xff, 0)}, {1, CLOSING}}, nullptr},
        {"<color=#ff0000>a</color>b<color=#0000ff>c</color>", "abc",
         {{0, RED}, {1, CLOSING}, {2, BLUE}, {3, CLOSING}}, nullptr},
        // No nesting: the first opening pairs with the first closing, wherever it is.
        {"<color=#ff0000>a<color=#00ff00>b</color>c</color>", "abc",
         {{0, RED}, {1, GREEN}, {3, CLOSING}, {17, CLOSING}}, nullptr},
        // Indices count UTF-16 code units: the emoji takes two, an accented letter one.
        {"\xF0\x9F\x98\x80<color=#ff0000>a</color>", "\xF0\x9F\x98\x80" "a", {{2, RED}, {3, CLOSING}}, nullptr},
        {"\xC3\xA9<color=#ff0000>\xC3\xBC</color>!", "\xC3\xA9\xC3\xBC!", {{1, RED}, {2, CLOSING}}, nullptr},
        // Malformed input: logged, the rest of the text stays readable.
        {"a<color=#ff0000>bc", "abc", {{1, RED}}, "mismatch <color></color> in a<color=#ff0000>bc"},
        {"ab</color>c", "ab</color>c", {}, "<color></color> mismatch in ab</color>c"},
        {"<color=#gg0000>x</color>", "x", {{0, Color4B(0, 0, 0, 0)}, {1, CLOSING}}, "can't convert char g to hex"},
        {"x<color=#ff", "x", {{1, RED}}, "mismatch <color></color> in x<color=#ff"},  // cut short at the end
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b", {}, "couldn't convert to utf16?"},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        kvLabel::LetterColors colors{{99, BLUE}};  // emptied first
        EXPECT_EQ(kvLabel::ConvertColors(c.text, colors, DEFAULT), c.plain) << c.text;
        EXPECT_EQ(colors.size(), c.colors.size()) << c.text;
        for (const auto& entry : c.colors) {
            auto found = colors.find(entry.first);
            ASSERT_NE(found, colors.end()) << c.text << " @" << entry.first;
            EXPECT_EQ(found->second, entry.second) << c.text << " @" << entry.first;
        }
        if (c.log != nullptr) {
            EXPECT_TRUE(log.Contains(c.log)) << c.text;
        } else {
            EXPECT_TRUE(log.Messages().empty()) << c.text;
        }
    }
}

TEST_F(kvLabelTest, LettersArePaintedWithTheirRunsAndFollowTheOpacity) {
    kvLabel* plain = Make("AB CD");
    plain->SetColor(DEFAULT);
    EXPECT_TRUE(plain->letterColors.empty());
    EXPECT_EQ(QuadColors(*plain), std::vector<Color4B>(4, Color4B(DEFAULT, 255)));

    // An eight-digit colour keeps its own alpha; a six-digit one takes the label's opacity.
    kvLabel* label = Make("<color=#00ff0080>AB</color><color=#ff0000>CD</color>E");
    label->setColor(DEFAULT);
    label->SetOpacity(200);
    const Color4B green(0, 255, 0, 128);
    EXPECT_EQ(QuadColors(*label), (std::vector<Color4B>{green, green, Color4B(255, 0, 0, 200),
                                                        Color4B(255, 0, 0, 200), Color4B(DEFAULT, 200)}));
    label->SetOpacity(60);  // a fade repaints through the engine's colour hook
    EXPECT_EQ(QuadColors(*label), (std::vector<Color4B>{green, green, Color4B(255, 0, 0, 60),
                                                        Color4B(255, 0, 0, 60), Color4B(DEFAULT, 60)}));
}

TEST_F(kvLabelTest, RunsStartAndStopAtTheirLettersAcrossLinesAndWideCharacters) {
    const Color4B red(255, 0, 0, 255), white(255, 255, 255, 255);
    // A run over an explicit line break, and one after a character of two UTF-16 units.
    kvLabel* label = Make("A <color=#ff0000>B\nC</color> D \xF0\x9F\x98\x80<color=#ff0000>E</color>F");
    EXPECT_EQ(label->GetStringNumLines(), 2);
    EXPECT_EQ(QuadColors(*label), (std::vector<Color4B>{white, red, red, white, white, red, white}));

    // A run that wrapping splits keeps its colour on the next line.
    kvLabel* wrapped = Make("AB <color=#ff0000>CD EF</color> GH", 50);
    EXPECT_EQ(wrapped->GetStringNumLines(), 2);
    EXPECT_EQ(QuadColors(*wrapped), (std::vector<Color4B>{white, white, red, red, red, red, white, white}));
}

TEST_F(kvLabelTest, ChangingTheColourKeepsTheRunsAndRecoloursTheRest) {
    kvLabel* label = Make("<color=#ff0000>A</color>B");
    label->setColor(Color3B(0, 0, 255));
    EXPECT_EQ(label->rawText, "<color=#ff0000>A</color>B");
    EXPECT_EQ(label->GetString(), "AB");
    EXPECT_EQ(label->letterColors.at(1), BLUE);
    EXPECT_EQ(QuadColors(*label), (std::vector<Color4B>{Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255)}));

    // The engine's own setter reaches the tags too.
    label->SetString("A<color=#00ff00>B</color>");
    EXPECT_EQ(label->GetString(), "AB");
    EXPECT_EQ(QuadColors(*label), (std::vector<Color4B>{Color4B(0, 0, 255, 255), Color4B(0, 255, 0, 255)}));
}

// A tint changes the colour through the engine's setter, without re-reading the text; a parent
// passes its colour down. Both reach the letters after a closing tag as they reach untagged ones.
TEST_F(kvLabelTest, LettersAfterAClosingTagFollowATintAndTheParentsColour) {
    const Color4B red(255, 0, 0, 255);
    kvLabel* label = Make("C<color=#ff0000>A</color>B");
    label->setColor(Color3B(0, 0, 255));
    label->SetColor(Color3B(0, 255, 0));
    EXPECT_EQ(QuadColors(*label), (std::vector<Color4B>{Color4B(0, 255, 0, 255), red, Color4B(0, 255, 0, 255)}));

    engine::Node* parent = engine::Node::Create();
    parent->SetCascadeColorEnabled(true);
    parent->AddChild(label);
    parent->SetColor(Color3B(128, 128, 128));
    const Color4B dimmed(0, 128, 0, 255);
    EXPECT_EQ(QuadColors(*label), (std::vector<Color4B>{dimmed, red, dimmed}));
}

TEST_F(kvLabelTest, CreationNeedsAFont) {
    engine::LogCapture log;
    EXPECT_EQ(kvLabel::createWithBMFont("fonts/none.fnt", "A"), nullptr);
    EXPECT_EQ(kvLabel::create("A"), nullptr);  // no localization yet
    EXPECT_TRUE(log.Contains("no font to create a label with"));

    kvLoc loc;
    loc._fontFiles = {"fonts/t.fnt"};
    kvLabel* label = kvLabel::create("<color=#ff0000>AB</color>", engine::ETextHAlignment::CENTER, 300);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetBMFontFilePath(), "fonts/t.fnt");
    EXPECT_EQ(label->GetHorizontalAlignment(), engine::ETextHAlignment::CENTER);
    EXPECT_EQ(label->GetVerticalAlignment(), engine::ETextVAlignment::TOP);
    EXPECT_EQ(label->GetMaxLineWidth(), 300.0f);
    EXPECT_EQ(label->GetString(), "AB");
}

TEST_F(kvLabelTest, ScaleToFitBoundsTheScale) {
    struct Case {
        float width, minScale, maxScale, scale;
    };
    const Case cases[] = {
        {80, -1, -1, 2.0f},   {20, -1, -1, 0.5f},  {80, -1, 1.5f, 1.5f},
        {20, 0.8f, -1, 0.8f}, {80, 0.8f, -1, 2.0f}, {20, -1, 1.5f, 0.5f},
    };
    for (const Case& c : cases) {
        kvLabel* label = Make("ABCD");  // 40 wide
        engine::LogCapture log;
        label->ScaleToFit(c.width, c.minScale, c.maxScale);
        EXPECT_FLOAT_EQ(label->GetScale(), c.scale) << c.width << " " << c.minScale << " " << c.maxScale;
        EXPECT_TRUE(log.Messages().empty());
    }

    kvLabel* both = Make("ABCD");
    engine::LogCapture log;
    both->ScaleToFit(80, 0.5f, 1.5f);
    EXPECT_TRUE(log.Contains("too much constraint, what's the point in calling this funciton?"));
    EXPECT_FLOAT_EQ(both->GetScale(), 1.5f);

    kvLabel* empty = Make("");
    empty->ScaleToFit(80);
    EXPECT_FLOAT_EQ(empty->GetScale(), 1.0f);  // not infinite
}

TEST_F(kvLabelTest, ScaleToFitMultilineShrinksInFivePercentSteps) {
    // At 45 wide "AB CD EF" needs three lines; "AB CD" (50) fits once the scale is at most 0.9.
    kvLabel* label = Make("AB CD EF");
    label->ScaleToFitMultiline(45, 1.0f, 2);
    const float expected = 1.0f * 0.95f * 0.95f * 0.95f;
    EXPECT_FLOAT_EQ(label->GetScale(), expected);
    EXPECT_FLOAT_EQ(label->GetMaxLineWidth(), 45 / expected);
    EXPECT_EQ(label->GetStringNumLines(), 2);

    kvLabel* fits = Make("AB CD EF");
    fits->ScaleToFitMultiline(200, 1.2f, 1);
    EXPECT_FLOAT_EQ(fits->GetScale(), 1.2f);

    // Line feeds no shrinking can remove: logged, and no endless loop.
    kvLabel* fixed = Make("A\nB\nC");
    engine::LogCapture log;
    fixed->ScaleToFitMultiline(100, 1.0f, 2);
    EXPECT_TRUE(log.Contains("can't fit A\nB\nC in 2 lines"));
    EXPECT_FLOAT_EQ(fixed->GetScale(), 1.0f);
}
