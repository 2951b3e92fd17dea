#pragma once
// The slide-and-fade used for pages and boxes: in from one place while fading in, out to another
// while fading out, then gone.
#include "engine/base/Types.h"

namespace engine {
class Node;
}

namespace NodeAnim {

constexpr int ACTION_TAG = 3701;

// After `delay` seconds, fades `node` in from opacity 0 while it moves from `from` to `to`
// (ease in-out, rate 2), both over `duration`. `cascadeOpacity` decides whether its children
// fade with it. A slide still running on the node is replaced.
void Show(engine::Node* node, const engine::Vec2& from, const engine::Vec2& to, bool cascadeOpacity, float duration,
          float delay);
// Fades `node` out while it moves to `to`, then removes it from its parent (with cleanup).
void Hide(engine::Node* node, const engine::Vec2& to, float duration);

}  // namespace NodeAnim
