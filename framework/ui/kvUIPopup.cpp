#include "framework/ui/kvUIPopup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/base/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvInput.h"
#include "framework/core/kvMath.h"
#include "framework/ui/kvButtonLayerSelector.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvStage2d.h"
#include "framework/ui/kvSwipes.h"
#include "framework/ui/kvTween.h"
#include "framework/ui/kvUI.h"
#include "framework/ui/kvUILayoutableMenuItemSprite.h"

namespace {

const char* const TAG = "kvUIPopup";
// The delayed delete runs on `root`, which no layout pass stops.
constexpr int DELETE_ACTION_TAG = 0x6b7650;  // "kvP"
const engine::Color3B TEXT_COLOR(186, 178, 151);
const engine::Color3B BUTTON_TEXT_COLOR(255, 213, 0);
const engine::Color3B BUTTON_TINT(186, 178, 151);
constexpr float MARGIN = 0.02000001f;
constexpr float TALL_ASPECT = 1.7f;

// World box by the toolkit's tag rules (labels lay their text out as it is set).
engine::Rect WorldBox(engine::Node* node) {
    engine::Rect box;
    kvGraphics::ComputeBoundingBoxRecursively(node, box, true);
    return box;
}

engine::Node* ButtonContent(engine::Node* item) {
    engine::Node* content = item->GetChildByTag(kvUIPopup::BUTTON_CONTENT_TAG);
    return content != nullptr ? content : item->GetChildByTag(kvUIPopup::BUTTON_CONTENT_TAG_ALT);
}

engine::Rect SafeArea() {
    if (kvGraphics::Get != nullptr) {
        return kvGraphics::Get->GetSafeArea();
    }
    return engine::Director::Get().GetSafeAreaRect();
}

// The stretchable centre of the panel's frame; bgCenterRect is given on a frame bgRefSize large.
engine::Rect PanelCentre(const engine::Size& size, const kvUIPopupParams& params) {
    const float* c = params.bgCenterRect;
    const float refW = params.bgRefSize[0] > 0 ? params.bgRefSize[0] : size.width;
    const float refH = params.bgRefSize[1] > 0 ? params.bgRefSize[1] : size.height;
    return engine::Rect(c[0] * size.width / refW, c[1] * size.height / refH, (c[2] - c[0]) * size.width / refW,
                        (c[3] - c[1]) * size.height / refH);
}

// Eased by the popup's tween type; an unknown type (logged by kvTween) runs uneased.
engine::FiniteTimeAction* Eased(engine::ActionInterval* action, int type) {
    engine::ActionInterval* eased = kvTween::Tween(action, type);
    return eased != nullptr ? static_cast<engine::FiniteTimeAction*>(eased) : action;
}

}  // namespace

engine::Color4B kvUIPopup::DEFAULT_FULLSCREEN_BG_COLOR(255, 255, 255, 155);
std::list<kvUIPopup*> kvUIPopup::_opened_popups;
std::list<std::unique_ptr<kvUIPopup>> kvUIPopup::_live_popups;

std::vector<kvUIPopupButtonDef> kvUIPopupButtons::YesNo;
std::vector<kvUIPopupButtonDef> kvUIPopupButtons::Ok;
std::vector<kvUIPopupButtonDef> kvUIPopupButtons::OkNoUIMessage;
std::vector<kvUIPopupButtonDef> kvUIPopupButtons::BackNoUIMessage;
std::vector<kvUIPopupButtonDef> kvUIPopupButtons::None;

// ---- life cycle ----

kvUIPopup::kvUIPopup(const std::string& name) : fsBgColor(DEFAULT_FULLSCREEN_BG_COLOR) {
    _RestoreDefaultParams();
    params.name = name;
}

kvUIPopup* kvUIPopup::Create(const std::string& name) {
    _live_popups.push_back(std::unique_ptr<kvUIPopup>(new kvUIPopup(name)));
    return _live_popups.back().get();
}

kvUIPopup::~kvUIPopup() {
    swipe.reset();
    if (_IsOpen()) {
        _RemoveFromPopupList(this);
        if (kvButtonLayerSelector::Get != nullptr) {
            kvButtonLayerSelector::Get->Remove(layer);
        }
    }
    if (root != nullptr) {
        root->StopAllActions();
        root->RemoveFromParentAndCleanup(true);
        root.Reset();
    }
}

void kvUIPopup::_Destroy() {
    auto entry = std::find_if(_live_popups.begin(), _live_popups.end(),
                              [this](const std::unique_ptr<kvUIPopup>& popup) { return popup.get() == this; });
    if (entry == _live_popups.end()) {
        return;
    }
    // Out of the list before the destructor runs: it may close or open other popups.
    std::unique_ptr<kvUIPopup> self = std::move(*entry);
    _live_popups.erase(entry);
}

void kvUIPopup::_DeleteAllPopups() {
    while (!_live_popups.empty()) {
        std::unique_ptr<kvUIPopup> popup = std::move(_live_popups.front());
        _live_popups.pop_front();
    }
}

