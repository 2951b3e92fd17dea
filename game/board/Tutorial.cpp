/*
 * Drives the lesson as a state machine over the play mode's grid. Entering a state draws its box
 * and highlights; while it lasts, UpdateState either runs the self-solving demonstration or asks
 * _StepDone whether the requested move is on the grid; leaving it takes the box down. Steps with a
 * button go on through UICallback, the guided ones by themselves. Start hands over the grid and
 * renderer that the other methods share, so until then those methods find null and skip that work.
 */
#include "game/board/Tutorial.h"

#include "framework/core/kvInput.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvLoc.h"
#include "framework/online/kvAnalytics.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvUILayout.h"
#include "game/model/Grid.h"
#include "game/board/GMGame.h"
#include "game/board/GridRenderer.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/kvInterface.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"
#include "game/SpanGame.h"
#include "game/TextIds.h"

namespace {

// A label reports its content size unscaled, so widths handed to it are divided by this factor and
// heights read from it are multiplied by it.
constexpr float TEXT_SCALE = 0.406f;

// The tutorial level: 7 x 7, two bridges a pair, four directions; its solution bridges.
const int LEVEL[] = {2, 0, 6, 0, 1, 2, 0, 2, 2, 2, 0, 2, 2, 2, 2, 2, 2, 4, 2, 2, 4, 2, 6, 2, 1,
                     2, 2, 2, 4, 2, 2, 4, 5, 4, 2, 5, 4, 5, 6, 2, 5, 6, 2, 6, 1};

GMGame* Play() { return GMGame::Get; }

// The unit of the intro pages' wrap width. Without a language table, or when the letter measures
// zero, 40 stands in so that the width stays positive: 5 * 40 / 0.406 gives lines of about 493
// label units, drawn 200 wide.
float ReferenceLetterWidth() {
    const float width = kvLoc::Get != nullptr ? kvLoc::Get->GetLetterWidth(char32_t(128)) : 0.0f;
    return width > 0 ? width : 40.0f;
}

}  // namespace

void Tutorial::Start(Grid& grid, GridRenderer& renderer) {
    _grid = &grid;
    _renderer = &renderer;
    // The array holds five ints per bridge, the two end cells and the count, so its 45 ints make
    // nine bridges. A number added or dropped alone would shift every record after it.
    grid.ManualInit(LevelConfig(XY(7, 7), 2, 4), LEVEL, int(sizeof LEVEL / sizeof LEVEL[0] / 5));
    if (GetState() == TUTO_INTRO_1) {
        BeginState(TUTO_INTRO_1);  // the level was rebuilt under the page shown
    } else {
        SetState(TUTO_INTRO_1);
    }
    if (kvAnalytics::Get != nullptr) kvAnalytics::Get->TutorialBegin();
}

void Tutorial::Update(float dt) { UpdateFSM(dt); }

// The box is shared with the rest of the game, so it is hidden only while a tutorial state owns
// it.
void Tutorial::Uninstall() {
    if (GetState() != TUTO_NONE) MenuWidgets::HideBox();
}

// Takes a flat list of x, y pairs: {5, 6, 5, 4, 2, 6} marks (5,6), (5,4) and (2,6). A last value
// without its partner is ignored. Marks add up until BeginState clears them.
void Tutorial::_Highlight(std::initializer_list<int> cells) {
    if (_renderer == nullptr) return;
    for (const int* c = cells.begin(); c + 1 < cells.end(); c += 2)
        _renderer->SetBlinkingIsland(XY(c[0], c[1]), kvInterface::TextHighlightColorBlue, BLINK_TUTORIAL);
}

