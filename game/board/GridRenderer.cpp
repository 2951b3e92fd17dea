/*
 * Builds and refreshes the node tree that shows a grid of islands, their bridges, numbers, marks
 * and cursor. SetupNode makes the layers once, works out the cell size and then calls SetupIsland
 * for each cell. A later change redraws a single cell, whose sprites are found again by tags
 * computed from its coordinates. Positions, sprite scales and hit tests derive from _grid and
 * _cellSize, so SetupNode has to run first; until then the drawing methods return early. Blinking
 * entries, cursor and no-bridge pairs are stored apart from the nodes and survive a rebuilt tree.
 * The grid is held by plain pointer and must outlive its use here.
 */
#include "game/board/GridRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/actions/ActionInterval.h"
#include "engine/platform/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvMath.h"
#include "framework/ui/kvKeyFocus.h"
#include "framework/ui/kvLabel.h"
#include "game/GlobalsCommon.h"

namespace {

constexpr float PI = 3.14159265358979323846f;
// Side of one frame in texture pixels. The radii and offsets in MarkPixel are written for half of
// this, 32, so a new side needs new shapes as well.
constexpr int MARK_SIDE = 64;
// A bridge strip starts this far (in cells) from its island's centre: inside the disc (radius
// about 0.44 of a cell) so that it crosses the rim, clear of the number.
constexpr float BRIDGE_INSET = 0.30f;
constexpr const char* MARKS_KEY = "gridrenderer:marks";

// Frames of the marks texture, left to right.
enum EMarkFrame { FRAME_DOTS = 0, FRAME_CROSS, FRAME_HATCHED, FRAME_UNDO, FRAME_REDO, FRAME_COUNT };

// The root node reports when it is cleaned up (its layer removed) or destroyed: the renderer keeps
// plain pointers into the tree, and the layer that holds it may go at any time.
class GridRootNode : public engine::Node {
public:
    explicit GridRootNode(GridRenderer* owner) : _owner(owner) {}
    // Covers a node destroyed without a Cleanup call. After a Cleanup the owner is already null
    // and this does nothing.
    ~GridRootNode() override { _Forget(); }
    void Cleanup() override {
        engine::Node::Cleanup();
        _Forget();
    }
    void _Forget() {
        // Clearing _owner afterwards makes the report happen once, however often _Forget is
        // called.
        if (_owner != nullptr) _owner->_OnRootDestroyed();
        _owner = nullptr;
    }
    // Null once the report has been made, or once the renderer has been destroyed first.
    GridRenderer* _owner;
};

// Removes every direct child with the tag, since several may share one: a double bridge is two
// strips with the same tag. The matches are collected first because removing a child while walking
// the child list would upset the loop.
void RemoveTagged(engine::Node* parent, int tag) {
    if (parent == nullptr) return;
    std::vector<engine::Node*> doomed;
    for (engine::Node* child : parent->GetChildren()) {
        if (child->GetTag() == tag) doomed.push_back(child);
    }
    for (engine::Node* child : doomed) parent->RemoveChild(child, true);
}

// Compares the bridges joined so far with the number wanted. For an island of value 3, a
// currentValue of 2 gives the normal picture, 3 the good one and 4 the bad one. With forceNormal
// the count is ignored, which the blinking overlay uses so that its tint falls on the normal
// picture.
const char* IslandFrame(const Island& island, bool octo, bool forceNormal) {
    if (!forceNormal && island.currentValue == island.value) {
        return octo ? "img/island_good_octo.png" : "img/island_good.png";
    }
    if (!forceNormal && island.currentValue > island.value) {
        return octo ? "img/island_bad_octo.png" : "img/island_bad.png";
    }
    return octo ? "img/island_normal_octo.png" : "img/island_normal.png";
}

// MARK_NONE would also come out as dots through the default, so the caller tests for it before
// asking.
EMarkFrame FrameOfMark(EBlinkMark mark) {
    switch (mark) {
    case MARK_CROSS: return FRAME_CROSS;
    case MARK_HATCHED: return FRAME_HATCHED;
    default: return FRAME_DOTS;
    }
}

// Coverage of a band of half-width `half` around distance `d` from an edge, anti-aliased over a pixel.
float Band(float d, float half) { return kvMath::Clamp(half + 0.5f - std::fabs(d), 0.0f, 1.0f); }

// Coverage (0..1) and whether the pixel belongs to the dark outline, for one frame at (x, y)
// measured from the frame's centre in pixels (radius 32).
void MarkPixel(EMarkFrame frame, float x, float y, float& white, float& dark) {
    // Here y grows downwards, as the rows of the texture do: the top row arrives as y = -31.5.
    const float r = std::sqrt(x * x + y * y);
    white = dark = 0;
    switch (frame) {
    case FRAME_DOTS: {  // twelve dots on a circle around the island
        float angle = std::atan2(y, x);
        float step = 2.0f * PI / 12.0f;
        // Rounding the angle to a multiple of 30 degrees picks the closest dot, so one distance is
        // enough instead of twelve. A pixel at 40 degrees is measured against the dot at 30, one
        // at 50 degrees against the dot at 60.
        float nearest = std::round(angle / step) * step;
        float cx = 27.0f * std::cos(nearest), cy = 27.0f * std::sin(nearest);
        float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        // The dot is solid up to 2 pixels from its centre and fades out at 3. The dark rim is
        // centred on 4 pixels.
        white = Band(d, 2.5f);
        dark = Band(d - 4.0f, 1.0f);
        break;
    }
    case FRAME_CROSS: {  // a bold X in the top-right corner, clear of the number, edged in dark along its arms
        const float cx = x - 20.0f, cy = y + 20.0f;
        // Distance to the nearer arm, each a diagonal segment ending 7 pixels out on both axes,
        // with a thin dark edge (a thick one round the whole diagonals filled the X's box).
        auto arm = [&](float sign) {
            // t is the pixel's projection on the diagonal (1, sign), clamped to the arm's ends.
            // For cx = cy = 10 and sign = 1, t is cut from 10 to 7 and the distance is that to the
            // end point, about 4.2, which rounds off the tip.
            const float t = kvMath::Clamp((cx + sign * cy) * 0.5f, -7.0f, 7.0f);
            return std::sqrt((cx - t) * (cx - t) + (cy - sign * t) * (cy - sign * t));
        };
        const float d = std::min(arm(1.0f), arm(-1.0f));
        white = Band(d, 2.5f);
        dark = Band(d - 3.5f, 1.0f);
        break;
    }
    case FRAME_HATCHED: {  // a thick ring cut by slanted hatches
        if (r > 22.0f && r < 31.5f) {
            // x - y can be negative, and fmod keeps the sign of its first argument. Adding 640
            // makes it positive, and as a multiple of 8 it leaves the hatches where they were.
            float u = std::fmod(x - y + 640.0f, 8.0f);
            white = Band(u - 4.0f, 2.0f);
            // White and dark add up to 1, so the ring is opaque all the way round and the hatches
            // show as dark gaps rather than holes.
            dark = 1.0f - white;
        }
        break;
    }
    case FRAME_UNDO: {  // an arc over the top, turning left and down into its head
        const float sx = x, sy = -y;  // screen orientation: y up
        const float angle = std::atan2(sy, sx);
        // atan2 gives -180 to 180 degrees, so this keeps the part from -60 degrees through the
        // right and the top to the left end at (-18, 0), where the head takes over.
        if (angle > -PI / 3.0f) {
            white = Band(r - 18.0f, 3.5f);
            dark = Band(r - 18.0f, 5.5f) * (1.0f - white);
        }
        // The head below the arc's left end, pointing down.
        auto inHead = [&](float grow) {
            // A triangle with its tip at sy = -14 and its base at sy = 3, where it reaches 17 *
            // 0.6 = 10.2 pixels to either side of sx = -18. A grow of 2 gives the slightly larger
            // triangle used for the dark edge.
            return sy <= 3.0f + grow && sy >= -14.0f - grow && std::fabs(sx + 18.0f) <= (sy + 14.0f + grow) * 0.6f;
        };
        if (inHead(0)) {
            white = 1.0f;
            dark = 0.0f;
        } else if (inHead(2.0f)) {
            dark = std::max(dark, 1.0f - white);
        }
        break;
    }
    // FRAME_REDO has no shape of its own and would come out blank: GridMarksTexture asks for the
    // undo frame with x negated instead.
    default: break;
    }
}

}  // namespace

