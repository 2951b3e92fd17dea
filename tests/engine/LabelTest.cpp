#include <gtest/gtest.h>

#include "engine/platform/FreshStart.h"
#include "engine/render/BMFont.h"
#include "engine/scene/Label.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/headless/RecordingRenderer.h"
#include "tests/engine/AssetTestUtil.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

// Every glyph is 8 wide with an advance of 10; a space advances 10; line height 20. "W" sits on
// page 1. "AV" kerns by -3.
std::string FontText() {
    std::string t =
        "info face=\"t\" size=20\ncommon lineHeight=20 base=16 scaleW=64 scaleH=64 pages=2\n"
        "page id=0 file=\"t_0.png\"\npage id=1 file=\"t_1.png\"\n";
    t += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=0\n";
    int x = 0;
    for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVXYZ")) {
        t += "char id=" + std::to_string(int(c)) + " x=" + std::to_string(x % 64) + " y=" + std::to_string(x / 64 * 16) +
             " width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0\n";
        x += 8;
    }
    t += "char id=87 x=0 y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=1\n";
    t += "char id=12290 x=0 y=16 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0\n";  // 。
    t += "kerning first=65 second=86 amount=-3\n";
    return t;
}

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testutil::MakeTempDir("labels");
        testutil::UseResourceRoot(dir);
        testutil::WriteText(dir + "fonts/t.fnt", FontText());
        testutil::WritePng(dir + "fonts/t_0.png", 64, 64, 255, 255, 255);
        testutil::WritePng(dir + "fonts/t_1.png", 64, 64, 255, 255, 255);
    }
    void TearDown() override { FreshStart(); }
    std::string dir;
};

TEST_F(LabelTest, WrapsWordsAtMaximumWidthAndCountsLines) {
    struct Case {
        const char* text;
        float maxWidth;
        int lines;
        float width;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"AB CD", 0, 1, 50},
        {"AB CD", 45, 2, 20},          // CD would end at 50
        {"AB CD", 50, 1, 50},          // exactly fits
        {"AB\nCD\n", 0, 3, 20},        // a final line feed opens an empty line
        {"ABCDEFGH", 35, 3, 30},       // a word longer than a line breaks between letters
        {"AB  CD EF", 60, 2, 60},      // spaces stay at the end of the line they follow
        {"ABC\xE3\x80\x82", 30, 2, 20},  // the full stop never starts a line: "AB", "C。"
    };
    for (const Case& c : cases) {
        Label* label = Label::CreateWithBMFont("fonts/t.fnt", c.text, ETextHAlignment::LEFT, c.maxWidth);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetStringNumLines(), c.lines) << c.text << " @" << c.maxWidth;
        EXPECT_EQ(label->GetContentSize(), Size(c.width, 20.f * c.lines)) << c.text << " @" << c.maxWidth;
    }
}

TEST_F(LabelTest, LettersPlacedWithOffsetsKerningAndAlignment) {
    Label* label = Label::CreateWithBMFont("fonts/t.fnt", "AVA\nB", ETextHAlignment::RIGHT);
    ASSERT_NE(label, nullptr);
    const auto& letters = label->GetLettersInfo();
    ASSERT_EQ(label->GetStringLength(), 5);  // the line feed counts
    EXPECT_EQ(label->GetContentSize(), Size(27, 40));
    // Line 0: A at 0, V kerned to 7, A at 17; glyph box = pen + xoffset 1, top 2 below the line top.
    EXPECT_EQ(letters[0].rect, Rect(1, 40 - 2 - 12, 8, 12));
    EXPECT_EQ(letters[1].rect.origin.x, 8);
    EXPECT_EQ(letters[2].rect.origin.x, 18);
    EXPECT_FALSE(letters[3].drawn);
    // Line 1 right-aligned: 27 - 10 = 17.
    EXPECT_EQ(letters[4].rect, Rect(18, 20 - 2 - 12, 8, 12));
    EXPECT_EQ(letters[4].line, 1);
    EXPECT_EQ(letters[4].utf16Index, 4);

    label->SetHorizontalAlignment(ETextHAlignment::CENTER);
    EXPECT_EQ(label->GetLettersInfo()[4].rect.origin.x, 8.5f + 1);
}

