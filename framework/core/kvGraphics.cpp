/*
 * Keeps the screen metrics, converts between spaces and computes node boxes. Install takes the
 * first measurement; after that Update compares the view's numbers with the last ones and does
 * work only when they differ. _ComputeScreenInfo stores the metrics, and the viewport conversions
 * read what it left there. The centimetre and bounding-box helpers are static and need no
 * kvGraphics instance.
 */
#include "framework/core/kvGraphics.h"

#include <algorithm>

#include "engine/platform/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/render/TextureCache.h"
#include "engine/platform/View.h"
#include "framework/core/kvSingleton.h"
#include "framework/ui/kvUI.h"

// ---- kvGraphicsConfig ----

kvGraphicsConfig::kvGraphicsConfig() {
    _AddField("FullScreen", _fullScreen);
    _AddField("Screen", _screen);
    _AddField("Width", _width);
    _AddField("Height", _height);
}

// Repeats the member initialisers of the class, so a cleared config equals a new one; change both
// together.
void kvGraphicsConfig::Clear() {
    _fullScreen = true;
    _screen = -1;
    _width = 0;
    _height = 0;
}

void kvGraphicsConfig::ToggleFullscreen(bool apply) {
    _fullScreen = !_fullScreen;
    if (apply) {
        Apply();
    }
}

void kvGraphicsConfig::WindowStatsChanged(int screen, int width, int height) {
    _screen = screen;
    if (width != 0 && height != 0) {
        _width = width;
        _height = height;
    }
}

// ---- kvGraphics ----

kvGraphics* kvGraphics::Get = nullptr;

kvGraphics::kvGraphics() { kvRegisterSingleton(Get, this, "kvGraphics"); }

kvGraphics::~kvGraphics() {
    _blankTexture.Reset();
    kvUnregisterSingleton(Get, this);
}

void kvGraphics::Install() {
    engine::View* view = engine::Director::Get().GetView();
    if (view != nullptr) {
        // Also fills the last-seen sizes, so an Update that finds the same values returns early
        // and notifies nobody.
        _ComputeScreenInfo(view->GetFrameSize(), view->GetSafeAreaRect());
    }
    // A second Install keeps the texture already held. A failed load is only logged, and
    // GetBlankTexture then returns null.
    if (_blankTexture == nullptr) {
        _blankTexture.Reset(engine::TextureCache::Get().AddImage("blank.png"));
        if (_blankTexture == nullptr) {
            KV_LOG("kvGraphics", "could not load blank.png");
        }
    }
}

void kvGraphics::Update(float dt) {
    (void)dt;
    engine::View* view = engine::Director::Get().GetView();
    if (view == nullptr) {
        return;
    }
    // Only the width decides. While forced, the whole forced frame counts as safe area; when the
    // override ends, the view's own numbers are compared with the forced ones and reapplied if
    // they differ.
    const bool forced = _forcedSize.width > 0;
    engine::Size frame = forced ? _forcedSize : view->GetFrameSize();
    engine::Rect safe = forced ? engine::Rect(0, 0, frame.width, frame.height) : view->GetSafeAreaRect();
    if (frame == _lastFrameSize && safe == _lastSafeRect) {
        return;
    }
    view->SetDesignResolutionSize(frame.width, frame.height, view->GetResolutionPolicy());
    // The view gives the safe area in design units: read it again under the new design size, or
    // the next frame would see it change and broadcast a second time.
    if (!forced) {
        safe = view->GetSafeAreaRect();
    }
    // The metrics must be stored before the listeners hear of the change, or they would convert
    // coordinates with the old safe area.
    _ComputeScreenInfo(frame, safe);
    if (kvUI::Get != nullptr) {
        kvUI::Get->OnResolutionChanged();
    } else {
        kvUI::_BroadcastResolutionChange();  // listeners exist without the UI manager in tools
    }
}

void kvGraphics::_ComputeScreenInfo(const engine::Size& frame, const engine::Rect& safe) {
    _lastFrameSize = frame;
    _lastSafeRect = safe;
    _frameSize = frame;
    _safeSize = safe.size;
    _safeOrigin = safe.origin;
    // A square safe area counts as portrait. A 2400x1080 frame that loses 100 pixels on each side
    // has a safe area of 2200x1080: landscape, _safeRatio about 2.04 and _frameRatio about 2.22.
    _orientation = _safeSize.width > _safeSize.height ? 1 : 2;
    // A zero-sized window (minimised) would divide by zero.
    _safeRatio = _safeSize.height != 0 ? _safeSize.width / _safeSize.height : 1.0f;
    _frameRatio = _frameSize.height != 0 ? _frameSize.width / _frameSize.height : 1.0f;
    KV_LOG("kvGraphics", "Screen: %dx%d o:%dx%d (%.2f) %s (FS: %dx%d)", static_cast<int>(_safeSize.width),
           static_cast<int>(_safeSize.height), static_cast<int>(_safeOrigin.x), static_cast<int>(_safeOrigin.y),
           _safeRatio, _orientation == 1 ? "H" : "V", static_cast<int>(_frameSize.width),
           static_cast<int>(_frameSize.height));
}

// ---- conversions ----