const char* const UNDO_FRAME_NAME = "board/undo.png";
const char* const REDO_FRAME_NAME = "board/redo.png";

// Registers the undo and redo pictures under their names, so it must run before anything looks
// those names up in the frame cache. If either is absent, both are added.
void AddBoardSpriteFrames() {
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::Get();
    if (frames.HasSpriteFrame(UNDO_FRAME_NAME) && frames.HasSpriteFrame(REDO_FRAME_NAME)) return;
    engine::Texture2D* texture = GridMarksTexture();
    for (EMarkFrame f : {FRAME_UNDO, FRAME_REDO}) {
        // The frames lie side by side in enum order, so undo starts at x = 3 * 64 = 192 and redo
        // at 256.
        const engine::Rect rect(float(f * MARK_SIDE), 0, float(MARK_SIDE), float(MARK_SIDE));
        frames.AddSpriteFrame(engine::SpriteFrame::Create(texture, rect), f == FRAME_UNDO ? UNDO_FRAME_NAME : REDO_FRAME_NAME);
    }
}

// Draws the marks on first use and hands out the cached texture from then on. The image is 5
// frames of 64 pixels wide, 320 by 64, with four bytes per pixel.
engine::Texture2D* GridMarksTexture() {
    engine::TextureCache& cache = engine::TextureCache::Get();
    if (engine::Texture2D* texture = cache.GetTextureForKey(MARKS_KEY)) return texture;
    const int width = MARK_SIDE * FRAME_COUNT;
    std::vector<uint8_t> pixels(size_t(width) * MARK_SIDE * 4, 0);
    for (int f = 0; f < FRAME_COUNT; ++f) {
        for (int py = 0; py < MARK_SIDE; ++py) {
            for (int px = 0; px < MARK_SIDE; ++px) {
                float white, dark;
                // Redo is undo mirrored left to right.
                const float fx = px + 0.5f - MARK_SIDE * 0.5f, fy = py + 0.5f - MARK_SIDE * 0.5f;
                // Pixel centres run from -31.5 to 31.5, symmetric about zero, so negating fx lands
                // exactly on another pixel's centre and the mirrored frame is as sharp as the
                // first.
                if (f == FRAME_REDO) {
                    MarkPixel(FRAME_UNDO, -fx, fy, white, dark);
                } else {
                    MarkPixel(EMarkFrame(f), fx, fy, white, dark);
                }
                float alpha = std::max(white, dark);
                // The grey level is white's share of the two coverages, and the test avoids 0 / 0
                // on empty pixels. With white 0.25 and dark 0.75 the grey is 63 and the alpha 191.
                float grey = alpha > 0 ? 255.0f * white / (white + dark) : 0.0f;
                uint8_t* p = &pixels[(size_t(py) * width + size_t(f * MARK_SIDE + px)) * 4];
                p[0] = p[1] = p[2] = uint8_t(grey);
                p[3] = uint8_t(alpha * 255.0f);
            }
        }
    }
    // The cache holds it from here on.
    auto* texture = engine::Create<engine::Texture2D>(std::move(pixels), width, MARK_SIDE, false);
    cache.AddTexture(texture, MARKS_KEY);
    return texture;
}