void kvUIPopup::_RestoreDefaultParams() { params = kvUIPopupParams(); }

bool kvUIPopup::_IsOpen() const {
    return std::find(_opened_popups.begin(), _opened_popups.end(), this) != _opened_popups.end();
}

// ---- opening ----

kvUIPopup* kvUIPopup::Open() {
    if (root != nullptr) {
        // Building the nodes again would push a second layer that no close pops.
        KV_LOG(TAG, "already used popup");
        return this;
    }
    root.Reset(engine::Node::Create());
    root->SetName("popup main (" + params.name + ")");
    if (params.fullscreenBg) {
        _CreateDim();
    }
    if (params.closeOnTapOutside) {
        _CreateOutsideCloser();
    }
    _CreatePanel();
    _CreateContent();
    if (params.scrollable) {
        swipe = std::make_unique<kvSwipe>();
    }

    // The layer first: the visibility rule below reads it.
    layer = params.layer;
    if (layer == -1) {
        layer = _NextLayer();
    }

    if (kvGame::Get != nullptr && kvGame::Get->GetScene() != nullptr) {
        kvGame::Get->GetScene()->AddChild(root.Get(), ROOT_Z);
    }
    _AddToPopupList(this);

    if (kvGame::Get != nullptr) {
        kvGame::Get->UICallback("", KVUI_POPUP_OPENED);
    }

    _SetPopupLayout();
    _LaunchTweens(true);
    if (kvButtonLayerSelector::Get != nullptr) {
        kvButtonLayerSelector::Get->Add(layer);
    }
    if (params.onOpen) {
        params.onOpen();
    }
    return this;
}

void kvUIPopup::_CreateDim() {
    engine::Texture2D* blank = kvGraphics::Get != nullptr ? kvGraphics::Get->GetBlankTexture() : nullptr;
    fsBg = blank != nullptr ? engine::Sprite::CreateWithTexture(blank) : engine::Sprite::Create();
    fsBg->SetName("popup fs bg");
    fsBg->SetAnchorPoint(engine::Vec2(0, 0));
    fsBg->SetPosition(engine::Vec2(0, 0));
    fsBg->SetColor(engine::Color3B(fsBgColor.r, fsBgColor.g, fsBgColor.b));
    root->AddChild(fsBg, 0);
}

void kvUIPopup::_CreateOutsideCloser() {
    outsideCloser = engine::MenuItem::Create([this](engine::MenuItem*) { _OnTapOutside(); });
    outsideCloser->SetAnchorPoint(engine::Vec2(0, 0));
    outsideCloser->SetPosition(engine::Vec2(0, 0));
    outsideCloser->SetName("outside_closer mi");
    _outsideCloserMenu = engine::Menu::Create();
    _outsideCloserMenu->SetName("outside_closer");
    _outsideCloserMenu->SetPosition(SafeArea().origin);
    _outsideCloserMenu->SetAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _outsideCloserMenu->SetContentSize(engine::Size(0, 0));
    _outsideCloserMenu->AddChild(outsideCloser);
    root->AddChild(_outsideCloserMenu, 0);
}

void kvUIPopup::_CreatePanel() {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::Get().GetSpriteFrameByName(params.bgFrame);
    engine::Rect centre;
    if (frame != nullptr) {
        centre = PanelCentre(frame->GetOriginalSize(), params);
    } else {
        KV_LOG(TAG, "no popup frame %s", params.bgFrame.c_str());
    }
    if (params.bordersAboveInner) {
        _CreateSplitPanel(frame, centre);
    } else {
        engine::Scale9Sprite* panel = engine::Scale9Sprite::CreateWithSpriteFrame(frame, centre);
        bg = panel != nullptr ? static_cast<engine::Node*>(panel) : engine::Node::Create();
    }
    bg->SetName("popup small bg");
    bg->SetAnchorPoint(engine::Vec2(0.5f, 0.5f));
    bg->SetPosition(engine::Vec2(0, 0));
    bg->SetCascadeOpacityEnabled(true);
    root->AddChild(bg, 1);
}

void kvUIPopup::_CreateSplitPanel(engine::SpriteFrame* frame, const engine::Rect& centre) {
    // The top and bottom bands are drawn above the content, so a scrolled text passes under
    // them; the middle band stays below it.
    bg = engine::Node::Create();
    borders = engine::Node::Create();
    borders->SetName("popup small bg borders");
    borders->SetAnchorPoint(engine::Vec2(0.5f, 0.5f));
    borders->SetPosition(engine::Vec2(0, 0));
    borders->SetCascadeOpacityEnabled(true);
    root->AddChild(borders, 3);
    struct Piece {
        int part, tag;
        const char* name;
        engine::Vec2 anchor;
        engine::Node* parent;
    };
    const Piece pieces[] = {{0, TOP_PIECE_TAG, "top", engine::Vec2(0.5f, 1), borders},
                            {1, MIDDLE_PIECE_TAG, "middle", engine::Vec2(0.5f, 0.5f), bg},
                            {2, BOTTOM_PIECE_TAG, "bottom", engine::Vec2(0.5f, 0), borders}};
    for (const Piece& piece : pieces) {
        engine::Node* sprite = frame != nullptr ? kvStage2d::GenSubScale9Sprite(frame, centre, piece.part) : nullptr;
        if (sprite == nullptr) {
            sprite = engine::Node::Create();
        }
        sprite->SetTag(piece.tag);
        sprite->SetName(piece.name);
        sprite->SetAnchorPoint(piece.anchor);
        sprite->SetCascadeOpacityEnabled(true);
        piece.parent->AddChild(sprite);
        _AddFixedNodes(sprite, piece.part);
    }
}

