/*
 * Runs one level on screen, from its launch to the box that offers the next. The chosen level sits
 * in static fields; _LaunchLevel builds the grid from them, puts back bridges kept from an earlier
 * visit and enters GS_PLAYING. Touches, mouse, keys and button messages then end in a few methods
 * that change the grid, keep the undo and redo lists in step and tell the renderer. Update polls
 * the gestures, notices a completed grid, records the result and moves on through the animation, a
 * possible ad and the completion box. Board changes reach the disk with a delay, so leaving the
 * mode has to flush them.
 */
#include "game/board/GMGame.h"
#include "game/board/BoardKeys.h"
#include "game/board/HintReason.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/platform/Director.h"
#include "engine/platform/EventDispatcher.h"
#include "engine/platform/EventListener.h"
#include "engine/scene/LayerColor.h"
#include "engine/base/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/platform/View.h"
#include "framework/core/kvAudio.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvInput.h"
#include "framework/core/kvLoc.h"
#include "framework/online/kvAnalytics.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvUI.h"
#include "framework/ui/kvUILayout.h"
#include "framework/ui/kvUIPopup.h"
#include "game/model/PlayerBoard.h"
#include "game/model/kvRandom.h"
#include "game/online/Ads.h"
#include "game/GlobalsCommon.h"
#include "game/SpanGame.h"
#include "game/TextIds.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"
#include "game/Sounds.h"
#include "game/menus/MenuPage.h"
#include "game/menus/MsgBox.h"
#include "game/menus/kvInterface.h"

namespace {

constexpr const char* kTag = "GMGame";

int ActiveTouches() {
    engine::View* view = engine::Director::Get().GetView();
    return view != nullptr ? int(view->GetAllTouches().size()) : 0;
}

// The buttons of a message box over the board (the tutorial's steps keep boxes open while the
// player plays) take the touches that begin on them: a press meant for "Next" or "OK" must not
// also build a bridge in the water below.
bool OnMessageBoxButton(const engine::Vec2& world) {
    engine::Node* root = kvGame::Get != nullptr ? kvGame::Get->GetScene() : nullptr;
    if (root == nullptr) return false;
    for (engine::Node* box : root->GetChildren()) {
        // Boxes are looked up by node name among the scene's direct children, and both names
        // count, so a press on a button of either kind is kept from the board.
        if (box->GetName() != MsgBox::NODE_NAME && box->GetName() != MsgBox::LEAVING_NAME) continue;
        for (const char* name : {"stageb1", "stageb2"}) {
            engine::Node* button = box->GetChildByName(name);
            if (button == nullptr) continue;
            engine::Rect rect;
            kvGraphics::ComputeBoundingBoxRecursively(button, rect, true);
            if (rect.ContainsPoint(world)) return true;
        }
    }
    return false;
}

// A finger down, or a gesture still on the list: a tap that pressed a button ends (and is lifted)
// before the frame reads it, and must not reach the board as well.
bool FingerInFlight() { return ActiveTouches() > 0 || (kvInput::Get != nullptr && kvInput::Get->GetGestureCount() > 0); }

// Sends a button's message the way every button does: through the game, which plays its click.
void SendUIMessage(const std::string& message, kvUIType type) {
    // The game is the second choice, taken when there is no kvUI; with neither, the message is
    // dropped.
    if (kvUI::Get != nullptr) {
        kvUI::Get->UICallback(message, type);
    } else if (kvGame::Get != nullptr) {
        kvGame::Get->UICallback(message, type);
    }
}

}  // namespace

// ---- DistancePointSegment ----

float DistancePointSegment(const engine::Vec2& p, const engine::Vec2& a, const engine::Vec2& b, bool* onSegment,
                           bool failOutside) {
    // Projects p onto the line through a and b, with t = 0 at a and t = 1 at b. For a = (0, 0), b
    // = (10, 0) and p = (4, 3), t is 40 / 100 = 0.4, the nearest point is (4, 0) and the result 3.
    // For p = (13, 4), t is 1.3: the result is -1 with failOutside, otherwise the distance to b,
    // which is 5.
    const engine::Vec2 ab = b - a;
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
    if (lengthSquared <= 0.001f) KV_LOG(kTag, "kvmath::distpointseg");
    // When a and b coincide there is no direction to project on: t stays 0, which avoids the
    // division and gives the distance to a, reported as on the segment.
    const float t = lengthSquared > 0 ? (ab.x * (p.x - a.x) + ab.y * (p.y - a.y)) / lengthSquared : 0.0f;
    engine::Vec2 nearest;
    bool on = false;
    if (t < 0) {
        if (failOutside) {
            if (onSegment) *onSegment = false;
            return -1;
        }
        nearest = a;
    } else if (t > 1) {
        if (failOutside) {
            if (onSegment) *onSegment = false;
            return -1;
        }
        nearest = b;
    } else {
        on = true;
        nearest = a + ab * t;
    }
    if (onSegment) *onSegment = on;
    return (p - nearest).Length();
}

// Here the fourth argument is failOutside; in the overload above, that place belongs to the result
// pointer, which may be null.
float DistancePointSegment(const engine::Vec2& p, const engine::Vec2& a, const engine::Vec2& b, bool failOutside) {
    return DistancePointSegment(p, a, b, nullptr, failOutside);
}

// ---- EOLAnim ----

void EOLAnim::Show(engine::Node* parent) {
    // A second Show replaces the label of the first one, so two never overlap.
    Clear();
    if (parent == nullptr) return;
    std::string font = "fonts/eu.fnt";
    std::string text = "LevelCompleted";
    // Without the localisation, the text id itself is shown in the default font.
    if (kvLoc::Get != nullptr) {
        font = kvLoc::GetLanguageFont(kvLoc::Get->GetLanguage());
        text = kvLoc::Get->GetText("LevelCompleted");
    }
    kvUILayoutableLabel* label = kvUILayoutableLabel::createWithBMFont(font, text);
    if (label == nullptr) return;
    _label.Reset(label);
    parent->AddChild(label, 100);
    // Centred in the safe area, 80% of its width.
    label->AddLayout(kvUILayout::create("onscreen", engine::Vec2(0.5f, 0.5f), engine::Vec2(0.5f, 0.5f),
                                        engine::Size(0.8f, -1), engine::Size(-1, -1), 0, 255),
                     KVORIENTATION_BOTH);

    for (int i = 0; i < label->GetStringLength(); ++i) {
        engine::Sprite* letter = label->GetLetter(i);
        if (letter == nullptr) continue;
        const float r = kvRandom::Global->ExtractFraction();
        letter->SetOpacity(0);
        letter->SetScale(0.2f);
        // The final place is read before the letter is lifted 300 units above it, because MoveTo
        // below needs it as its target. A letter waits up to half a second by its random share,
        // lands and turns green within 0.9 seconds, rests for 1.5 and fades in 0.25. That is 2.65
        // seconds plus the wait; a launch in the meantime clears the label, finished or not.
        const engine::Vec2 place = letter->GetPosition();
        letter->SetPosition(place + engine::Vec2(0, 300));
        letter->RunAction(engine::Sequence::Create(
            engine::DelayTime::Create(r * 0.5f),
            engine::Spawn::Create(engine::FadeIn::Create(0.45f), engine::ScaleTo::Create(0.2f, 1.0f),
                                  engine::Sequence::Create(engine::DelayTime::Create(0.4f),
                                                           engine::TintTo::Create(0.5f, kvInterface::TextHighlightColorGreen)),
                                  engine::EaseInOut::Create(engine::MoveTo::Create(0.5f, place), 2.0f)),
            engine::DelayTime::Create(1.5f), engine::FadeOut::Create(0.25f)));
    }
    if (Sounds::Get != nullptr) {
        Sounds::Get->Play(SOUND_EOL);
    } else if (kvAudio::Get != nullptr) {
        kvAudio::Get->Play("eol", false);
    }
}

// Does nothing when no label is shown, so Show, _LaunchLevel, Uninstall and the destructor can all
// call it without asking first. The label leaves its parent before the pointer lets go of it.
void EOLAnim::Clear() {
    if (!_label) return;
    _label->RemoveFromParentAndCleanup(true);
    _label.Reset();
}

// ---- GMGame ----

GMGame* GMGame::Get = nullptr;
// The choice of level is static so that it can be made while no GMGame exists yet; the mode reads
// it once it is installed. -1 means that none was chosen.
int GMGame::_id_pack = -1;
int GMGame::_id_level = -1;
bool GMGame::_packSolvedAtLaunch = false;
InterstitialHook GMGame::interstitial;
OutsidePuzzle GMGame::_outside;
// Each instance takes the next number, which lets a late ad callback tell whether it still belongs
// to the current one.
unsigned GMGame::_nextSerial = 1;

