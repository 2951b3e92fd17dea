/*
 * Takes a snapshot of the running scene as a flat list of nodes and writes or searches it. Inspect
 * reads the window data, then a Walk goes down the tree depth first, classifying nodes, letting
 * NodeHook adjust or reject them, and appending the visible ones to the scene. World boxes have y
 * up and are flipped into window pixels on the way. Popup panels and scroll windows are gathered
 * before the walk, and clip areas narrow as it descends. ToJson, Find and IsWithin work on the
 * finished list, in which a node's id is its index.
 */
#include "framework/ui/kvInspector.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/View.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGraphics.h"
#include "framework/ui/kvSwipes.h"
#include "framework/ui/kvUIPopup.h"

kvInspector::Hook kvInspector::NodeHook;
std::function<int()> kvInspector::PageHook;

namespace {

// The intersection of two rectangles; an empty one (zero size) when they do not meet.
engine::Rect Intersect(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.GetMinX(), b.GetMinX()), x1 = std::min(a.GetMaxX(), b.GetMaxX());
    const float y0 = std::max(a.GetMinY(), b.GetMinY()), y1 = std::min(a.GetMaxY(), b.GetMaxY());
    // Boxes that merely touch count as not meeting. The width is zero and not negative, so
    // _HasClip still takes the result for a clip and everything beneath a fully hidden scroll area
    // stays unlisted.
    if (x1 <= x0 || y1 <= y0) return engine::Rect(x0, y0, 0, 0);
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

bool IsEmpty(const engine::Rect& r) { return r.size.width <= 0 || r.size.height <= 0; }

// A node's box in world space (y up), with its descendants' when `deep`.
engine::Rect WorldBox(engine::Node* node, bool deep) {
    const engine::Size s = node->GetContentSize();
    engine::Rect box = node->GetNodeToWorldTransform().ApplyRect(engine::Rect(0, 0, s.width, s.height));
    if (!deep) return box;
    for (engine::Node* child : node->GetChildren()) {
        if (!child->IsVisible()) continue;
        const engine::Rect c = WorldBox(child, true);
        if (IsEmpty(c)) continue;
        // A container without a size takes over the child's box; a union would stretch the result
        // to the container's own origin. Otherwise the boxes are joined: (0, 0, 10, 10) and (5,
        // -5, 20, 10) give (0, -5, 25, 15).
        if (IsEmpty(box)) {
            box = c;
            continue;
        }
        const float x0 = std::min(box.GetMinX(), c.GetMinX()), y0 = std::min(box.GetMinY(), c.GetMinY());
        box = engine::Rect(x0, y0, std::max(box.GetMaxX(), c.GetMaxX()) - x0, std::max(box.GetMaxY(), c.GetMaxY()) - y0);
    }
    return box;
}

// The first label's text under `node` (a button's caption or content).
std::string FirstText(engine::Node* node) {
    std::string text;
    node->Enumerate([&](engine::Node* n) {
        auto* label = dynamic_cast<engine::Label*>(n);
        // The first visible label with a non-empty string wins; later ones are ignored. Visibility
        // is tested on the label itself, not on the nodes between it and the start.
        if (text.empty() && label != nullptr && n->IsVisible()) text = label->GetString();
    });
    return text;
}

// The popups' panels and the scroll windows of their texts, which the walk cannot tell apart
// from other nodes.
struct PopupParts {
    std::vector<std::pair<engine::Node*, engine::Node*>> panels;  // root, panel
    std::vector<std::pair<engine::Node*, engine::Rect>> scrolled;  // world (y up) windows
};

PopupParts FindPopups() {
    PopupParts parts;
    for (kvUIPopup* popup : kvUIPopup::_opened_popups) {
        if (popup == nullptr) continue;
        engine::Node* panel = popup->borders != nullptr ? popup->borders : popup->bg;
        if (popup->root && panel != nullptr) parts.panels.emplace_back(popup->root.Get(), panel);
        // With swiping disabled no window is recorded, so the popup's content is not cut.
        if (popup->swipe && popup->swipe->state != KVSWIPE_DISABLED && popup->inner != nullptr && kvGraphics::Get != nullptr) {
            parts.scrolled.emplace_back(popup->inner, kvGraphics::Get->ViewportToScreen(popup->swipe->area));
        }
    }
    return parts;
}

class Walk {
public:
    // No scroll area: the width is negative.
    static constexpr engine::Rect NO_CLIP{0, 0, -1, -1};

    // Popups are looked up once here, so the walk relies on the opened popups staying the same
    // until it ends.
    Walk(kvInspectorScene& scene, float frameHeight)
        : _scene(scene), _frameHeight(frameHeight), _window(0, 0, scene.window.width, scene.window.height),
          _popups(FindPopups()) {}

