#pragma once
// The tutorial on one fixed 7 x 7 level, run by the play mode: two illustrated intro pages over
// the level solving itself (one deduction a second, in a loop), then four guided actions on
// highlighted islands, each step going on by itself once done, then the level finished freely.
#include <string>

#include "framework/core/kvFSM.h"
#include "framework/core/kvManager.h"

class Grid;
class GridRenderer;

enum ETutoState {
    TUTO_NONE = -1,
    TUTO_INTRO_1 = 0,
    TUTO_INTRO_2 = 1,
    TUTO_UNUSED = 2,
    TUTO_INTRO_EIGHT = 3,
    TUTO_ACTION_EIGHT = 4,
    TUTO_ACTION_THREE = 5,
    TUTO_INTRO_ISOLATED = 6,
    TUTO_ACTION_ISOLATED = 7,
    TUTO_GO_ON = 8,
    TUTO_DONE = 9,
};

class Tutorial : public kvManager, public kvFSM<ETutoState> {
public:
    static constexpr int LEVEL_ID = -99;
    // The demonstration makes one step per this many seconds.
    static constexpr float DEMO_STEP_SECONDS = 1.0f;
    static constexpr float DONE_BOX_DELAY = 2.0f;

    Tutorial() : kvFSM<ETutoState>(TUTO_NONE) {}

    // Builds the tutorial level on `grid` and starts at the first intro page (unless already there).
    void Start(Grid& grid, GridRenderer& renderer);
    void Update(float dt) override;
    void BeginState(ETutoState state) override;
    void UpdateState(ETutoState state, float dt) override;
    void EndState(ETutoState state) override;
    // "next", "closegoon" and "endoftuto", without their "mb:" and "tuto:" prefixes.
    bool UICallback(const char* message);
    // The play mode is leaving: the box goes.
    void Uninstall() override;

    bool IsRunning() const { return GetState() != TUTO_NONE; }

private:
    // The player has a mouse or a keyboard: the texts say drag, click and keys.
    static bool _WithMouseOrKeys();
    void _ShowIntroPage(const char* text1, const char* image1, const char* text2, const char* image2);
    void _Highlight(std::initializer_list<int> cells);
    bool _StepDone(ETutoState state) const;

    Grid* _grid = nullptr;
    GridRenderer* _renderer = nullptr;
    float _demoTimer = 0;
};