// A second instance is logged but accepted: it takes over Get, and the older one then leaves Get
// alone when it is destroyed.
GMGame::GMGame() : kvFSM<GameState>(GS_NONE), _serial(_nextSerial++) {
    if (Get != nullptr) KV_LOG(kTag, "already existing singleton");
    Get = this;
    AddManager(&_tutorial);
}

GMGame::~GMGame() {
    // The listeners' callbacks hold this pointer, so they must be gone before the object is. After
    // an Uninstall there is nothing left to remove and the call does nothing.
    _RemoveKeys();
    _eolAnim.Clear();
    if (Get == this) Get = nullptr;
}

// Stores the choice first, then acts on it in one of two ways: an installed mode rebuilds its
// board at once, otherwise the game is asked to switch to this mode, whose Install ends in
// _LaunchLevel.
void GMGame::LaunchLevel(int pack, int level) {
    _id_pack = pack;
    _id_level = level;
    _packSolvedAtLaunch = false;
    if (pack >= 0 && pack < int(Packs::_packs.size()) && Packs::_packs[size_t(pack)] != nullptr) {
        bool perfect = false;
        Pack& played = *Packs::_packs[size_t(pack)];
        // Taken before the level is played, so its own result cannot count. It stays false for a
        // pack id outside the list, and _Next and _PreviousLevel leave it as it was.
        _packSolvedAtLaunch = played.GetNbCompletedLevels(perfect) >= played.nbLevels;
    }
    if (Get != nullptr && Get->IsInstalled()) {
        Get->_LaunchLevel();
    } else if (kvGame::Get != nullptr) {
        kvGame::Get->SetGameModeId(SpanGame::GAMEMODE_GAME, nullptr);
    }
}

void GMGame::LaunchPuzzle(const OutsidePuzzle& puzzle) {
    // Copied before LaunchLevel, which may build the board from _outside right away.
    _outside = puzzle;
    LaunchLevel(OUTSIDE_PACK, 0);
}

// True when both ids point at a real entry. Callers ask this before they index Packs::_packs or a
// save by level, so the range tests have to come before the element is touched.
bool GMGame::_IsRecordableLevel(int pack, int level) {
    if (pack < 0 || pack >= int(Packs::_packs.size()) || Packs::_packs[size_t(pack)] == nullptr) return false;
    return level >= 0 && level < Packs::_packs[size_t(pack)]->nbLevels;
}

void GMGame::Install() {
    kvGameMode::Install();
    // Set by UICallback on the way to the menu. Left standing, it would stop Update from going
    // past GS_COMPLETED on the next visit.
    _leaving = false;
    if (kvAudio::Get != nullptr) {
        for (const char* sound : {"bridge", "eol"}) {
            if (kvAudio::Get->_files.count(sound) == 0) kvAudio::Get->Preload(sound);
        }
    }
    GlobalsCommon::AddBackground(this, false);
    _layer = engine::Node::Create();
    AddChild(_layer);
    // The board sits in a frame of its own, which a box resting at the top shrinks into the room
    // below it while the renderer keeps placing the board in the frame as before.
    _boardFrame = engine::Node::Create();
    _layer->AddChild(_boardFrame);
    // This is the node the frame keeps. Later calls of SetupNode refresh the board and do not add
    // what they return.
    _boardFrame->AddChild(_renderer.SetupNode(_grid, false));
    _CreateTopSection();

    // Keyboard play: the cursor, bridges from it, and the buttons' keys.
    auto* keys = engine::EventListenerKeyboard::Create();
    _keys.Reset(keys);
    // The callbacks receive a plain Event; one that is not a keyboard event counts as having no
    // modifiers.
    auto modifiersOf = [](engine::Event* event) {
        auto* keyboard = dynamic_cast<engine::EventKeyboard*>(event);
        return keyboard != nullptr ? keyboard->GetModifiers() : 0;
    };
    keys->onKeyPressed = [this, modifiersOf](engine::EKeyCode key, engine::Event* event) {
        _OnKey(key, true, modifiersOf(event));
    };
    keys->onKeyReleased = [this, modifiersOf](engine::EKeyCode key, engine::Event* event) {
        _OnKey(key, false, modifiersOf(event));
    };
    // The listener is registered by priority and tied to no node, so removing the layer does not
    // remove it: _RemoveKeys has to, through the pointer kept in _keys.
    engine::Director::Get().GetEventDispatcher().AddEventListenerWithFixedPriority(keys, 1);
    // The right mouse button drags marks, as the left one drags bridges.
    auto* mouse = engine::EventListenerMouse::Create();
    _mouse.Reset(mouse);
    mouse->onMouseDown = [this](engine::EventMouse* e) {
        if (e->GetMouseButton() != engine::EventMouse::EMouseButton::RIGHT) return;
        _rightDown = true;
        _rightStart = e->GetLocation();
    };
    mouse->onMouseUp = [this](engine::EventMouse* e) {
        // A release without a press seen here, such as one that began before the listener existed,
        // is ignored.
        if (e->GetMouseButton() != engine::EventMouse::EMouseButton::RIGHT || !_rightDown) return;
        _rightDown = false;
        // Tested at the release: a drag that began in play but ends after the level was completed,
        // or under a box, leaves no mark.
        if (GetState() != GS_PLAYING || !_interactionsEnabled || MsgBox::IsOpen()) return;
        Island* from = nullptr;
        Island* to = _MouseDragTarget(_rightStart, e->GetLocation(), from);
        if (from != nullptr && to != nullptr) _ToggleMark(from, to);
    };
    engine::Director::Get().GetEventDispatcher().AddEventListenerWithFixedPriority(mouse, 1);

    // Last, because it shows the stage buttons, resets the board frame and fills the renderer's
    // node, all of which are created above.
    _LaunchLevel();
}

void GMGame::Uninstall() {
    // Back, quit or a switch: what was built so far is on disk before the board goes.
    _SaveKeptBoard(true);
    kvGameMode::Uninstall();
    _RemoveKeys();
    _eolAnim.Clear();
    _grid.Term();
    if (_layer != nullptr) {
        RemoveChild(_layer, true);
        // Both nodes went with the layer. _ShowLevelStatus, _RestoreBoardFrame, MakeRoomBelow and
        // the progress and resize handlers test these pointers for null, so they must not keep the
        // old addresses.
        _layer = nullptr;
        _boardFrame = nullptr;
    }
    // The box lives over the whole scene: it must not outlive the level it was about.
    _HideCompletionBox();
    _topSection = nullptr;
    // The buttons were children of the removed layer; an empty list keeps later loops from
    // reaching them.
    _stageButtons.clear();
}

// Can be called any number of times: an empty pointer means that its listener is already out. The
// dispatcher is told before the pointer is released, while the listener is still held.
void GMGame::_RemoveKeys() {
    if (_mouse) {
        engine::Director::Get().GetEventDispatcher().RemoveEventListener(_mouse.Get());
        _mouse.Reset();
    }
    if (!_keys) return;
    engine::Director::Get().GetEventDispatcher().RemoveEventListener(_keys.Get());
    _keys.Reset();
}

namespace {

// The index of the grid's direction nearest a drag `d` (the lowest index wins ties), -1 for none.
int NearestDirection(const LevelConfig& config, const engine::Vec2& d) {
    // With both vectors at length 1 the dot product is the cosine of the angle between them, so
    // the largest one is the closest direction. A drag of (10, 3) becomes about (0.96, 0.29): it
    // scores 0.96 against (1, 0) and 0.88 against the diagonal (1, 1), and goes along the row. The
    // callers drop drags no longer than DRAG_THRESHOLD first, since those have no clear direction.
    const engine::Vec2 unit = d.Normalized();
    float best = -1;
    int bestIndex = -1;
    for (int k = 0; k < config.nbDirections; ++k) {
        const engine::Vec2 dir = config.DirFromIndex(k).ToVector2().Normalized();
        const float dot = unit.x * dir.x + unit.y * dir.y;
        if (dot > best) {
            best = dot;
            bestIndex = k;
        }
    }
    return bestIndex;
}

std::pair<XY, XY> MarkPair(const XY& a, const XY& b) {
    // The end with the smaller key goes first, so a line gives the same pair whichever end the
    // player started from, and marks can be compared with plain equality.
    return Bridge::Key(a) < Bridge::Key(b) ? std::make_pair(a, b) : std::make_pair(b, a);
}

}  // namespace

bool GMGame::IsMarked(const XY& a, const XY& b) const {
    return std::find(_noBridge.begin(), _noBridge.end(), MarkPair(a, b)) != _noBridge.end();
}

