#include "game/board/GridRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/BoardTestUtil.h"
#include "engine/scene/Label.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "tests/support/LogCapture.h"

namespace {

using boardtest::BoardFixture;

// A plain game mode that shows one renderer's picture.
class BoardMode : public kvGameMode {
public:
    GridRenderer renderer;
    Grid grid;
};

class GridRendererTest : public BoardFixture {
protected:
    void SetUp() override {
        makeMode = [](int) { return new BoardMode(); };
        firstMode = 2;
    }
    BoardMode* Board() { return static_cast<BoardMode*>(Mode()); }
    GridRenderer& R() { return Board()->renderer; }
    Grid& G() { return Board()->grid; }

    // `bridges`: groups (x1, y1, x2, y2, count) of the solution.
    void Show(XY size, int maxBridges, int directions, const std::vector<int>& bridges) {
        G().ManualInit(LevelConfig(size, maxBridges, directions), bridges);
        Board()->AddChild(R().SetupNode(G(), false));
    }
    void Cycle(XY a, XY b, int times = 1) {
        for (int i = 0; i < times; ++i) G().CyclePair(G().GetIsland(a), G().GetIsland(b));
        R().SetupIsland(a.x, a.y, false);
        R().SetupIsland(b.x, b.y, false);
    }

    static std::vector<engine::Node*> Tagged(engine::Node* parent, int tag, int z = 0) {
        std::vector<engine::Node*> out;
        for (engine::Node* child : parent->GetChildren()) {
            if (child->GetTag() == tag && child->GetLocalZOrder() == z) out.push_back(child);
        }
        return out;
    }
    std::string FrameOf(XY cell) {
        auto sprites = Tagged(R().GetIslandsNode(), GridRenderer::_GetIslandTag(cell.x, cell.y));
        if (sprites.empty()) return "";
        auto* sprite = static_cast<engine::Sprite*>(sprites.front());
        return engine::SpriteFrameCache::Get().GetSpriteFrameName(sprite->GetSpriteFrame());
    }
    std::vector<engine::Sprite*> Strips(XY cell, int d) {
        std::vector<engine::Sprite*> out;
        for (engine::Node* n : Tagged(R().GetBridgesNode(), R()._GetBridgeTag(cell.x, cell.y, d))) {
            out.push_back(static_cast<engine::Sprite*>(n));
        }
        return out;
    }
    int AllStrips() { return int(R().GetBridgesNode()->GetChildrenCount()); }
};

// The island discs' radius in cells (the art's 78 of a 176-pixel frame).
constexpr float RIM = 78.0f / 176.0f;

// A 3 × 3 grid: (0,0)-(2,0) double, (0,0)-(0,2) single, (2,0)-(2,2) single, (0,2)-(2,2) double.
const std::vector<int> SQUARE = {0, 0, 2, 0, 2, 0, 0, 0, 2, 1, 2, 0, 2, 2, 1, 0, 2, 2, 2, 2};

TEST_F(GridRendererTest, OriginAndCellSizeFollowTheRowCountAndTheSafeArea) {
    Launch();
    struct Case {
        XY size;
        int startY;
    } cases[] = {{XY(7, 9), 168}, {XY(7, 10), 8}, {XY(12, 15), 8}, {XY(3, 3), 168}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.y);
        G().ManualInit(LevelConfig(c.size, 2, 4), std::vector<int>{0, 0, 1, 0, 1});
        R().SetupNode(G(), false);
        // Above the board: the row of buttons, 13 % of the safe height (at least 120 units).
        float a = (540.0f - 8.0f) / c.size.x, b = (960.0f - c.startY - std::max(120.0f, 0.13f * 960.0f)) / c.size.y;
        EXPECT_EQ(R()._GetStartY(), c.startY);
        EXPECT_FLOAT_EQ(R()._GetCellSize(), std::min(a, b));
        EXPECT_FLOAT_EQ(R()._GetScale(), std::min(a, b) / boardtest::FRAME_SIDE);
        // Every cell centre maps back to its cell; any point left of, below or above the grid is
        // outside it (a tap just off the board's edge must not act on row or column 0).
        for (int y = 0; y < c.size.y; ++y) {
            for (int x = 0; x < c.size.x; ++x) {
                XY cell(-1, -1);
                ASSERT_EQ(R().GetIslandFromPosition(R().GetPositionFromIsland(x, y), &cell), G().GetIsland(x, y));
                EXPECT_EQ(cell, XY(x, y));
            }
        }
        const int cs = R()._GetVerticalSpacing();
        const engine::Vec2 origin(float(R()._GetStartX()), float(R()._GetStartY()));
        XY cell;
        EXPECT_EQ(R().GetIslandFromPosition(origin + engine::Vec2(1, 1), &cell), G().GetIsland(0, 0));
        EXPECT_EQ(cell, XY(0, 0));
        for (const engine::Vec2 off : {engine::Vec2(-cs * 0.5f, -cs * 0.5f), engine::Vec2(-1, 2), engine::Vec2(2, -1),
                                       engine::Vec2(-cs * 0.99f, 2), engine::Vec2(-cs * 1.5f, 2)}) {
            cell = XY(-7, -7);
            EXPECT_EQ(R().GetIslandFromPosition(origin + off, &cell), nullptr) << off.x << "," << off.y;
            EXPECT_EQ(cell, XY(-7, -7));
        }
        EXPECT_EQ(R().GetIslandFromPosition(origin + engine::Vec2(2, cs * (c.size.y + 0.2f)), nullptr), nullptr);
    }
    // The tutorial's grid is drawn 15% smaller.
    const float full = R()._GetCellSize();
    R().SetTutorialLayout(true);
    R().SetupNode(G(), false);
    EXPECT_FLOAT_EQ(R()._GetCellSize(), full * 0.85f);
}