// Stacks text, image, text, image downwards in one node, lets a layout fit that node to the free
// part of the screen, then hands it to the box so that both slide and vanish together.
void Tutorial::_ShowIntroPage(const char* text1, const char* image1, const char* text2, const char* image2) {
    const std::string next = MenuWidgets::Text(TextIds::NEXT);
    engine::Node* box = MenuWidgets::ShowBox("", next.c_str(), "mb:tuto:next", nullptr, nullptr, true, false, 0);
    auto* ln = kvUILayoutableNode::create("ln");
    const float lineWidth = 5 * ReferenceLetterWidth() / TEXT_SCALE;
    // The top edge of the next item. Items hang from their top centre, so each one lowers y by its
    // drawn height plus a gap: a text 100 units high takes 40.6 + 10, and the next item starts at
    // -50.6.
    float y = 0;
    auto addText = [&](const char* id) {
        kvLabel* label = kvLabel::create(MenuWidgets::Text(id), engine::ETextHAlignment::CENTER, lineWidth);
        if (label == nullptr) return;
        label->SetScale(TEXT_SCALE);
        label->SetAnchorPoint(engine::Vec2(0.5f, 1));
        label->SetPositionY(y);
        ln->AddChild(label);
        y -= label->GetContentSize().height * TEXT_SCALE + 10;
    };
    auto addImage = [&](const char* frame) {
        // A picture missing from the atlas is left out and takes no room, so the text below moves
        // up.
        if (!engine::SpriteFrameCache::Get().HasSpriteFrame(frame)) return;
        engine::Sprite* image = engine::Sprite::CreateWithSpriteFrameName(frame);
        image->SetAnchorPoint(engine::Vec2(0.5f, 1));
        image->SetPositionY(y);
        ln->AddChild(image);
        y -= image->GetContentSize().height + 20;
    };
    addText(text1);
    addImage(image1);
    addText(text2);
    addImage(image2);
    // BeginState has just switched interactions on, so this has to come after it; the next state's
    // BeginState switches them on again.
    if (Play() != nullptr) Play()->SetInteractions(false);
    // Placed once against the whole screen, then carried by the box as it slides.
    engine::Node* parent = Play() != nullptr ? static_cast<engine::Node*>(Play()) : box;
    if (parent == nullptr) return;
    parent->AddChild(ln, 50);
    ln->SetPositionY(engine::Director::Get().GetWinSize().height / 2);
    // The page takes 90 % of the height above a tenth of it, or, where the "Next" button reaches
    // higher (a landscape screen, whose ad banner is tall), the room between the button and the top.
    float bottom = 0.1f, height = 0.9f;
    // Stays null when there is no box or no such button, and the page then keeps its default room.
    auto* nextButton = box != nullptr ? dynamic_cast<StageButton*>(box->GetChildByName("stageb1")) : nullptr;
    if (nextButton != nullptr && nextButton->item != nullptr && kvGraphics::Get != nullptr && kvGraphics::Get->_safeSize.height > 0) {
        // The box rests on the bottom of the frame: its own y are the screen's.
        const float top = nextButton->GetPositionY() + nextButton->GetScaleY() * nextButton->item->GetContentSize().height * 0.5f;
        const float safeHeight = kvGraphics::Get->_safeSize.height;
        // The button's top as a fraction of the safe height, plus a 2 % gap. With the top 300
        // above the origin and a safe height of 1000 this is 0.32: the page then gets a height of
        // 0.66 and ends at 0.98, leaving 2 % at the top as well.
        const float above = (top - kvGraphics::Get->_safeOrigin.y) / safeHeight + 0.02f;
        if (above > bottom) {
            bottom = above;
            // The floor of a tenth keeps the height positive however high the button reaches.
            height = std::max(0.1f, 0.98f - above);
        }
    }
    ln->SetLayout(kvUILayout::create("onscreen", engine::Vec2(0.5f, bottom + height / 2), engine::Vec2(0.5f, 0.5f),
                                     engine::Size(-1, height), engine::Size(0.9f, -1)),
                  KVORIENTATION_BOTH);
    if (box != nullptr && parent != box) {
        // Read while the node still hangs from the play mode, since its position means something
        // else in the box's frame.
        const engine::Vec2 world = parent->ConvertToWorldSpace(ln->GetPosition());
        // Held while it moves from one parent to the other.
        const engine::RefPtr<kvUILayoutableNode> moving(ln);
        ln->RemoveFromParentAndCleanup(false);
        // From here on the box carries it: no layout may place it again.
        ln->RemoveLayouts();
        ln->relayoutOnResolutionChange = false;
        box->AddChild(ln, 12);
        // The page is as tall as the screen: its "Next" stays drawn above it, where it is pressed.
        for (const char* name : {"stageb1", "stageb2"}) {
            if (engine::Node* button = box->GetChildByName(name)) box->ReorderChild(button, 13);
        }
        // The box starts below the screen: keep the page where the layout put it, in the box's frame.
        ln->SetPosition(world - engine::Vec2(0, engine::Director::Get().GetWinSize().height - box->GetContentSize().height));
    }
}

