#pragma once
// Screen metrics: the frame size, the safe area inside it and the orientation; conversions between
// pixels, a viewport space over the safe area (0,0 bottom-left, 1,1 top-right) and centimetres.
// Every frame it checks the frame and the safe area and, on a change, re-applies the design
// resolution and has kvUI tell the resolution-change listeners.
#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"
#include "engine/base/Types.h"
#include "framework/core/kvManager.h"
#include "framework/save/kvSerializable.h"

namespace engine {
class Node;
}

// Window settings of desktop builds; on the phone nothing reads them.
class kvGraphicsConfig : public kvSerializable {
public:
    kvGraphicsConfig();

    void Clear();
    // Flips the full-screen setting; with `apply` the settings are applied at once.
    void ToggleFullscreen(bool apply);
    void Apply() {}
    // Width and height are only kept when both are known (non-zero).
    void WindowStatsChanged(int screen, int width, int height);

    bool _fullScreen = true;
    int _screen = -1;
    int _width = 0;
    int _height = 0;
};

class kvGraphics : public kvManager {
public:
    kvGraphics();
    ~kvGraphics() override;

    void Install() override;
    void Update(float dt) override;

    // The safe area in screen units, as measured at the last check.
    engine::Rect GetSafeArea() const { return engine::Rect(_safeOrigin, _safeSize); }
    const engine::Size& GetFrameSize() const { return _frameSize; }
    bool IsLandscape() const { return _orientation == 1; }

    engine::Size ViewportToScreen(const engine::Size& size) const;
    engine::Vec2 ViewportToScreen(const engine::Vec2& point) const;
    engine::Rect ViewportToScreen(const engine::Rect& rect) const;
    engine::Size ScreenToViewport(const engine::Size& size) const;
    engine::Vec2 ScreenToViewport(const engine::Vec2& point) const;
    engine::Rect ScreenToViewport(const engine::Rect& rect) const;

    // Through the device density; 240 dpi when the device reports less than 1.
    static float CentimetersToPixels(float cm);
    static float PixelsToCentimeters(float px);
    // Tags that change what a node adds to a recursive box: 100 and 101 only their children
    // (a menu's own empty box never counts), 102 nothing, its subtree neither.
    static constexpr int BBOX_TAG_CHILDREN_ONLY = 100;
    static constexpr int BBOX_TAG_CHILDREN_ONLY_2 = 101;
    static constexpr int BBOX_TAG_SKIP_SUBTREE = 102;
    // The node's box in its parent's space taken to world space through the parent (a node
    // without parent keeps its own box).
    static engine::Rect GetWorldBoundingBox(const engine::Node* node);
    // Merges into `rect` the box of the node and of each descendant, by the tag rules above;
    // empty boxes are skipped. World boxes with `world`, else boxes in each parent's space.
    static void ComputeBoundingBoxRecursively(const engine::Node* node, engine::Rect& rect, bool world);
    // The node's world box as if it stood at (0, 0) with scale 1 (its anchor, rotation and the
    // parents' transforms still apply); with `recursive`, by the rules of
    // ComputeBoundingBoxRecursively. Position and scale are restored.
    static engine::Rect ComputeIdentityBoundingBox(engine::Node* node, bool recursive);

    // Developer override of the frame size; a zero width ends it.
    void DEBUG_ForceResolution(const engine::Size& size) { _forcedSize = size; }

    engine::Texture2D* GetBlankTexture() const { return _blankTexture.Get(); }

    // 1 landscape (safe width > height), 2 portrait.
    int _orientation = 1;
    float _safeRatio = 1.0f;
    float _frameRatio = 1.0f;
    engine::Size _safeSize;
    engine::Size _frameSize;
    engine::Vec2 _safeOrigin;
    engine::Size _forcedSize;
    // Held while this manager lives, even when the cache drops unused textures.
    engine::RefPtr<engine::Texture2D> _blankTexture;
    engine::Size _lastFrameSize;
    engine::Rect _lastSafeRect;
    kvGraphicsConfig _config;

    static kvGraphics* Get;

private:
    void _ComputeScreenInfo(const engine::Size& frame, const engine::Rect& safe);
};
