#pragma once
// A small scene that exercises what the desktop renderer draws: sprites rotated, scaled, tinted and
// fading, a repeat-wrapped pattern, a nine-slice panel with a clipped strip, a multi-line label with
// coloured letters, a menu button and a progress bar. Laid out in a 720 x 1280 design space; the
// places below are what the tests look at.
#include "engine/platform/Application.h"
#include "engine/scene/Node.h"
#include "engine/base/Types.h"

namespace engine {

class Label;
class ProgressTimer;
class Sprite;
class Texture2D;
class Renderer;

// Pushes a scissor of its content box around its children.
class ClipNode : public Node {
public:
    static ClipNode* Create(const Size& size);
    void Visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
};

class Showcase : public Scene {
public:
    static constexpr float WIDTH = 720, HEIGHT = 1280;
    // The tinted sprite: a 64-pixel square centred here, coloured TINT.
    static constexpr Vec2 TINTED_AT{120, 980};
    static constexpr Color3B TINT{255, 80, 40};
    // The pattern band along the top: 16-pixel cells of two colours, repeating every 32 pixels.
    static constexpr Rect PATTERN{0, 1120, 720, 160};
    static constexpr Color3B PATTERN_A{60, 90, 160};
    static constexpr Color3B PATTERN_B{230, 230, 240};
    // The clip inside the panel; a strip wider than the clip crosses it at STRIP_Y.
    static constexpr Rect CLIP{100, 560, 520, 60};
    static constexpr float STRIP_Y = 590;
    static constexpr Color3B STRIP{90, 220, 120};
    static constexpr Color4F BACKGROUND{24 / 255.f, 28 / 255.f, 44 / 255.f, 1};
    // The label (centred here, its first line coloured letter by letter) and its first letter's colour.
    static constexpr const char* FONT = "showcase/font.fnt";
    static constexpr Vec2 LABEL_AT{360, 800};
    static constexpr Color3B FIRST_LETTER{255, 210, 60};
    // The menu button (its face colour while up and while pressed) and the progress bar, both centred here.
    static constexpr Vec2 BUTTON_AT{360, 380};
    static constexpr Size BUTTON_SIZE{280, 84};
    static constexpr Color3B BUTTON{60, 160, 110};
    static constexpr Color3B BUTTON_PRESSED{30, 90, 60};
    static constexpr Vec2 PROGRESS_AT{360, 220};
    static constexpr Size PROGRESS_SIZE{560, 32};
    static constexpr Color3B PROGRESS{250, 170, 50};
    static constexpr float PROGRESS_START = 60, PROGRESS_SECONDS = 8;

    static Showcase* Create();
    bool Init();
    int GetButtonPresses() const { return _presses; }
    Node* GetButton() const { return _button; }
    ProgressTimer* GetProgress() const { return _progress; }
    Label* GetLabel() const { return _label; }
    void Update(float dt) override;

private:
    void _AddSprites();
    void _AddPattern();
    void _AddPanel();
    void _AddLabel();
    void _AddButton();
    void _AddProgress();

    Texture2D* _panelTexture = nullptr;  // the panel and the button share it
    Sprite* _rotating = nullptr;
    Sprite* _fading = nullptr;
    Node* _strip = nullptr;
    Label* _label = nullptr;
    Node* _button = nullptr;
    Label* _buttonLabel = nullptr;
    ProgressTimer* _progress = nullptr;
    float _time = 0;
    int _presses = 0;
};

// Shows the showcase (or the sprite benchmark scene, samples/benchscene) in a 720 x 1280 design space
// fitted to the window.
class ShowcaseApp : public Application {
public:
    explicit ShowcaseApp(bool benchScene = false) : _bench(benchScene) {}
    bool ApplicationDidFinishLaunching() override;
    void ApplicationScreenSizeChanged(int width, int height) override;

private:
    bool _bench;
};

}  // namespace engine
