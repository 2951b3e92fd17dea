/*
 * Moves a keyboard focus between pressable targets and draws a bracket frame around the focused
 * one. The key listener feeds OnKey, which moves the focus, presses the target or hands page keys
 * to the screen. Targets are collected afresh for each move, press and update, so the focus is
 * checked against what the scene offers at that moment. The frame is created by the first arrow
 * that finds a target, and its existence marks the keyboard as in use: until then Update and
 * SetFocused do nothing.
 */
#include "framework/ui/kvKeyFocus.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Director.h"
#include "engine/platform/EventDispatcher.h"
#include "engine/platform/EventListener.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGraphics.h"

using engine::EKeyCode;

namespace {

// A high z order, to draw the frame over the scene's other children.
constexpr int FRAME_Z = 100000;

// Shown, and its menu takes presses now (the button layer's choice).
bool Pressable(engine::MenuItem* item) {
    if (!item->IsEnabled()) return false;
    // Starts at the item itself and climbs to the root, so one hidden or fully transparent
    // ancestor, or a disabled menu, rules the item out.
    for (engine::Node* n = item; n != nullptr; n = n->GetParent()) {
        if (!n->IsVisible() || n->GetOpacity() == 0) return false;
        if (auto* menu = dynamic_cast<engine::Menu*>(n)) {
            if (!menu->IsEnabled()) return false;
        }
    }
    return item->IsRunning();
}

engine::Rect WorldBox(engine::Node* node) {
    engine::Rect rect;
    kvGraphics::ComputeBoundingBoxRecursively(node, rect, true);
    return rect;
}

engine::Vec2 Centre(const engine::Rect& r) { return engine::Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2); }

}  // namespace

void kvAddFocusBrackets(engine::Node* parent, float width, float height) {
    const float side = std::min(width, height);
    // Sizes follow the shorter side, with minimums that keep small boxes readable. For 100 x 60
    // the side is 60, the arm 18, the thickness 4.2 and the edge 2.1.
    const float arm = 0.3f * side, thick = std::max(3.0f, 0.07f * side), edge = std::max(2.0f, 0.035f * side);
    auto bar = [&](float x, float y, float w, float h, const engine::Color4B& color) {
        auto* layer = engine::LayerColor::Create(color, w, h);
        layer->SetPosition(x, y);
        parent->AddChild(layer);
    };
    // The black pass comes first with its bars grown on all sides, and the white pass covers its
    // middle, which leaves the black edge. Each pass adds two bars at each of four corners, 16 in
    // all.
    for (int pass = 0; pass < 2; ++pass) {
        const float grow = pass == 0 ? edge : 0;
        const engine::Color4B color = pass == 0 ? engine::Color4B(0, 0, 0, 230) : engine::Color4B(255, 255, 255, 255);
        for (int sx = -1; sx <= 1; sx += 2) {
            for (int sy = -1; sy <= 1; sy += 2) {
                // The corner's outer point, then its horizontal and vertical arms inwards.
                const float px = float(sx) * width / 2, py = float(sy) * height / 2;
                // On the right the bar starts an arm's length inwards so that it ends at the
                // corner. With width 100 and arm 18 it covers 32 to 50, and in the black pass,
                // grown by 2.1, 29.9 to 52.1.
                const float hx = sx < 0 ? px - grow : px - arm - grow;
                const float hy = sy < 0 ? py - grow : py - thick - grow;
                bar(hx, hy, arm + 2 * grow, thick + 2 * grow, color);
                const float vx = sx < 0 ? px - grow : px - thick - grow;
                const float vy = sy < 0 ? py - grow : py - arm - grow;
                bar(vx, vy, thick + 2 * grow, arm + 2 * grow, color);
            }
        }
    }
}

kvKeyFocus::~kvKeyFocus() { Uninstall(); }