void GMGame::_SetMark(const XY& a, const XY& b, bool on) {
    const std::pair<XY, XY> pair = MarkPair(a, b);
    // Erasing first keeps a pair in the list at most once, even when a mark that is already there
    // is set again.
    _noBridge.erase(std::remove(_noBridge.begin(), _noBridge.end(), pair), _noBridge.end());
    if (on) _noBridge.push_back(pair);
    _renderer.SetNoBridgeMarks(_noBridge);
}

void GMGame::_ToggleMark(Island* from, Island* to) {
    // A line that holds a bridge is not marked: the bridge goes first.
    if (from->GetBridgeWithGivenIsland(*to, true) != nullptr) return;
    const bool on = !IsMarked(from->pos, to->pos);
    _SetMark(from->pos, to->pos, on);
    // For a mark, the two counts stand for absent (0) and present (1): putting one down records 0
    // then 1, taking it away 1 then 0. The mark flag makes _ApplyMove read them that way and not
    // as bridges.
    Toggle toggle{from->pos, to->pos, on ? 0 : 1, on ? 1 : 0};
    toggle.mark = true;
    _undo.push_back(Move{toggle});
    // The moves undone earlier led on from a board that no longer exists. No _KeepBoard follows,
    // because marks are not part of the kept board and a launch starts without them.
    _redo.clear();
}

// Both points are in world coordinates; the press alone is converted to the board's space, to find
// the island under it. start is set even when the result is null, so the caller has to check both.
// Water (value 0) and drags no longer than DRAG_THRESHOLD give null, and so does a direction with
// no island on it.
Island* GMGame::_MouseDragTarget(const engine::Vec2& from, const engine::Vec2& to, Island*& start) {
    engine::Node* root = _renderer.GetRootNode();
    if (root == nullptr) return nullptr;
    start = _renderer.GetIslandFromPosition(root->ConvertToNodeSpace(from));
    const engine::Vec2 d = to - from;
    if (start == nullptr || start->value == 0 || d.Length() <= DRAG_THRESHOLD) return nullptr;
    const LevelConfig& config = _grid.GetConfig();
    const int bestIndex = NearestDirection(config, d);
    return bestIndex < 0 ? nullptr : _grid.FindFirstExistingIslandInDirection(start->pos, config.DirFromIndex(bestIndex));
}

void GMGame::_CreateTopSection() {
    auto* top = kvUILayoutableNode::create("top_section");
    _topSection = top;
    _layer->AddChild(_topSection, 10, BUTTONS_TAG);
    // Back, hint and retry as the stage buttons of every screen, then undo and redo with the
    // board's own arrows (drawn at the others' size).
    if (kvInterface::Get == nullptr) _interface = std::make_unique<kvInterface>();
    // Called before the loop, which makes the undo and redo buttons from these frames.
    AddBoardSpriteFrames();
    struct Def {
        const char* image;
        const char* message;
    } defs[] = {{"img/back_button.png", "quit"}, {"img/hint_button.png", "hint"}, {"img/reload_button.png", "retry"},
                {UNDO_FRAME_NAME, "undo"}, {REDO_FRAME_NAME, "redo"}};
    engine::SpriteFrame* reference = engine::SpriteFrameCache::Get().GetSpriteFrameByName("img/hint_button.png");
    const float side = reference != nullptr ? reference->GetOriginalSize().width : 92.0f;
    float x = 0;
    for (const Def& def : defs) {
        StageButton* button = kvInterface::Get->CreateStageButton(def.image, def.message, engine::Vec2(x + 46, 0), _topSection);
        if (button != nullptr && button->item != nullptr) {
            button->item->SetName(def.message);
            const float width = button->item->GetContentSize().width;
            // Brings odd-sized pictures to the common side: with a side of 92, a button 184 wide
            // gets the scale 0.5. Differences of up to half a unit are left alone.
            if (width > 0 && std::fabs(width - side) > 0.5f) button->SetScale(side / width);
        }
        _stageButtons.push_back(button);
        x += 100;
    }
    // The section's box: the buttons with a margin above them, which the layout's pivot keeps on screen.
    auto* box = engine::Node::Create();
    // Five buttons at 100 units each make x 500 here. The box starts at y = -50 and is 118 tall,
    // so it reaches up to 68, around buttons placed at y = 0.
    box->SetContentSize(engine::Size(x, 118));
    box->SetPosition(0, -50);
    _topSection->AddChild(box, -1);
    // Top-left of the safe area, 13% of its height, at most 60% of its width.
    top->AddLayout(kvUILayout::create("onscreen", engine::Vec2(0, 1), engine::Vec2(0, 0.85f), engine::Size(-1, 0.13f),
                                      engine::Size(0.6f, -1), 0, 255),
                   KVORIENTATION_BOTH);
}

bool GMGame::IsMessageBoxOpen() const { return MsgBox::IsOpen(); }

// Where the board reaches under the row of buttons (tall tablets), the button takes the touch
// alone; a dimmed button too, so a press on it never lays a bridge beneath.
bool GMGame::_OnStageButton(const engine::Vec2& world) const {
    for (StageButton* button : _stageButtons) {
        if (button == nullptr || button->item == nullptr || button->item->GetParent() == nullptr) continue;
        bool shown = true;
        // A hidden parent hides the button while the button's own flag still says visible, and
        // ShowStageButtons works on the parent, so the whole chain is walked.
        for (const engine::Node* n = button->item; n != nullptr && shown; n = n->GetParent()) shown = n->IsVisible();
        if (!shown) continue;
        // The touch rectangle is expressed in the parent's space, hence the conversion through the
        // parent and not through the item.
        if (button->item->GetTouchRect().ContainsPoint(button->item->GetParent()->ConvertToNodeSpace(world))) return true;
    }
    return false;
}

void GMGame::ShowStageButtons(bool visible) {
    for (engine::Node* button : _stageButtons) button->SetVisible(visible);
}

void GMGame::SetInteractions(bool enabled) {
    _interactionsEnabled = enabled;
    // When input is turned on under a finger, that finger must lift first; otherwise the touch
    // that led here would also build a bridge. _CheckInputs ends the wait once no gesture is left.
    _waitForRelease = enabled && FingerInFlight();
}

ETutoState GMGame::_TutorialState() { return Get != nullptr ? Get->_tutorial.GetState() : TUTO_NONE; }


// Install, LaunchLevel, next, previous and the tutorial's retry all come through here, so whatever
// belongs to the level before has to be reset here. The grid is loaded first, since the status,
// the kept bridges and the cursor read it, and the board is drawn after the kept bridges are back.
void GMGame::_LaunchLevel() {
    ShowStageButtons(true);
    _interactionsEnabled = true;
    // A finger still down from the press that opened the level has to lift before it can draw.
    _waitForRelease = ActiveTouches() > 0;
    _eolAnim.Clear();
    _HideCompletionBox();
    _undo.clear();
    _redo.clear();
    _renderer.SetTutorialLayout(_IsTutorialLevel());
    // A save that failed when the last level was solved is tried again with the next one.
    if (SaveLegacy::Get != nullptr) SaveLegacy::Get->SaveIfPending();
    if (_IsOutsidePuzzle()) {
        _grid.ManualInit(_outside.config, _outside.records);
        _ShowLevelStatus();
    } else if (_id_pack != -1 && _id_level != -1 && !_IsTutorialLevel()) {
        Pack* pack = Packs::GetPack(_id_pack);
        // An unknown pack id falls back to the first pack in the list, if there is one.
        if (pack == nullptr && !Packs::_packs.empty()) pack = Packs::_packs.front().get();
        if (pack != nullptr && !pack->IsLevelPlayable(_id_level)) {
            // Never played garbled: an empty board under a message that leads back to the menu.
            _grid.Term();
            _RefuseDamagedLevel();
        } else if (pack != nullptr) {
            const LevelConfig config = pack->GetConfig(_id_level);
            static const std::vector<int32_t> none;
            const std::vector<int32_t>& records =
                _id_level >= 0 && size_t(_id_level) < pack->levels.size() ? pack->levels[size_t(_id_level)] : none;
            // Five numbers make one record: a list of 10 is passed on as 2 records. A level number
            // outside the pack's list uses the empty list, which is passed as null and 0.
            _grid.ManualInit(config, records.empty() ? nullptr : records.data(), int(records.size() / 5));
        } else {
            _grid.Term();
        }
        _ShowLevelStatus();
    }
    SetState(GS_PLAYING);
    // Reset before _RestoreKeptBoard, which may set it again from the kept entry: a hint taken on
    // an earlier visit still counts.
    _hintUsed = false;
    _boardUnsaved = false;
    _RestoreKeptBoard();
    _renderer.ClearBlinkingInfos(BLINK_ALL);
    // A box that closed may have left the board shrunk; the new level starts at full size.
    _RestoreBoardFrame();
    _noBridge.clear();
    _renderer.SetNoBridgeMarks(_noBridge);
    // A player on the keyboard keeps the cursor, on the new board's first island.
    _boardKeys.Reset();
    Island* first = BoardCursor::First(_grid);
    // A grid without islands puts the cursor at (-1, -1), hidden, which _CursorAction recognises
    // as outside the board.
    _renderer.SetCursor(first != nullptr ? first->pos : XY(-1, -1), first != nullptr && _renderer.IsCursorShown());
    _renderer.SetupNode(_grid, false);
    // For a tutorial level none of the branches above loads a grid; the tutorial is handed the
    // grid and the renderer here.
    if (_IsTutorialLevel()) _tutorial.Start(_grid, _renderer);
}