TEST_F(GridRendererTest, IslandStatesPickTheirFramesAndDiagonalGridsTheOctoOnes) {
    Launch();
    for (int directions : {4, 8}) {
        SCOPED_TRACE(directions);
        const std::string octo = directions == 8 ? "_octo" : "";
        Show(XY(3, 3), 2, directions, SQUARE);
        EXPECT_EQ(FrameOf(XY(0, 0)), "img/island_normal" + octo + ".png");
        Cycle(XY(0, 0), XY(0, 2));  // (0,2) needs 3, (0,0) needs 3: both still below
        Cycle(XY(0, 0), XY(2, 0), 2);  // (0,0) now 3 of 3, (2,0) 2 of 3
        EXPECT_EQ(FrameOf(XY(0, 0)), "img/island_good" + octo + ".png");
        EXPECT_EQ(FrameOf(XY(2, 0)), "img/island_normal" + octo + ".png");
        Cycle(XY(2, 0), XY(2, 2), 2);  // (2,0) 4 of 3
        EXPECT_EQ(FrameOf(XY(2, 0)), "img/island_bad" + octo + ".png");
        // Each island carries its number.
        auto labels = Tagged(R().GetLabelsNode(), GridRenderer::_GetIslandTag(2, 2));
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(static_cast<engine::Label*>(labels[0])->GetString(), "3");
        Board()->RemoveAllChildren();
    }
}

TEST_F(GridRendererTest, BridgeIsDrawnOnceByItsFirstIslandWithParallelStripsCentredOnTheLine) {
    Launch();
    Show(XY(3, 3), 3, 4, {0, 0, 2, 0, 3, 0, 0, 0, 2, 1, 0, 2, 2, 2, 1});
    const XY a(0, 0), b(2, 0);
    const engine::Vec2 ca = R().GetPositionFromIsland(0, 0), cb = R().GetPositionFromIsland(2, 0);
    const float c = float(R()._GetVerticalSpacing());
    for (int count = 1; count <= 3; ++count) {
        SCOPED_TRACE(count);
        Cycle(a, b);
        auto strips = Strips(a, 0);
        ASSERT_EQ(int(strips.size()), count);
        EXPECT_EQ(AllStrips(), count);  // island2 draws nothing
        std::vector<float> offsets;
        for (engine::Sprite* strip : strips) {
            EXPECT_EQ(strip->GetOpacity(), 255);
            // The strip runs between the islands, its ends the same way inside each one's rim.
            engine::Rect box = strip->GetBoundingBox();
            const float in = box.origin.x - ca.x;
            EXPECT_NEAR(cb.x - (box.origin.x + box.size.width), in, 0.5f);
            EXPECT_GT(in, 0.2f * c);
            EXPECT_LT(in, RIM * c);
            offsets.push_back(strip->GetPositionY() - ca.y);
        }
        const std::vector<std::vector<float>> expected = {{0}, {8, -8}, {16, 0, -16}};
        for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(std::fabs(offsets[i]), std::fabs(expected[count - 1][i]), 0.01f);
    }
    // Redrawing island2 leaves island1's strips; redrawing island1 replaces them.
    engine::Node* first = Strips(a, 0)[0];
    R().SetupIsland(2, 0, false);
    EXPECT_EQ(Strips(a, 0)[0], first);
    R().SetupIsland(0, 0, false);
    EXPECT_NE(Strips(a, 0)[0], first);
    EXPECT_EQ(AllStrips(), 3);
}