void kvKeyFocus::Install() {
    // A second call must not add another listener, or each key would act twice.
    if (_keys) return;
    auto* keys = engine::EventListenerKeyboard::Create();
    _keys.Reset(keys);
    // The callback holds a bare `this`, so the listener has to be removed before the object goes;
    // the destructor does that through Uninstall.
    keys->onKeyPressed = [this](EKeyCode key, engine::Event*) { OnKey(key); };
    engine::Director::Get().GetEventDispatcher().AddEventListenerWithFixedPriority(keys, 1);
}

void kvKeyFocus::Uninstall() {
    if (_keys) {
        engine::Director::Get().GetEventDispatcher().RemoveEventListener(_keys.Get());
        _keys.Reset();
    }
    if (_frame) {
        _frame->RemoveFromParentAndCleanup(true);
        _frame.Reset();
    }
    // Drops the reference that would otherwise keep the focused node alive. With the frame gone
    // too, the keyboard counts as unused again.
    _focused.Reset();
}

std::vector<kvFocusTarget> kvKeyFocus::Targets() const {
    std::vector<kvFocusTarget> targets;
    engine::Node* scene = kvGame::Get != nullptr ? kvGame::Get->GetScene() : nullptr;
    if (scene == nullptr) return targets;
    // An open modal node narrows the search to its own subtree and also shuts out the screen's
    // extra targets below.
    engine::Node* within = modal ? modal() : nullptr;
    (within != nullptr ? within : scene)->Enumerate([&](engine::Node* n) {
        auto* item = dynamic_cast<engine::MenuItem*>(n);
        // The press callback keeps a plain pointer to the item, so the list is meant for immediate
        // use and not for storing.
        if (item != nullptr && Pressable(item)) targets.push_back({item, [item] { item->Activate(); }});
    });
    if (addTargets && within == nullptr) addTargets(targets);
    return targets;
}

int kvKeyFocus::Nearest(const std::vector<engine::Rect>& targets, const engine::Rect& from, int dx, int dy) {
    const engine::Vec2 origin = Centre(from);
    int best = -1;
    float bestScore = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
        const engine::Vec2 o = Centre(targets[i]) - origin;
        // For a unit direction, `along` is the distance that way and `across` the distance off the
        // line. Going right, an offset of (100, 20) scores 100 + 2 * 20 = 140 and beats (90, 40)
        // with 170.
        const float along = o.x * float(dx) + o.y * float(dy);
        const float across = std::fabs(o.x * float(dy) - o.y * float(dx));
        // Within 45 degrees, off the line costing twice as much as along it.
        if (along <= 0.5f || across > along + 1e-3f) continue;
        const float score = along + 2 * across;
        // The strict comparison lets the earlier target win a tie.
        if (best < 0 || score < bestScore) {
            best = int(i);
            bestScore = score;
        }
    }
    return best;
}

void kvKeyFocus::OnKey(EKeyCode key) {
    switch (key) {
        case EKeyCode::KEY_LEFT_ARROW: _Move(-1, 0); break;
        case EKeyCode::KEY_RIGHT_ARROW: _Move(1, 0); break;
        // World y grows upwards, so the up arrow is +1.
        case EKeyCode::KEY_UP_ARROW: _Move(0, 1); break;
        case EKeyCode::KEY_DOWN_ARROW: _Move(0, -1); break;
        case EKeyCode::KEY_ENTER:
        case EKeyCode::KEY_SPACE: _Press(); break;
        case EKeyCode::KEY_PG_UP:
        case EKeyCode::KEY_PG_DOWN:
        case EKeyCode::KEY_HOME:
        case EKeyCode::KEY_END:
            if (onPageKey) onPageKey(key);
            break;
        default: break;
    }
}

