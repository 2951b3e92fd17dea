#pragma once
// A launched game on the headless backend for the board's tests: the framework's managers run as
// in the game, input goes through the engine's queue, and the island frames, bridge strip and
// guide line are small pictures drawn here (plain discs whose colours a red-green colour-blind
// eye cannot tell apart, so that only the renderer's shapes can tell the states apart).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestFolders.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FreshStart.h"
#include "engine/render/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/headless/SoftwareRenderer.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"
#include "framework/core/kvLoc.h"
#include "framework/core/kvGraphics.h"
#include "game/board/GridRenderer.h"
#include "tests/support/HeadlessRun.h"

namespace boardtest {

constexpr int FRAME_SIDE = 64;

// A disc of one colour on a transparent square, straight alpha.
inline std::vector<uint8_t> Disc(int side, engine::Color3B color) {
    std::vector<uint8_t> pixels(size_t(side) * side * 4, 0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float dx = x + 0.5f - side * 0.5f, dy = y + 0.5f - side * 0.5f;
            if (std::sqrt(dx * dx + dy * dy) <= side * 0.5f - 1.0f) {
                uint8_t* p = &pixels[(size_t(y) * side + x) * 4];
                p[0] = color.r, p[1] = color.g, p[2] = color.b, p[3] = 255;
            }
        }
    }
    return pixels;
}

// Normal grey; good and bad a green and an orange-red of one lightness: under deuteranopia or
// protanopia their discs look alike.
inline const engine::Color3B NORMAL_COLOR{150, 150, 150};
inline const engine::Color3B GOOD_COLOR{90, 150, 50};
inline const engine::Color3B BAD_COLOR{160, 135, 50};

inline void AddFixtureFrames() {
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::Get();
    struct Entry {
        const char* name;
        engine::Color3B color;
    };
    const Entry entries[] = {{"img/island_normal.png", NORMAL_COLOR},      {"img/island_good.png", GOOD_COLOR},
                             {"img/island_bad.png", BAD_COLOR},            {"img/island_normal_octo.png", NORMAL_COLOR},
                             {"img/island_good_octo.png", GOOD_COLOR},     {"img/island_bad_octo.png", BAD_COLOR}};
    for (const Entry& entry : entries) {
        auto* texture = new engine::Texture2D(Disc(FRAME_SIDE, entry.color), FRAME_SIDE, FRAME_SIDE, false);
        engine::SpriteFrame* frame =
            engine::SpriteFrame::Create(texture, engine::Rect(0, 0, FRAME_SIDE, FRAME_SIDE));
        frames.AddSpriteFrame(frame, entry.name);
        texture->Release();
    }
}

// "bridge.png" (8 × 6, brown) and "grid_pattern.png" (4 × 4, white) in a folder searched first.
inline void WriteFixtureTextures(const std::string& folder) {
    auto write = [&](const char* name, int w, int h, engine::Color3B color) {
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = color.r, pixels[i + 1] = color.g, pixels[i + 2] = color.b, pixels[i + 3] = 255;
        }
        engine::Image image;
        image.InitWithRawData(pixels.data(), w, h);
        image.SaveToFile(folder + name);
    };
    write("bridge.png", 8, 6, engine::Color3B(120, 80, 40));
    write("grid_pattern.png", 4, 4, engine::Color3B(255, 255, 255));
}

// The game object of the tests: mode 1 is an empty menu stand-in, other modes come from
// `makeMode` (the play mode in its tests).
class TestGame : public kvGame {
public:
    TestGame() : kvGame(nullptr) {}
    kvGameMode* CreateGameMode(int id) override {
        if (id != 1 && makeMode) return makeMode(id);
        auto* mode = new kvGameMode();
        return mode;
    }
    std::string GetAndroidPackage() override { return "com.test"; }
    std::string GetGameShortName() override { return "tst"; }
    std::string GetGameNameLocId() override { return "store_gamename"; }

    std::function<kvGameMode*(int)> makeMode;
};

class BoardFixture : public ::testing::Test {
protected:
    // A phone-sized portrait frame whose height makes the HD coefficient 1.
    void Launch(int width = 540, int height = 960, bool software = false) {
        _run.Stop();  // before the renderer it draws with goes
        WriteFixtureTextures(_folder.Path());
        engine::FileUtils::Get().AddSearchPath(_folder.Path(), true);
        harness::RunOptions options;
        options.width = width;
        options.height = height;
        options.resourceRoot = SPANWISE_RESOURCE_DIR;
        if (software) {
            _software = std::make_unique<engine::SoftwareRenderer>();
            options.renderer = _software.get();
        }
        auto game = std::make_unique<TestGame>();
        game->makeMode = makeMode;
        ASSERT_TRUE(_run.Start(std::move(game), options));
        _backend = _run.Backend();
        _game = static_cast<TestGame*>(_run.Game());
        AddFixtureFrames();
        if (withGameSheet) engine::SpriteFrameCache::Get().AddSpriteFramesWithFile("1_0.plist");
        if (withTexts) {
            // The texts and their font come with the first mode, as the game's start-up contents
            // bring them.
            kvContentList contents{kvLoc::Get};
            _game->SetGameModeId(firstMode, &contents);
            for (int i = 0; i < 300 && Mode() == nullptr; ++i) {
                engine::TextureCache::Get().WaitForAsyncDecodes();
                Frame();
            }
        } else {
            _game->SetGameModeId(firstMode);
        }
        Frames(3);
    }
    void TearDown() override {
        _run.Stop();
        engine::FreshStart();
    }
    void Frame(float dt = 1.0f / 60.0f) { _run.Frame(dt); }
    void Frames(int n, float dt = 1.0f / 60.0f) { _run.Frames(n, dt); }
    kvGameMode* Mode() const { return _game->GetCurGameMode(); }