void kvUIPopup::_CreateContent() {
    inner = engine::Node::Create();
    inner->SetName("popup_inner");
    inner->SetAnchorPoint(engine::Vec2(0.5f, 0.5f));
    inner->SetCascadeOpacityEnabled(true);
    root->AddChild(inner, 2);

    if (!params.buttons.empty()) {
        buttonsMenu = kvUI::CreateMenu(inner, "buttons node");
        buttonsMenu->SetCascadeOpacityEnabled(true);
        for (const kvUIPopupButtonDef& def : params.buttons) {
            engine::MenuItem* item =
                CreateButton(buttonsMenu, def.text, params.name + ":" + def.message, def.btnType, def.uiType);
            if (item != nullptr) {
                item->SetAnchorPoint(engine::Vec2(0.5f, 0.5f));
                item->SetScale(def.scale);
            }
        }
    }

    if (!params.text.empty()) {
        textLabel = kvLabel::create("", params.textAlignment, 0, engine::Vec2::ZERO);
        if (textLabel != nullptr) {
            textLabel->SetName("popup text");
            textLabel->SetAnchorPoint(engine::Vec2(0.5f, 0));
            textLabel->setColor(TEXT_COLOR);
            inner->AddChild(textLabel);
        }
    }

    if (params.additionalNode != nullptr) {
        if (params.additionalNode->GetParent() != nullptr) {
            KV_LOG(TAG, "additional node already has a parent?");
            engine::RefPtr<engine::Node> keep(params.additionalNode);
            params.additionalNode->RemoveFromParentAndCleanup(false);
            inner->AddChild(params.additionalNode);
        } else {
            inner->AddChild(params.additionalNode);
        }
    }
}

int kvUIPopup::_NextLayer() {
    kvButtonLayerSelector* selector = kvButtonLayerSelector::Get;
    if (selector == nullptr) {
        return 1;
    }
    if (selector->curLayer != kvButtonLayerSelector::DISABLE_ALL_LAYER) {
        return selector->curLayer + 1;
    }
    // Opened while every menu is off: one more than the largest would overflow; the popup goes
    // on top of the others and reacts once the menus are turned on again.
    int top = 0;
    for (int pushed : selector->layers) {
        if (pushed != kvButtonLayerSelector::DISABLE_ALL_LAYER) {
            top = std::max(top, pushed);
        }
    }
    return top + 1;
}

void kvUIPopup::_AddFixedNodes(engine::Node* node, int part) {
    for (const kvUIPopupFixedNode& fixed : params.fixedNodes) {
        if (fixed.part == part && fixed.node != nullptr) {
            node->AddChild(fixed.node);
        }
    }
}

// ---- buttons ----

engine::MenuItem* kvUIPopup::CreateButton(engine::Node* menu, const std::string& text, const std::string& message,
                                          kvUIPopupBtnType btnType, kvUIType uiType) {
    engine::MenuItem* item = CreateButton(
        menu, text,
        [message, uiType]() {
            if (message.empty() || kvUI::Get == nullptr) {
                return;
            }
            bool handled = kvUI::Get->UICallback(message, uiType);
            if (!handled && message.back() != ':') {
                KV_LOG(TAG, "unhandled ui message %s (popup)", message.c_str());
            }
        },
        btnType, 1.0f);
    if (item != nullptr) {
        item->SetName("mi " + message);
        if (auto* sprite = dynamic_cast<engine::MenuItemSprite*>(item)) {
            if (sprite->GetNormalImage() != nullptr) {
                sprite->GetNormalImage()->SetName(message);
            }
        }
    }
    return item;
}

engine::MenuItem* kvUIPopup::CreateButton(engine::Node* menu, const std::string& text, std::function<void()> callback,
                                          kvUIPopupBtnType btnType, float scale) {
    kvLabel* label = kvLabel::create(text, engine::ETextHAlignment::LEFT, 0, engine::Vec2::ZERO);
    engine::Node* content = label;
    if (label != nullptr) {
        label->setColor(BUTTON_TEXT_COLOR);
        label->SetScale(scale);
    } else {
        content = engine::Node::Create();
    }
    return CreateButton(menu, content, std::move(callback), btnType);
}

