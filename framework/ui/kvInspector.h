#pragma once
// What the player sees, read from outside the code: the nodes of the last scene walk (the ones
// the renderer drew, in drawing order), each with its kind, text, name, rectangle on screen,
// whether it is enabled and takes input, and its opacity, written as JSON for tools and tests:
//   {"window": [w, h], "safe": [x, y, w, h], "mode": N, "page": N,
//    "nodes": [{"id", "parent", "kind", "text", "name", "rect": [x, y, w, h], "enabled", "input",
//               "opacity"}]}
// in window pixels, y growing downwards from the top left. A node inside a scrolling area reports
// only its visible part; a node wholly outside the window or its scroll area is not listed.
// Containers that draw nothing themselves are not listed; a listed node's parent is its nearest
// listed ancestor (-1 at the top). The game tells the kinds only it knows (islands, bridges,
// boxes) through a hook; the framework knows labels, buttons, sprites and popups.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
}

struct kvInspectorNode {
    int id = 0;
    int parent = -1;
    std::string kind;  // "label", "button", "sprite", "island", "bridge", "box", "popup" or "other"
    std::string text;
    std::string name;
    engine::Rect rect;  // window pixels, y down
    bool enabled = true;
    bool input = false;
    float opacity = 1.0f;
    // Not written: the scene node itself (valid until the scene changes) and what it clips.
    engine::Node* node = nullptr;
};

struct kvInspectorScene {
    engine::Size window;
    engine::Rect safe;  // window pixels, y down
    int mode = -1;
    int page = -1;
    std::vector<kvInspectorNode> nodes;  // in drawing order

    std::string ToJson() const;
    // The topmost node whose text, name, "kind:name" or "#tag" (its scene tag) is `what`, among
    // those that take input when `inputOnly`; null when none.
    const kvInspectorNode* Find(const std::string& what, bool inputOnly = false) const;
    // Whether `ancestor` is `id` or one of its listed ancestors.
    bool IsWithin(int id, int ancestor) const;
};

class kvInspector {
public:
    // What the game adds for one node before it is listed: a kind (`info.kind` already holds the
    // framework's guess; a kind given to a container lists it, and a button is listed whole, its
    // children folded into it), a text, an input flag, and in `info.rect` a world rectangle (y up)
    // to report instead of the node's own box. `clip` (window pixels), when set to a non-empty
    // rectangle, becomes the scroll area that the node's descendants are cut to. Returning false
    // leaves the node and its subtree out.
    using Hook = std::function<bool(engine::Node* node, kvInspectorNode& info, engine::Rect& clip)>;
    static Hook NodeHook;
    // The page the current game mode shows (-1 when it has none).
    static std::function<int()> PageHook;

    // The scene of the running director as its last walk drew it.
    static kvInspectorScene Inspect();
    // Writes Inspect() as JSON to `path`; false (and "could not write the ui dump %s") on failure.
    static bool Dump(const std::string& path);
};