// Repeats without end until the node stops its actions or goes away. startHidden only swaps the
// order of the two phases, which lets two sprites run in opposite phase.
engine::Action* BlinkAction(float shown, float hidden, bool startHidden) {
    engine::ActionInterval* sequence =
        startHidden ? static_cast<engine::ActionInterval*>(engine::Sequence::Create(
                          engine::Hide::Create(), engine::DelayTime::Create(hidden), engine::Show::Create(),
                          engine::DelayTime::Create(shown)))
                    : engine::Sequence::Create(engine::Show::Create(), engine::DelayTime::Create(shown),
                                               engine::Hide::Create(), engine::DelayTime::Create(hidden));
    return engine::RepeatForever::Create(sequence);
}

GridRenderer::~GridRenderer() {
    // The root node may stay in the scene after the renderer is gone. Clearing its owner keeps its
    // later cleanup from calling into a destroyed object.
    if (auto* root = dynamic_cast<GridRootNode*>(_rootNode)) root->_owner = nullptr;
}

// Drops all the pointers together, since the layers go with the root. The next SetupNode then
// builds a new tree, and calls made in between find null and return.
void GridRenderer::_OnRootDestroyed() {
    _rootNode = _islandsNode = _bridgesNode = _labelsNode = _patternNode = _cursorNode = _noBridgeNode = nullptr;
}

engine::Size GridRenderer::_SafeSize() {
    if (kvGraphics::Get != nullptr && kvGraphics::Get->_safeSize.width > 0) return kvGraphics::Get->_safeSize;
    return engine::Director::Get().GetVisibleSize();
}

// Scale of the screen against a height of 960: a frame 1920 high gives 2. Without a frame height
// the window's is used, and without either the factor is 1.
float GridRenderer::_HDCoef() {
    float height = 0;
    if (kvGraphics::Get != nullptr) height = kvGraphics::Get->_frameSize.height;
    if (height <= 0) height = engine::Director::Get().GetWinSize().height;
    return height > 0 ? height / 960.0f : 1.0f;
}

// Cells are placed on whole units, so a _cellSize of 70.7 gives a spacing of 70. The minimum of 1
// keeps the division in GetIslandFromPosition from dividing by zero.
int GridRenderer::_GetVerticalSpacing() const { return std::max(1, int(_cellSize)); }

// Boards of fewer than 10 rows start higher up. SetupNode takes the same value off the available
// height, so the two stay in step.
int GridRenderer::_GetStartY() const {
    const int h = _grid != nullptr ? _grid->GetConfig().size.y : 0;
    return h < 10 ? 168 : 8;
}

int GridRenderer::_GetStartX() const {
    const int w = _grid != nullptr ? _grid->GetConfig().size.x : 0;
    // Uses the exact cell size, not the whole-unit spacing. A safe width of 640 with 7 columns of
    // 80 gives (640 - 560) / 2 + 4 = 44.
    return int((_SafeSize().width - _cellSize * float(w)) * 0.5f + 4.0f);
}