TEST_F(GridRendererTest, DiagonalStripPointsFromTheFirstIslandToTheSecond) {
    Launch();
    // (0,2) - (2,0) is a falling diagonal from the smaller key (2,0) up-left to (0,2).
    Show(XY(3, 3), 2, 8, {2, 0, 0, 2, 1, 0, 0, 2, 0, 1});
    Cycle(XY(2, 0), XY(0, 2));
    int d = -1;
    for (int i = 0; i < 8; ++i) {
        if (!Strips(XY(2, 0), i).empty()) d = i;
    }
    ASSERT_GE(d, 0);
    EXPECT_EQ(G().GetConfig().DirFromIndex(d), XY(-1, 1));
    engine::Sprite* strip = Strips(XY(2, 0), d)[0];
    // The strip's ends (its local left and right edges, middle height) lie on the line between the
    // centres, as far inside each island.
    const float h = strip->GetContentSize().height * 0.5f;
    const engine::Vec2 begin = strip->GetNodeToParentTransform().Apply(engine::Vec2(0, h));
    const engine::Vec2 end = strip->GetNodeToParentTransform().Apply(engine::Vec2(strip->GetContentSize().width, h));
    const engine::Vec2 from = R().GetPositionFromIsland(2, 0), target = R().GetPositionFromIsland(0, 2);
    EXPECT_NEAR((begin - from).Length(), (target - end).Length(), 1.0f);
    EXPECT_NEAR((begin - from).Length() + (end - begin).Length() + (target - end).Length(), (target - from).Length(), 1.0f);
    EXPECT_NEAR((end - begin).x, -(end - begin).y, 1.0f);
}

TEST_F(GridRendererTest, PreviewShowsTheNextCountHalfTransparentAndHidesTheStripsItReplaces) {
    Launch();
    Show(XY(3, 3), 2, 4, SQUARE);
    const XY a(0, 0);
    struct Case {
        int before;
        int previewStrips;
    } cases[] = {{0, 1}, {1, 2}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        R().SetBlinkingBridge(a, XY(1, 0), engine::Color3B::WHITE, BLINK_PREVIEW);
        auto strips = Strips(a, 0);
        ASSERT_EQ(int(strips.size()), c.previewStrips);
        for (engine::Sprite* strip : strips) EXPECT_EQ(strip->GetOpacity(), 127);
        // Clearing the preview brings back the real bridges, fully opaque.
        R().ClearBlinkingInfos(BLINK_PREVIEW);
        ASSERT_EQ(int(Strips(a, 0).size()), c.before);
        for (engine::Sprite* strip : Strips(a, 0)) EXPECT_EQ(strip->GetOpacity(), 255);
        Cycle(a, XY(2, 0));
    }
}

