/*
 * Builds the frame value that sprites draw from: constructors, Create and Clone all end in the
 * main constructor, which takes the texture through SetTexture.
 */
#include "engine/render/SpriteFrame.h"

namespace engine {

// A null texture gives an empty rectangle rather than a crash.
SpriteFrame::SpriteFrame(Texture2D* texture)
    : SpriteFrame(texture, texture ? Rect(Vec2::ZERO, texture->GetContentSize()) : Rect::ZERO) {}

SpriteFrame::SpriteFrame(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize)
    : _rect(rect), _rotated(rotated), _offset(offset), _originalSize(originalSize) {
    SetTexture(texture);
    // A zero size means untrimmed. The copy is made once, so a later SetRect leaves the original
    // size alone.
    if (_originalSize == Size::ZERO) _originalSize = rect.size;
}

SpriteFrame::~SpriteFrame() = default;

SpriteFrame* SpriteFrame::Create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    return engine::Create<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::Clone() const {
    return engine::Create<SpriteFrame>(_texture.Get(), _rect, _rotated, _offset, _originalSize);
}

void SpriteFrame::SetTexture(Texture2D* texture) {
    _texture.Reset(texture);
}

}  // namespace engine