bool Tutorial::_WithMouseOrKeys() { return kvInput::Get != nullptr && kvInput::Get->_mouseOrKeysSeen; }

// Each state starts from the same ground, with interactions on and the tutorial's highlights gone,
// so a case only states what differs. Other highlight types are left alone.
void Tutorial::BeginState(ETutoState state) {
    if (Play() != nullptr) Play()->SetInteractions(true);
    if (_renderer != nullptr) _renderer->ClearBlinkingInfos(BLINK_TUTORIAL);
    // Named strings, because ShowBox is given raw pointers into them.
    const std::string next = MenuWidgets::Text(TextIds::NEXT), ok = MenuWidgets::Text(TextIds::OK);
    // A step's box rests at the top: the board moves into the room below it, so that the islands
    // the box names are not under it.
    auto box = [](const char* id, const char* button, const char* message, float delay = 0) {
        // With a null button and message the box offers nothing to press, and the step ends only
        // when _StepDone sees the move on the grid.
        engine::Node* shown =
            MenuWidgets::ShowBox(MenuWidgets::Text(id), button, message, nullptr, nullptr, false, false, delay);
        if (Play() != nullptr) Play()->MakeRoomBelow(shown);
    };
    switch (state) {
        case TUTO_INTRO_1:
            if (Play() != nullptr) Play()->ShowStageButtons(false);
            // The first deduction comes a full step after the page opens. The second page does not
            // reset the timer, so the demonstration runs on across both.
            _demoTimer = 0;
            _ShowIntroPage(TextIds::INTRO_1, "img/tuto1.png", TextIds::INTRO_1_2, "img/tuto2.png");
            break;
        case TUTO_INTRO_2:
            _ShowIntroPage(TextIds::INTRO_3, "img/tuto_cross.png", TextIds::INTRO_3_2, "img/tuto_isolated.png");
            break;
        case TUTO_INTRO_EIGHT:
            // Removes what the demonstration drew, so that the player starts from an empty board.
            if (_grid != nullptr) _grid->ClearBridges(false);
            _Highlight({2, 2});
            box(TextIds::INTRO_8NB, next.c_str(), "mb:tuto:next");
            break;
        case TUTO_ACTION_EIGHT:
            // The centre (2,2) and the four islands it must be joined to.
            _Highlight({2, 2, 0, 2, 2, 0, 4, 2, 2, 4});
            box(_WithMouseOrKeys() ? TextIds::ACTION_8NB_KEYS : TextIds::ACTION_8NB, nullptr, nullptr);
            break;
        case TUTO_ACTION_THREE:
            _Highlight({5, 6, 5, 4, 2, 6});
            box(TextIds::ACTION_3, nullptr, nullptr);
            break;
        case TUTO_INTRO_ISOLATED:
            _Highlight({6, 2, 4, 2, 6, 0});
            box(TextIds::INTRO_ISOLATED, next.c_str(), "mb:tuto:next");
            break;
        case TUTO_ACTION_ISOLATED:
            _Highlight({6, 2, 4, 2});
            box(TextIds::ACTION_ISOLATED, nullptr, nullptr);
            break;
        case TUTO_GO_ON:
            if (Play() != nullptr) Play()->ShowStageButtons(true);
            box(_WithMouseOrKeys() ? TextIds::GO_ON_KEYS : TextIds::GO_ON, ok.c_str(), "mb:tuto:closegoon");
            break;
        case TUTO_DONE:
            box(TextIds::TUTO_DONE, ok.c_str(), "mb:tuto:endoftuto", DONE_BOX_DELAY);
            break;
        default:
            break;
    }
    // Comes last, so that the picture is rebuilt with this state's highlights and after the board
    // has been given its room.
    if (_grid != nullptr && _renderer != nullptr) _renderer->SetupNode(*_grid, false);
}

