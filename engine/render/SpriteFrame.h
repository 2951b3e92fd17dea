#pragma once
// A region of a texture that a sprite shows: the rectangle in texture pixels (origin top-left,
// y down, as sprite-sheet tools write it), whether it is stored rotated 90 degrees clockwise in
// the sheet, and for trimmed frames the offset of the trimmed rectangle's centre from the
// untrimmed image's centre (y up) and the untrimmed size.
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"
#include "engine/base/Types.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // A frame over the whole texture (untrimmed, not rotated).
    explicit SpriteFrame(Texture2D* texture);
    SpriteFrame(Texture2D* texture, const Rect& rect, bool rotated = false, const Vec2& offset = Vec2::ZERO,
                const Size& originalSize = Size::ZERO);
    ~SpriteFrame() override;

    static SpriteFrame* Create(Texture2D* texture, const Rect& rect, bool rotated = false,
                               const Vec2& offset = Vec2::ZERO, const Size& originalSize = Size::ZERO);
    // An unshared copy (used to cut a frame into pieces).
    SpriteFrame* Clone() const;

    Texture2D* GetTexture() const { return _texture.Get(); }
    void SetTexture(Texture2D* texture);
    // Rectangle in the texture, in pixels; with `rotated` its size is the frame's unrotated size.
    const Rect& GetRect() const { return _rect; }
    void SetRect(const Rect& rect) { _rect = rect; }
    bool IsRotated() const { return _rotated; }
    void SetRotated(bool rotated) { _rotated = rotated; }
    const Vec2& GetOffset() const { return _offset; }
    void SetOffset(const Vec2& offset) { _offset = offset; }
    // Untrimmed size; equals the rect's size for untrimmed frames.
    const Size& GetOriginalSize() const { return _originalSize; }
    void SetOriginalSize(const Size& size) { _originalSize = size; }

private:
    RefPtr<Texture2D> _texture;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace engine