int GridRenderer::_GetBridgeTag(int x, int y, int d) const {
    const int directions = _grid != nullptr ? _grid->GetConfig().nbDirections : 4;
    if (d >= directions) KV_LOG("GridRenderer", "invalid dir in getbridgetag");
    // Unique for each cell and direction while x stays below 100 and d below the number of
    // directions. With 4 directions, cell (3, 2) and d = 1 give 10000 + 1 + 4 * 203 = 10813. A d
    // that is too large would give the tag of a neighbouring cell.
    return 10000 + d + directions * (x + 100 * y);
}

// Centre of a cell, relative to the root node. With a spacing of 70 and a start of 44, column 2
// lies at 35 + 140 + 44 = 219.
engine::Vec2 GridRenderer::GetPositionFromIsland(int x, int y) const {
    const int c = _GetVerticalSpacing();
    return engine::Vec2(float(c / 2 + x * c + _GetStartX()), float(c / 2 + y * c + _GetStartY()));
}

// Inverse of GetPositionFromIsland, for a point relative to the root node: with the same spacing
// and start, x = 219 gives 2.5 and so column 2. The cell is filled in for any point on the board,
// and left untouched when the result is null because the point lies outside.
Island* GridRenderer::GetIslandFromPosition(const engine::Vec2& position, XY* cell) const {
    if (_grid == nullptr || _cellSize < 1.0f) return nullptr;
    const XY size = _grid->GetConfig().size;
    if (size.x < 1 || size.y < 1) return nullptr;
    const int c = _GetVerticalSpacing();
    // floor, not truncation: a point just left of or below the board is outside it, not in column/row 0.
    const int row = int(std::floor((position.y - float(_GetStartY())) / float(c)));
    if (row >= size.y) return nullptr;
    const int column = int(std::floor((position.x - float(_GetStartX())) / float(c)));
    if (column >= size.x || column < 0 || row < 0) return nullptr;
    if (cell != nullptr) *cell = XY(column, row);
    return _grid->GetIsland(column, row);
}

// May be called again for a new grid or to switch between the player's bridges and the solution.
// The layers are kept and refilled, so the returned node stays the same until it is cleaned up.
engine::Node* GridRenderer::SetupNode(Grid& grid, bool showSolution) {
    if (_rootNode == nullptr) {
        _rootNode = engine::Create<GridRootNode>(this);
        _patternNode = engine::Node::Create();
        _bridgesNode = engine::Node::Create();
        _islandsNode = engine::Node::Create();
        _labelsNode = engine::Node::Create();
        // Bridges over the islands, so that they reach across the rims (see _GenerateBridgeNodes),
        // under the numbers.
        _rootNode->AddChild(_patternNode);
        _rootNode->AddChild(_islandsNode);
        _rootNode->AddChild(_bridgesNode);
        _rootNode->AddChild(_labelsNode);
        _cursorNode = engine::Node::Create();
        _cursorNode->SetName("cursor");
        _rootNode->AddChild(_cursorNode, 5);
        _noBridgeNode = engine::Node::Create();
        _noBridgeNode->SetName("nobridge");
        _rootNode->AddChild(_noBridgeNode, 4);
    } else {
        // The pattern, cursor and no-bridge layers are not emptied here because the functions
        // called at the end clear their own.
        _bridgesNode->RemoveAllChildrenWithCleanup(true);
        _islandsNode->RemoveAllChildrenWithCleanup(true);
        _labelsNode->RemoveAllChildrenWithCleanup(true);
    }
    // The positions below are measured from the safe area's corner, so insets move the whole board.
    if (kvGraphics::Get != nullptr && kvGraphics::Get->_safeSize.width > 0) {
        _rootNode->SetPosition(kvGraphics::Get->_safeOrigin);
    } else {
        _rootNode->SetPosition(engine::Director::Get().GetSafeAreaRect().origin);
    }

    _grid = &grid;
    _current = !showSolution;
    const XY size = grid.GetConfig().size;
    // Stays 0 for a board without cells, which makes the grid, cursor and mark drawing below stop
    // early.
    _cellSize = 0;
    if (size.x >= 1 && size.y >= 1) {
        const engine::Size safe = _SafeSize();
        const float a = (safe.width - 8.0f) / float(size.x);
        // The row of buttons above the board takes 13 % of the safe height (its layout's share),
        // more than the 120 units kept for it on a tall tablet: the board stays below it.
        const float top = std::max(120.0f, 0.13f * safe.height);
        const float b = (safe.height - float(_GetStartY()) - top) / float(size.y);
        // The smaller limit wins, so that square cells fit both ways. On a safe area of 640 by
        // 960, an 8 by 8 board gets min(632 / 8, (960 - 168 - 124.8) / 8) = min(79, 83.4) = 79,
        // bound by the width.
        _cellSize = a < b ? a : b;
        _cellSize = std::max(1.0f, _cellSize);
        // Has to come before _scale and the islands are worked out, as both follow from the final
        // size.
        if (_tutorialLayout) _cellSize *= 0.85f;
        engine::SpriteFrame* frame = engine::SpriteFrameCache::Get().GetSpriteFrameByName("img/island_normal.png");
        const float frameWidth = frame != nullptr ? frame->GetOriginalSize().width : 0.0f;
        // Makes the normal island picture exactly one cell wide: a picture 158 wide in a cell of
        // 79 gives 0.5. The other island pictures and the numbers use the same factor.
        _scale = frameWidth > 0 ? _cellSize / frameWidth : 1.0f;
        for (int x = 0; x < size.x; ++x) {
            for (int y = 0; y < size.y; ++y) SetupIsland(x, y, showSolution);
        }
    }
    // These three read _grid, _cellSize and _current, so they come after all of those are set.
    _CreateGridNode();
    _PlaceCursor();
    _DrawNoBridgeMarks();
    return _rootNode;
}