engine::MenuItem* kvUIPopup::CreateButton(engine::Node* menu, engine::Node* node, std::function<void()> callback,
                                          kvUIPopupBtnType btnType) {
    if (node == nullptr) {
        return nullptr;
    }
    node->SetTag(BUTTON_CONTENT_TAG);
    std::string base;
    if (btnType == KVPOPUP_BTN_RED) {
        base = "popup_button_red";
    } else if (btnType == KVPOPUP_BTN_GREEN) {
        base = "popup_button_green";
    } else {
        KV_LOG(TAG, "unsupported bg_type");
    }
    std::string normalName, pressedName;
    if (base.find(".png") != std::string::npos) {
        normalName = base;
    } else if (!base.empty()) {
        normalName = base + ".png";
        pressedName = base + "_down.png";
    }
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::Get();
    engine::SpriteFrame* normalFrame = normalName.empty() ? nullptr : frames.GetSpriteFrameByName(normalName);
    engine::SpriteFrame* pressedFrame = pressedName.empty() ? nullptr : frames.GetSpriteFrameByName(pressedName);
    if (normalFrame == nullptr && !normalName.empty()) {
        KV_LOG(TAG, "no button frame %s", normalName.c_str());
    }
    engine::Rect centre;
    if (normalFrame != nullptr) {
        engine::Size s = normalFrame->GetOriginalSize();
        centre = engine::Rect(s.width * 22 / 51, s.height * 22 / 66, s.width * 7 / 51, s.height * 22 / 66);
    }
    auto makeImage = [&](engine::SpriteFrame* frame) -> engine::Node* {
        engine::Scale9Sprite* image = engine::Scale9Sprite::CreateWithSpriteFrame(frame, centre);
        if (image == nullptr) {
            return nullptr;
        }
        image->SetTag(BUTTON_IMAGE_TAG);
        image->SetColor(BUTTON_TINT);
        return image;
    };
    engine::Node* normal = makeImage(normalFrame);
    engine::Node* pressed = pressedFrame != nullptr ? makeImage(pressedFrame) : nullptr;
    if (normal == nullptr) {
        // No frame: the button still works, drawn by its content alone.
        normal = engine::Node::Create();
        normal->SetTag(BUTTON_IMAGE_TAG);
    }
    kvUILayoutableMenuItemSprite* item =
        kvUILayoutableMenuItemSprite::create(normal, pressed, [callback](engine::MenuItem*) {
            if (callback) {
                callback();
            }
        });
    if (item == nullptr) {
        return nullptr;
    }
    item->AddChild(node, 1);
    item->SetTouchSizeCoefficient(1.4f);
    if (menu != nullptr) {
        menu->AddChild(item);
    }
    return item;
}

void kvUIPopup::AutoLayoutButton(engine::Node* item, float width, float height) {
    if (item == nullptr) {
        return;
    }
    engine::Node* content = ButtonContent(item);
    if (content == nullptr) {
        return;
    }
    if (width < 0) {
        width = content->GetContentSize().width * content->GetScaleX();
    }
    if (height < 0) {
        height = content->GetContentSize().height * content->GetScaleY();
    }
    engine::Size size(width + 2.5f * height, item->GetContentSize().height);
    auto* sprite = dynamic_cast<engine::MenuItemSprite*>(item);
    engine::Node* normal = sprite != nullptr ? sprite->GetNormalImage() : nullptr;
    if (normal != nullptr && normal->GetTag() == BUTTON_IMAGE_TAG) {
        normal->SetContentSize(size);
        content->SetAnchorPoint(engine::Vec2(0.5f, 0.5f));
        content->SetPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
        item->SetContentSize(size);
    }
    engine::Node* pressed = sprite != nullptr ? sprite->GetSelectedImage() : nullptr;
    if (pressed != nullptr && pressed->GetTag() == BUTTON_IMAGE_TAG) {
        pressed->SetContentSize(size);
    }
}

engine::Node* kvUIPopup::GetButtonSprite(int index) const {
    if (buttonsMenu == nullptr) {
        KV_LOG(TAG, "No buttons node?");
        return nullptr;
    }
    const std::vector<engine::Node*>& children = buttonsMenu->GetChildren();
    if (index < 0 || index >= static_cast<int>(children.size())) {
        return nullptr;
    }
    return children[size_t(index)];
}

// ---- layout ----

float kvUIPopup::ScaleDependingOnFontAndAspectRatio(float fontScale) {
    engine::Rect safe = SafeArea();
    float aspect = safe.size.height > 0 ? safe.size.width / safe.size.height : 1.0f;
    float letters = kvMath::ChangeInterval(aspect, 0.5f, 2.0f, 15.0f, 30.0f);
    if (fontScale > 0) {
        letters /= fontScale;
    }
    float ref = kvUI::Get != nullptr ? kvUI::Get->GetRefSize() : 0.0f;
    if (ref <= 0 || letters <= 0) {
        return 1.0f;  // no reference glyph: a readable popup at the font's own size
    }
    return safe.size.width / letters / ref;
}

