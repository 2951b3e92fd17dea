/*
 * Builds the quads of a stretchable frame from its cap insets and the node's content size.
 * GetQuads cuts the source into columns and rows in frame pixels with y down, lays them out over
 * the content size, turns y up and takes texture coordinates from FrameTexCoords. Nothing is
 * cached: each Draw builds the quads again and moves them to world space.
 */
#include "engine/scene/Scale9Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"

namespace engine {

Scale9Sprite::Scale9Sprite() { SetAnchorPoint(Vec2::ANCHOR_MIDDLE); }

Scale9Sprite::~Scale9Sprite() = default;

Scale9Sprite* Scale9Sprite::CreateWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return nullptr;
    Scale9Sprite* s = engine::Create<Scale9Sprite>();
    s->_capInsets = capInsets;
    s->SetSpriteFrame(frame);
    return s;
}

Scale9Sprite* Scale9Sprite::CreateWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::Get().GetSpriteFrameByName(name);
    if (!frame) {
        LogWarning("engine", "sprite frame not found: %s", name.c_str());
        return nullptr;
    }
    return CreateWithSpriteFrame(frame, capInsets);
}

void Scale9Sprite::SetSpriteFrame(SpriteFrame* frame) {
    // Null is ignored and the previous frame stays.
    if (!frame) return;
    _frame.Reset(frame);
    _Changed();
    // The size of the frame's rectangle, which for a trimmed frame can differ from what
    // GetOriginalSize returns.
    SetContentSize(frame->GetRect().size);
}

void Scale9Sprite::SetCapInsets(const Rect& capInsets) {
    if (capInsets != _capInsets) _Changed();
    _capInsets = capInsets;
}

Size Scale9Sprite::GetOriginalSize() const { return _frame ? _frame->GetOriginalSize() : Size::ZERO; }

Rect Scale9Sprite::GetCapInsets() const {
    Size s = _frame ? _frame->GetRect().size : Size::ZERO;
    // A 30 by 60 frame gives (10, 20, 10, 20). Without a frame the result is all zero.
    if (_capInsets == Rect::ZERO) return Rect(s.width / 3, s.height / 3, s.width / 3, s.height / 3);
    // Insets reaching outside the frame are clipped to it.
    float x = std::clamp(_capInsets.origin.x, 0.f, s.width);
    float y = std::clamp(_capInsets.origin.y, 0.f, s.height);
    // The width is limited to what is left of the frame after x: in a frame 20 wide, x 15 and
    // width 10 give 5. Clamping x first keeps the upper bound from going negative, which
    // std::clamp requires.
    float w = std::clamp(_capInsets.size.width, 0.f, s.width - x);
    float h = std::clamp(_capInsets.size.height, 0.f, s.height - y);
    return Rect(x, y, w, h);
}

std::vector<Quad> Scale9Sprite::GetQuads() const {
    std::vector<Quad> quads;
    if (!_frame) return quads;
    const Size frameSize = _frame->GetRect().size;
    const Rect in = GetCapInsets();
    // Source columns and rows in frame pixels (top-left origin).
    const float sx[4] = {0, in.GetMinX(), in.GetMaxX(), frameSize.width};
    const float sy[4] = {0, in.GetMinY(), in.GetMaxY(), frameSize.height};
    // Destination: caps keep their size unless the content is smaller than both caps together,
    // when they shrink in proportion and the centre vanishes.
    const Size cs = GetContentSize();
    auto layout = [](const float* src, float total, float* dst) {
        float a = src[1] - src[0], c = src[3] - src[2];
        // Caps of 10 and 10 in a total of 50 give 0, 10, 40, 50. In a total of 15, k is 0.75 and
        // the result 0, 7.5, 7.5, 15. The second test rules out dividing by zero.
        float k = (a + c > total && a + c > 0) ? total / (a + c) : 1.f;
        dst[0] = 0;
        dst[1] = a * k;
        dst[2] = total - c * k;
        dst[3] = total;
    };
    float dx[4], dyDown[4];
    layout(sx, cs.width, dx);
    layout(sy, cs.height, dyDown);
    Color4B color(GetDisplayedColor(), GetDisplayedOpacity());
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            Quad q;
            // Node space is y up: row 0 (the top of the image) is at the top of the content.
            float x0 = dx[col], x1 = dx[col + 1];
            // With a height of 50 and dyDown 0, 10, 40, 50, row 0 spans y 40 to 50.
            float yTop = cs.height - dyDown[row], yBottom = cs.height - dyDown[row + 1];
            q.bl = {{x0, yBottom}, color, {}};
            q.br = {{x1, yBottom}, color, {}};
            q.tl = {{x0, yTop}, color, {}};
            q.tr = {{x1, yTop}, color, {}};
            Rect sub(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            FrameTexCoords(_frame->GetTexture(), _frame->GetRect(), _frame->IsRotated(), sub, q.bl.texCoord,
                           q.br.texCoord, q.tl.texCoord, q.tr.texCoord);
            // Cells of zero size are added too, so a caller gets either nine quads or, without a
            // frame, none.
            quads.push_back(q);
        }
    return quads;
}

void Scale9Sprite::Draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    std::vector<Quad> quads = GetQuads();
    // Returning here also keeps the null frame from being dereferenced below.
    if (quads.empty()) return;
    for (Quad& q : quads)
        for (Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->position = nodeToWorld.Apply(v->position);
    renderer.DrawQuads(_frame->GetTexture(), quads.data(), quads.size(), _blend);
}

}  // namespace engine