// Judges the grid as it stands, not the moves made, so the order in which the player draws the
// bridges does not matter. States that wait for a button fall to the default and never finish
// here.
bool Tutorial::_StepDone(ETutoState state) const {
    if (_grid == nullptr) return false;
    Grid& grid = *_grid;
    switch (state) {
        case TUTO_ACTION_EIGHT: {
            Island* centre = grid.GetIsland(XY(2, 2));
            if (centre == nullptr) return false;
            for (XY d : {XY(1, 0), XY(0, 1), XY(-1, 0), XY(0, -1)}) {
                const Bridge* bridge = centre->GetBridgeInDirection(grid, d, true);
                if (bridge == nullptr || bridge->count != 2) return false;
            }
            return true;
        }
        // Counts the directions that hold a bridge, whatever its count: one up and one to the left
        // give 2 and pass, while a single double bridge gives 1 and does not.
        case TUTO_ACTION_THREE: {
            Island* island = grid.GetIsland(XY(5, 6));
            if (island == nullptr) return false;
            int directions = 0;
            for (XY d : {XY(1, 0), XY(0, 1), XY(-1, 0), XY(0, -1)})
                directions += island->GetBridgeInDirection(grid, d, true) != nullptr;
            return directions == 2;
        }
        case TUTO_ACTION_ISOLATED: {
            Island* island = grid.GetIsland(XY(6, 2));
            if (island == nullptr) return false;
            const Bridge* bridge = island->GetBridgeInDirection(grid, XY(-1, 0), true);
            // The bridge to the left must end at (4,2); whether it is single or double makes no
            // difference.
            return bridge != nullptr && bridge->GetOther(*island) != nullptr &&
                   bridge->GetOther(*island)->pos == XY(4, 2);
        }
        case TUTO_GO_ON:
            return grid.IsCompleted();
        default:
            return false;
    }
}

void Tutorial::UpdateState(ETutoState state, float dt) {
    if (state >= TUTO_INTRO_1 && state <= TUTO_UNUSED) {
        if (_grid == nullptr) return;
        _demoTimer += dt;
        if (_demoTimer > DEMO_STEP_SECONDS) {
            // The player's bridges only, never their totals: the play mode must not take the
            // demonstration for a solved level.
            bool solved = false;
            const bool stepped = _grid->ResolveOneStep(solved, nullptr);
            // The level is solved and no step is left, so the player's bridges are cleared and the
            // demonstration starts over.
            if (!stepped && solved) _grid->ClearBridges(false);
            if (_renderer != nullptr) _renderer->SetupNode(*_grid, false);
            // Subtracting keeps the remainder: a step taken at 1.03 s leaves 0.03, so the pace
            // does not drift with the frame rate. At most one step is made per update.
            _demoTimer -= DEMO_STEP_SECONDS;
        }
        return;
    }
    // Relies on the order of ETutoState: each guided step is followed directly by the state that
    // comes after it.
    if (_StepDone(state)) SetState(ETutoState(state + 1));
}

void Tutorial::EndState(ETutoState state) {
    (void)state;
    MenuWidgets::HideBox();
}

// Returns true when the message was one of the tutorial's. A null message reads as empty and
// matches none.
bool Tutorial::UICallback(const char* message) {
    const std::string m = message != nullptr ? message : "";
    if (m == "next") {
        const ETutoState state = GetState();
        // The second page names its successor because adding one would land on TUTO_UNUSED; later
        // states simply add one, such as 3 to 4.
        SetState(state == TUTO_INTRO_1 ? TUTO_INTRO_2 : state == TUTO_INTRO_2 ? TUTO_INTRO_EIGHT : ETutoState(state + 1));
        return true;
    }
    // Only the box goes: the state stays TUTO_GO_ON, so UpdateState keeps watching for the
    // completed level.
    if (m == "closegoon") {
        if (Play() != nullptr) Play()->ShowStageButtons(true);
        MenuWidgets::HideBox();
        return true;
    }
    if (m == "endoftuto") {
        MenuWidgets::HideBox();
        SetState(TUTO_NONE);
        // Remembered, so that Play offers the tutorial no more.
        if (SaveLegacy::Get != nullptr && !SaveLegacy::Get->tutorialDone) {
            SaveLegacy::Get->tutorialDone = true;
            SaveLegacy::Get->SaveGame();
        }
        if (kvAnalytics::Get != nullptr) kvAnalytics::Get->TutorialComplete();
        Pack* first = Packs::GetPack(0);
        bool perfect = false;
        // A player who has already completed a level of the first pack returns to the menu; a
        // newcomer goes straight into that pack's first level.
        if (first != nullptr && first->GetNbCompletedLevels(perfect) > 0) {
            if (kvGame::Get != nullptr) kvGame::Get->SetGameModeId(SpanGame::GAMEMODE_MAINMENU);
        } else {
            GMGame::LaunchLevel(0, 0);
        }
        return true;
    }
    return false;
}