// What every seam of the layout pass reads: the safe area and the widths for this screen.
struct kvUIPopup::_Metrics {
    engine::Rect safe;
    float W = 0, Hs = 0;  // safe width and height
    float cx = 0, cy = 0;  // safe centre
    float T = 0, B = 0;    // safe top and bottom
    float panelFraction = 0, textFraction = 0;
    float G = 1;  // the content's scale, from the font and the aspect ratio
    float textWidth = 0;
};

// The panel as laid out: its size and the heights of the split panel's bands, in screen units.
struct kvUIPopup::_Panel {
    engine::Size size;
    float topHeight = 0, bottomHeight = 0;
};

// The pass, in the order its parts depend on each other: the content is measured and stacked from
// the bottom (buttons, extra node, text), then scaled to fit; the panel is sized around it; the
// open and closed places follow from the content box; a scrolling text gets its window; the dim
// covers the frame.
void kvUIPopup::_SetPopupLayout() {
    if (root == nullptr) {
        return;
    }
    const _Metrics m = _Measure();
    if (outsideCloser != nullptr) {
        _outsideCloserMenu->SetPosition(m.safe.origin);
        outsideCloser->SetContentSize(m.safe.size);
    }

    inner->SetScale(1.0f);
    inner->SetPosition(engine::Vec2(0, 0));
    const float lineHeight = _LayoutText(m);
    const float gap = 0.4f * lineHeight;
    float cursor = 0.01f * m.Hs;
    cursor = _LayoutButtonRow(m, cursor, gap);
    cursor = _LayoutAdditionalNode(m, cursor, gap, lineHeight);
    if (textLabel != nullptr) {
        textLabel->SetPosition(engine::Vec2(0, cursor));
    }

    const _Panel panel = _LayoutPanel(m);
    _PlaceOpenAndClosed(m, panel);
    if (swipe != nullptr) {
        _LayoutScrollWindow(m, panel);
    }
    _LayoutDim();
}

kvUIPopup::_Metrics kvUIPopup::_Measure() const {
    _Metrics m;
    m.safe = SafeArea();
    m.W = m.safe.size.width;
    m.Hs = m.safe.size.height;
    m.cx = m.safe.GetMidX();
    m.cy = m.safe.GetMidY();
    m.T = m.safe.GetMaxY();
    m.B = m.safe.GetMinY();
    const float aspect = m.Hs > 0 ? m.W / m.Hs : 1.0f;
    const bool landscape = kvGraphics::Get != nullptr ? kvGraphics::Get->IsLandscape() : m.W > m.Hs;

    if (params.scrollable && !params.bordersAboveInner) {
        KV_LOG(TAG, "combination of scroll and above inner invalid");
    }
    m.panelFraction = landscape ? params.bgWidthH : params.bgWidthV;
    m.textFraction = landscape ? params.textWidthH : params.textWidthV;
    if (aspect > TALL_ASPECT) {
        if (params.bgWidthTall > 0) {
            m.panelFraction = params.bgWidthTall;
        }
        if (params.textWidthTall > 0) {
            m.textFraction = params.textWidthTall;
        }
    }
    m.G = ScaleDependingOnFontAndAspectRatio(params.fontScale);
    m.textWidth = m.textFraction * m.W;
    return m;
}

float kvUIPopup::_LayoutText(const _Metrics& m) {
    if (textLabel == nullptr) {
        return 0;
    }
    // Each setter lays the text out again: the whole text is laid out once, at its width. The
    // first line alone, unwrapped, gives the line height the gaps are made of.
    textLabel->setString(params.text.substr(0, params.text.find('\n')));
    textLabel->SetMaxLineWidth(0);
    const float lineHeight = textLabel->GetContentSize().height;
    textLabel->SetMaxLineWidth(m.textWidth / m.G);
    textLabel->setString(params.text);
    return lineHeight;
}

float kvUIPopup::_LayoutButtonRow(const _Metrics& m, float cursor, float gap) {
    if (buttonsMenu == nullptr) {
        return cursor;
    }
    buttonsMenu->SetPosition(engine::Vec2(0, cursor));
    const std::vector<engine::Node*> items = buttonsMenu->GetChildren();
    // Every button as large as the largest content, so that the row reads as one set.
    float maxWidth = 0, maxHeight = 0;
    for (engine::Node* item : items) {
        engine::Node* content = ButtonContent(item);
        if (content == nullptr) {
            continue;
        }
        maxWidth = std::max(maxWidth, content->GetContentSize().width * content->GetScaleX());
        maxHeight = std::max(maxHeight, content->GetContentSize().height * content->GetScaleY());
    }
    float widest = 0;
    for (engine::Node* item : items) {
        AutoLayoutButton(item, maxWidth, maxHeight);
        widest = std::max(widest, item->GetContentSize().width * item->GetScaleX());
    }
    // Spread evenly over the panel, never closer than 5 % past touching, at most
    // maxButtonSpacing button widths apart; the row is centred on the panel.
    const int count = static_cast<int>(items.size());
    float spacing = m.panelFraction * m.W / m.G / static_cast<float>(count + 1);
    if (spacing < widest * 1.05f) {
        spacing = widest * 1.05f;
    }
    if (params.maxButtonSpacing != 0 && widest * params.maxButtonSpacing < spacing) {
        spacing = widest * params.maxButtonSpacing;
    }
    for (int i = 0; i < count; ++i) {
        items[size_t(i)]->SetPosition(
            engine::Vec2(spacing * (static_cast<float>(i) - static_cast<float>(count - 1) / 2.0f), 0));
    }
    buttonsMenu->SetLayer(layer);
    return cursor + gap + WorldBox(buttonsMenu).size.height / 2.0f;
}