void kvKeyFocus::_Move(int dx, int dy) {
    const std::vector<kvFocusTarget> targets = Targets();
    if (targets.empty()) return;
    std::vector<engine::Rect> boxes;
    // Boxes and targets share their indices; the results of Nearest and _FocusFirst depend on it.
    for (const kvFocusTarget& t : targets) boxes.push_back(WorldBox(t.node));
    bool held = false;
    for (const kvFocusTarget& t : targets) held = held || t.node == _focused.Get();
    // With no valid focus, the arrow only places it on the first target, whatever its direction.
    // The next arrow moves it.
    if (!held) {
        _FocusFirst(targets, boxes);
    } else {
        const int next = Nearest(boxes, WorldBox(_focused.Get()), dx, dy);
        if (next >= 0) {
            _focused.Reset(targets[size_t(next)].node);
        } else if (onEdge) {
            onEdge(dx, dy);
        }
    }
    // Runs after onEdge as well, because that callback may have scrolled the target or changed the
    // focus.
    _PlaceFrame();
}

void kvKeyFocus::_FocusFirst(const std::vector<kvFocusTarget>& targets, const std::vector<engine::Rect>& boxes) {
    // The top-left target: the one a reader's eye starts from.
    if (targets.empty()) {
        _focused.Reset();
        return;
    }
    size_t first = 0;
    for (size_t i = 1; i < boxes.size(); ++i) {
        const engine::Vec2 a = Centre(boxes[i]), b = Centre(boxes[first]);
        // Centres within one unit in height count as the same row, where the leftmost wins. With
        // (300, 500), (100, 500.5) and (50, 400) the second is chosen: it shares the top row with
        // the first and lies further left.
        if (a.y > b.y + 1 || (std::fabs(a.y - b.y) <= 1 && a.x < b.x)) first = i;
    }
    _focused.Reset(targets[first].node);
}

void kvKeyFocus::SetFocused(engine::Node* node) {
    // The node is not checked against the targets here. If it is not one of them, the next Update
    // moves the focus to the first target.
    if (_frame) _focused.Reset(node);
}

void kvKeyFocus::_Press() {
    if (!_focused) return;
    // Looks the focus up among the current targets, so one that has since been covered or disabled
    // is not pressed.
    for (const kvFocusTarget& t : Targets()) {
        if (t.node == _focused.Get() && t.press) {
            t.press();
            // Leaves at once, since the press may have changed the scene and the remaining entries
            // could point to nodes that are gone.
            return;
        }
    }
}

void kvKeyFocus::Update(float) {
    if (!_frame) return;
    // The focused target left the screen or stopped taking presses (a box opened over it, a page
    // went): a player on the keyboard finds the focus on the first target of what is there now.
    const std::vector<kvFocusTarget> targets = Targets();
    bool held = false;
    if (_focused && _focused->IsRunning()) {
        for (const kvFocusTarget& t : targets) held = held || t.node == _focused.Get();
    }
    if (!held) {
        std::vector<engine::Rect> boxes;
        for (const kvFocusTarget& t : targets) boxes.push_back(WorldBox(t.node));
        // With no targets at all this clears the focus, and _PlaceFrame then hides the frame.
        _FocusFirst(targets, boxes);
    }
    _PlaceFrame();
}

void kvKeyFocus::_PlaceFrame() {
    engine::Node* scene = kvGame::Get != nullptr ? kvGame::Get->GetScene() : nullptr;
    if (scene == nullptr) return;
    if (!_frame) {
        _frame.Reset(engine::Node::Create());
        _frame->SetName("keyfocus");
        scene->AddChild(_frame.Get(), FRAME_Z);
    }
    const bool shown = _focused && _focused->IsRunning();
    _frame->SetVisible(shown);
    if (!shown) return;
    const engine::Rect box = WorldBox(_focused.Get());
    // Rebuilt only when the target moved or changed size, so a still screen draws nothing new.
    if (box.origin == _frameRect.origin && box.size.width == _frameRect.size.width &&
        box.size.height == _frameRect.size.height && _frame->GetChildrenCount() > 0)
        return;
    // Remembered for the comparison above. That test also asks for existing children, so a newly
    // created frame gets its brackets even if the box equals the stored one.
    _frameRect = box;
    _frame->RemoveAllChildrenWithCleanup(true);
    // The brackets are laid out around their parent's origin, so the frame node sits at the centre
    // of the box.
    _frame->SetPosition(Centre(box));
    kvAddFocusBrackets(_frame.Get(), box.size.width, box.size.height);
}