// Kept boards are filed by pack and level, so a level must be a real entry of a listed pack to
// have one; the tutorial does without, and nothing is kept when there is no save object.
bool GMGame::_KeepsBoard() const {
    return SaveLegacy::Get != nullptr && !_IsTutorialLevel() && _IsRecordableLevel(_id_pack, _id_level);
}

// Needs the level's grid in place, because the kept text is decoded against it. A level without an
// entry simply starts empty.
void GMGame::_RestoreKeptBoard() {
    if (!_KeepsBoard()) return;
    auto& kept = SaveLegacy::Get->keptBoards;
    const auto it = kept.find(SaveLegacy::LevelKey(_id_pack, _id_level));
    if (it == kept.end()) return;
    std::vector<PlayerBridge> bridges;
    std::string why;
    // All bridges are decoded before the first one is placed, so a damaged entry leaves an empty
    // board and not a half-built one.
    if (!PlayerBoard::Decode(_grid, it->second.bridges, bridges, why)) {
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "kept board of level %d of pack %d is damaged (%s): it starts empty",
                            _id_level, _id_pack, why.c_str());
        kept.erase(it);
        return;
    }
    // Set straight on the grid, past _Toggle: restored bridges make no sound and do not appear in
    // the undo list. The caller draws them afterwards.
    for (const PlayerBridge& b : bridges) PlayerBoard::SetCount(_grid, b.a, b.b, b.count);
    _hintUsed = it->second.hintUsed;
}

void GMGame::_KeepBoard() {
    if (!_KeepsBoard() || GetState() != GS_PLAYING) return;
    // The hint flag is stored beside the bridges, so taking a hint counts as a change even when no
    // bridge moved.
    const KeptBoard board{_hintUsed, PlayerBoard::Encode(_grid)};
    KeptBoard& kept = SaveLegacy::Get->keptBoards[SaveLegacy::LevelKey(_id_pack, _id_level)];
    // The lookup above creates an empty entry for a level that had none. A board equal to what is
    // already kept ends here and costs no write.
    if (kept == board) return;
    kept = board;
    _boardUnsaved = true;
    _SaveKeptBoard(false);
}

// Limits how often the disk is written. A change made when KEEP_SAVE_INTERVAL has already passed
// since the last write is saved at once; later ones stay flagged until the interval is over, with
// Update asking again every frame. With now set the wait is skipped, but an unchanged board still
// writes nothing.
void GMGame::_SaveKeptBoard(bool now) {
    if (!_boardUnsaved || SaveLegacy::Get == nullptr) return;
    if (!now && _sinceBoardSave < KEEP_SAVE_INTERVAL) return;
    _boardUnsaved = false;
    _sinceBoardSave = 0;
    SaveLegacy::Get->SaveGame();
}

void GMGame::_RefuseDamagedLevel() {
    engine::LogLevelled(engine::LogLevel::Warning, kTag, "level %d of pack %d is damaged: not played", _id_level, _id_pack);
    kvUIPopup* popup = kvUIPopup::Create("level_damaged");
    popup->params.text = kvLoc::Get != nullptr ? kvLoc::Get->GetText(TextIds::LEVEL_DAMAGED) : TextIds::LEVEL_DAMAGED;
    popup->params.buttons = {kvUIPopupButtonDef(kvLoc::Get != nullptr ? kvLoc::Get->GetText("ok") : "OK", "quit",
                                                KVPOPUP_BTN_RED, KVUI_POPUP_ANSWER, 1.0f)};
    // Back must not close the box by itself and leave the player before an empty board. The
    // button's "quit" goes through UICallback to the menu.
    popup->params.closeOnBack = false;
    popup->Open();
}

void GMGame::_ShowLevelStatus() {
    if (_layer == nullptr) return;
    // The old status is found by its tag and removed first, so this can be called again whenever
    // the result or the screen changes.
    _layer->RemoveChildByTag(LEVEL_STATUS_TAG);
    auto* father = kvUILayoutableNode::create("father");
    _layer->AddChild(father, 0, LEVEL_STATUS_TAG);

    // Stays 0 for a puzzle from outside the packs, or when the pack has no save.
    int state = 0;
    if (_IsRecordableLevel(_id_pack, _id_level)) {
        if (const uint8_t* save = Packs::_packs[size_t(_id_pack)]->GetSave()) state = save[_id_level];
    }
    // The level's tile with its result on it: a tick once solved, a star when solved without a hint.
    auto addFrame = [&](const char* frame, const std::string& name, int tag) {
        engine::Sprite* sprite = engine::SpriteFrameCache::Get().HasSpriteFrame(frame)
                                     ? engine::Sprite::CreateWithSpriteFrameName(frame)
                                     : nullptr;
        engine::Node* node = sprite;
        if (node == nullptr) {
            // Without the picture, a plain square takes its place, anchored at its middle as a
            // sprite is, so that the placing below holds for both.
            node = engine::LayerColor::Create(engine::Color4B(70, 80, 110, 255), 100, 100);
            node->SetIgnoreAnchorPointForPosition(false);
            node->SetAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        }
        const float width = node->GetContentSize().width;
        // Every tile is brought to 110 units wide: the plain square of 100 is scaled by 1.1. A
        // node without width is left alone, which avoids a division by zero.
        if (width > 0) node->SetScale(110.0f / width);
        node->SetPosition(-55, -55);
        node->SetName(name);
        father->AddChild(node, 0, tag);
    };
    addFrame("img/level_button.png", "state_" + std::to_string(state), LEVEL_STATUS_TAG);
    // The tests rely on the results being ordered: a level solved without a hint passes both and
    // shows the tick and the star.
    if (state >= LEVEL_SOLVED) addFrame("img/level_done.png", "done", engine::Node::INVALID_TAG);
    if (state >= LEVEL_SOLVED_NO_HINT) addFrame("img/level_star.png", "star", engine::Node::INVALID_TAG);
    kvLabel* number = _IsOutsidePuzzle() ? nullptr : kvLabel::createWithBMFont("numbers.fnt", std::to_string(_id_level + 1));
    if (number != nullptr) {
        number->SetPosition(-55, -55);
        const engine::Size size = number->GetContentSize();
        // Shrinks a long number to fit 86 by 70 and leaves a small one at its size. A label of 172
        // by 70 gets min(0.5, 1) = 0.5.
        if (size.width > 0 && size.height > 0) number->SetScale(std::min(1.0f, std::min(86.0f / size.width, 70.0f / size.height)));
        number->SetName("number");
        father->AddChild(number, 1);
    }
    const LevelConfig& config = _grid.GetConfig();
    const char* bridges = config.maxBridges == 3 ? "img/3_bridges.png" : "img/2_bridges.png";
    const char* diagonals = config.nbDirections == 8 ? "img/diago.png" : "img/no_diago.png";
    float x = -130;
    for (const char* icon : {bridges, diagonals}) {
        if (engine::SpriteFrameCache::Get().HasSpriteFrame(icon)) {
            engine::Sprite* sprite = engine::Sprite::CreateWithSpriteFrameName(icon);
            // The icons run leftwards from the tile, the first at x = -185 and the second at -315.
            // A missing picture leaves its gap, since x moves on either way.
            sprite->SetPosition(x - 55, -55);
            sprite->SetScale(1.5f);
            sprite->SetName(icon);
            father->AddChild(sprite);
        }
        x -= 130;
    }
    // Top-right corner of the safe area, 11% of its height, at most 40% of its width.
    father->AddLayout(kvUILayout::create("onscreen", engine::Vec2(1, 1), engine::Vec2(1, 1), engine::Size(-1, 0.1105f),
                                         engine::Size(0.4f, -1), 0, 255),
                      KVORIENTATION_BOTH);
}

void GMGame::OnProgressChanged() {
    // Refreshes a status that is already on screen and does not add one to a level that shows
    // none.
    if (_layer != nullptr && _layer->GetChildByTag(LEVEL_STATUS_TAG) != nullptr) _ShowLevelStatus();
}