    // World (design) position of a point given in `node`'s space.
    static engine::Vec2 World(engine::Node* node, const engine::Vec2& p) { return node->ConvertToWorldSpace(p); }

    // Touches at world positions (y up, one design unit per window pixel).
    void Down(const engine::Vec2& at, int id = 1) { _run.Down(at, id); }
    void Move(const engine::Vec2& at, int id = 1) { _run.Move(at, id); }
    void Up(const engine::Vec2& at, int id = 1) { _run.Up(at, id); }
    // A finger from `from` to `to` in `steps` frames, then lifted.
    void Drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 4, bool lift = true, int id = 1) {
        _run.Drag(from, to, steps, lift, id);
    }
    void Tap(const engine::Vec2& at, int id = 1) { _run.Tap(at, id); }

    std::function<kvGameMode*(int)> makeMode;
    int firstMode = 1;
    // Also the game's own sheet (buttons, boxes, icons); its island pictures replace ours.
    bool withGameSheet = false;
    // Also the localization table and the language's font, loaded before the first mode.
    bool withTexts = false;
    ScopedTempFolder _folder{"board"};
    ScopedFilePaths _paths;
    std::unique_ptr<engine::SoftwareRenderer> _software;
    harness::HeadlessRun _run;
    engine::HeadlessBackend* _backend = nullptr;
    TestGame* _game = nullptr;
};

// How a red-green colour-blind eye sees a colour (Machado, Oliveira and Fernandes 2009, full
// severity, applied to linear RGB).
enum class EVision { DEUTERANOPIA, PROTANOPIA };
inline std::array<float, 3> Simulate(EVision vision, float r, float g, float b) {
    static const float deutan[3][3] = {
        {0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}};
    static const float protan[3][3] = {
        {0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}};
    const float(*m)[3] = vision == EVision::DEUTERANOPIA ? deutan : protan;
    auto linear = [](float c) { c /= 255.0f; return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    auto gamma = [](float c) {
        c = std::min(1.0f, std::max(0.0f, c));
        return 255.0f * (c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f);
    };
    const float l[3] = {linear(r), linear(g), linear(b)};
    std::array<float, 3> out;
    for (int i = 0; i < 3; ++i) out[i] = gamma(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2]);
    return out;
}
inline float SimulatedDistance(EVision vision, engine::Color3B a, engine::Color3B b) {
    auto sa = Simulate(vision, a.r, a.g, a.b), sb = Simulate(vision, b.r, b.g, b.b);
    return std::sqrt((sa[0] - sb[0]) * (sa[0] - sb[0]) + (sa[1] - sb[1]) * (sa[1] - sb[1]) +
                     (sa[2] - sb[2]) * (sa[2] - sb[2]));
}

// A square of the software renderer's last frame around a design-space point (one unit per
// pixel), as straight RGB seen through `vision`.
inline std::vector<std::array<float, 3>> SimulatedCrop(const engine::SoftwareRenderer& renderer, EVision vision,
                                                       engine::Vec2 centre, int half) {
    std::vector<std::array<float, 3>> out;
    const int w = renderer.GetFrameWidth(), h = renderer.GetFrameHeight();
    const auto& pixels = renderer.GetFramePixels();
    for (int y = int(centre.y) - half; y < int(centre.y) + half; ++y) {
        for (int x = int(centre.x) - half; x < int(centre.x) + half; ++x) {
            int row = h - 1 - y;
            if (x < 0 || x >= w || row < 0 || row >= h) {
                out.push_back({0, 0, 0});
                continue;
            }
            const uint8_t* p = &pixels[(size_t(row) * w + x) * 4];
            out.push_back(Simulate(vision, p[0], p[1], p[2]));  // over an opaque clear: alpha is 1
        }
    }
    return out;
}

// Mean distance between two crops, pixel by pixel.
inline float MeanDistance(const std::vector<std::array<float, 3>>& a, const std::vector<std::array<float, 3>>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        float dr = a[i][0] - b[i][0], dg = a[i][1] - b[i][1], db = a[i][2] - b[i][2];
        sum += std::sqrt(dr * dr + dg * dg + db * db);
    }
    return a.empty() ? 0.0f : float(sum / double(a.size()));
}

}  // namespace boardtest