void GridRenderer::SetNoBridgeMarks(const std::vector<std::pair<XY, XY>>& pairs) {
    if (pairs == _noBridge) return;
    // Kept even when there is no tree yet; SetupNode draws the marks when it builds one.
    _noBridge = pairs;
    _DrawNoBridgeMarks();
}

void GridRenderer::_DrawNoBridgeMarks() {
    if (_noBridgeNode == nullptr) return;
    _noBridgeNode->RemoveAllChildrenWithCleanup(true);
    if (_grid == nullptr || _cellSize < 1.0f) return;
    engine::Texture2D* marks = GridMarksTexture();
    // The island marks' cross alone (20 pixels round its middle, 20 right of and 20 above the
    // frame's), a third of a cell wide, in the middle of the line.
    const float side = 20.0f;
    const float scale = 0.33f * float(_GetVerticalSpacing()) / side;
    for (const auto& pair : _noBridge) {
        const engine::Vec2 a = GetPositionFromIsland(pair.first.x, pair.first.y);
        const engine::Vec2 b = GetPositionFromIsland(pair.second.x, pair.second.y);
        // The rectangle starts at x = 64 + 32 + 20 - 10 = 106 and y = 32 - 20 - 10 = 2, and is 20
        // pixels square.
        engine::Sprite* cross = engine::Sprite::CreateWithTexture(
            marks, engine::Rect(float(FRAME_CROSS * MARK_SIDE + MARK_SIDE / 2 + 20) - side / 2,
                                float(MARK_SIDE / 2 - 20) - side / 2, side, side));
        if (cross == nullptr) continue;
        cross->SetPosition((a + b) * 0.5f);
        cross->SetScale(scale);
        cross->SetName("nobridge_mark");
        _noBridgeNode->AddChild(cross);
    }
}

void GridRenderer::SetCursor(const XY& cell, bool shown) {
    if (cell == _cursor && shown == _cursorShown) return;
    // Remembered even without a tree or for a cell off the board, so that SetupNode can place the
    // cursor after a rebuild or a change of grid.
    _cursor = cell;
    _cursorShown = shown;
    _PlaceCursor();
}

void GridRenderer::_PlaceCursor() {
    if (_cursorNode == nullptr) return;
    _cursorNode->RemoveAllChildrenWithCleanup(true);
    const bool inside = _grid != nullptr && _cursor.x >= 0 && _cursor.y >= 0 && _cursor.x < _grid->GetConfig().size.x &&
                        _cursor.y < _grid->GetConfig().size.y;
    // The node outlives each move, so its visibility is set every time. A cursor outside the
    // present board is hidden rather than drawn beside it.
    _cursorNode->SetVisible(_cursorShown && inside && _cellSize >= 1.0f);
    if (!_cursorNode->IsVisible()) return;
    _cursorNode->SetPosition(GetPositionFromIsland(_cursor.x, _cursor.y));
    const float c = float(_GetVerticalSpacing());
    kvAddFocusBrackets(_cursorNode, c, c);
}

void GridRenderer::SetupIsland(int x, int y, bool showSolution) {
    if (_grid == nullptr) {
        KV_LOG("GridRenderer", "invalid node in GridRenderer::SetupNode");
        return;
    }
    if (Island* island = _grid->GetIsland(x, y)) SetupIsland(*island, showSolution);
}