void GMGame::OnResolutionChange() {
    if (!IsInstalled() || _layer == nullptr) return;
    // Same level, same bridges and highlights; the cell size and the corners follow the new safe area.
    GlobalsCommon::AddBackground(this, false);
    // Back to full size before the board is laid out: MakeRoomBelow at the end multiplies the
    // frame's current scale, so a frame that was already shrunk would shrink twice.
    _RestoreBoardFrame();
    _renderer.SetupNode(_grid, false);
    // A finger down across the resize started on a cell that has moved: its drag is dropped (and
    // its preview with it) rather than finished on a pair it never chose.
    _renderer.ClearBlinkingInfos(BLINK_PREVIEW);
    if (FingerInFlight()) _waitForRelease = true;
    if (_layer->GetChildByTag(LEVEL_STATUS_TAG) != nullptr) _ShowLevelStatus();
    // The box open at the top was laid out again for the new shape: make room below it again.
    if (kvGame::Get != nullptr && kvGame::Get->GetScene() != nullptr)
        MakeRoomBelow(kvGame::Get->GetScene()->GetChildByName(MsgBox::NODE_NAME));
}

void GMGame::Update(float dt) {
    kvGameMode::Update(dt);
    UpdateFSM(dt);
    // Counts in every state, so the interval since the last write runs on while no bridge is being
    // laid.
    _sinceBoardSave += dt;
    _SaveKeptBoard(false);
    switch (GetState()) {
    case GS_PLAYING:
        if (_interactionsEnabled) _CheckInputs(dt);
        // A grid without islands (no level loaded) has nothing to solve.
        if (GetState() == GS_PLAYING && _HasIslands() && _grid.IsCompleted()) {
            SetState(GS_COMPLETED);
            _interactionsEnabled = _waitForRelease = false;
            if (_id_pack != -1 && !_IsTutorialLevel() && _IsRecordableLevel(_id_pack, _id_level)) {
                const uint8_t result = _hintUsed ? LEVEL_SOLVED : LEVEL_SOLVED_NO_HINT;
                if (uint8_t* save = Packs::_packs[size_t(_id_pack)]->GetSave()) {
                    // A result can rise but not fall: solving a level again with a hint keeps the
                    // star won earlier.
                    if (save[_id_level] < result) save[_id_level] = result;
                }
                // A solved level opens empty the next time, so its kept board is erased. The
                // pending write is dropped because SaveGame below stores the result and the erased
                // entry together.
                _boardUnsaved = false;
                if (SaveLegacy::Get != nullptr) {
                    SaveLegacy::Get->keptBoards.erase(SaveLegacy::LevelKey(_id_pack, _id_level));
                    SaveLegacy::Get->SaveGame();
                }
                // Named by pack id and level number, as the analytics partners know them.
                if (kvAnalytics::Get != nullptr) {
                    // The level's index counts from 0 and its shown number from 1: index 4 of pack
                    // 2 is reported as "2-5".
                    kvAnalytics::Get->LevelComplete(std::to_string(_id_pack) + "-" + std::to_string(_id_level + 1));
                }
                _ShowLevelStatus();
            } else if (_IsOutsidePuzzle() && SaveLegacy::Get != nullptr) {
                if (_outside.kind == PUZZLE_DAILY) {
                    SaveLegacy::Get->RecordDailySolved(_outside.day);
                } else {
                    ++SaveLegacy::Get->randomSolved;
                }
                SaveLegacy::Get->SaveGame();
            }
        }
        break;
    case GS_COMPLETED:
        // Leaves two seconds for the letters of the end animation. A player already on the way to
        // the menu gets neither ad nor box.
        if (GetTimeInState() > 2.0f && !_leaving) {
            if (!_IsTutorialLevel() && _WantInterstitial()) {
                SetState(GS_AD);
            } else {
                SetState(GS_LEVEL_POPUP);
            }
        }
        break;
    case GS_AD: {
        if (_leaving) break;
        // The ad can close after this object is gone, so the callback captures the number and not
        // this, and goes through Get to whichever mode exists then.
        const unsigned serial = _serial;
        const bool shown = _PlayInterstitial([serial]() {
            if (GMGame::Get != nullptr) GMGame::Get->_OnAdClosed(serial);
        });
        if (shown) {
            SetState(GS_AD_SHOWING);
        } else {
            KV_LOG(kTag, "no ad available");
            SetState(GS_LEVEL_POPUP);
        }
        break;
    }
    case GS_AD_SHOWING:
        // An ad that failed on screen, or stopped reporting, must not leave the player without "Next".
        if ((interstitial.isShowing && !interstitial.isShowing()) || GetTimeInState() > AD_GIVE_UP_SECONDS) {
            KV_LOG(kTag, "interstitial gone without closing");
            SetState(GS_LEVEL_POPUP);
        }
        break;
    default: break;
    }
    // After the switch, so the buttons show the state this frame ended in.
    _UpdateStageButtons();
}

void GMGame::_UpdateStageButtons() {
    const bool playing = GetState() == GS_PLAYING;
    for (StageButton* button : _stageButtons) {
        if (button == nullptr || button->item == nullptr) continue;
        // Buttons not named below, such as "quit", stay usable in every state.
        bool usable = true;
        if (button->message == "hint" || button->message == "retry") usable = playing;
        if (button->message == "undo") usable = playing && !_undo.empty();
        if (button->message == "redo") usable = playing && !_redo.empty();
        // Only on a change: a resting board draws nothing.
        if (button->item->IsEnabled() == usable) continue;
        button->item->SetEnabled(usable);
        button->SetOpacity(usable ? 255 : DIMMED_OPACITY);
    }
}

// The hook when one is set (tests), else the game's ad manager when there is one.
bool GMGame::_WantInterstitial() {
    if (interstitial.wantToPlay) return interstitial.wantToPlay();
    return Ads::Get != nullptr && Ads::Get->WantToPlayInterstitial();
}

bool GMGame::_PlayInterstitial(std::function<void()> onClosed) {
    if (interstitial.playIfAvailable) return interstitial.playIfAvailable(std::move(onClosed));
    return Ads::Get != nullptr && Ads::Get->PlayInterstitialIfAvailable(std::move(onClosed));
}

bool GMGame::_HasIslands() {
    for (int i = 0; i < _grid.GetNbCells(); ++i) {
        if (_grid.GetIsland(i)->IsIsland()) return true;
    }
    return false;
}

void GMGame::_OnAdClosed(unsigned serial) {
    // Ignores an ad started by an earlier instance, and one that closes after the time limit has
    // already moved this level on; the box would otherwise be asked for twice.
    if (serial != _serial || GetState() != GS_AD_SHOWING) return;
    SetState(GS_LEVEL_POPUP);
}

void GMGame::BeginState(GameState state) {
    if (state == GS_COMPLETED) {
        _eolAnim.Show(this);
    } else if (state == GS_LEVEL_POPUP) {
        // Tutorial levels reach this state too, but get no completion box.
        if (!_IsTutorialLevel()) _ShowCompletionBox();
    }
}

void GMGame::EndState(GameState state) {
    // However play ends, the board stops taking input; _LaunchLevel or SetInteractions turns it on
    // again.
    if (state == GS_PLAYING) _interactionsEnabled = _waitForRelease = false;
}

void GMGame::_ShowCompletionBox() {
    // A box that is already open stays, and this one is not shown.
    if (MsgBox::IsOpen()) return;
    std::string text = "LevelCompletedPopup", next = "Next";
    if (kvLoc::Get != nullptr) {
        text = kvLoc::Get->GetText("LevelCompletedPopup");
        next = kvLoc::Get->GetText("Next");
    }
    // The button's message comes back to UICallback, which closes the box, strips "mb:" and runs
    // _Next.
    engine::Node* box = MsgBox::Show(text.c_str(), next.c_str(), "mb:next", nullptr, nullptr, false, false, 0);
    MakeRoomBelow(box);
}

void GMGame::_RestoreBoardFrame() {
    if (_boardFrame == nullptr) return;
    // A shrink still running would go on moving the frame after the reset.
    _boardFrame->StopAllActions();
    _boardFrame->SetScale(1);
    _boardFrame->SetPosition(engine::Vec2::ZERO);
}

