#include "game/InspectorKinds.h"

#include <algorithm>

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

engine::Rect WorldBox(engine::Node* node) {
    const engine::Size s = node->GetContentSize();
    return node->GetNodeToWorldTransform().ApplyRect(engine::Rect(0, 0, s.width, s.height));
}

engine::Rect Union(const engine::Rect& a, const engine::Rect& b) {
    if (a.size.width <= 0 || a.size.height <= 0) return b;
    if (b.size.width <= 0 || b.size.height <= 0) return a;
    const float x0 = std::min(a.GetMinX(), b.GetMinX()), y0 = std::min(a.GetMinY(), b.GetMinY());
    return engine::Rect(x0, y0, std::max(a.GetMaxX(), b.GetMaxX()) - x0, std::max(a.GetMaxY(), b.GetMaxY()) - y0);
}

// The safe area in window pixels (y down).
engine::Rect SafeWindowRect() {
    engine::View* view = engine::Director::Get().GetView();
    if (view == nullptr) return engine::Rect();
    const engine::Rect safe = view->GetSafeAreaRect();
    return engine::Rect(safe.GetMinX(), view->GetFrameSize().height - safe.GetMaxY(), safe.size.width, safe.size.height);
}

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
        clip = SafeWindowRect();
    }
    if (auto* button = dynamic_cast<StageButton*>(node)) {
        info.kind = "button";
        info.name = button->message;
        kvLabel* caption = button->GetCaption();
        info.text = caption != nullptr ? caption->GetString() : "";
        engine::Rect box;
        if (button->item != nullptr) {
            box = WorldBox(button->item);
            info.enabled = button->item->IsEnabled();
            info.input = info.enabled && (button->menu == nullptr || button->menu->IsEnabled());
        }
        if (caption != nullptr && caption->IsVisible()) box = Union(box, WorldBox(caption));
        info.rect = box;
        return true;
    }
    if (parent != nullptr && kvGame::Get != nullptr && parent == kvGame::Get->GetScene() &&
        (node->GetName() == MsgBox::NODE_NAME || node->GetName() == MsgBox::LEAVING_NAME)) {
        info.kind = "box";
        return true;
    }
    if (GMGame::Get != nullptr && parent != nullptr) {
        GridRenderer& board = GMGame::Get->GetRenderer();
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