// Redraws one island from scratch: everything carrying its tags is removed, then built again from
// the grid. A bridge's strips are tagged and drawn from its island1, so after a bridge changes it
// is that end which must be set up; redrawing the other end alone leaves the old strips.
void GridRenderer::SetupIsland(Island& island, bool showSolution) {
    // Without the node tree there is nothing to draw into; carrying on would touch freed nodes.
    if (_rootNode == nullptr || _grid == nullptr) {
        KV_LOG("GridRenderer", "invalid node in GridRenderer::SetupNode");
        return;
    }
    const XY pos = island.pos;
    const int tag = _GetIslandTag(pos.x, pos.y);
    const LevelConfig& config = _grid->GetConfig();
    RemoveTagged(_islandsNode, tag);
    RemoveTagged(_labelsNode, tag);
    for (int d = 0; d < config.nbDirections; ++d) RemoveTagged(_bridgesNode, _GetBridgeTag(pos.x, pos.y, d));
    // Tested after the removal, so a cell that has lost its island ends up empty.
    if (island.value <= 0) return;

    _GenerateIslandNode(island, tag);
    const bool current = !showSolution;
    // Remembered for _CreateGridNode, which must look at the same set of bridges when it hides
    // lines.
    _current = current;
    for (int d = 0; d < config.nbDirections; ++d) {
        const XY dir = config.DirFromIndex(d);
        const Bridge* bridge = island.GetBridgeInDirection(*_grid, dir, current);
        // Grid lines are made for the first half of the directions alone, so the other half has
        // none to show or hide.
        if (_gridType == GRID_ISLANDS && d < config.nbDirections / 2) {
            for (engine::Node* line : _patternNode->GetChildren()) {
                if (line->GetTag() == _GetBridgeTag(pos.x, pos.y, d)) line->SetVisible(bridge == nullptr);
            }
        }
        if (_GetBlinkingInfo(pos, dir) != nullptr) {
            // The preview shows the count that comes next in the cycle. With at most 2 bridges,
            // none leads to 1, 1 to 2, and 2 to 0, for which _GenerateBridgeNodes draws nothing.
            const int previewCount = bridge != nullptr ? (bridge->count + 1) % (config.maxBridges + 1) : 1;
            Island* far = _grid->FindFirstExistingIslandInDirection(pos, dir);
            if (far == nullptr) continue;  // nothing to join in that direction: no preview
            Bridge temporary;
            temporary.Init(island, *far, 1);
            if (temporary.island1 == &island) _GenerateBridgeNodes(temporary, previewCount, _GetBridgeTag(pos.x, pos.y, d));
        } else if (bridge != nullptr && bridge->island1 == &island) {
            // Both islands find the same bridge, so it is drawn from its island1 alone; otherwise
            // the strips would be doubled. The -1 asks for the bridge's own count at full opacity.
            _GenerateBridgeNodes(*bridge, -1, _GetBridgeTag(pos.x, pos.y, d));
        }
    }
}

void GridRenderer::_GenerateIslandNode(const Island& island, int tag) {
    const bool octo = _grid->GetConfig().nbDirections != 4;
    const engine::Vec2 position = GetPositionFromIsland(island.pos.x, island.pos.y);
    engine::Texture2D* marks = GridMarksTexture();
    // Fits a 64 pixel frame to one cell: a spacing of 80 gives 1.25.
    const float markScale = float(_GetVerticalSpacing()) / float(MARK_SIDE);
    // Marks carry the island's tag, so SetupIsland removes them along with the island.
    auto addMark = [&](EMarkFrame frame, const engine::Color3B& color) {
        engine::Sprite* sprite = engine::Sprite::CreateWithTexture(
            marks, engine::Rect(float(frame * MARK_SIDE), 0, float(MARK_SIDE), float(MARK_SIDE)));
        if (sprite == nullptr) return;
        sprite->SetPosition(position);
        sprite->SetScale(markScale);
        sprite->SetColor(color);
        sprite->SetTag(tag);
        // Above every island sprite, so that all marks draw in one batch after them.
        _islandsNode->AddChild(sprite, 1, tag);
    };

    if (engine::Sprite* base = engine::Sprite::CreateWithSpriteFrameName(IslandFrame(island, octo, false))) {
        base->SetPosition(position);
        base->SetScale(_scale);
        _islandsNode->AddChild(base, 0, tag);
        const BlinkingInfo* info = nullptr;
        for (const BlinkingInfo& entry : _blinkingInfos) {
            // A zero direction means the island itself; entries with another direction belong to
            // its bridges.
            if (entry.island == island.pos && entry.direction == XY::Zero) info = &entry;
        }
        if (info != nullptr) {
            if (engine::Sprite* overlay = engine::Sprite::CreateWithSpriteFrameName(IslandFrame(island, octo, true))) {
                overlay->SetColor(info->color);
                overlay->SetPosition(position);
                overlay->SetScale(_scale);
                _islandsNode->AddChild(overlay, 0, tag);
                // The overlay shows for 0.4 s and hides for 0.25 s while the base does the
                // opposite. Both cycles last 0.65 s, so one picture is visible at a time. The two
                // pairs of durations must be changed together.
                overlay->RunAction(BlinkAction(0.4f, 0.25f, false));
                base->RunAction(BlinkAction(0.25f, 0.4f, true));
            }
            // The closed-off group's hatched ring takes the highlight's red, as the tutorial tells.
            if (info->mark != MARK_NONE)
                addMark(FrameOfMark(info->mark), info->mark == MARK_HATCHED ? info->color : engine::Color3B::WHITE);
        }
    }

    if (kvLabel* label = kvLabel::createWithBMFont("numbers.fnt", std::to_string(island.value))) {
        label->SetPosition(position);
        label->SetScale(_scale);
        _labelsNode->AddChild(label, 0, tag);
    }
}

