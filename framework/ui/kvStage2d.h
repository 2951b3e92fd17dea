#pragma once
// Scene operations the UI shares: measuring boxes by the tag rules of kvGraphics, placing and
// removing nodes, hit tests, cutting a panel frame into bands, recursive opacity and the small
// looping actions screens blink and pulse with.
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Action;
class FiniteTimeAction;
class Node;
class Scale9Sprite;
class SpriteFrame;
}  // namespace engine

class kvUILayoutable;

class kvStage2d {
public:
    // A plain autoreleased node named `name`.
    static engine::Node* Node(const std::string& name);
    // Position (0, 0), scale 1.
    static void SetIdentity(engine::Node* node);
    // The node's box in its parent's space (or, with a frame, a box of the frame's untrimmed
    // size centred on the frame's offset from the content centre), taken corner by corner to
    // world space through the parent; a node without parent keeps its own box.
    static engine::Rect GetWorldBoundingBox(engine::Node* node, engine::SpriteFrame* frame = nullptr);
    // The node's box merged into `rect` with its descendants': tags 100 and 101 add only their
    // children, 102 nothing; empty boxes are skipped.
    static void ComputeBoundingBoxRecursively(engine::Node* node, engine::Rect& rect, bool world);
    // Removes the node only when it has a parent that is running in a scene.
    static void SafeRemoveFromParent(engine::Node* node);
    // Child position = half the parent's content size (or `fraction` of it); a child without
    // parent is added to `parent`.
    static void PlaceAtCenter(engine::Node* parent, engine::Node* child);
    static void PlaceRelative(engine::Node* parent, engine::Node* child, const engine::Vec2& fraction);
    // The first child (in child order) whose content rectangle holds the world point; with
    // `taggedOnly` children tagged -1 are skipped. Null when none.
    static engine::Node* FindChildrenContainingPoint(engine::Node* node, const engine::Vec2& point, bool taggedOnly);
    // The world point lies in the node's content rectangle grown on each side by (scale - 1) / 2
    // of its width and height; lower edges inclusive, upper edges exclusive.
    static bool IsPointInNode(const engine::Vec2& point, engine::Node* node, float scaleX = 1.0f,
                              float scaleY = 1.0f);
    // A nine-slice sprite of one horizontal band of a panel frame: part 0 above the centre
    // rectangle, 1 through it, 2 below it (rows from the top of the image). Another part logs
    // "unknown kvUIPostion in getsubspriteframe" and gives null.
    static engine::Scale9Sprite* GenSubScale9Sprite(engine::SpriteFrame* frame, const engine::Rect& centerRect,
                                                    int part);
    // The band as a new autoreleased frame, and the cap insets to stretch it with.
    static engine::SpriteFrame* _GenSubSpriteFrame(engine::SpriteFrame* frame, const engine::Rect& centerRect,
                                                   int part, engine::Rect& insets);
    static void SetOpacityRecursive(engine::Node* node, uint8_t opacity);
    // Null when the node is not layoutable.
    static kvUILayoutable* ConvertToLayoutable(engine::Node* node);
    // Forever: hide, wait, show, wait.
    static engine::Action* CreateInstantBlinkAction(float hiddenTime, float shownTime);
    // (first eased by `type`, wait1, second eased by `type`, wait2) `repeat` times, forever for -1.
    static engine::Action* CreateLoopAction(engine::FiniteTimeAction* first, engine::FiniteTimeAction* second,
                                            float wait1, float wait2, int type, int repeat);
    // A loop of a fade to opacity2 over duration1 and a fade back to opacity1 over duration2.
    static engine::Action* CreateBlinkAction(int type, float duration1, float duration2, float wait1, float wait2,
                                             uint8_t opacity1, uint8_t opacity2, int repeat);

    // Developer output: a rectangle, a subtree one node a line (indented by depth), one node's
    // description (long: name, tag, position, size, anchor, scale, rotation, opacity, visibility;
    // short: name, tag, position) and its number of ancestors.
    static void LogRect(const std::string& text, const engine::Rect& rect);
    static void LogHierarchy(engine::Node* node, int depth = 0);
    static std::string GenerateNodeInfos(engine::Node* node);
    static std::string GenerateNodeInfosShort(engine::Node* node);
    static int NodeDepth(engine::Node* node);
};
