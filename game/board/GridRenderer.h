#pragma once
// Draws a Grid as scene nodes: island sprites with their numbers, the player's bridges as tiled
// strips, faint guide lines, blinking highlights and half-transparent bridge previews. Also maps
// grid cells to positions in the root node's space and back, for turning touches into cells.
// Redraws are local: one island's sprites, label and outgoing bridges share tags and are rebuilt
// together.
//
// Every island state and every highlight carries a shape as well as a colour, so that players who
// cannot tell red from green can still read the board: the island pictures show the state (a
// second ring when satisfied, a notched edge when over-full), and the renderer adds only the
// highlights' marks (a ring of dots, a corner cross, a hatched ring), all clear of the number.
#include <utility>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/base/Types.h"
#include "game/model/Grid.h"

namespace engine {
class Sprite;
class Texture2D;
}

enum EBlinkType {
    BLINK_ALL = -1,  // ClearBlinkingInfos only
    BLINK_HINT = 0,
    BLINK_TUTORIAL = 1,
    BLINK_PREVIEW = 2,
    BLINK_ISOLATED = 3,
};

enum EGridType {
    GRID_NONE = 0,
    GRID_ALL_CELLS = 1,
    GRID_ISLANDS = 2,
};

// The shape drawn over a highlighted island, beside its blinking colour.
enum EBlinkMark {
    MARK_AUTO = -1,  // from the highlight's type
    MARK_NONE = 0,
    MARK_DOTS = 1,     // solver hint, tutorial pointer: a ring of dots
    MARK_CROSS = 2,    // a wrong bridge's islands
    MARK_HATCHED = 3,  // the isolated group: a hatched ring
};

struct BlinkingInfo {
    XY island;
    XY direction;  // XY::Zero for an island highlight, else the preview's direction
    engine::Color3B color;
    EBlinkType type = BLINK_HINT;
    EBlinkMark mark = MARK_NONE;
};

class GridRenderer {
public:
    // Overlay colours of the highlights.
    static constexpr engine::Color3B ISOLATED_COLOR{170, 0, 0};

    GridRenderer() = default;
    ~GridRenderer();
    GridRenderer(const GridRenderer&) = delete;
    GridRenderer& operator=(const GridRenderer&) = delete;

    // Builds (first call) or rebuilds the picture for `grid` and returns the root node, which the
    // caller adds to its layer. Also the relayout after a resize: the cell size follows the safe
    // area, and the root node is placed at the safe area's origin.
    engine::Node* SetupNode(Grid& grid, bool showSolution);
    // Out-of-range cells log "invalid GetIsland(%d/%d,%d/%d)" and draw nothing.
    void SetupIsland(int x, int y, bool showSolution);
    void SetupIsland(Island& island, bool showSolution);
    void SetGridType(EGridType type);
    EGridType GetGridType() const { return _gridType; }
    // The tutorial's grid is drawn 15% smaller, leaving room for its text (next SetupNode).
    void SetTutorialLayout(bool tutorial) { _tutorialLayout = tutorial; }

    // Centre of a cell, in the root node's space.
    engine::Vec2 GetPositionFromIsland(int x, int y) const;
    // The cell record under a position of the root node's space (water cells too), or null
    // outside the grid or before a grid with a cell size is drawn.
    Island* GetIslandFromPosition(const engine::Vec2& position, XY* cell = nullptr) const;

    void SetBlinkingIsland(XY island, engine::Color3B color, EBlinkType type, EBlinkMark mark = MARK_AUTO);
    // `island` must be the pair's island1 (smaller x + 100 * y).
    void SetBlinkingBridge(XY island, XY direction, engine::Color3B color, EBlinkType type);
    void ClearBlinkingInfos(EBlinkType type);
    const std::vector<BlinkingInfo>& GetBlinkingInfos() const { return _blinkingInfos; }

    // The keyboard's cursor: a square of corner brackets around the island's cell, white edged in
    // black so that it reads on every island state and every background.
    void SetCursor(const XY& cell, bool shown);
    bool IsCursorShown() const { return _cursorShown; }
    // The no-bridge marks: a small cross in the middle of each pair's line.
    void SetNoBridgeMarks(const std::vector<std::pair<XY, XY>>& pairs);
    const XY& GetCursor() const { return _cursor; }

    engine::Node* GetRootNode() const { return _rootNode; }
    engine::Node* GetIslandsNode() const { return _islandsNode; }
    engine::Node* GetBridgesNode() const { return _bridgesNode; }
    engine::Node* GetLabelsNode() const { return _labelsNode; }
    engine::Node* GetPatternNode() const { return _patternNode; }

    void _SetBlinkingItem(XY island, XY direction, engine::Color3B color, EBlinkType type, EBlinkMark mark);
    BlinkingInfo* _GetBlinkingInfo(XY island, XY direction);
    static int _GetIslandTag(int x, int y) { return x + 100 * y; }
    int _GetBridgeTag(int x, int y, int d) const;
    float _GetScale() const { return _scale; }
    float _GetCellSize() const { return _cellSize; }
    // The cell size truncated, never below 1 so that nothing divides by it.
    int _GetVerticalSpacing() const;
    int _GetHorizontalSpacing() const { return _GetVerticalSpacing(); }
    static float _HDCoef();
    int _GetStartX() const;
    int _GetStartY() const;

    // The root node tells us when it goes, so that no pointer outlives its nodes.
    void _OnRootDestroyed();

private:
    void _GenerateIslandNode(const Island& island, int tag);
    void _GenerateBridgeNodes(const Bridge& bridge, int count, int tag);
    void _CreateGridNode();
    void _PlaceCursor();
    void _DrawNoBridgeMarks();
    static engine::Size _SafeSize();

    float _scale = 1.0f;
    float _cellSize = 0.0f;
    engine::Node* _rootNode = nullptr;
    engine::Node* _islandsNode = nullptr;
    engine::Node* _bridgesNode = nullptr;
    engine::Node* _labelsNode = nullptr;
    engine::Node* _patternNode = nullptr;
    engine::Node* _cursorNode = nullptr;
    engine::Node* _noBridgeNode = nullptr;
    std::vector<std::pair<XY, XY>> _noBridge;
    XY _cursor;
    bool _cursorShown = false;
    Grid* _grid = nullptr;
    EGridType _gridType = GRID_ISLANDS;
    // Which bridges are drawn: the player's (true) or the solution's.
    bool _current = true;
    bool _tutorialLayout = false;
    std::vector<BlinkingInfo> _blinkingInfos;
};

// Forever: show, wait `shown`, hide, wait `hidden` (or hidden first when `startHidden`).
engine::Action* BlinkAction(float shown, float hidden, bool startHidden);

// The marks' texture (a ring of dots, a cross, a hatched ring, the undo and redo arrows side by
// side), made once and kept by the texture cache.
engine::Texture2D* GridMarksTexture();
// The undo and redo arrows of that texture as sprite frames under these names (once), so that
// the board's buttons batch with its marks.
extern const char* const UNDO_FRAME_NAME;
extern const char* const REDO_FRAME_NAME;
void AddBoardSpriteFrames();