void GMGame::MakeRoomBelow(engine::Node* box) {
    engine::Node* root = _boardFrame;
    engine::Node* space = root != nullptr ? root->GetParent() : nullptr;
    // A full-screen box is a page of its own: nothing to make room beside.
    if (box == nullptr || space == nullptr || kvGraphics::Get == nullptr ||
        box->GetContentSize().height >= kvGraphics::Get->_frameSize.height)
        return;
    // The box rests against the top of the frame; the board keeps its bottom and shrinks into the
    // room below the box where it reaches higher.
    const float frameHeight = kvGraphics::Get->_frameSize.height;
    // The room ends 2% of the frame height below the box. With a frame of 1000 and a box of 300,
    // the limit is 1000 - 300 - 20 = 680; a board reaching from 100 to 900 then gets k = (680 -
    // 100) / 800 = 0.725.
    const float limit = frameHeight - box->GetContentSize().height - 0.02f * frameHeight;
    const engine::Rect board = MenuPage::BoxIn(root, space);
    if (board.size.height <= 0 || board.GetMaxY() <= limit) return;
    const float k = (limit - board.GetMinY()) / board.size.height;
    // Too little room left: a board shrunk that far could not be read; the box covers it instead.
    if (k < 0.3f) return;
    const engine::Vec2 fixed(board.GetMinX() + board.size.width / 2, board.GetMinY());
    // Scaling happens about the frame's own origin, so the frame must also move for the middle of
    // the board's bottom edge to stay put. With the frame at (0, 0), that point at (360, 100) and
    // k = 0.725, the target is (99, 27.5): the bottom edge lands at 100 * 0.725 + 27.5 = 100,
    // where it was.
    const engine::Vec2 to = fixed + (root->GetPosition() - fixed) * k;
    root->StopAllActions();
    // Runs as long as the box's own animation, so the two move together. The target scale is
    // relative to the current one.
    root->RunAction(engine::EaseInOut::Create(
        engine::Spawn::Create(engine::MoveTo::Create(MsgBox::ANIM_DURATION, to),
                              engine::ScaleTo::Create(MsgBox::ANIM_DURATION, root->GetScaleX() * k)),
        2.0f));
}

// Closes whatever box is open, the restart question and the tutorial's boxes included, not just
// the completion box.
void GMGame::_HideCompletionBox() {
    if (MsgBox::IsOpen()) MsgBox::Hide();
}

void GMGame::_OnKey(engine::EKeyCode key, bool pressed, int modifiers) {
    if (!IsInstalled()) return;
    if (MsgBox::IsOpen()) {
        // Enter or Space answers a box with its first button; N takes "Next" on the completion box.
        const bool next = key == engine::EKeyCode::KEY_N && GetState() == GS_LEVEL_POPUP;
        // Null when the box has no such button or it is not a menu item; the answering keys then
        // fall through to the rules below.
        auto* first = dynamic_cast<engine::MenuItem*>(MsgBox::RestingButton(0));
        if (pressed && first != nullptr &&
            (key == engine::EKeyCode::KEY_ENTER || key == engine::EKeyCode::KEY_SPACE || next)) {
            // Arrows held and an Enter pending from before the box are forgotten before the button
            // acts, since it may start another level.
            _boardKeys.Reset();
            first->Activate();
            return;
        }
        // Only the tutorial's steps leave the board in play under a box.
        if (!_IsTutorialLevel()) {
            _boardKeys.Reset();
            return;
        }
    }
    // Called for releases as well as presses, and outside play too, so that the list of held
    // arrows stays true; whether the action is carried out is decided below.
    const BoardKeyAction action = _boardKeys.OnKey(key, pressed, modifiers, _grid.GetConfig().nbDirections);
    const bool playing = GetState() == GS_PLAYING && _interactionsEnabled;
    switch (action.kind) {
        case BOARD_KEY_MOVE:
        case BOARD_KEY_LAY:
        case BOARD_KEY_MARK:
        case BOARD_KEY_JUMP:
            if (playing) _CursorAction(action);
            break;
        case BOARD_KEY_HINT:
            // Hint, undo and redo take the same way as their buttons, so UICallback's checks apply
            // to keys and presses alike.
            if (playing) SendUIMessage("hint", KVUI_BUTTON);
            break;
        case BOARD_KEY_RESTART:
            if (playing) _AskRestart();
            break;
        case BOARD_KEY_UNDO:
            if (playing) SendUIMessage("undo", KVUI_BUTTON);
            break;
        case BOARD_KEY_REDO:
            if (playing) SendUIMessage("redo", KVUI_BUTTON);
            break;
        // BOARD_KEY_NEXT ends here without effect: N works through the completion box's button,
        // handled above.
        default: break;
    }
}

void GMGame::_CursorAction(const BoardKeyAction& action) {
    const XY cursor = _renderer.GetCursor(), size = _grid.GetConfig().size;
    // The cursor may be at (-1, -1) or on water after a new board; it then starts again from the
    // first island.
    const bool inside = cursor.x >= 0 && cursor.y >= 0 && cursor.x < size.x && cursor.y < size.y;
    Island* at = inside ? _grid.GetIsland(cursor) : nullptr;
    if (at == nullptr || at->value <= 0) at = BoardCursor::First(_grid);
    if (at == nullptr) return;
    // The first key only shows where the cursor is.
    if (!_renderer.IsCursorShown() && action.kind != BOARD_KEY_JUMP) {
        _renderer.SetCursor(at->pos, true);
        return;
    }
    if (action.kind == BOARD_KEY_MOVE || action.kind == BOARD_KEY_JUMP) {
        Island* to = action.kind == BOARD_KEY_MOVE ? BoardCursor::Step(_grid, at->pos, action.direction)
                                                   : BoardCursor::Nearest(_grid, at->pos, action.number);
        // When the current island is the only one with that number, the jump stays on it, which at
        // least shows the cursor.
        if (to == nullptr && action.kind == BOARD_KEY_JUMP && at->value == action.number) to = at;
        if (to != nullptr) _renderer.SetCursor(to->pos, true);
        return;
    }
    _renderer.SetCursor(at->pos, true);
    const LevelConfig& config = _grid.GetConfig();
    bool known = false;
    // A diagonal is refused on a board whose bridges run in four directions, though the cursor may
    // still move by bearing.
    for (int k = 0; k < config.nbDirections; ++k) known = known || config.DirFromIndex(k) == action.direction;
    if (!known) return;
    Island* to = _grid.FindFirstExistingIslandInDirection(at->pos, action.direction);
    if (to == nullptr) return;
    if (action.kind == BOARD_KEY_MARK) {
        _ToggleMark(at, to);
        return;
    }
    // The same conditions a drag has to meet in _CheckInputs: the tutorial's consent, no mark on
    // the line, and a connection the grid accepts. A change to one place belongs in the other.
    if (!_TutorialAllows(*at, *to) || IsMarked(at->pos, to->pos)) return;
    const int possibility = _grid.GetConnectionPossibility(at, to, true);
    if (possibility != CONNECTION_OK && possibility != CONNECTION_TWO_ONES) return;
    _renderer.ClearBlinkingInfos(BLINK_PREVIEW);
    _Toggle(at, to);
}

void GMGame::_AskRestart() {
    if (MsgBox::IsOpen()) return;
    auto text = [](const char* id) { return kvLoc::Get != nullptr ? kvLoc::Get->GetText(id) : std::string(id); };
    const std::string question = text(TextIds::ASK_RESTART), yes = text("yes"), no = text("no");
    // Yes comes back as "mb:retry" and runs _Restart; no comes back as "mb:close", which does
    // nothing beyond closing the box.
    MsgBox::Show(question.c_str(), yes.c_str(), "mb:retry", no.c_str(), "mb:close", false, true, 0);
}

// True means that the message was dealt with or deliberately swallowed, false that it is unknown
// here; for "tuto:" messages the tutorial's answer is passed on. Leaving is handled before the box
// check, so "quit" works with a box open as well.
bool GMGame::UICallback(const std::string& message) {
    // The back key on the restart question is its "no".
    if (message == "kvgame:back" && MsgBox::IsOpen() && GetState() == GS_PLAYING && !_IsTutorialLevel()) {
        _HideCompletionBox();
        return true;
    }
    if (message == "quit" || message == "kvgame:back") {
        // The switch happens next frame; this frame's update must not start an interstitial that
        // would then show over the menu.
        _leaving = true;
        if (kvGame::Get != nullptr) kvGame::Get->SetGameModeId(SpanGame::GAMEMODE_MAINMENU);
        return true;
    }
    // The gate looks at the message as it came: "mb:next" passes while its box is still open.
    const bool fromBox = message.rfind("mb:", 0) == 0;
    // Box messages count while a box is open, and the others while none is: with the restart
    // question up, an "undo" from the row of buttons is swallowed.
    if (fromBox != IsMessageBoxOpen()) return true;
    std::string rest = message;
    if (fromBox) {
        _HideCompletionBox();
        rest = message.substr(3);
    }
    // Runs after "mb:" is stripped, so the tutorial gets the same text from its boxes and from
    // elsewhere: "mb:tuto:x" and "tuto:x" both arrive as "x".
    if (rest.rfind("tuto:", 0) == 0) return _tutorial.UICallback(rest.c_str() + 5);
    if (rest == "next") {
        _Next();
    } else if (rest == "hint") {
        if (GetState() == GS_PLAYING) _Hint();
    } else if (rest == "retry") {
        if (GetState() == GS_PLAYING) {
            // The tutorial starts over from its first setup, while other levels just lose their
            // bridges, in a move that can be undone.
            if (_IsTutorialLevel()) {
                _LaunchLevel();
            } else {
                _Restart();
            }
        }
    } else if (rest == "undo") {
        if (GetState() == GS_PLAYING) _Undo();
    } else if (rest == "redo") {
        if (GetState() == GS_PLAYING) _Redo();
    } else if (rest == "close") {
        // The box is already gone.
    } else if (rest == "prevlevel") {
        _PreviousLevel();
    } else if (rest == "gridtype") {
        // Steps through three grid types and wraps: from 2 it goes to (2 + 1) % 3 = 0.
        _renderer.SetGridType(EGridType((int(_renderer.GetGridType()) + 1) % 3));
    } else if (rest == "bridges" || rest == "shape" || rest == "gridsize" || rest == "dbgnew") {
    } else {
        return false;
    }
    return true;
}

