#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tools/artbuilder/ArtBuilder.h"
#include "tools/artbuilder/Sheet.h"
#include "tests/support/LogCapture.h"

namespace artbuilder {
namespace {

const std::string RESOURCES = std::string(SPANWISE_RESOURCE_DIR) + "/";

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The frames the game's screens, popups and grid renderer ask for by name.
const char* const FRAME_NAMES[] = {
    "img/island_normal.png", "img/island_good.png", "img/island_bad.png", "img/island_normal_octo.png",
    "img/island_good_octo.png", "img/island_bad_octo.png", "img/hint_button.png", "img/reload_button.png",
    "img/back_button.png", "img/undo_button.png", "img/redo_button.png", "img/menu_button.png", "img/level_button.png", "img/level_done.png", "img/level_star.png",
    "img/2_bridges.png", "img/3_bridges.png", "img/diago.png", "img/no_diago.png", "img/game_logo.png",
    "img/pack_bg.png", "img/completion.png", "img/btn_bg.png", "img/play.png", "img/gpg_cloud.png",
    "img/gpg_savedgames.png", "img/mail_button.png", "img/facebook.png", "img/twitter.png", "img/sound_on.png",
    "img/sound_off.png", "img/tuto1.png", "img/tuto2.png", "img/tuto_cross.png", "img/tuto_isolated.png",
    "popup_bg.png", "popup_button_green.png", "popup_button_green_down.png", "popup_button_red.png",
    "popup_button_red_down.png"};
// The textures loaded by file name.
const char* const TEXTURE_NAMES[] = {
    "bridge.png",   "dialog_bg.png", "bg_pattern.png", "grid_pattern.png", "vertical_pattern.png", "kelvara.png",
    "blank.png",    "title_en.png",  "title_fr.png",   "title_de.png",     "title_es.png",         "title_it.png",
    "title_pt.png", "title_nl.png",  "title_pl.png",   "title_ru.png",     "title_tr.png",         "title_ja.png",
    "title_zh.png", "title_ko.png",  "text_en.png",    "text_fr.png",      "text_de.png",          "text_es.png",
    "text_it.png",  "text_pt.png",   "text_nl.png",    "text_pl.png",      "text_ru.png",          "text_tr.png",
    "text_ja.png",  "text_zh.png",   "text_ko.png"};

class ShippedArt : public ::testing::Test {
protected:
    void SetUp() override {
        _root = engine::FileUtils::Get().GetResourceRoot();
        _paths = engine::FileUtils::Get().GetSearchPaths();
        engine::FileUtils::Get().SetResourceRoot(RESOURCES);
    }
    void TearDown() override {
        engine::SpriteFrameCache::Get().RemoveSpriteFrames();
        engine::TextureCache::Get().RemoveAllTextures();
        engine::FileUtils::Get().SetResourceRoot(_root);
        engine::FileUtils::Get().SetSearchPaths(_paths);
    }
    // The sheets as the game loads them: "1_0.plist", "1_1.plist", ... until one is missing, each
    // over the picture of the same name.
    int LoadSheets(const std::string& prefix = "1") {
        int sheets = 0;
        for (std::string stem = prefix + "_0"; engine::FileUtils::Get().IsFileExist(stem + ".plist");
             stem = prefix + "_" + std::to_string(++sheets)) {
            EXPECT_TRUE(engine::SpriteFrameCache::Get().AddSpriteFramesWithFile(stem + ".plist", stem + ".png")) << stem;
        }
        return sheets;
    }
    std::string _root;
    std::vector<std::string> _paths;
};

// Both sets, the base one and "hd/" looked up first as the game does, give every frame and
// texture by its name, each frame inside its page; so do the instant application's sheets.
TEST_F(ShippedArt, EveryNameResolvesInBothSets) {
    for (const std::vector<std::string>& paths : {std::vector<std::string>{""}, std::vector<std::string>{"hd/", ""}})
    for (const char* prefix : {"1", "instant"}) {
        SCOPED_TRACE(std::string(paths.front().empty() ? "base set, " : "hd set, ") + prefix);
        engine::FileUtils::Get().SetSearchPaths(paths);
        engine::LogCapture log;
        EXPECT_GE(LoadSheets(prefix), 1);
        for (const char* name : FRAME_NAMES) {
            engine::SpriteFrame* frame = engine::SpriteFrameCache::Get().GetSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name;
            const engine::Rect& r = frame->GetRect();
            EXPECT_GE(r.origin.x, 0) << name;
            EXPECT_GE(r.origin.y, 0) << name;
            EXPECT_LE(r.origin.x + r.size.width, frame->GetTexture()->GetPixelsWide()) << name;
            EXPECT_LE(r.origin.y + r.size.height, frame->GetTexture()->GetPixelsHigh()) << name;
        }
        for (const char* name : TEXTURE_NAMES) EXPECT_NE(engine::TextureCache::Get().AddImage(name), nullptr) << name;
        EXPECT_EQ(log.Entries().size(), 0u) << (log.Entries().empty() ? "" : log.Entries().front().message);

        // The popup cuts its frames in proportion to these reference sizes.
        auto size = [](const char* name) { return engine::SpriteFrameCache::Get().GetSpriteFrameByName(name)->GetOriginalSize(); };
        EXPECT_EQ(size("popup_bg.png"), engine::Size(160, 160));
        for (const char* name : {"popup_button_green.png", "popup_button_green_down.png", "popup_button_red.png",
                                 "popup_button_red_down.png"})
            EXPECT_EQ(size(name), engine::Size(51, 66)) << name;
        // Island sprites and their numbers share one scale: every island has the normal one's size.
        for (const char* name : {"img/island_good.png", "img/island_bad.png", "img/island_normal_octo.png",
                                 "img/island_good_octo.png", "img/island_bad_octo.png"})
            EXPECT_EQ(size(name), size("img/island_normal.png")) << name;
        engine::SpriteFrameCache::Get().RemoveSpriteFrames();
        engine::TextureCache::Get().RemoveAllTextures();
    }
}

// The logo and the title are laid out together as one node: the large set keeps their proportions.
TEST_F(ShippedArt, LargeSetKeepsTheLogoAndTitleInProportion) {
    engine::Size base[2], hd[2];
    for (int set = 0; set < 2; ++set) {
        engine::FileUtils::Get().SetSearchPaths(set ? std::vector<std::string>{"hd/", ""} : std::vector<std::string>{""});
        LoadSheets();
        engine::Size* out = set ? hd : base;
        out[0] = engine::SpriteFrameCache::Get().GetSpriteFrameByName("img/game_logo.png")->GetOriginalSize();
        engine::Texture2D* title = engine::TextureCache::Get().AddImage("text_en.png");
        ASSERT_NE(title, nullptr);
        out[1] = title->GetContentSize();
        engine::SpriteFrameCache::Get().RemoveSpriteFrames();
        engine::TextureCache::Get().RemoveAllTextures();
    }
    EXPECT_EQ(hd[0].width, 2 * base[0].width);
    EXPECT_EQ(hd[1].width, 2 * base[1].width);
    EXPECT_EQ(hd[1].height, 2 * base[1].height);
}

// A sprite of any frame, trimmed or not, shows exactly the drawing: the frame's rectangle put back
// at its offset inside the untrimmed size gives the picture pixel for pixel.
TEST_F(ShippedArt, FramesPutBackGiveTheDrawings) {
    std::string error;
    ASSERT_TRUE(SetTypeface(TITLE_TTF, error)) << error;
    engine::FileUtils::Get().SetSearchPaths({""});
    LoadSheets();
    std::vector<uint8_t> png = ReadFile(RESOURCES + "1_0.png");
    Picture page;
    ASSERT_TRUE(DecodePng(png, page));
    int trimmed = 0;
    for (const ArtImage& image : AllArt()) {
        if (image.kind != EArtKind::FRAME) continue;
        engine::SpriteFrame* frame = engine::SpriteFrameCache::Get().GetSpriteFrameByName(image.name);
        ASSERT_NE(frame, nullptr) << image.name;
        ASSERT_EQ(frame->GetTexture(), engine::TextureCache::Get().AddImage("1_0.png")) << image.name << " is on another page";
        // A sprite's content size is the frame's untrimmed size.
        EXPECT_EQ(frame->GetOriginalSize(), engine::Size(float(image.width), float(image.height))) << image.name;
        const engine::Rect& r = frame->GetRect();
        const engine::Size& whole = frame->GetOriginalSize();
        // Offset is the trimmed box's centre from the picture's centre, y up.
        int left = int(std::lround((whole.width - r.size.width) / 2 + frame->GetOffset().x));
        int bottom = int(std::lround((whole.height - r.size.height) / 2 + frame->GetOffset().y));
        int top = int(whole.height) - bottom - int(r.size.height);
        if (r.size.width < whole.width || r.size.height < whole.height) ++trimmed;
        Picture rebuilt(int(whole.width), int(whole.height));
        Blit(rebuilt, Crop(page, {int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height)}), left, top);
        Picture drawn = Render(image, 1);
        EXPECT_TRUE(rebuilt.rgba == drawn.rgba) << image.name;
    }
    EXPECT_GT(trimmed, 0) << "the tutorial pictures are stored trimmed";
}

double Luminance(Rgba c) {
    auto lin = [](double v) {
        v /= 255;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// White numbers stand out on every island state, and the states differ in shape or marks, not
// only in colour: the over-full island has its own outline and the satisfied one a second ring.
TEST(IslandArt, NumbersReadableAndStatesToldApartWithoutColour) {
    std::string error;
    ASSERT_TRUE(SetTypeface(TITLE_TTF, error)) << error;
    auto find = [](const std::string& name) -> Picture {
        for (const ArtImage& image : AllArt())
            if (image.name == name) return Render(image, 1);
        ADD_FAILURE() << name;
        return Picture(1, 1);
    };
    for (const char* family : {"", "_octo"}) {
        Picture normal = find(std::string("img/island_normal") + family + ".png");
        Picture good = find(std::string("img/island_good") + family + ".png");
        Picture bad = find(std::string("img/island_bad") + family + ".png");
        for (const Picture* p : {&normal, &good, &bad}) {
            // Where the number goes: the middle 60% of the island, as wide as two digits.
            double worst = 1e9;
            const int c = p->width / 2, half = int(p->width * 0.3);
            for (int y = c - half / 2; y < c + half / 2; ++y)
                for (int x = c - half; x < c + half; ++x) {
                    Rgba px = p->At(x, y);
                    if (px.a < 255) continue;
                    worst = std::min(worst, 1.05 / (Luminance(px) + 0.05));
                }
            EXPECT_GE(worst, 4.5) << family << ": white numbers need a 4.5:1 contrast";
        }
        auto light = [](const Picture& p) {
            int n = 0;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) n += p.At(x, y).a > 128 && Luminance(p.At(x, y)) > 0.5;
            return n;
        };
        EXPECT_GT(light(good), light(normal) * 3 / 2) << family << ": the satisfied island's second ring";
        int outline = 0;
        for (int y = 0; y < normal.height; ++y)
            for (int x = 0; x < normal.width; ++x) outline += (normal.At(x, y).a > 128) != (bad.At(x, y).a > 128);
        EXPECT_GT(outline, normal.width * normal.height / 30) << family << ": the over-full island's own outline";
    }
}

// Largest colour step between neighbouring pixels (premultiplied, so clear pixels all match).
int Step(Rgba a, Rgba b) {
    auto pm = [](uint8_t v, uint8_t alpha) { return int(v) * alpha / 255; };
    int d = std::abs(int(a.a) - int(b.a));
    d = std::max(d, std::abs(pm(a.r, a.a) - pm(b.r, b.a)));
    d = std::max(d, std::abs(pm(a.g, a.a) - pm(b.g, b.a)));
    return std::max(d, std::abs(pm(a.b, a.a) - pm(b.b, b.a)));
}

// Whether the picture repeats without a seam: across each edge, from the last pixel of a row
// (column) to the first, the colour changes no more than it does between neighbours inside it.
std::string Seam(const Picture& p) {
    for (int y = 0; y < p.height; ++y) {
        int inside = 2;
        for (int x = 0; x + 1 < p.width; ++x) inside = std::max(inside, Step(p.At(x, y), p.At(x + 1, y)));
        if (Step(p.At(p.width - 1, y), p.At(0, y)) > inside) return "seam at the left edge, row " + std::to_string(y);
    }
    for (int x = 0; x < p.width; ++x) {
        int inside = 2;
        for (int y = 0; y + 1 < p.height; ++y) inside = std::max(inside, Step(p.At(x, y), p.At(x, y + 1)));
        if (Step(p.At(x, p.height - 1), p.At(x, 0)) > inside) return "seam at the top edge, column " + std::to_string(x);
    }
    return "";
}

const ArtImage* Find(const std::string& name) {
    for (const ArtImage& image : AllArt())
        if (image.name == name) return &image;
    ADD_FAILURE() << name;
    return nullptr;
}

// The popups cut their frames in nine and stretch the middle bands: inside them the picture must
// change smoothly, or a stretched panel would smear a corner or an edge line across itself.
TEST(PopupArt, StretchedBandsHoldNoDetail) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;  // the stretchable centre the popup computes for this frame (x1, y1 excluded)
    };
    const Case cases[] = {
        {"popup_bg.png", 75, 75, 85, 85},
        {"popup_button_green.png", 22, 22, 29, 44},
        {"popup_button_green_down.png", 22, 22, 29, 44},
        {"popup_button_red.png", 22, 22, 29, 44},
        {"popup_button_red_down.png", 22, 22, 29, 44},
    };
    for (const Case& c : cases) {
        const ArtImage* image = Find(c.name);
        if (!image) continue;
        Picture p = Render(*image, 1);
        int worst = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = c.x0; x + 1 < c.x1; ++x) worst = std::max(worst, Step(p.At(x, y), p.At(x + 1, y)));
        for (int x = 0; x < p.width; ++x)
            for (int y = c.y0; y + 1 < c.y1; ++y) worst = std::max(worst, Step(p.At(x, y), p.At(x, y + 1)));
        EXPECT_LE(worst, 4) << c.name;
    }
}