float kvUIPopup::_LayoutAdditionalNode(const _Metrics& m, float cursor, float gap, float lineHeight) {
    engine::Node* extra = params.additionalNode;
    if (extra == nullptr) {
        return cursor;
    }
    extra->SetScale(1.0f);
    extra->SetPositionY(0);
    // Measured on its own: the popup's transform must not enter its box.
    engine::Node* parent = extra->GetParent();
    engine::RefPtr<engine::Node> keep(extra);
    int z = extra->GetLocalZOrder();
    if (parent != nullptr) {
        parent->RemoveChild(extra, false);
    }
    engine::Rect box = WorldBox(extra);
    if (parent != nullptr) {
        parent->AddChild(extra, z);
    }
    // additionalNodeHeight counts text lines (of 50 units when there is no text); without it the
    // node may take textFraction of the safe height.
    float targetHeight = params.additionalNodeHeight > 0
                             ? (lineHeight > 0 ? lineHeight : 50.0f) * params.additionalNodeHeight
                             : m.textFraction * m.Hs / m.G;
    float scale = 1.0f;
    if (box.size.width > 0 && box.size.height > 0) {
        scale = kvMath::MaxScaleKeepingAspectRatio(box.size, engine::Size(m.textWidth / m.G, targetHeight));
    }
    extra->SetScale(scale);
    extra->SetPosition(engine::Vec2(0, cursor - scale * box.GetMinY()));
    return cursor + gap + scale * box.size.height;
}

kvUIPopup::_Panel kvUIPopup::_LayoutPanel(const _Metrics& m) {
    const float Hs = m.Hs;
    const float G = m.G;
    // The content at its scale, shrunk when the panel around it would pass maxHeight.
    inner->SetPosition(engine::Vec2(0, 0));
    inner->SetScale(G);
    float height = 0.02f * Hs + 2 * MARGIN * Hs + WorldBox(inner).size.height;
    if (height > params.maxHeight * Hs && height > 0) {
        inner->SetScale(inner->GetScale() * (params.maxHeight * Hs / height));
        height = 0.02f * Hs + 2 * MARGIN * Hs + WorldBox(inner).size.height;
    }

    _Panel panel;
    panel.size = engine::Size(m.panelFraction * m.W, std::min(height + params.extraHeight, Hs));
    bg->SetScale(G);
    if (borders != nullptr) {
        borders->SetScale(G);
    }
    if (borders == nullptr) {
        bg->SetContentSize(engine::Size(panel.size.width / G, panel.size.height / G));
    } else {
        engine::Node* top = borders->GetChildByTag(TOP_PIECE_TAG);
        engine::Node* bottom = borders->GetChildByTag(BOTTOM_PIECE_TAG);
        engine::Node* middle = bg->GetChildByTag(MIDDLE_PIECE_TAG);
        const float w = panel.size.width / G;
        const float h = panel.size.height / G;
        const float th = top->GetContentSize().height;
        const float bh = bottom->GetContentSize().height;
        top->SetContentSize(engine::Size(w, th));
        top->SetPosition(engine::Vec2(0, h / 2));
        bottom->SetContentSize(engine::Size(w, bh));
        bottom->SetPosition(engine::Vec2(0, -h / 2));
        // Between the bands of this panel (the whole safe area high when the content fills it).
        middle->SetPosition(engine::Vec2(0, (bh - th) / 2));
        middle->SetContentSize(engine::Size(w, std::max(0.0f, h - th - bh)));
        panel.topHeight = th * G;
        panel.bottomHeight = bh * G;
    }
    for (const kvUIPopupFixedNode& fixed : params.fixedNodes) {
        if (fixed.callback) {
            fixed.callback();
        }
    }
    return panel;
}