void GMGame::_Next() {
    Pack* pack = Packs::GetPack(_id_pack);
    // Levels count from 0, so in a pack of 10 the last one is 9, and from there the way leads to
    // the menu. A missing pack goes the same way.
    if (pack == nullptr || _id_level >= pack->nbLevels - 1) {
        if (kvGame::Get != nullptr) kvGame::Get->SetGameModeId(SpanGame::GAMEMODE_MAINMENU);
        return;
    }
    ++_id_level;
    if (Get == this && IsInstalled()) {
        _LaunchLevel();
    } else if (kvGame::Get != nullptr) {
        kvGame::Get->SetGameModeId(SpanGame::GAMEMODE_GAME, nullptr);
    }
}

void GMGame::_PreviousLevel() {
    // The first level has none before it; this also refuses -1, when no level was chosen.
    if (_id_level < 1) return;
    --_id_level;
    _LaunchLevel();
}

void GMGame::_Hint() {
    _renderer.ClearBlinkingInfos(BLINK_HINT);
    XY a, b;
    // A mistake comes before any step: the two ends of the wrong pair are crossed in red and no
    // step is looked for.
    if (_grid.FindPlayerMistake(a, b)) {
        _renderer.SetBlinkingIsland(a, kvInterface::TextHighlightColorRed, BLINK_HINT, MARK_CROSS);
        _renderer.SetBlinkingIsland(b, kvInterface::TextHighlightColorRed, BLINK_HINT, MARK_CROSS);
        ShowHintReason(this, HINT_RULE_NONE);
    } else {
        bool solved = false;
        HintStep step;
        _grid.FindHint(solved, step);
        for (const XY& cell : step.cells) _renderer.SetBlinkingIsland(cell, kvInterface::TextHighlightColorBlue, BLINK_HINT, MARK_DOTS);
        ShowHintReason(this, step.rule);
    }
    // Pointing out a mistake counts as a hint too. _KeepBoard stores the flag now, so leaving and
    // coming back does not clear it.
    _hintUsed = true;
    _KeepBoard();
}

bool GMGame::DEBUG_Solve() {
    if (GetState() != GS_PLAYING) return false;
    // Player's bridges the solution does not have go first (copied: each removal edits the list).
    for (int i = 0; i < _grid.GetNbCells(); ++i) {
        Island* island = _grid.GetIsland(i);
        if (island == nullptr || !island->IsIsland()) continue;
        for (const Bridge& bridge : std::vector<Bridge>(island->currentBridges)) {
            Island* other = bridge.GetOther(*island);
            // The second argument selects the set of bridges: true looks among the player's, false
            // among the solution's. Null here means that the solution has no bridge between the
            // two.
            if (other != nullptr && island->GetBridgeWithGivenIsland(*other, false) == nullptr) {
                _SetPairCount(island->pos, other->pos, 0);
            }
        }
    }
    // These changes go past the undo list. Update finds the completed grid in a later check and
    // finishes the level as usual.
    for (const SolutionMove& move : _grid.GetSolutionMoves()) _SetPairCount(move.from, move.to, move.count);
    return true;
}

std::string GMGame::DEBUG_Hint() {
    if (GetState() != GS_PLAYING) return "no level being played";
    auto cell = [](const XY& c) { return std::to_string(c.x) + "," + std::to_string(c.y); };
    XY a, b;
    std::string out;
    if (_grid.FindPlayerMistake(a, b)) {
        out = "a mistake: the bridges between " + cell(a) + " and " + cell(b);
    } else {
        bool solved = false;
        HintStep step;
        _grid.FindHint(solved, step);
        const std::vector<XY>& cells = step.cells;
        // Returns before _Hint, so a board with no step to offer does not count as a hint used.
        if (cells.empty()) return "no step found";
        // The first cell is the island the step is about and the rest are where its bridges go:
        // cells (2, 3) and (2, 5) read "island 2,3 towards 2,5".
        out = "island " + cell(cells[0]) + " towards";
        for (size_t i = 1; i < cells.size(); ++i) out += " " + cell(cells[i]);
        out += std::string(" (") + HintRuleTextId(step.rule) + ")";
    }
    // The text is ready by now; this shows the same hint on the board, which has not changed in
    // between, and marks the level as hinted.
    _Hint();
    return out;
}

void GMGame::_CheckInputs(float dt) {
    (void)dt;
    kvInput* input = kvInput::Get;
    const int n = input != nullptr ? input->GetGestureCount() : 0;
    if (n == 0) {
        // All fingers are up and their gestures read, so the next touch is a new one.
        _waitForRelease = false;
        return;
    }
    if (_waitForRelease) return;
    engine::Node* root = _renderer.GetRootNode();
    if (root == nullptr) return;
    // Each gesture replaces the preview of the one before; the last one's is applied once at the
    // end, and only when it differs, so that a held finger does not rebuild (and restart the
    // blinking of) its islands every frame.
    Preview preview;
    for (int i = 0; i < n; ++i) {
        kvGesture* gesture = input->GetGesture(i);
        // Judged by where the gesture began: a drag that starts on the water and ends over a
        // button still belongs to the board.
        if (gesture == nullptr || OnMessageBoxButton(gesture->GetFirstPosition()) ||
            _OnStageButton(gesture->GetFirstPosition()))
            continue;
        const engine::Vec2 start = root->ConvertToNodeSpace(gesture->GetFirstPosition());
        XY cell;
        Island* touched = _renderer.GetIslandFromPosition(start, &cell);
        preview.shown = false;
        if (touched == nullptr) continue;
        Island* from = nullptr;
        Island* to = nullptr;
        // An island gives the start of the pair and the drag its direction; water (value 0) gives
        // the pair whose line runs through it.
        if (touched->value != 0) {
            from = touched;
            to = _PairFromIsland(*from, *gesture);
        } else {
            _PairFromWater(cell, start, from, to);
        }
        if (from == nullptr || to == nullptr || from->value == 0) continue;
        if (!_TutorialAllows(*from, *to)) continue;
        const int possibility = _grid.GetConnectionPossibility(from, to, true);
        if (possibility != CONNECTION_OK && possibility != CONNECTION_TWO_ONES) continue;
        if (IsMarked(from->pos, to->pos)) continue;
        // The bridge is laid when the finger lifts. Until then the pair is just previewed, and the
        // player can still turn the drag elsewhere.
        if (gesture->_ended) {
            _renderer.ClearBlinkingInfos(BLINK_PREVIEW);
            // A hand on the mouse or the screen: the keyboard's cursor steps aside.
            _renderer.SetCursor(_renderer.GetCursor(), false);
            _Toggle(from, to);
        } else {
            preview = _PreviewOf(*from, *to);
        }
    }
    // Also reached with nothing to show, after a laid bridge or a drag that lost its pair, and
    // then takes the old preview away.
    _ShowPreview(preview);
}

Island* GMGame::_PairFromIsland(Island& from, kvGesture& gesture) {
    const engine::Vec2 d = gesture.GetDistance();
    // A tap, a wobble, or a drag that came back over its start says nothing about a direction.
    if (gesture._maxDisplacement.Length() <= DRAG_THRESHOLD || d.Length() <= DRAG_THRESHOLD) return nullptr;
    const LevelConfig& config = _grid.GetConfig();
    const int bestIndex = NearestDirection(config, d);
    if (bestIndex < 0) return nullptr;
    return _grid.FindFirstExistingIslandInDirection(from.pos, config.DirFromIndex(bestIndex));
}