TEST_F(GridRendererTest, HighlightsKeepOneEntryPerPlaceAndClearOneKindAtATime) {
    Launch();
    Show(XY(3, 3), 2, 4, SQUARE);
    R().SetBlinkingIsland(XY(0, 0), engine::Color3B(1, 2, 3), BLINK_TUTORIAL);
    R().SetBlinkingIsland(XY(0, 0), engine::Color3B(25, 174, 255), BLINK_HINT);
    R().SetBlinkingIsland(XY(2, 2), GridRenderer::ISOLATED_COLOR, BLINK_ISOLATED);
    R().SetBlinkingBridge(XY(0, 0), XY(0, 1), engine::Color3B::WHITE, BLINK_PREVIEW);
    ASSERT_EQ(R().GetBlinkingInfos().size(), 3u);
    EXPECT_EQ(R().GetBlinkingInfos()[0].color, engine::Color3B(25, 174, 255));
    EXPECT_EQ(R().GetBlinkingInfos()[0].type, BLINK_HINT);

    // The overlay shows its colour for 0.4 s and the normal island for 0.25 s, alternately.
    auto sprites = Tagged(R().GetIslandsNode(), 0);
    ASSERT_EQ(sprites.size(), 2u);
    engine::Node* base = sprites[0];
    engine::Node* overlay = sprites[1];
    EXPECT_EQ(overlay->GetColor(), engine::Color3B(25, 174, 255));
    Frames(12);  // 0.2 s
    EXPECT_TRUE(overlay->IsVisible());
    EXPECT_FALSE(base->IsVisible());
    Frames(18);  // 0.5 s
    EXPECT_FALSE(overlay->IsVisible());
    EXPECT_TRUE(base->IsVisible());

    R().ClearBlinkingInfos(BLINK_PREVIEW);
    EXPECT_EQ(R().GetBlinkingInfos().size(), 2u);
    EXPECT_EQ(Tagged(R().GetIslandsNode(), 0).size(), 2u);
    R().ClearBlinkingInfos(BLINK_HINT);
    ASSERT_EQ(R().GetBlinkingInfos().size(), 1u);
    EXPECT_EQ(R().GetBlinkingInfos()[0].type, BLINK_ISOLATED);
    EXPECT_EQ(Tagged(R().GetIslandsNode(), 0).size(), 1u);
    R().ClearBlinkingInfos(BLINK_ALL);
    EXPECT_TRUE(R().GetBlinkingInfos().empty());
    EXPECT_EQ(Tagged(R().GetIslandsNode(), GridRenderer::_GetIslandTag(2, 2)).size(), 1u);
}

// Islands side by side: the strips draw over the discs, reaching across both rims, so a single
// and a double bridge show as one and two planks rather than a few pixels of stub.
TEST_F(GridRendererTest, NeighbouringIslandsShowTheirBridgesAcrossTheRims) {
    Launch();
    Show(XY(2, 1), 2, 4, {0, 0, 1, 0, 2});
    const std::vector<engine::Node*>& layers = R().GetRootNode()->GetChildren();
    auto index = [&](engine::Node* n) { return std::find(layers.begin(), layers.end(), n) - layers.begin(); };
    EXPECT_LT(index(R().GetIslandsNode()), index(R().GetBridgesNode()));
    EXPECT_LT(index(R().GetBridgesNode()), index(R().GetLabelsNode()));
    const float c = float(R()._GetVerticalSpacing());
    const float water = (1.0f - 2.0f * RIM) * c;  // what the discs leave between them
    for (int count = 1; count <= 2; ++count) {
        Cycle(XY(0, 0), XY(1, 0));
        auto strips = Strips(XY(0, 0), 0);
        ASSERT_EQ(int(strips.size()), count);
        for (engine::Sprite* strip : strips) EXPECT_GT(strip->GetBoundingBox().size.width, water + 0.2f * c);
    }
}

TEST_F(GridRendererTest, GuideLinesFollowTheGridType) {
    Launch();
    Show(XY(3, 3), 2, 4, SQUARE);
    EXPECT_EQ(R().GetPatternNode()->GetChildrenCount(), 4u);  // the square's four sides
    // A line is hidden under a bridge (between a double's planks it read as a third) and shows
    // again when the bridge goes.
    auto shown = [&] {
        int n = 0;
        for (engine::Node* line : R().GetPatternNode()->GetChildren()) n += line->IsVisible();
        return n;
    };
    EXPECT_EQ(shown(), 4);
    Cycle(XY(0, 0), XY(2, 0), 2);
    EXPECT_EQ(shown(), 3);
    Cycle(XY(0, 2), XY(2, 2));
    EXPECT_EQ(shown(), 2);
    R().SetupNode(G(), false);
    EXPECT_EQ(shown(), 2);
    Cycle(XY(0, 0), XY(2, 0));
    EXPECT_EQ(shown(), 3);
    R().SetGridType(GRID_ALL_CELLS);
    EXPECT_EQ(R().GetPatternNode()->GetChildrenCount(), 12u);  // 6 horizontal + 6 vertical
    for (engine::Node* line : R().GetPatternNode()->GetChildren()) EXPECT_EQ(line->GetOpacity(), 50);
    R().SetGridType(GRID_NONE);
    EXPECT_EQ(R().GetPatternNode()->GetChildrenCount(), 0u);
}