TEST_F(LabelTest, QuadsPerPageWithVertexColoursAndColourHook) {
    Label* label = Label::CreateWithBMFont("fonts/t.fnt", "AW A");
    label->SetColor(Color3B(200, 100, 0));
    label->SetOpacity(128);
    ASSERT_EQ(label->GetPageQuads().size(), 2u);
    EXPECT_EQ(label->GetPageQuads()[0].size(), 2u);  // the space draws nothing
    EXPECT_EQ(label->GetPageQuads()[1].size(), 1u);
    EXPECT_EQ(label->GetPageQuads()[0][1].tr.color, Color4B(200, 100, 0, 128));
    label->SetLetterQuadColor(3, Color4B(0, 255, 0, 255));
    RecordingRenderer renderer;
    renderer.BeginFrame(Color4F(), Size(100, 100), AffineTransform::IDENTITY);
    label->Visit(renderer, AffineTransform::IDENTITY);
    ASSERT_EQ(renderer.GetQuads().size(), 3u);
    EXPECT_EQ(renderer.GetQuads()[0].drawCall, renderer.GetQuads()[1].drawCall);  // one batch per page
    EXPECT_NE(renderer.GetQuads()[1].drawCall, renderer.GetQuads()[2].drawCall);
    EXPECT_EQ(renderer.GetQuads()[1].quad.bl.color, Color4B(0, 255, 0, 255));
    EXPECT_EQ(renderer.GetQuads()[2].textureKey, dir + "fonts/t_1.png");
    renderer.EndFrame();

    // A subclass repaints through the hook whenever colour or opacity change.
    struct Striped : Label {
        int calls = 0;
        void UpdateColor() override {
            ++calls;
            for (int i = 0; i < GetStringLength(); ++i)
                SetLetterQuadColor(i, i % 2 ? Color4B(0, 0, 0, GetDisplayedOpacity()) : Color4B(255, 255, 255, 255));
        }
    };
    Striped* striped = new Striped();
    ASSERT_TRUE(striped->SetBMFontFilePath("fonts/t.fnt"));
    striped->SetString("ABC");
    int before = striped->calls;
    striped->SetOpacity(10);
    EXPECT_GT(striped->calls, before);
    EXPECT_EQ(striped->GetPageQuads()[0][1].bl.color, Color4B(0, 0, 0, 10));
    EXPECT_EQ(striped->GetPageQuads()[0][2].bl.color, Color4B(255, 255, 255, 255));
    striped->Release();
}

TEST_F(LabelTest, LetterSpritesTakeOverDrawingAndFollowTheLabel) {
    Label* label = Label::CreateWithBMFont("fonts/t.fnt", "AB\nC");
    EXPECT_EQ(label->GetLetter(2), nullptr);  // line feed
    EXPECT_EQ(label->GetLetter(9), nullptr);
    Sprite* b = label->GetLetter(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(label->GetLetter(1), b);
    EXPECT_EQ(b->GetPosition(), Vec2(15, 40 - 2 - 6));
    EXPECT_EQ(b->GetTextureRect(), Rect(8, 0, 8, 12));
    b->SetPosition(Vec2(15, 300));
    b->SetScale(0.2f);
    label->SetOpacity(100);
    EXPECT_EQ(b->GetDisplayedOpacity(), 100);
    RecordingRenderer renderer;
    renderer.BeginFrame(Color4F(), Size(100, 100), AffineTransform::IDENTITY);
    label->Visit(renderer, AffineTransform::IDENTITY);
    ASSERT_EQ(renderer.GetQuads().size(), 3u);  // two from the batch, one from the sprite
    EXPECT_GT(renderer.GetQuads()[2].Bounds().GetMinY(), 250);
    renderer.EndFrame();
}

TEST_F(LabelTest, BadTextAndFontAreLogged) {
    LogCapture log;
    EXPECT_EQ(Label::CreateWithBMFont("fonts/none.fnt", "A"), nullptr);
    EXPECT_TRUE(log.Contains("could not read font fonts/none.fnt"));
    Label* label = Label::CreateWithBMFont("fonts/t.fnt", std::string("A\xff\xc3", 3));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(log.Contains("invalid utf8 in label text"));
    EXPECT_EQ(label->GetStringLength(), 3);
    std::vector<uint32_t> cps;
    EXPECT_TRUE(DecodeUtf8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", cps));
    EXPECT_EQ(cps, (std::vector<uint32_t>{0xe9, 0x20ac, 0x1f600}));
    EXPECT_FALSE(DecodeUtf8("\xc0\x80\xed\xa0\x80", cps));  // overlong, surrogate
}

}  // namespace

namespace {

// A label whose font image is damaged draws nothing, and says so once, however often it draws.
TEST_F(LabelTest, ADamagedFontImageIsLoggedOnceNotEveryFrame) {
    testutil::WriteText(dir + "fonts/t_0.png", "not a picture");
    LogCapture log;
    Label* label = Label::CreateWithBMFont("fonts/t.fnt", "ABC");
    ASSERT_NE(label, nullptr);
    label->Retain();
    RecordingRenderer renderer;
    auto draw = [&] {
        renderer.BeginFrame(Color4F(), Size(100, 100), AffineTransform::IDENTITY);
        label->Visit(renderer, AffineTransform::IDENTITY);
        renderer.EndFrame();
    };
    draw();
    const size_t afterOne = log.Entries().size();
    EXPECT_EQ(log.Count("could not load texture fonts/t_0.png"), 1);
    for (int i = 0; i < 30; ++i) draw();
    EXPECT_EQ(log.Entries().size(), afterOne);
    label->Release();
}

}  // namespace

namespace {

// A text needing a glyph its font lacks draws a hole there: said once per font and code point,
// however many labels or frames show it.
TEST_F(LabelTest, AGlyphTheFontLacksIsLoggedOnce) {
    LogCapture log;
    Label* first = Label::CreateWithBMFont("fonts/t.fnt", "A\xe2\x82\xac\xe2\x82\xac");
    ASSERT_NE(first, nullptr);
    first->SetString("\xe2\x82\xac A");
    Label* second = Label::CreateWithBMFont("fonts/t.fnt", "\xe2\x82\xac");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"font fonts/t.fnt has no glyph U+20AC"});
}

}  // namespace