// A count of -1 draws the bridge as it is; any other count draws that many strips at half opacity,
// as a preview.
void GridRenderer::_GenerateBridgeNodes(const Bridge& bridge, int count, int tag) {
    if (bridge.island1 == nullptr || bridge.island2 == nullptr) return;
    float angle = 0;
    const float length = bridge.GetLengthAndAngle(angle);
    const engine::Vec2 perpendicular = kvMath::GenerateRotationVector(2.0f * PI - (PI / 2.0f + angle));
    engine::Texture2D* texture = engine::TextureCache::Get().AddImage("bridge.png");
    if (texture == nullptr) return;
    // Repeat wrapping lets the strip's rectangle run past the texture's width, so the picture
    // tiles along a long bridge instead of being stretched.
    texture->SetTexParameters(
        {engine::ETexFilter::LINEAR, engine::ETexFilter::LINEAR, engine::ETexWrap::REPEAT, engine::ETexWrap::REPEAT});
    const float stripHeight = float(texture->GetPixelsHigh());
    if (bridge.count < 1) KV_LOG("GridRenderer", "drawing empty bridge?");
    const int n = count == -1 ? bridge.count : count;
    const uint8_t opacity = count == -1 ? 255 : 127;
    if (n < 1) return;
    const float hd = _HDCoef();
    const float c = float(_GetVerticalSpacing());
    // Each strip starts and ends inside the islands' rims rather than at their centres: between
    // neighbouring islands the water shows only a few pixels, and a bridge hidden under the discs
    // could not be told single from double.
    const engine::Vec2 start0 = GetPositionFromIsland(bridge.island1->pos.x, bridge.island1->pos.y);
    const engine::Vec2 end0 = GetPositionFromIsland(bridge.island2->pos.x, bridge.island2->pos.y);
    // Two ends at the same point have no direction; the zero vector avoids normalizing a vector of
    // length 0.
    const engine::Vec2 along = (end0 - start0).Length() > 0 ? (end0 - start0).Normalized() : engine::Vec2::ZERO;
    const float inset = BRIDGE_INSET * c;
    const engine::Vec2 start = start0 + along * inset;
    // With a spacing of 70 and a length of 2 cells, the inset is 21 at each end and the span 140 -
    // 42 = 98.
    const float span = std::max(0.0f, length * c - 2.0f * inset);
    for (int i = 0; i < n; ++i) {
        // The width is divided by hd because SetScale(hd) multiplies it back, so the strip covers
        // exactly the span while its thickness grows with the screen.
        engine::Sprite* strip = engine::Sprite::CreateWithTexture(texture, engine::Rect(0, 0, span / hd, stripHeight));
        if (strip == nullptr) return;
        strip->SetOpacity(opacity);
        // Anchored at the middle of its left edge, the strip begins at its position and turns
        // about that point.
        strip->SetAnchorPoint(engine::Vec2(0, 0.5f));
        engine::Vec2 position = start;
        // Spreads the strips evenly about the centre line. With hd = 1, two strips sit at -8 and
        // +8, three at -16, 0 and 16.
        if (n > 1) position = position + perpendicular * (16.0f * hd * float(i) - 16.0f * hd * float(n - 1) * 0.5f);
        strip->SetPosition(position);
        strip->SetRotation(angle * 180.0f / PI);
        strip->SetScale(hd);
        _bridgesNode->AddChild(strip, 0, tag);
    }
}

