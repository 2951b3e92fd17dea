/*
 * Places a rectangle of a texture in a node and turns it into a quad. SetSpriteFrame feeds a
 * frame's data through SetTexture and SetTextureRect; the latter sets the content size and has
 * _UpdateOffset work out where the rectangle sits inside it. GetQuad combines that position with
 * the coordinates from FrameTexCoords and applies the flips, and Draw moves the corners to world
 * space. FrameTexCoords stands apart from the class because nine-slice sprites use it too.
 */
#include "engine/scene/Sprite.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

void FrameTexCoords(const Texture2D* texture, const Rect& frameRect, bool rotated, const Rect& sub, Vec2& bl,
                    Vec2& br, Vec2& tl, Vec2& tr) {
    // A missing or empty texture counts as 1 pixel, so map never divides by zero.
    float w = texture && texture->GetPixelsWide() > 0 ? float(texture->GetPixelsWide()) : 1.f;
    float h = texture && texture->GetPixelsHigh() > 0 ? float(texture->GetPixelsHigh()) : 1.f;
    if (!texture) {
        // White quads: any coordinates do; keep them in 0..1.
        bl = {0, 1};
        br = {1, 1};
        tl = {0, 0};
        tr = {1, 0};
        return;
    }
    // Frame point (u, v) → texture pixel. A sheet rotates frames 90° clockwise, so the frame's
    // top-left lands at the top-right of the stored region.
    auto map = [&](float u, float v) {
        // The frame's size is given unrotated. A 30 by 20 frame at (100, 50) is stored 20 wide and
        // 30 high: its top-left (0, 0) maps to (120, 50), its top-right (30, 0) to (120, 80) and
        // its bottom-left (0, 20) to (100, 50).
        Vec2 p = rotated ? Vec2(frameRect.origin.x + frameRect.size.height - v, frameRect.origin.y + u)
                         : Vec2(frameRect.origin.x + u, frameRect.origin.y + v);
        return Vec2(p.x / w, p.y / h);
    };
    // Frame space has y down, so the bottom corners take the larger y.
    bl = map(sub.GetMinX(), sub.GetMaxY());
    br = map(sub.GetMaxX(), sub.GetMaxY());
    tl = map(sub.GetMinX(), sub.GetMinY());
    tr = map(sub.GetMaxX(), sub.GetMinY());
}

Sprite::Sprite() { SetAnchorPoint(Vec2::ANCHOR_MIDDLE); }

Sprite::~Sprite() = default;

Sprite* Sprite::Create() { return engine::Create<Sprite>(); }

Sprite* Sprite::Create(const std::string& file) {
    Texture2D* texture = TextureCache::Get().AddImage(file);
    return texture ? CreateWithTexture(texture) : nullptr;
}

Sprite* Sprite::Create(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::Get().AddImage(file);
    return texture ? CreateWithTexture(texture, rect) : nullptr;
}

Sprite* Sprite::CreateWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return CreateWithTexture(texture, Rect(Vec2::ZERO, texture->GetContentSize()));
}

Sprite* Sprite::CreateWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    Sprite* s = Create();
    s->InitWithTexture(texture, rect, rotated);
    return s;
}

Sprite* Sprite::CreateWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* s = Create();
    s->InitWithSpriteFrame(frame);
    return s;
}

Sprite* Sprite::CreateWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::Get().GetSpriteFrameByName(name);
    if (!frame) {
        LogWarning("engine", "sprite frame not found: %s", name.c_str());
        return nullptr;
    }
    return CreateWithSpriteFrame(frame);
}

bool Sprite::InitWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    SetTexture(texture);
    // Runs for a null texture as well: the rectangle and content size are set, and only the return
    // value tells the difference.
    SetTextureRect(rect, rotated, rect.size);
    return texture != nullptr;
}

bool Sprite::InitWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    SetSpriteFrame(frame);
    return true;
}

