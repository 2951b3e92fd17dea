#pragma once
// A nine-slice sprite: a frame cut into a 3 × 3 grid by its cap insets (the centre rectangle, in
// frame pixels, origin top-left). Corners keep their size, edges stretch along one axis and the
// centre along both to fill the content size; it draws nine quads.
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class SpriteFrame;

class Scale9Sprite : public Node {
public:
    Scale9Sprite();
    ~Scale9Sprite() override;

    // A zero cap-insets rectangle means the middle third in both directions. Null for a null
    // frame; by name, null (logged "sprite frame not found: %s") for an unknown frame.
    static Scale9Sprite* CreateWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* CreateWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);

    // Swaps the frame keeping the cap insets; the content size becomes the new frame's size
    // (callers that want to keep a stretched size set it again).
    void SetSpriteFrame(SpriteFrame* frame);
    SpriteFrame* GetSpriteFrame() const { return _frame.Get(); }
    void SetCapInsets(const Rect& capInsets);
    // The insets in use (the middle third when none was given).
    Rect GetCapInsets() const;
    // The frame's untrimmed size.
    Size GetOriginalSize() const;
    void SetBlendFunc(EBlendMode mode) {
        if (mode != _blend) _Changed();
        _blend = mode;
    }

    // The nine quads in node space, row by row from the top-left.
    std::vector<Quad> GetQuads() const;
    void Draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    RefPtr<SpriteFrame> _frame;
    Rect _capInsets;
    EBlendMode _blend = EBlendMode::ALPHA;
};

}  // namespace engine