    void Node(engine::Node* node, int parent, const engine::Rect& clip) {
        // A hidden node takes its whole subtree out of the list.
        if (!node->IsVisible()) return;
        kvInspectorNode info;
        info.node = node;
        info.name = node->GetName();
        bool leaf = false, listed = false;
        // The first matching cast decides the kind. A leaf is not descended into, which keeps a
        // button's caption from being listed a second time as a label.
        if (auto* label = dynamic_cast<engine::Label*>(node)) {
            info.kind = "label";
            info.text = label->GetString();
            leaf = listed = true;
        } else if (auto* item = dynamic_cast<engine::MenuItem*>(node)) {
            info.kind = "button";
            info.text = FirstText(node);
            info.enabled = item->IsEnabled();
            auto* menu = dynamic_cast<engine::Menu*>(node->GetParent());
            // Input needs both the item and its parent menu enabled. A button in a disabled menu
            // is therefore written with enabled true and input false.
            info.input = info.enabled && (menu == nullptr || menu->IsEnabled());
            leaf = listed = true;
        } else if (dynamic_cast<engine::Sprite*>(node) != nullptr || dynamic_cast<engine::Scale9Sprite*>(node) != nullptr) {
            info.kind = "sprite";
            listed = true;
        } else if (dynamic_cast<engine::LayerColor*>(node) != nullptr) {
            info.kind = "other";
            listed = true;
        }
        // A popup is listed whole, the size of its panel, so that its text and buttons are its own.
        for (const auto& panel : _popups.panels) {
            if (panel.first != node) continue;
            info.kind = "popup";
            // A non-empty rectangle set here, or later by the hook, replaces the node's own box
            // below.
            info.rect = WorldBox(panel.second, true);
            listed = true;
        }
        // Remembered to tell whether the hook changed the kind. Changing it to an empty string
        // takes a node off the list, while any other new kind puts it on.
        const std::string before = info.kind;
        engine::Rect childClip;
        if (kvInspector::NodeHook && !kvInspector::NodeHook(node, info, childClip)) return;
        // A kind given by the game lists a container too (a button made of a menu and a caption).
        if (info.kind != before) listed = !info.kind.empty();
        if (info.kind == "button") leaf = true;

        const engine::Size size = node->GetContentSize();
        const engine::Rect world = !IsEmpty(info.rect) ? info.rect
                                   : node->GetNodeToWorldTransform().ApplyRect(engine::Rect(0, 0, size.width, size.height));
        // Flips y: the world's upper edge becomes the window's top. In a frame 600 high, a box
        // from y 100 to 150 gets the top 600 - 150 = 450.
        const engine::Rect window(world.GetMinX(), _frameHeight - world.GetMaxY(), world.size.width, world.size.height);
        // Stays the parent's id unless this node is listed, so children of an unlisted container
        // attach to the nearest listed ancestor.
        int self = parent;
        if (listed) {
            // Cut to the scroll area only: a node that leaves the window is seen leaving it.
            info.rect = _HasClip(clip) ? Intersect(window, clip) : window;
            info.opacity = node->GetDisplayedOpacity() / 255.0f;
            // Wholly outside the window or its scroll area: not seen, not listed.
            if (!IsEmpty(info.rect) && !IsEmpty(Intersect(info.rect, _window))) {
                // The id must equal the index in `nodes`, since IsWithin follows parent ids as
                // indices. Parents are appended before their children, so a parent's id is always
                // the smaller one.
                info.id = int(_scene.nodes.size());
                info.parent = parent;
                self = info.id;
                _scene.nodes.push_back(info);
            } else if (leaf) {
                return;
            }
        }
        // A container outside the view still gets its children visited, because they may reach
        // into the window.
        if (leaf) return;
        engine::Rect inner = clip;
        // Nested areas can only shrink the clip: the first one replaces NO_CLIP, and later ones
        // are intersected with what is already there.
        auto narrow = [&](const engine::Rect& area) { inner = _HasClip(inner) ? Intersect(inner, area) : area; };
        for (const auto& scrolled : _popups.scrolled) {
            if (scrolled.first != node) continue;
            const engine::Rect& w = scrolled.second;
            narrow(engine::Rect(w.GetMinX(), _frameHeight - w.GetMaxY(), w.size.width, w.size.height));
        }
        if (!IsEmpty(childClip)) narrow(childClip);
        // The renderer's order: children below the node (negative z) before it, the others after.
        std::vector<engine::Node*> children = node->GetChildren();
        // The sort works on a copy and leaves the scene's own child order alone. It has to be
        // stable: children with equal z keep their order, so z values 0, -1, 0 put the second
        // child first and then the first and third.
        std::stable_sort(children.begin(), children.end(),
                         [](engine::Node* a, engine::Node* b) { return a->GetLocalZOrder() < b->GetLocalZOrder(); });
        for (engine::Node* child : children) Node(child, self, inner);
    }

private:
    static bool _HasClip(const engine::Rect& clip) { return clip.size.width >= 0; }