engine::Size kvGraphics::ViewportToScreen(const engine::Size& size) const {
    return engine::Size(size.width * _safeSize.width, size.height * _safeSize.height);
}

engine::Vec2 kvGraphics::ViewportToScreen(const engine::Vec2& point) const {
    // The origin is added to points but not to sizes: with a safe area of 1080x1800 at (0, 60),
    // the point (0.5, 0.5) becomes (540, 960), the size (0.5, 0.5) becomes (540, 900).
    return engine::Vec2(point.x * _safeSize.width + _safeOrigin.x, point.y * _safeSize.height + _safeOrigin.y);
}

engine::Rect kvGraphics::ViewportToScreen(const engine::Rect& rect) const {
    return engine::Rect(ViewportToScreen(rect.origin), ViewportToScreen(rect.size));
}

// An empty safe area (before the first frame, or a minimised window) maps everything to 0 rather
// than to infinities that would spread through layouts.
static float SafeDivide(float value, float by) { return by != 0 ? value / by : 0.0f; }

engine::Size kvGraphics::ScreenToViewport(const engine::Size& size) const {
    return engine::Size(SafeDivide(size.width, _safeSize.width), SafeDivide(size.height, _safeSize.height));
}

engine::Vec2 kvGraphics::ScreenToViewport(const engine::Vec2& point) const {
    return engine::Vec2(SafeDivide(point.x - _safeOrigin.x, _safeSize.width),
                        SafeDivide(point.y - _safeOrigin.y, _safeSize.height));
}

engine::Rect kvGraphics::ScreenToViewport(const engine::Rect& rect) const {
    return engine::Rect(ScreenToViewport(rect.origin), ScreenToViewport(rect.size));
}

static float DotsPerInch() {
    float dpi = engine::Director::Get().GetDPI();
    return dpi < 1.0f ? 240.0f : dpi;
}

float kvGraphics::CentimetersToPixels(float cm) { return cm * DotsPerInch() / 2.54f; }

float kvGraphics::PixelsToCentimeters(float px) { return px / (DotsPerInch() / 2.54f); }

// ---- bounding boxes ----

namespace {

// Both sides must be zero or less: a 100x0 line still counts as a box and can widen a union.
bool IsEmptyBox(const engine::Rect& r) { return r.size.width <= 0 && r.size.height <= 0; }

engine::Rect Union(const engine::Rect& a, const engine::Rect& b) {
    float minX = std::min(a.GetMinX(), b.GetMinX());
    float minY = std::min(a.GetMinY(), b.GetMinY());
    float maxX = std::max(a.GetMaxX(), b.GetMaxX());
    float maxY = std::max(a.GetMaxY(), b.GetMaxY());
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

engine::Rect kvGraphics::GetWorldBoundingBox(const engine::Node* node) {
    if (node == nullptr) {
        return engine::Rect();
    }
    const engine::Rect box = node->GetBoundingBox();
    const engine::Node* parent = node->GetParent();
    if (parent == nullptr) {
        return box;
    }
    // The box is already in the parent's space, so the node's own transform must not be applied
    // again.
    return parent->GetNodeToWorldTransform().ApplyRect(box);
}

void kvGraphics::ComputeBoundingBoxRecursively(const engine::Node* node, engine::Rect& rect, bool world) {
    if (node == nullptr || node->GetTag() == BBOX_TAG_SKIP_SUBTREE) {
        return;
    }
    const int tag = node->GetTag();
    if (tag != BBOX_TAG_CHILDREN_ONLY && tag != BBOX_TAG_CHILDREN_ONLY_2) {
        const engine::Rect box = world ? GetWorldBoundingBox(node) : node->GetBoundingBox();
        if (!IsEmptyBox(box)) {
            // An empty rect is replaced, not merged: a default one at (0, 0) would stretch a 50x20
            // box at (500, 300) into 550x320 from the origin. A non-empty rect from the caller is
            // extended.
            rect = IsEmptyBox(rect) ? box : Union(rect, box);
        }
    }
    for (const engine::Node* child : node->GetChildren()) {
        ComputeBoundingBoxRecursively(child, rect, world);
    }
}

engine::Rect kvGraphics::ComputeIdentityBoundingBox(engine::Node* node, bool recursive) {
    if (node == nullptr) {
        return engine::Rect();
    }
    // Only position and scale are taken away: the anchor offset stays part of the box (a centred
    // node measures around its position), and so does a rotation the layouts never set, so the
    // box matches what the layout will place.
    const engine::Vec2 position = node->GetPosition();
    const float scaleX = node->GetScaleX();
    const float scaleY = node->GetScaleY();
    // The node itself is changed for the measurement, so an early return before the restoring
    // lines would leave it at the origin. A 100x50 node with a centred anchor, at (300, 200) with
    // scale 2 under an untransformed parent, gives (-50, -25, 100, 50).
    node->SetPosition(engine::Vec2::ZERO);
    node->SetScaleX(1.0f);
    node->SetScaleY(1.0f);
    engine::Rect box;
    if (recursive) {
        ComputeBoundingBoxRecursively(node, box, true);
    } else {
        box = GetWorldBoundingBox(node);
    }
    node->SetPosition(position);
    node->SetScaleX(scaleX);
    node->SetScaleY(scaleY);
    return box;
}