// The screens tint these greys with the pack and level colours and write white text on them
// (pack names, level numbers): under every colour of the catalogue the text keeps a 3:1 contrast,
// the floor for large text.
TEST(TintedArt, WhiteTextReadableUnderEveryPackColour) {
    const Rgba colours[] = {{69, 85, 163, 255},  {163, 187, 255, 255}, {170, 234, 0, 255},
                            {255, 192, 0, 255},  {212, 0, 0, 255},     {250, 240, 108, 255}};
    for (const char* name : {"img/level_button.png", "img/menu_button.png", "img/btn_bg.png", "img/pack_bg.png"}) {
        const ArtImage* image = Find(name);
        if (!image) continue;
        Picture p = Render(*image, 1);
        for (const Rgba& tint : colours) {
            double worst = 1e9;
            // The middle of the image, where its text goes.
            for (int y = p.height / 4; y < p.height * 3 / 4; ++y)
                for (int x = p.width / 4; x < p.width * 3 / 4; ++x) {
                    Rgba px = p.At(x, y);
                    if (px.a < 255) continue;
                    Rgba tinted{uint8_t(px.r * tint.r / 255), uint8_t(px.g * tint.g / 255), uint8_t(px.b * tint.b / 255), 255};
                    worst = std::min(worst, 1.05 / (Luminance(tinted) + 0.05));
                }
            EXPECT_GE(worst, 3.0) << name << " tinted " << int(tint.r) << "," << int(tint.g) << "," << int(tint.b);
        }
    }
}