TEST_F(GridRendererTest, NoCellSizeMeansNoCellAndTinyWindowsKeepOne) {
    Launch(40, 60);
    engine::LogCapture log;
    // Before any grid, and with an empty grid, nothing maps to a cell.
    EXPECT_EQ(R().GetIslandFromPosition(engine::Vec2(10, 10)), nullptr);
    Show(XY(0, 0), 2, 4, {});
    EXPECT_EQ(R().GetIslandFromPosition(engine::Vec2(10, 10)), nullptr);
    // A window too small for the grid still gives cells of at least one unit.
    Show(XY(12, 15), 3, 8, {0, 0, 1, 0, 1});
    EXPECT_GE(R()._GetVerticalSpacing(), 1);
    EXPECT_GE(R()._GetCellSize(), 1.0f);
    XY cell(-1, -1);
    EXPECT_NE(R().GetIslandFromPosition(R().GetPositionFromIsland(3, 4), &cell), nullptr);
    EXPECT_EQ(cell, XY(3, 4));
}

TEST_F(GridRendererTest, BadCallsAreLoggedAndDrawNothing) {
    Launch();
    Show(XY(3, 3), 2, 4, SQUARE);
    engine::LogCapture log;
    size_t before = R().GetIslandsNode()->GetChildrenCount();
    R().SetupIsland(3, 1, false);
    EXPECT_TRUE(log.Contains("invalid GetIsland(3/3,1/3)"));
    EXPECT_EQ(R().GetIslandsNode()->GetChildrenCount(), before);
    R()._GetBridgeTag(0, 0, 4);
    EXPECT_TRUE(log.Contains("invalid dir in getbridgetag"));

    // A preview towards nothing (no island in that direction) draws nothing.
    R().SetBlinkingBridge(XY(2, 0), XY(1, 0), engine::Color3B::WHITE, BLINK_PREVIEW);
    EXPECT_EQ(AllStrips(), 0);

    // Once the layer holding the picture is gone the renderer forgets its nodes: redraws log and
    // do nothing, touches map to nothing, and a new SetupNode builds a fresh tree.
    Board()->RemoveAllChildren();
    EXPECT_EQ(R().GetRootNode(), nullptr);
    EXPECT_EQ(R().GetIslandsNode(), nullptr);
    R().SetupIsland(0, 0, false);
    R().SetBlinkingIsland(XY(0, 0), engine::Color3B::WHITE, BLINK_HINT);
    EXPECT_EQ(log.Count("invalid node in GridRenderer::SetupNode"), 2);
    Board()->AddChild(R().SetupNode(G(), false));
    EXPECT_EQ(Tagged(R().GetIslandsNode(), 0).size(), 2u);
}

TEST_F(GridRendererTest, ResizeKeepsTheBridgesAndCentresTheBoardInTheSafeArea) {
    Launch();
    Show(XY(3, 3), 2, 4, SQUARE);
    Cycle(XY(0, 0), XY(2, 0), 2);
    const float portrait = R()._GetCellSize();
    // Landscape with a left inset of 60 units.
    _backend->SetFrameSize(960, 540);
    _backend->SetSafeAreaInsets(60, 0, 0, 0);
    Frames(2);
    R().SetupNode(G(), false);
    const float cell = R()._GetCellSize();
    EXPECT_NE(cell, portrait);
    EXPECT_EQ(Strips(XY(0, 0), 0).size(), 2u);
    // The grid's horizontal middle is the safe area's.
    engine::Vec2 left = World(R().GetRootNode(), R().GetPositionFromIsland(0, 0));
    engine::Vec2 right = World(R().GetRootNode(), R().GetPositionFromIsland(2, 0));
    const float safeMiddle = 60.0f + (960.0f - 60.0f) * 0.5f;
    EXPECT_NEAR((left.x + right.x) * 0.5f, safeMiddle, R()._GetVerticalSpacing() * 0.5f + 5.0f);
}

// One look of an island: its state (through its bridge count) and the highlight over it.
struct IslandLook {
    const char* name;
    int currentValue;
    EBlinkType type;
    engine::Color3B color;
    EBlinkMark mark;
};

}  // namespace

