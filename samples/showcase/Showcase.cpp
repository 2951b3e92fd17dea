/*
 * Fills a scene once with sprites, a panel, text, a button and a progress bar, then animates some
 * of them from one running clock. The builder steps keep pointers to the nodes needed later, and
 * the update and the button callback test those for null. The button step reuses the texture made
 * by the panel step, so the panel must come first. The app wrapper chooses the scene to run and
 * fits the design size to the window at launch and after a resize.
 */
#include "samples/showcase/Showcase.h"

#include <cmath>
#include <string>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/base/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "samples/benchscene/BenchScene.h"
#include "samples/showcase/ShowcaseImages.h"

namespace engine {

namespace {

Texture2D* MakeTexture(const showcase::Pixels& p, const char* key) {
    return Create<Texture2D>(p.rgba, p.width, p.height, false, key);
}

// Colours the letters of the first line one by one from a palette, the others stay white: the way
// rich text recolours runs of letters after each layout.
class PaletteLabel : public Label {
public:
    // The base call comes first because it recolours the letters; the palette is then laid over
    // its result. Displayed opacity is used so that fading the label still fades these letters.
    void UpdateColor() override {
        Label::UpdateColor();
        static const Color3B palette[] = {Showcase::FIRST_LETTER, {255, 120, 90}, {120, 220, 255}, {160, 255, 140}};
        const auto& letters = GetLettersInfo();
        // Counts only drawn letters, so an undrawn one uses up no colour: drawn letters 0, 4 and 8
        // all get the first palette entry.
        int k = 0;
        for (size_t i = 0; i < letters.size() && letters[i].line == 0; ++i) {
            if (!letters[i].drawn) continue;
            SetLetterQuadColor(int(i), Color4B(palette[k++ % 4], GetDisplayedOpacity()));
        }
    }
};

void FitDesign() {
    if (View* view = Director::Get().GetView())
        view->SetDesignResolutionSize(Showcase::WIDTH, Showcase::HEIGHT, EResolutionPolicy::SHOW_ALL);
}

}  // namespace

ClipNode* ClipNode::Create(const Size& size) {
    ClipNode* node = engine::Create<ClipNode>();
    node->SetContentSize(size);
    return node;
}

void ClipNode::Visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    // Returning before the push keeps pushes and pops matched.
    if (!IsVisible()) return;
    AffineTransform world = parentToWorld.Concat(GetNodeToParentTransform());
    const Size& s = GetContentSize();
    renderer.PushScissor(world.ApplyRect(Rect(0, 0, s.width, s.height)));
    // Receives the parent's transform, not world: the base visit applies this node's own transform
    // itself, and passing world would apply it twice.
    Node::Visit(renderer, parentToWorld);
    renderer.PopScissor();
}

Showcase* Showcase::Create() {
    Showcase* scene = engine::Create<Showcase>();
    if (!scene->Init()) return nullptr;
    return scene;
}

bool Showcase::Init() {
    SetContentSize(Size(WIDTH, HEIGHT));
    _AddPattern();
    _AddSprites();
    _AddPanel();
    _AddLabel();
    _AddButton();
    _AddProgress();
    ScheduleUpdate();
    return true;
}

void Showcase::_AddPattern() {
    Texture2D* checker = MakeTexture(showcase::Checker(16, PATTERN_A.r, PATTERN_A.g, PATTERN_A.b, PATTERN_B.r,
                                                       PATTERN_B.g, PATTERN_B.b),
                                     "showcase/checker");
    checker->SetTexParameters({ETexFilter::NEAREST, ETexFilter::NEAREST, ETexWrap::REPEAT, ETexWrap::REPEAT});
    // A rectangle larger than the texture tiles it.
    Sprite* band = Sprite::CreateWithTexture(checker, Rect(0, 0, PATTERN.size.width, PATTERN.size.height));
    // Anchored at the bottom-left corner, so the origin of the band's rectangle can serve directly
    // as its position.
    band->SetAnchorPoint(Vec2(0, 0));
    band->SetPosition(PATTERN.origin);
    AddChild(band);
}