void kvUIPopup::_PlaceOpenAndClosed(const _Metrics& m, const _Panel& panel) {
    const float cx = m.cx;
    const float cy = m.cy;
    inner->SetPosition(engine::Vec2(cx, cy));
    const engine::Rect box = WorldBox(inner);
    // The content box need not be centred on inner's position: the panel is placed by the box.
    const float dy = cy - box.GetMidY();
    const float Hc = box.size.height;
    const float S = MARGIN * m.Hs;
    float openY = cy, closedY = cy + Hc / 2;
    switch (params.position) {
        case KVPOPUP_POSITION_TOP:
            openY = m.T - S - Hc / 2;
            closedY = m.T + S + Hc / 2;
            break;
        case KVPOPUP_POSITION_CENTER:
            break;
        case KVPOPUP_POSITION_BOTTOM:
            openY = m.B + S + Hc / 2;
            closedY = m.B - Hc / 2 - S;
            break;
        case KVPOPUP_POSITION_OFFSET:
            openY = cy + panel.size.height * params.positionOffset.y;
            closedY = params.positionOffset.y < 0 ? -openY : m.Hs + Hc / 2 + S;
            break;
        case KVPOPUP_POSITION_BELOW_TOP:
            openY = m.T - S - Hc / 2 - params.positionOffset.y * m.Hs;
            closedY = m.T + S + Hc / 2;
            break;
        default:
            KV_LOG(TAG, "Unhandled position");
            break;
    }
    bgOpenPos = engine::Vec2(cx, openY);
    bgClosedPos = engine::Vec2(cx, closedY);
    openPos = engine::Vec2(cx, openY + dy);
    closedPos = engine::Vec2(cx, closedY + dy);

    for (engine::Node* node : {inner, bg, borders}) {
        if (node != nullptr) {
            node->StopAllActions();
        }
    }
    const bool open = _IsOpen();
    inner->SetPosition(open ? openPos : closedPos);
    bg->SetPosition(open ? bgOpenPos : bgClosedPos);
    if (borders != nullptr) {
        borders->SetPosition(open ? bgOpenPos : bgClosedPos);
    }
    if (open) {
        // An opening cut short by the layout lands on the open look, not half faded.
        inner->SetOpacity(255);
        bg->SetOpacity(255);
        if (borders != nullptr) {
            borders->SetOpacity(255);
        }
    }
}

void kvUIPopup::_LayoutScrollWindow(const _Metrics& m, const _Panel& panel) {
    // The window the text scrolls in: the safe area less the panel's bands (a text that fits the
    // screen does not scroll, however small its panel).
    const bool open = _IsOpen();
    const float windowTop = m.T - panel.topHeight;
    const float windowBottom = m.B + panel.bottomHeight;
    const engine::Vec2 saved = inner->GetPosition();
    inner->SetPosition(openPos);
    const engine::Rect content = WorldBox(inner);
    inner->SetPosition(saved);
    const float topLimit = windowTop + openPos.y - content.GetMaxY();
    const float bottomLimit = windowBottom + openPos.y - content.GetMinY();
    if (topLimit >= bottomLimit) {
        swipe->Disable();
        inner->SetLocalZOrder(4);
        return;
    }
    engine::Rect window(bgOpenPos.x - panel.size.width / 2, windowBottom, panel.size.width, windowTop - windowBottom);
    engine::Rect area = kvGraphics::Get != nullptr ? kvGraphics::Get->ScreenToViewport(window) : window;
    const float shift = topLimit - openPos.y;
    openPos.y = topLimit;
    closedPos.y += shift;
    swipe->Init(area, inner, engine::Vec2(openPos.x, topLimit), engine::Vec2(openPos.x, bottomLimit), true, layer);
    inner->SetPosition(open ? openPos : closedPos);
    if (open) {
        swipe->SetSwipablePosition(openPos);
    }
    inner->SetLocalZOrder(2);
}

void kvUIPopup::_LayoutDim() {
    if (fsBg == nullptr || fsBg->GetTexture() == nullptr) {
        return;
    }
    engine::Size frameSize =
        kvGraphics::Get != nullptr ? kvGraphics::Get->GetFrameSize() : engine::Director::Get().GetVisibleSize();
    engine::Texture2D* texture = fsBg->GetTexture();
    if (texture->GetPixelsWide() > 0 && texture->GetPixelsHigh() > 0) {
        fsBg->SetScaleX(frameSize.width / static_cast<float>(texture->GetPixelsWide()));
        fsBg->SetScaleY(frameSize.height / static_cast<float>(texture->GetPixelsHigh()));
    }
}

float kvUIPopup::_LaunchTweens(bool opening) {
    const float duration = opening ? OPEN_TIME : CLOSE_TIME;
    const int easing = opening ? params.openTween : params.closeTween;
    const int fadeEasing = kvTween::NoBack(easing);
    for (engine::Node* node : {inner, bg, borders, static_cast<engine::Node*>(fsBg)}) {
        if (node == nullptr) {
            continue;
        }
        node->StopAllActions();
        if (opening) {
            node->SetOpacity(0);
        }
        uint8_t target = opening ? 255 : 0;
        if (node == fsBg && opening) {
            target = fsBgColor.a;
        }
        engine::FiniteTimeAction* fade = Eased(engine::FadeTo::Create(duration, target), fadeEasing);
        if (node == fsBg) {
            node->RunAction(fade);
            continue;
        }
        engine::Vec2 from, to;
        if (node == inner) {
            if (opening) {
                from = closedPos;
                to = openPos;
            } else {
                from = inner->GetPosition();
                to = closedPos + (inner->GetPosition() - openPos);
            }
        } else {
            from = opening ? bgClosedPos : bgOpenPos;
            to = opening ? bgOpenPos : bgClosedPos;
        }
        node->SetPosition(from);
        engine::FiniteTimeAction* move = Eased(engine::MoveTo::Create(duration, to), easing);
        node->RunAction(engine::Spawn::Create(fade, move));
    }
    return duration;
}

