/*
 * Installs two callbacks that the UI inspector calls: Tag describes one node, and Page reports the
 * main menu's current page. Both look up the view, the game and its modes afresh on each call and
 * keep no state, so they tolerate a game mode that does not exist yet. SpanGame installs them in
 * its constructor and clears them in its destructor.
 */
#include "game/InspectorKinds.h"

#include "engine/platform/Director.h"
#include "engine/platform/View.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "framework/core/kvGame.h"
#include "framework/ui/kvInspector.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvUILayout.h"
#include "game/board/GMGame.h"
#include "game/board/GridRenderer.h"
#include "game/menus/GMMainMenu.h"
#include "game/menus/MenuPage.h"
#include "game/menus/MsgBox.h"
#include "game/menus/kvInterface.h"

namespace InspectorKinds {
namespace {

// The safe area in window pixels (y down).
engine::Rect SafeWindowRect() {
    engine::View* view = engine::Director::Get().GetView();
    if (view == nullptr) return engine::Rect();
    const engine::Rect safe = view->GetSafeAreaRect();
    // Flips from y up to y down: in a frame 800 high, a safe area from y 20 to 760 gets its top at
    // 800 - 760 = 40 and keeps its height of 740.
    return engine::Rect(safe.GetMinX(), view->GetFrameSize().height - safe.GetMaxY(), safe.size.width, safe.size.height);
}

// Fields and clip that no branch sets keep the caller's values. Clipping is decided apart from the
// kind, so one node can get both.
bool Tag(engine::Node* node, kvInspectorNode& info, engine::Rect& clip) {
    engine::Node* parent = node->GetParent();
    // The pack list scrolls in its window, and the pages of level tiles in the safe area: what has
    // scrolled past the edge is gone from view.
    if (auto* window = dynamic_cast<MenuPage::ScrollWindow*>(node)) {
        const engine::Rect area = window->WorldArea();
        const float height = engine::Director::Get().GetView() != nullptr
                                 ? engine::Director::Get().GetView()->GetFrameSize().height
                                 : 0.0f;
        clip = engine::Rect(area.GetMinX(), height - area.GetMaxY(), area.size.width, area.size.height);
    } else if (node->GetName() == "mnc" && GMMainMenu::Get != nullptr && kvGame::Get != nullptr &&
               kvGame::Get->GetCurGameMode() == GMMainMenu::Get) {
        // The name alone is not enough: the main menu must also be the current mode.
        clip = SafeWindowRect();
    }
    if (auto* button = dynamic_cast<StageButton*>(node)) {
        info.kind = "button";
        info.name = button->message;
        kvLabel* caption = button->GetCaption();
        info.text = caption != nullptr ? caption->GetString() : "";
        if (button->item != nullptr) {
            info.enabled = button->item->IsEnabled();
            // An enabled item inside a disabled menu is reported as enabled but taking no input.
            info.input = info.enabled && (button->menu == nullptr || button->menu->IsEnabled());
        }
        // The image, its icon and its caption: the whole button as drawn.
        info.rect = MenuPage::BoxIn(button, nullptr);
        return true;
    }
    // Only direct children of the scene count as boxes.
    if (parent != nullptr && kvGame::Get != nullptr && parent == kvGame::Get->GetScene() &&
        (node->GetName() == MsgBox::NODE_NAME || node->GetName() == MsgBox::LEAVING_NAME)) {
        info.kind = "box";
        return true;
    }
    if (GMGame::Get != nullptr && parent != nullptr) {
        GridRenderer& board = GMGame::Get->GetRenderer();
        // An island's number hangs under the labels node, so it is reported as an island too.
        if (parent == board.GetIslandsNode() || parent == board.GetLabelsNode()) {
            info.kind = "island";
        } else if (parent == board.GetBridgesNode()) {
            info.kind = "bridge";
        }
    }
    return true;
}

int Page() {
    if (kvGame::Get == nullptr || GMMainMenu::Get == nullptr) return -1;
    // The menu object existing is not enough; under another mode the answer is still -1.
    if (kvGame::Get->GetCurGameMode() != GMMainMenu::Get) return -1;
    return GMMainMenu::Get->GetCurrentPage();
}

}  // namespace

void Install() {
    kvInspector::NodeHook = Tag;
    kvInspector::PageHook = Page;
}

void Uninstall() {
    kvInspector::NodeHook = nullptr;
    kvInspector::PageHook = nullptr;
}

}  // namespace InspectorKinds