TEST(TilingArt, ShippedTexturesRepeatWithoutSeams) {
    int tiling = 0;
    for (const ArtImage& image : AllArt()) {
        if (image.kind != EArtKind::TILING) continue;
        ++tiling;
        Picture shipped;
        ASSERT_TRUE(DecodePng(ReadFile(RESOURCES + image.name), shipped)) << image.name;
        EXPECT_EQ(Seam(shipped), "") << image.name;
    }
    EXPECT_EQ(tiling, 5);
    // The check itself: a ramp, or a band that fades in at its top but is cut off at its bottom,
    // does not repeat cleanly.
    Picture ramp(16, 4), band(4, 16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) ramp.Set(x, y, {uint8_t(x * 16), 0, 0, 255});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 4; ++x) band.Set(x, y, {200, 200, 200, uint8_t(std::min(255, y * 32))});
    EXPECT_NE(Seam(ramp), "");
    EXPECT_NE(Seam(band), "");
}

// The committed files are what the builder makes now; otherwise run tools/artbuilder/build-art.sh.
TEST(ShippedArtFiles, MatchAFreshBuild) {
    std::string error;
    ASSERT_TRUE(SetTypeface(TITLE_TTF, error)) << error;
    FileSet files;
    ASSERT_TRUE(BuildArt(files, error)) << error;
    for (const auto& f : files)
        EXPECT_TRUE(f.second == ReadFile(RESOURCES + f.first)) << f.first << " is stale: run tools/artbuilder/build-art.sh";
    FileSet again;
    ASSERT_TRUE(BuildArt(again, error)) << error;
    EXPECT_TRUE(files == again);
}