void kvUIPopup::OnResolutionChange() {
    // A closing popup is on its way out: a layout would stop its animation halfway.
    if (!_IsOpen()) {
        return;
    }
    if (params.onResolutionChange) {
        params.onResolutionChange();
    }
    _SetPopupLayout();
}

// ---- closing ----

void kvUIPopup::Close(bool immediate) {
    // Not open: never opened, or already closing (a caller's Close after close-on-button, or
    // one from the popup's own onClose).
    if (!_IsOpen() || _closing) {
        return;
    }
    _closing = true;
    if (params.onClose) {
        params.onClose(immediate);
    }
    _RemoveFromPopupList(this);
    if (kvButtonLayerSelector::Get != nullptr) {
        kvButtonLayerSelector::Get->Remove(layer);
    }
    swipe.reset();
    if (buttonsMenu != nullptr) {
        buttonsMenu->SetEnabled(false);
    }
    if (_outsideCloserMenu != nullptr) {
        _outsideCloserMenu->SetEnabled(false);
    }
    if (immediate) {
        _Destroy();
        return;
    }
    float duration = _LaunchTweens(false);
    engine::Action* later = engine::Sequence::Create(engine::DelayTime::Create(duration),
                                                     engine::CallFunc::Create([this]() { _Destroy(); }));
    later->SetTag(DELETE_ACTION_TAG);
    root->RunAction(later);
}

void kvUIPopup::_OnTapOutside() {
    if (kvButtonLayerSelector::Get != nullptr && kvButtonLayerSelector::Get->curLayer != layer) {
        return;
    }
    // The one finger down: a gesture of an earlier frame, or a tap that began and ended since.
    kvInput* input = kvInput::Get;
    if (input == nullptr) {
        return;
    }
    engine::Vec2 position;
    int down = 0;
    for (int i = 0; i < input->GetGestureCount(); ++i) {
        kvGesture* gesture = input->GetGesture(i);
        if (!gesture->_ended) {
            position = gesture->GetLastPosition();
            ++down;
        }
    }
    for (const engine::Vec2& location : input->GetPendingTouchLocations()) {
        position = location;
        ++down;
    }
    if (down != 1) {
        return;
    }
    engine::Rect box;
    GetBoundingBox(box);
    if (!kvMath::IsInside(position, box)) {
        Close(false);
    }
}

void kvUIPopup::ForceCloseAllPopups() {
    std::vector<kvUIPopup*> open(_opened_popups.begin(), _opened_popups.end());
    for (kvUIPopup* popup : open) {
        popup->Close(true);
    }
}

// ---- lookups and the open list ----

kvUIPopup* kvUIPopup::FindOpenedPopupByName(const std::string& name) {
    for (kvUIPopup* popup : _opened_popups) {
        if (popup->params.name == name) {
            return popup;
        }
    }
    return nullptr;
}

kvUIPopup* kvUIPopup::FindTopMostPopup() {
    kvUIPopup* top = nullptr;
    for (kvUIPopup* popup : _opened_popups) {
        if (top == nullptr || popup->layer >= top->layer) {
            top = popup;
        }
    }
    return top;
}

void kvUIPopup::_AddToPopupList(kvUIPopup* popup) {
    _opened_popups.push_back(popup);
    _UpdatePopupsVisibility();
}

void kvUIPopup::_RemoveFromPopupList(kvUIPopup* popup) {
    _opened_popups.remove(popup);
    _UpdatePopupsVisibility();
}

void kvUIPopup::_UpdatePopupsVisibility() {
    int floor = -1;
    for (kvUIPopup* popup : _opened_popups) {
        if (popup->params.hidePopupsBelow) {
            floor = std::max(floor, popup->layer);
        }
    }
    for (kvUIPopup* popup : _opened_popups) {
        if (popup->root != nullptr) {
            popup->root->SetVisible(popup->layer >= floor);
        }
    }
}

// ---- misc ----

void kvUIPopup::SetVisible(bool visible) {
    if (root != nullptr) {
        root->SetVisible(visible);
    }
}

void kvUIPopup::GetBoundingBox(engine::Rect& out) const {
    engine::Node* panel = borders != nullptr ? borders : bg;
    out = WorldBox(panel);
    if (borders != nullptr && out.size.width == 0 && out.size.height == 0) {
        out = WorldBox(bg);  // borders without pieces yet
    }
}

bool kvUIPopup::IsSwipeActive() const {
    return swipe != nullptr && (swipe->state == KVSWIPE_JUST_ACTIVE || swipe->state == KVSWIPE_ACTIVE);
}

void kvUIPopup::DebugDraw() const {
    if (root != nullptr) {
        kvStage2d::LogHierarchy(root.Get());
    }
}