void Showcase::_AddSprites() {
    Texture2D* square = MakeTexture(showcase::WhiteSquare(64), "showcase/square");
    Sprite* tinted = Sprite::CreateWithTexture(square);
    tinted->SetPosition(TINTED_AT);
    tinted->SetColor(TINT);
    AddChild(tinted);

    _rotating = Sprite::CreateWithTexture(square);
    _rotating->SetPosition(Vec2(280, 980));
    _rotating->SetColor(Color3B(90, 220, 120));
    _rotating->SetRotation(30);
    AddChild(_rotating);

    Sprite* scaled = Sprite::CreateWithTexture(square);
    scaled->SetPosition(Vec2(440, 980));
    scaled->SetColor(Color3B(80, 140, 255));
    scaled->SetScaleX(1.6f);
    scaled->SetScaleY(0.8f);
    AddChild(scaled);

    _fading = Sprite::CreateWithTexture(square);
    _fading->SetPosition(Vec2(600, 980));
    _fading->SetColor(Color3B(255, 220, 60));
    AddChild(_fading);
}

void Showcase::_AddPanel() {
    Texture2D* panelTexture = MakeTexture(showcase::Panel(48, 6, 210), "showcase/panel");
    _panelTexture = panelTexture;
    SpriteFrame* frame = SpriteFrame::Create(panelTexture, Rect(0, 0, 48, 48));
    // The centre slice starts 12 pixels in and is 24 wide, leaving 12-pixel corners. The drawn
    // corner radius is 6 * 1.5 = 9, so the rounding lies wholly inside the corners and is not
    // stretched.
    Scale9Sprite* panel = Scale9Sprite::CreateWithSpriteFrame(frame, Rect(12, 12, 24, 24));
    panel->SetContentSize(Size(640, 420));
    panel->SetPosition(Vec2(360, 700));
    panel->SetColor(Color3B(70, 80, 120));
    AddChild(panel);

    ClipNode* clip = ClipNode::Create(CLIP.size);
    clip->SetAnchorPoint(Vec2(0, 0));
    clip->SetPosition(CLIP.origin);
    AddChild(clip);
    Texture2D* white = MakeTexture(showcase::Bar(8, 8, 255, 255, 255), "showcase/white");
    // Wider than the clip on both sides; it slides so that only the clipped part shows.
    Sprite* strip = Sprite::CreateWithTexture(white, Rect(0, 0, 8, 8));
    // The 8-pixel source becomes 832 units wide and overhangs the 520-wide clip by 156 on each
    // side, so the slide of 60 either way does not bring an end into view.
    strip->SetScaleX(CLIP.size.width * 1.6f / 8);
    strip->SetScaleY(20.f / 8);
    strip->SetColor(STRIP);
    // Positions are relative to the clip node, hence the subtraction: 590 - 560 puts the strip 30
    // up, the middle of the 60-high clip.
    strip->SetPosition(Vec2(CLIP.size.width / 2, STRIP_Y - CLIP.origin.y));
    clip->AddChild(strip);
    _strip = strip;
}

void Showcase::_AddLabel() {
    PaletteLabel* label = engine::Create<PaletteLabel>();
    // Without the font the scene goes on without this label, and _label stays null.
    if (!label->SetBMFontFilePath(FONT)) return;
    label->SetHorizontalAlignment(ETextHAlignment::CENTER);
    label->SetMaxLineWidth(560);
    label->SetString("Spanwise showcase\nislands, bridges and numbers drawn from one font page");
    label->SetPosition(LABEL_AT);
    AddChild(label);
    _label = label;
}