void GMGame::_PairFromWater(const XY& cell, const engine::Vec2& start, Island*& from, Island*& to) {
    const LevelConfig& config = _grid.GetConfig();
    const int directions = config.nbDirections;
    if (directions < 2) return;
    float bestDistance = 0;
    bool found = false;
    // Direction j + n / 2 is the opposite of direction j, so half of them cover every line through
    // the cell: with eight, 0 to 3 are paired with 4 to 7.
    for (int j = 0; j < directions / 2; ++j) {
        const XY forward = config.DirFromIndex(j);
        const XY backward = config.DirFromIndex(j + directions / 2);
        Island* a = _grid.FindFirstExistingIslandInDirection(cell, forward);
        Island* b = _grid.FindFirstExistingIslandInDirection(cell, backward);
        // A line needs an island at both ends. If none has, from and to keep the null the caller
        // gave them.
        if (a == nullptr || b == nullptr) continue;
        // A bridge already across the water is the pair meant.
        if (a->GetBridgeInDirection(_grid, backward, true) != nullptr) {
            from = a;
            to = b;
            return;
        }
        // With no bridge there yet, the line passing closest to the exact touch point wins, so a
        // touch off the cell's middle can choose between a row and a diagonal. On a tie the first
        // line found stays.
        const float distance = DistancePointSegment(start, _renderer.GetPositionFromIsland(a->pos.x, a->pos.y),
                                                    _renderer.GetPositionFromIsland(b->pos.x, b->pos.y), false);
        if (!found || distance < bestDistance) {
            bestDistance = distance;
            from = a;
            to = b;
            found = true;
        }
    }
}

bool GMGame::_TutorialAllows(const Island& from, const Island& to) {
    // The range test below relies on ETutoState listing the guided steps in one unbroken run.
    const ETutoState tutorial = _TutorialState();
    // The guided steps take only the solution's pairs; the free end of the tutorial takes any.
    const bool guided = tutorial >= TUTO_INTRO_1 && tutorial <= TUTO_ACTION_ISOLATED;
    return !guided || from.GetBridgeWithGivenIsland(to, false) != nullptr;
}

GMGame::Preview GMGame::_PreviewOf(const Island& from, const Island& to) {
    // The renderer draws a preview from the pair's first island (smaller key), stepping towards
    // the other: keying it on the other end would draw nothing.
    const Island& owner = Bridge::Key(from.pos) < Bridge::Key(to.pos) ? from : to;
    const Island& other = &owner == &from ? to : from;
    // From (2, 1) to (2, 4) the difference is (0, 3), which becomes the one-cell step (0, 1).
    XY step = other.pos - owner.pos;
    step.Normalize();
    return Preview{true, owner.pos, step};
}

void GMGame::_ShowPreview(const Preview& preview) {
    const BlinkingInfo* shown = nullptr;
    for (const BlinkingInfo& info : _renderer.GetBlinkingInfos()) {
        if (info.type == BLINK_PREVIEW) shown = &info;
    }
    // The same preview is left alone, so its blinking goes on undisturbed under a finger that
    // rests.
    if (preview.shown && shown != nullptr && shown->island == preview.owner && shown->direction == preview.step) return;
    if (shown != nullptr) _renderer.ClearBlinkingInfos(BLINK_PREVIEW);
    if (preview.shown) _renderer.SetBlinkingBridge(preview.owner, preview.step, engine::Color3B::WHITE, BLINK_PREVIEW);
}

void GMGame::_Toggle(Island* from, Island* to) {
    const Bridge* existing = from->GetBridgeWithGivenIsland(*to, true);
    // The count is copied now, because existing points into the island's own list, which
    // _CyclePair is about to change.
    const int before = existing != nullptr ? existing->count : 0;
    const int after = _CyclePair(from, to);
    // Both counts are stored, so undo and redo can set them directly and need not know how the
    // cycle steps.
    _undo.push_back(Move{Toggle{from->pos, to->pos, before, after}});
    _redo.clear();
    _AfterBridgeChange(from, to);
    _KeepBoard();
}

int GMGame::_CyclePair(Island* from, Island* to) {
    int back = 0;
    const int count = _grid.CyclePair(from, to, &back);
    // The grid reports the count twice, as the result and through back; they have to agree, and a
    // difference is logged while the result is used.
    if (count != back) KV_LOG(kTag, "bridge update is not coherent");
    return count;
}

void GMGame::_AfterBridgeChange(Island* from, Island* to) {
    // One pair changed, so its two islands are set up again and the rest of the board is left as
    // drawn.
    _renderer.SetupIsland(*from, false);
    _renderer.SetupIsland(*to, false);
    // A hint spoke of the board as it was, and a group cut off before may now be joined, so both
    // highlights go and the search for an isolated group runs afresh.
    _renderer.ClearBlinkingInfos(BLINK_HINT);
    _renderer.ClearBlinkingInfos(BLINK_ISOLATED);
    std::vector<Island*> group;
    if (_grid.FindSmallestIsolatedIsland(group)) {
        for (Island* island : group) _renderer.SetBlinkingIsland(island->pos, GridRenderer::ISOLATED_COLOR, BLINK_ISOLATED);
    }
    _PlaySound(SOUND_BRIDGE);
}

// Takes positions because the moves store positions: they stay meaningful whatever happens to the
// island objects. A cell without an island makes the call do nothing. Recording the move and
// keeping the board are left to the caller.
void GMGame::_SetPairCount(const XY& a, const XY& b, int count) {
    Island* from = _grid.GetIsland(a);
    Island* to = _grid.GetIsland(b);
    if (from == nullptr || to == nullptr) return;
    PlayerBoard::SetCount(_grid, a, b, count);
    _AfterBridgeChange(from, to);
}

void GMGame::_Undo() {
    if (_undo.empty()) return;
    // Copied, since pop_back destroys the entry. The same move then goes to the redo list, with
    // before and after unchanged; the direction is chosen when it is applied.
    const Move move = _undo.back();
    _undo.pop_back();
    _ApplyMove(move, false);
    _redo.push_back(move);
}

void GMGame::_Restart() {
    // All bridges go into a single move, each from its count to 0, so one undo brings the whole
    // board back. The hint flag is left alone: restarting does not win back the star.
    Move move;
    for (const PlayerBridge& b : PlayerBoard::Capture(_grid)) move.push_back(Toggle{b.a, b.b, b.count, 0});
    // Restarting an empty board adds no step that would undo nothing, and leaves the redo list in
    // place.
    if (!move.empty()) {
        _undo.push_back(move);
        _redo.clear();
        _ApplyMove(move, true);
    }
    _renderer.ClearBlinkingInfos(BLINK_ALL);
    _KeepBoard();
}

void GMGame::_ApplyMove(const Move& move, bool forward) {
    if (move.size() == 1 && move[0].mark) {
        // Marks return early: they are not part of the kept board, so there is nothing to store.
        _SetMark(move[0].a, move[0].b, (forward ? move[0].after : move[0].before) != 0);
        return;
    }
    if (move.size() == 1) {
        _SetPairCount(move[0].a, move[0].b, forward ? move[0].after : move[0].before);
    } else {
        // Undone in the reverse order, so a pair listed twice ends where it started.
        for (size_t i = 0; i < move.size(); ++i) {
            // Forward takes the entries in order, backward from the end: with 3 entries, i = 0
            // reads the last one, move[2].
            const Toggle& t = forward ? move[i] : move[move.size() - 1 - i];
            PlayerBoard::SetCount(_grid, t.a, t.b, forward ? t.after : t.before);
        }
        _renderer.ClearBlinkingInfos(BLINK_HINT);
        _renderer.ClearBlinkingInfos(BLINK_ISOLATED);
        // The counts were set directly on the grid, so the board is drawn once at the end, with
        // one sound, instead of once for each pair.
        _renderer.SetupNode(_grid, false);
        std::vector<Island*> group;
        if (_grid.FindSmallestIsolatedIsland(group)) {
            for (Island* island : group) _renderer.SetBlinkingIsland(island->pos, GridRenderer::ISOLATED_COLOR, BLINK_ISOLATED);
        }
        _PlaySound(SOUND_BRIDGE);
    }
    _KeepBoard();
}

void GMGame::_Redo() {
    if (_redo.empty()) return;
    const Move move = _redo.back();
    _redo.pop_back();
    _ApplyMove(move, true);
    // Pushed directly and not through _Toggle, which would empty the redo list and lose the moves
    // still waiting there.
    _undo.push_back(move);
}

void GMGame::_PlaySound(SoundType type) {
    // Sounds is preferred; without it the file is played by name, which is why Install preloads
    // "bridge" and "eol".
    if (Sounds::Get != nullptr) {
        Sounds::Get->Play(type);
    } else if (kvAudio::Get != nullptr) {
        kvAudio::Get->Play(type == SOUND_EOL ? "eol" : "bridge", false);
    }
}
