#pragma once
// Shows part of a sprite: a bar that grows from its midpoint along the axes its change rate
// selects. Midpoint (0, 0.5) with rate (1, 0) fills from left to right. Percentage 0..100; the
// ProgressTo action drives it.
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class EType { BAR };

    ~ProgressTimer() override;
    // Null for a null sprite.
    static ProgressTimer* Create(Sprite* sprite);

    void SetType(EType type) {
        if (type != _type) _Changed();
        _type = type;
    }
    EType GetType() const { return _type; }
    void SetMidpoint(const Vec2& midpoint);
    const Vec2& GetMidpoint() const { return _midpoint; }
    void SetBarChangeRate(const Vec2& rate);
    const Vec2& GetBarChangeRate() const { return _barChangeRate; }
    // Clamped to 0..100.
    void SetPercentage(float percentage) override;
    float GetPercentage() const override { return _percentage; }
    Sprite* GetSprite() const { return _sprite.Get(); }

    // The part shown, as fractions (0..1) of the sprite's content box, origin bottom-left.
    Rect GetShownFraction() const;
    // The quad drawn, in node space; none when nothing shows.
    bool GetQuad(Quad& out) const;
    void Draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    RefPtr<Sprite> _sprite;
    EType _type = EType::BAR;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1, 1};
    float _percentage = 0;
};

}  // namespace engine