namespace {

// Every island state and every highlight must stay apart for a red-green colour-blind player:
// the board is rendered, seen through a deuteranopia and a protanopia simulation, and each pair
// of looks must still differ clearly. The island pictures carry the states' shapes, so with the
// game's pictures every pair must pass; the fixture's shapeless discs, whose good and bad colours
// such a player confuses, leave only the renderer's highlight marks to tell a highlight from each
// state and from the other highlights.
TEST_F(GridRendererTest, StatesAndHighlightsStayApartWithoutRedGreenVision) {
    using boardtest::EVision;
    constexpr float APART = 35.0f;  // mean per-pixel distance, 0..441
    for (EVision v : {EVision::DEUTERANOPIA, EVision::PROTANOPIA}) {
        ASSERT_LT(boardtest::SimulatedDistance(v, boardtest::GOOD_COLOR, boardtest::BAD_COLOR), APART);
    }
    // The fixture's discs, then the game's own island pictures.
    for (bool shipped : {false, true}) {
        SCOPED_TRACE(shipped ? "shipped art" : "fixture discs");
        Launch(540, 960, true);
        if (shipped) {
            engine::SpriteFrameCache::Get().RemoveSpriteFrames();
            ASSERT_TRUE(engine::SpriteFrameCache::Get().AddSpriteFramesWithFile("1_0.plist"));
        }
        Show(XY(3, 3), 2, 4, {0, 0, 2, 0, 1, 0, 0, 0, 2, 1});
        Island& island = *G().GetIsland(2, 0);
        const IslandLook looks[] = {
            {"normal", 0, BLINK_ALL, {}, MARK_AUTO},
            {"good", 1, BLINK_ALL, {}, MARK_AUTO},
            {"bad", 2, BLINK_ALL, {}, MARK_AUTO},
            {"hint", 0, BLINK_HINT, {25, 174, 255}, MARK_AUTO},
            {"mistake", 0, BLINK_HINT, {255, 65, 65}, MARK_CROSS},
            {"isolated", 0, BLINK_ISOLATED, GridRenderer::ISOLATED_COLOR, MARK_AUTO},
        };
        const int half = R()._GetVerticalSpacing() / 2;
        std::vector<std::vector<std::array<float, 3>>> crops[2];
        for (const IslandLook& look : looks) {
            island.currentValue = look.currentValue;
            R().ClearBlinkingInfos(BLINK_ALL);
            R().SetupIsland(island, false);
            if (look.type != BLINK_ALL) R().SetBlinkingIsland(island.pos, look.color, look.type, look.mark);
            Frame();  // the highlight's colour phase
            engine::Vec2 centre = World(R().GetRootNode(), R().GetPositionFromIsland(2, 0));
            crops[0].push_back(boardtest::SimulatedCrop(*_software, EVision::DEUTERANOPIA, centre, half));
            crops[1].push_back(boardtest::SimulatedCrop(*_software, EVision::PROTANOPIA, centre, half));
        }
        constexpr size_t STATES = 3;  // the first three looks: the pictures' own business
        for (int v = 0; v < 2; ++v) {
            for (size_t i = 0; i < std::size(looks); ++i) {
                for (size_t j = i + 1; j < std::size(looks); ++j) {
                    if (!shipped && j < STATES) continue;
                    EXPECT_GT(boardtest::MeanDistance(crops[v][i], crops[v][j]), APART)
                        << looks[i].name << " / " << looks[j].name << (v == 0 ? " deuteranopia" : " protanopia");
                }
            }
        }
        BoardFixture::TearDown();
    }
}

// White numbers stay readable on every state and highlight: with the game's island pictures and
// the numbers hidden, no pixel where a number goes (the middle 60% of the island's width, 30% of
// its height) is light enough to lower white text below a 4.5:1 contrast. The renderer draws
// no state mark of its own over the pictures, and its highlight marks keep clear of the number.
TEST_F(GridRendererTest, NumbersStayReadableOnEveryStateAndHighlight) {
    Launch(540, 960, true);
    engine::SpriteFrameCache::Get().RemoveSpriteFrames();
    ASSERT_TRUE(engine::SpriteFrameCache::Get().AddSpriteFramesWithFile("1_0.plist"));
    Show(XY(3, 3), 2, 4, {0, 0, 2, 0, 1, 0, 0, 0, 2, 1});
    R().GetLabelsNode()->SetVisible(false);
    Island& island = *G().GetIsland(2, 0);
    const IslandLook looks[] = {
        {"normal", 0, BLINK_ALL, {}, MARK_AUTO},
        {"good", 1, BLINK_ALL, {}, MARK_AUTO},
        {"bad", 2, BLINK_ALL, {}, MARK_AUTO},
        {"hint", 0, BLINK_HINT, {25, 174, 255}, MARK_AUTO},
        {"mistake", 2, BLINK_HINT, {255, 65, 65}, MARK_CROSS},
        {"isolated", 1, BLINK_ISOLATED, GridRenderer::ISOLATED_COLOR, MARK_AUTO},
    };
    auto luminance = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    for (const IslandLook& look : looks) {
        island.currentValue = look.currentValue;
        R().ClearBlinkingInfos(BLINK_ALL);
        R().SetupIsland(island, false);
        if (look.type != BLINK_ALL) R().SetBlinkingIsland(island.pos, look.color, look.type, look.mark);
        // Both phases of a blinking highlight: its colour first, then the island's own look.
        for (float dt : {1.0f / 60.0f, 0.45f}) {
            Frame(dt);
            const engine::Vec2 centre = World(R().GetRootNode(), R().GetPositionFromIsland(2, 0));
            const int c = R()._GetVerticalSpacing(), halfW = int(c * 0.3f), halfH = halfW / 2;
            const int w = _software->GetFrameWidth(), h = _software->GetFrameHeight();
            const auto& pixels = _software->GetFramePixels();
            double worst = 1e9;
            for (int y = int(centre.y) - halfH; y < int(centre.y) + halfH; ++y) {
                for (int x = int(centre.x) - halfW; x < int(centre.x) + halfW; ++x) {
                    const uint8_t* p = &pixels[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
                    const double l = 0.2126 * luminance(p[0]) + 0.7152 * luminance(p[1]) + 0.0722 * luminance(p[2]);
                    worst = std::min(worst, 1.05 / (l + 0.05));
                }
            }
            EXPECT_GE(worst, 4.5) << look.name << (dt < 0.1f ? " (colour phase)" : " (own phase)");
        }
    }
}

}  // namespace

namespace {

// The mistake's cross is an X edged in dark along its arms, not a dark square behind it: the
// square round the X keeps clear corners between its arms.
TEST_F(GridRendererTest, TheMistakeCrossIsAnXWithoutABackdrop) {
    Launch();
    engine::Texture2D* marks = GridMarksTexture();
    ASSERT_TRUE(marks->HasPixels());
    // The cross is the second 64-pixel frame; its X sits 20 pixels right of and above the centre.
    const int cx = 64 + 32 + 20, cy = 32 - 20;
    int opaque = 0, dark = 0, all = 0;
    for (int y = cy - 12; y < cy + 12; ++y) {
        for (int x = cx - 12; x < cx + 12; ++x) {
            const engine::Color4B p = marks->GetPixel(x, y);
            ++all;
            opaque += p.a > 128;
            dark += p.a > 128 && p.r < 100;
        }
    }
    EXPECT_LT(opaque, all * 3 / 4) << opaque << " of " << all;
    EXPECT_LT(dark, opaque / 2) << dark << " of " << opaque;
    // The middle of each side of that square, between two arms, is clear.
    for (const XY& edge : {XY(0, -10), XY(0, 10), XY(-10, 0), XY(10, 0)})
        EXPECT_LT(marks->GetPixel(cx + edge.x, cy + edge.y).a, 64) << edge.x << "," << edge.y;
}

// The closed-off group's hatched ring is drawn in the highlight's red.
TEST_F(GridRendererTest, TheClosedOffGroupsRingIsRed) {
    Launch();
    Show(XY(3, 3), 2, 4, SQUARE);
    R().SetBlinkingIsland(XY(0, 0), GridRenderer::ISOLATED_COLOR, BLINK_ISOLATED);
    auto marks = Tagged(R().GetIslandsNode(), GridRenderer::_GetIslandTag(0, 0), 1);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->GetColor(), GridRenderer::ISOLATED_COLOR);
}

}  // namespace
