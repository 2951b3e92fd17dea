#pragma once
// A node showing a rectangle of a texture: a whole image file, a texture rectangle, or a sprite
// frame (trimmed frames are placed inside their untrimmed size by their offset). A rectangle
// larger than the texture gives texture coordinates beyond 1, so a REPEAT-wrapped texture tiles.
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// Texture coordinates of the four corners of `sub` (frame space: pixels, origin top-left, y down,
// unrotated) in a frame whose rectangle `frameRect` may be stored rotated 90° clockwise.
void FrameTexCoords(const Texture2D* texture, const Rect& frameRect, bool rotated, const Rect& sub, Vec2& bl,
                    Vec2& br, Vec2& tl, Vec2& tr);

class Sprite : public Node {
public:
    Sprite();
    ~Sprite() override;

    static Sprite* Create();
    // Null (logged by the texture cache) when the image is missing.
    static Sprite* Create(const std::string& file);
    static Sprite* Create(const std::string& file, const Rect& rect);
    static Sprite* CreateWithTexture(Texture2D* texture);
    static Sprite* CreateWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // Null for a null frame.
    static Sprite* CreateWithSpriteFrame(SpriteFrame* frame);
    // Null (logged "sprite frame not found: %s") when the cache has no such frame.
    static Sprite* CreateWithSpriteFrameName(const std::string& name);

    bool InitWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool InitWithSpriteFrame(SpriteFrame* frame);

    // Keeps the texture rectangle; the content size does not change.
    virtual void SetTexture(Texture2D* texture);
    Texture2D* GetTexture() const { return _texture.Get(); }
    // The rectangle in texture pixels (origin top-left); the content size becomes its size.
    void SetTextureRect(const Rect& rect) { SetTextureRect(rect, false, rect.size); }
    // `untrimmedSize` becomes the content size; the rectangle is centred in it.
    virtual void SetTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& GetTextureRect() const { return _rect; }
    bool IsTextureRectRotated() const { return _rectRotated; }
    // Where the drawn rectangle sits inside the content box (bottom-left corner, node space).
    const Vec2& GetOffsetPosition() const { return _offsetPosition; }

    // Shows the frame: its texture, rectangle, rotation, offset and untrimmed size.
    virtual void SetSpriteFrame(SpriteFrame* frame);
    void SetSpriteFrame(const std::string& frameName);
    // The frame shown last (null when set by texture and rectangle only).
    SpriteFrame* GetSpriteFrame() const { return _frame.Get(); }
    bool IsFrameDisplayed(const SpriteFrame* frame) const;
    void SetDisplayFrameHook(SpriteFrame* frame) override { SetSpriteFrame(frame); }
    SpriteFrame* GetDisplayFrameHook() const override { return _frame.Get(); }

    void SetFlippedX(bool flipped);
    void SetFlippedY(bool flipped);
    bool IsFlippedX() const { return _flippedX; }
    bool IsFlippedY() const { return _flippedY; }

    void SetBlendFunc(EBlendMode mode) {
        if (mode != _blend) _Changed();
        _blend = mode;
    }
    EBlendMode GetBlendFunc() const { return _blend; }

    // The quad this sprite draws, in node space (transform it to place it).
    Quad GetQuad() const;
    void Draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    void _UpdateOffset();
    Color4B _VertexColor() const { return Color4B(GetDisplayedColor(), GetDisplayedOpacity()); }

    RefPtr<Texture2D> _texture;
    RefPtr<SpriteFrame> _frame;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _frameOffset;  // trimmed centre from the untrimmed centre, y up, unflipped
    Vec2 _offsetPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    EBlendMode _blend = EBlendMode::ALPHA;
};

}  // namespace engine