void Showcase::_AddButton() {
    Texture2D* panelTexture = _panelTexture;
    auto face = [&](Color3B colour) {
        Scale9Sprite* s = Scale9Sprite::CreateWithSpriteFrame(SpriteFrame::Create(panelTexture, Rect(0, 0, 48, 48)),
                                                              Rect(12, 12, 24, 24));
        s->SetContentSize(BUTTON_SIZE);
        s->SetColor(colour);
        return s;
    };
    MenuItemSprite* item = MenuItemSprite::Create(face(BUTTON), face(BUTTON_PRESSED), [this](MenuItem*) {
        ++_presses;
        // The label is null when the font could not be loaded; presses are still counted.
        if (_buttonLabel) _buttonLabel->SetString("Pressed " + std::to_string(_presses));
    });
    item->SetPosition(BUTTON_AT);
    if (Label* text = Label::CreateWithBMFont(FONT, "Press me", ETextHAlignment::CENTER)) {
        text->SetPosition(Vec2(BUTTON_SIZE.width / 2, BUTTON_SIZE.height / 2));
        item->AddChild(text, 1);
        _buttonLabel = text;
    }
    Menu* menu = Menu::Create();
    menu->AddChild(item);
    AddChild(menu);
    _button = item;
}

void Showcase::_AddProgress() {
    // Both bar textures keep their two shades crisp when stretched.
    const TexParams crisp{ETexFilter::NEAREST, ETexFilter::NEAREST, ETexWrap::CLAMP_TO_EDGE, ETexWrap::CLAMP_TO_EDGE};
    Texture2D* track = MakeTexture(showcase::Bar(8, 8, 40, 46, 70), "showcase/track");
    track->SetTexParameters(crisp);
    Sprite* back = Sprite::CreateWithTexture(track);
    // The bar image is 8 by 8, so a 560 by 32 target needs scales of 70 and 4.
    back->SetScaleX(PROGRESS_SIZE.width / 8);
    back->SetScaleY(PROGRESS_SIZE.height / 8);
    back->SetPosition(PROGRESS_AT);
    AddChild(back);
    Texture2D* fill = MakeTexture(showcase::Bar(8, 8, PROGRESS.r, PROGRESS.g, PROGRESS.b), "showcase/fill");
    fill->SetTexParameters(crisp);
    ProgressTimer* bar = ProgressTimer::Create(Sprite::CreateWithTexture(fill));
    bar->SetMidpoint(Vec2(0, 0.5f));
    bar->SetBarChangeRate(Vec2(1, 0));
    bar->SetScaleX(PROGRESS_SIZE.width / 8);
    bar->SetScaleY(PROGRESS_SIZE.height / 8);
    bar->SetPosition(PROGRESS_AT);
    bar->SetPercentage(PROGRESS_START);
    AddChild(bar);
    _progress = bar;
}

// Values are computed from total time rather than added up frame by frame, so the motions stay in
// step. Progress gains 12.5 points a second from 60: it reaches 100 after 3.2 seconds, where fmod
// wraps it to 0.
void Showcase::Update(float dt) {
    _time += dt;
    if (_rotating) _rotating->SetRotation(30 + _time * 45);
    // The cosine swings the value between 0 and 255, within a byte, starting opaque and repeating
    // about every 3.1 seconds.
    if (_fading) _fading->SetOpacity(uint8_t(127.5f + 127.5f * std::cos(_time * 2)));
    if (_strip) _strip->SetPositionX(CLIP.size.width / 2 + 60 * std::sin(_time));
    // Fills over PROGRESS_SECONDS, then starts again from empty.
    if (_progress) _progress->SetPercentage(std::fmod(PROGRESS_START + _time * 100 / PROGRESS_SECONDS, 100.f));
}

// The app fits one design size to the window for both scenes.
static_assert(BenchScene::WIDTH == Showcase::WIDTH && BenchScene::HEIGHT == Showcase::HEIGHT);

bool ShowcaseApp::ApplicationDidFinishLaunching() {
    FitDesign();
    Director& d = Director::Get();
    d.SetClearColor(Showcase::BACKGROUND);
    // The cast gives both branches a common type; pointers to two sibling classes do not convert
    // to each other.
    Scene* scene = _bench ? static_cast<Scene*>(BenchScene::Create()) : Showcase::Create();
    // The benchmark scene is null when its font cannot be read, and launching then reports
    // failure.
    if (!scene) return false;
    d.RunWithScene(scene);
    return true;
}

void ShowcaseApp::ApplicationScreenSizeChanged(int width, int height) {
    Application::ApplicationScreenSizeChanged(width, height);
    // The base class handles the new size first; the design fit is then redone for it.
    FitDesign();
}

}  // namespace engine