// The game reads a sheet's picture under the sheet's own name ("instant_0.plist" over
// "instant_0.png"): the builder writes that picture, and the description names it.
TEST(ShippedArtFiles, EverySheetComesWithItsPicture) {
    std::string error;
    ASSERT_TRUE(SetTypeface(TITLE_TTF, error)) << error;
    FileSet files;
    ASSERT_TRUE(BuildArt(files, error)) << error;
    int sheets = 0;
    for (const auto& f : files) {
        const std::string& name = f.first;
        if (name.size() < 6 || name.compare(name.size() - 6, 6, ".plist") != 0) continue;
        ++sheets;
        const std::string picture = name.substr(0, name.size() - 6) + ".png";
        EXPECT_EQ(files.count(picture), 1u) << name << " without " << picture;
        const std::string text(f.second.begin(), f.second.end());
        const std::string file = picture.substr(picture.rfind('/') + 1);
        EXPECT_NE(text.find("<key>textureFileName</key><string>" + file + "</string>"), std::string::npos) << name;
    }
    EXPECT_EQ(sheets, 4);  // "1" and "instant", base and "hd/"
}

TEST(SheetPacker, PlacesFramesApartAndSpillsOntoMorePages) {
    struct Case {
        const char* what;
        std::vector<int> sides;  // square frames
        int maxSide;
        size_t pages;            // 0: refused
    };
    const Case cases[] = {
        {"all on one page", {10, 20, 30, 8, 8}, 64, 1},
        {"four to a page", {30, 30, 30, 30, 30}, 64, 2},
        {"one frame larger than a page", {10, 70}, 64, 0},
    };
    for (const Case& c : cases) {
        std::vector<SheetInput> inputs;
        for (size_t i = 0; i < c.sides.size(); ++i) {
            Picture p(c.sides[i], c.sides[i]);
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) p.Set(x, y, {uint8_t(i * 40), 100, 100, 255});
            inputs.push_back({"f" + std::to_string(i), p, false});
        }
        std::vector<Sheet> sheets;
        std::string error;
        bool ok = PackSheets(inputs, "t", c.maxSide, 1, sheets, error);
        EXPECT_EQ(ok, c.pages > 0) << c.what << ": " << error;
        if (!ok) {
            EXPECT_NE(error.find("f1"), std::string::npos) << c.what;
            continue;
        }
        EXPECT_EQ(sheets.size(), c.pages) << c.what;
        size_t frames = 0;
        for (const Sheet& s : sheets) {
            EXPECT_LE(s.page.width, c.maxSide);
            EXPECT_LE(s.page.height, c.maxSide);
            for (size_t a = 0; a < s.frames.size(); ++a) {
                const Box& r = s.frames[a].rect;
                // Each frame's pixels are its own picture's, with the padding clear around it.
                int index = std::stoi(s.frames[a].name.substr(1));
                EXPECT_EQ(s.page.At(r.x, r.y).r, uint8_t(index * 40)) << c.what;
                EXPECT_EQ(s.page.At(r.x + r.w - 1, r.y + r.h - 1).r, uint8_t(index * 40)) << c.what;
                for (size_t b = a + 1; b < s.frames.size(); ++b) {
                    const Box& q = s.frames[b].rect;
                    EXPECT_FALSE(r.x < q.x + q.w + 1 && q.x < r.x + r.w + 1 && r.y < q.y + q.h + 1 && q.y < r.y + r.h + 1)
                        << c.what << ": " << s.frames[a].name << " touches " << s.frames[b].name;
                }
            }
            frames += s.frames.size();
        }
        EXPECT_EQ(frames, c.sides.size()) << c.what;
    }
}

}  // namespace
}  // namespace artbuilder