// Rebuilds all the faint lines between cells or islands. An early return after the clearing leaves
// the board without lines, which is how GRID_NONE removes them.
void GridRenderer::_CreateGridNode() {
    if (_patternNode == nullptr) return;
    _patternNode->RemoveAllChildrenWithCleanup(true);
    if (_gridType == GRID_NONE || _grid == nullptr) return;
    const LevelConfig& config = _grid->GetConfig();
    if (config.nbDirections <= 1 || _cellSize < 1.0f) return;
    const float thickness = 2.0f / GlobalsCommon::GetPixelPerfectCoef() * _HDCoef();
    engine::Texture2D* texture = engine::TextureCache::Get().AddImage("grid_pattern.png");
    if (texture == nullptr) return;
    texture->SetTexParameters(
        {engine::ETexFilter::LINEAR, engine::ETexFilter::LINEAR, engine::ETexWrap::REPEAT, engine::ETexWrap::REPEAT});
    const XY size = config.size;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const Island* cell = _grid->GetIsland(x + y * size.x);
            if (cell == nullptr) continue;
            // Cells without an island take part only when lines join all cells.
            if (cell->value <= 0 && _gridType != GRID_ALL_CELLS) continue;
            // Half of the directions is enough, as a line seen from its other end runs in the
            // opposite direction. This relies on DirFromIndex keeping opposites in different
            // halves.
            for (int j = 0; j < config.nbDirections / 2; ++j) {
                const XY dir = config.DirFromIndex(j);
                XY target;
                if (_gridType == GRID_ISLANDS) {
                    const Island* island = _grid->FindFirstExistingIslandInDirection(XY(x, y), dir);
                    if (island == nullptr) continue;
                    target = island->pos;
                } else if (_gridType == GRID_ALL_CELLS) {
                    target = XY(x + dir.x, y + dir.y);
                    if (!_grid->IsInside(target)) continue;
                } else {
                    continue;
                }
                const engine::Vec2 a = GetPositionFromIsland(x, y);
                const engine::Vec2 b = GetPositionFromIsland(target.x, target.y);
                const float distance = (b - a).Length();
                // Guards the division by the distance below.
                if (distance <= 0) continue;
                engine::Vec2 v = (b - a) / distance;
                v.y = -v.y;
                const float angle = kvMath::ComputeAngleWithVector100(v);
                engine::Sprite* line = engine::Sprite::CreateWithTexture(texture, engine::Rect(0, 0, distance, thickness));
                if (line == nullptr) continue;
                line->SetOpacity(50);
                line->SetAnchorPoint(engine::Vec2(0, 0.5f));
                line->SetRotation(angle * 180.0f / PI);
                line->SetPosition(a);
                if (_gridType == GRID_ISLANDS) {
                    // Tagged as the bridge it runs under, which hides it: between the planks of
                    // a double bridge it would read as a third.
                    line->SetTag(_GetBridgeTag(x, y, j));
                    // Same rule as in SetupIsland, needed here because new lines start without
                    // regard to bridges already built.
                    line->SetVisible(cell->GetBridgeInDirection(*_grid, dir, _current) == nullptr);
                }
                _patternNode->AddChild(line);
            }
        }
    }
}

void GridRenderer::SetGridType(EGridType type) {
    _gridType = type;
    // Without a tree this does nothing, and the new type takes effect at the next SetupNode.
    _CreateGridNode();
}

// The pointer leads into the vector, so it must not be kept across a call that adds or erases
// entries.
BlinkingInfo* GridRenderer::_GetBlinkingInfo(XY island, XY direction) {
    for (BlinkingInfo& info : _blinkingInfos) {
        if (info.island == island && info.direction == direction) return &info;
    }
    return nullptr;
}

void GridRenderer::_SetBlinkingItem(XY island, XY direction, engine::Color3B color, EBlinkType type,
                                    EBlinkMark mark) {
    if (mark == MARK_AUTO) {
        mark = type == BLINK_ISOLATED ? MARK_HATCHED : type == BLINK_PREVIEW ? MARK_NONE : MARK_DOTS;
    }
    // There is one entry for each island and direction. Setting it again replaces the type too, so
    // clearing by the earlier type no longer removes it.
    if (BlinkingInfo* info = _GetBlinkingInfo(island, direction)) {
        info->color = color;
        info->type = type;
        info->mark = mark;
        return;
    }
    _blinkingInfos.push_back(BlinkingInfo{island, direction, color, type, mark});
}

void GridRenderer::SetBlinkingIsland(XY island, engine::Color3B color, EBlinkType type, EBlinkMark mark) {
    // Stored before the redraw, because SetupIsland reads the list. The redraw shows the player's
    // bridges, not the solution.
    _SetBlinkingItem(island, XY::Zero, color, type, mark);
    SetupIsland(island.x, island.y, false);
}

void GridRenderer::SetBlinkingBridge(XY island, XY direction, engine::Color3B color, EBlinkType type) {
    // The direction must not be zero, or the entry would count as one for the island itself. For a
    // bridge, SetupIsland looks just at whether an entry exists; the colour does not reach the
    // strips.
    _SetBlinkingItem(island, direction, color, type, MARK_NONE);
    SetupIsland(island.x, island.y, false);
}

void GridRenderer::ClearBlinkingInfos(EBlinkType type) {
    std::vector<XY> affected;
    for (auto it = _blinkingInfos.begin(); it != _blinkingInfos.end();) {
        if (type == BLINK_ALL || it->type == type) {
            // An island may have several entries, for itself and its bridges; listing it once
            // saves drawing it repeatedly.
            if (std::find(affected.begin(), affected.end(), it->island) == affected.end()) affected.push_back(it->island);
            it = _blinkingInfos.erase(it);
        } else {
            ++it;
        }
    }
    if (_rootNode == nullptr || _grid == nullptr) return;
    // Redrawn after all the erasing, so that no island is drawn again with an entry about to go.
    for (const XY& cell : affected) {
        // An entry may name a cell that the present grid does not have, for example after a change
        // to a smaller one.
        if (_grid->IsInside(cell)) SetupIsland(cell.x, cell.y, false);
    }
}