void Sprite::SetTexture(Texture2D* texture) {
    if (texture == _texture.Get()) return;
    _texture.Reset(texture);
    _Changed();
}

void Sprite::SetTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    if (rect != _rect || rotated != _rectRotated) _Changed();
    _rect = rect;
    _rectRotated = rotated;
    // Must come before _UpdateOffset, which reads the content size to centre the rectangle.
    SetContentSize(untrimmedSize);
    _UpdateOffset();
}

void Sprite::_UpdateOffset() {
    Vec2 offset(_flippedX ? -_frameOffset.x : _frameOffset.x, _flippedY ? -_frameOffset.y : _frameOffset.y);
    const Size& cs = GetContentSize();
    // A 60 by 40 rectangle in a 100 by 80 box with offset (5, -10) lands at (25, 10). Flipped in x
    // the offset becomes (-5, -10) and the position (15, 10), so the trimmed margins are mirrored
    // with the image.
    Vec2 position((cs.width - _rect.size.width) * 0.5f + offset.x, (cs.height - _rect.size.height) * 0.5f + offset.y);
    if (position != _offsetPosition) _Changed();
    _offsetPosition = position;
}

void Sprite::SetSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    _frame.Reset(frame);
    SetTexture(frame->GetTexture());
    // Stored before SetTextureRect, because that call already computes the position from it.
    _frameOffset = frame->GetOffset();
    SetTextureRect(frame->GetRect(), frame->IsRotated(), frame->GetOriginalSize());
}

void Sprite::SetSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::Get().GetSpriteFrameByName(frameName);
    if (!frame) {
        LogWarning("engine", "sprite frame not found: %s", frameName.c_str());
        return;
    }
    SetSpriteFrame(frame);
}

bool Sprite::IsFrameDisplayed(const SpriteFrame* frame) const {
    // Compares what is shown, not the frame object: another frame with the same texture and
    // rectangle matches too.
    return frame && frame->GetTexture() == _texture.Get() && frame->GetRect() == _rect;
}

void Sprite::SetFlippedX(bool flipped) {
    if (_flippedX == flipped) return;
    _flippedX = flipped;
    _Changed();
    // The trim offset changes sign with the flip, so the position has to be computed again.
    _UpdateOffset();
}

void Sprite::SetFlippedY(bool flipped) {
    if (_flippedY == flipped) return;
    _flippedY = flipped;
    _Changed();
    _UpdateOffset();
}

Quad Sprite::GetQuad() const {
    Quad q;
    Rect local(_offsetPosition, _rect.size);
    Color4B c = _VertexColor();
    q.bl = {{local.GetMinX(), local.GetMinY()}, c, {}};
    q.br = {{local.GetMaxX(), local.GetMinY()}, c, {}};
    q.tl = {{local.GetMinX(), local.GetMaxY()}, c, {}};
    q.tr = {{local.GetMaxX(), local.GetMaxY()}, c, {}};
    FrameTexCoords(_texture.Get(), _rect, _rectRotated, Rect(Vec2::ZERO, _rect.size), q.bl.texCoord, q.br.texCoord,
                   q.tl.texCoord, q.tr.texCoord);
    // Flips swap texture coordinates and leave positions alone, so bl stays the lower left corner,
    // as ProgressTimer's clipping expects. With both flips set the two swaps add up to a half
    // turn.
    if (_flippedX) {
        std::swap(q.bl.texCoord, q.br.texCoord);
        std::swap(q.tl.texCoord, q.tr.texCoord);
    }
    if (_flippedY) {
        std::swap(q.bl.texCoord, q.tl.texCoord);
        std::swap(q.br.texCoord, q.tr.texCoord);
    }
    return q;
}

void Sprite::Draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // A sprite that was never given a rectangle stops here.
    if (_rect.size.width <= 0 || _rect.size.height <= 0) return;
    Quad q = GetQuad();
    for (Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->position = nodeToWorld.Apply(v->position);
    renderer.DrawQuad(_texture.Get(), q, _blend);
}

}  // namespace engine