    kvInspectorScene& _scene;
    float _frameHeight;
    engine::Rect _window;
    PopupParts _popups;
};

Json::Value RectJson(const engine::Rect& r) {
    Json::Value a(Json::arrayValue);
    // The four values are rounded separately, so the right edge can be a pixel off: x 10.4 and
    // width 20.4 give 10 and 20, while the edge at 30.8 would round to 31.
    a.append(std::round(r.origin.x));
    a.append(std::round(r.origin.y));
    a.append(std::round(r.size.width));
    a.append(std::round(r.size.height));
    return a;
}

}  // namespace

kvInspectorScene kvInspector::Inspect() {
    kvInspectorScene scene;
    engine::Director& director = engine::Director::Get();
    engine::View* view = director.GetView();
    // Without a view the defaults come back. Without a running scene, further down, the window,
    // safe area, mode and page are filled and the node list is empty.
    if (view == nullptr) return scene;
    scene.window = view->GetFrameSize();
    const engine::Rect safe = view->GetSafeAreaRect();
    scene.safe = engine::Rect(safe.GetMinX(), scene.window.height - safe.GetMaxY(), safe.size.width, safe.size.height);
    if (kvGame::Get != nullptr) scene.mode = kvGame::Get->GetCurGameModeId();
    if (PageHook) scene.page = PageHook();
    engine::Scene* root = director.GetRunningScene();
    if (root == nullptr) return scene;
    Walk walk(scene, scene.window.height);
    // The running scene itself is not listed; its children start with parent -1.
    for (engine::Node* child : root->GetChildren()) walk.Node(child, -1, Walk::NO_CLIP);
    return scene;
}

std::string kvInspectorScene::ToJson() const {
    Json::Value root(Json::objectValue);
    Json::Value w(Json::arrayValue);
    w.append(std::round(window.width));
    w.append(std::round(window.height));
    root["window"] = w;
    root["safe"] = RectJson(safe);
    root["mode"] = mode;
    root["page"] = page;
    Json::Value list(Json::arrayValue);
    for (const kvInspectorNode& n : nodes) {
        Json::Value o(Json::objectValue);
        o["id"] = n.id;
        o["parent"] = n.parent;
        o["kind"] = n.kind;
        o["text"] = n.text;
        o["name"] = n.name;
        o["rect"] = RectJson(n.rect);
        o["enabled"] = n.enabled;
        o["input"] = n.input;
        // Kept to three decimals. Dividing by a double avoids a long float tail: 128 / 255 becomes
        // 502 / 1000.0 = 0.502.
        o["opacity"] = std::round(n.opacity * 1000.0f) / 1000.0;
        list.append(o);
    }
    root["nodes"] = list;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    return Json::writeString(builder, root) + "\n";
}

const kvInspectorNode* kvInspectorScene::Find(const std::string& what, bool inputOnly) const {
    // The topmost match first: what is drawn last is what a finger meets.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (inputOnly && !it->input) continue;
        // "#12" matches scene tag 12 and "button:play" a button named play. The tag test reads the
        // live node, so the scene must not have changed since Inspect. An empty `what` matches a
        // node whose text or name is empty. The returned pointer points into `nodes` and lasts
        // only while that vector is left unchanged.
        const bool tag = what.size() > 1 && what[0] == '#' && it->node != nullptr &&
                         std::to_string(it->node->GetTag()) == what.substr(1);
        if (it->text == what || it->name == what || it->kind + ":" + it->name == what || tag) return &*it;
    }
    return nullptr;
}

bool kvInspectorScene::IsWithin(int id, int ancestor) const {
    // Climbs by parent ids, for example 5, 2, 0, then -1, which ends the loop. An id outside the
    // list gives false.
    for (int k = id; k >= 0 && k < int(nodes.size()); k = nodes[size_t(k)].parent) {
        if (k == ancestor) return true;
    }
    return false;
}

bool kvInspector::Dump(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The scene is inspected only if the file opened. The test after it covers both a failed open
    // and a failure the stream reports while writing.
    if (out) out << Inspect().ToJson();
    if (!out) {
        engine::LogLevelled(engine::LogLevel::Warning, "kvInspector", "could not write the ui dump %s", path.c_str());
        return false;
    }
    return true;
}
