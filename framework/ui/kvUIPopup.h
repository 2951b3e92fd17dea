#pragma once
// The framework's modal dialog: a stretched panel with an optional text, an optional extra node
// and a row of buttons over a dimmed screen, sliding and fading in and out. A caller creates a
// popup by name, fills in `params` and opens it; from then on the popup owns itself: it lays
// itself out for the screen (its size comes from the text font, not from pixels), follows
// resolution changes, pushes a button layer so that only its buttons react, sends its buttons'
// messages through kvUI::UICallback, closes on a button, the back key or a tap outside when so
// configured, and deletes itself when its closing animation ends. Popups stack by button layer.
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/base/Types.h"
#include "framework/core/kvResolutionChangeListener.h"
#include "framework/ui/kvUIType.h"

namespace engine {
class Menu;
class Sprite;
class SpriteFrame;
}  // namespace engine
class kvLabel;
class kvSwipe;
class kvUILayoutableMenu;

enum kvUIPopupBtnType : int32_t { KVPOPUP_BTN_GREEN = 0, KVPOPUP_BTN_RED = 1 };

// Where the panel rests when open, and the edge it slides from and back to.
enum kvUIPopupPosition : int32_t {
    KVPOPUP_POSITION_TOP = 0,
    // From half its height above the centre.
    KVPOPUP_POSITION_CENTER = 1,
    KVPOPUP_POSITION_BOTTOM = 2,
    // positionOffset.y panel heights off the centre, from the top (or, below the centre, from as
    // far under the screen).
    KVPOPUP_POSITION_OFFSET = 4,
    // positionOffset.y safe-area heights under the top, from the top.
    KVPOPUP_POSITION_BELOW_TOP = 5,
};

struct kvUIPopupButtonDef {
    kvUIPopupButtonDef(const std::string& text, const std::string& message, kvUIPopupBtnType btnType,
                       kvUIType uiType, float scale)
        : text(text), message(message), uiType(uiType), btnType(btnType), scale(scale) {}

    // Already localized.
    std::string text;
    // The button sends the popup's name, ":" and this suffix.
    std::string message;
    kvUIType uiType;
    kvUIPopupBtnType btnType;
    float scale;
};

// The shared button sets, filled by kvUI::SetupButtonsDef once the texts are loaded.
struct kvUIPopupButtons {
    static std::vector<kvUIPopupButtonDef> YesNo;
    static std::vector<kvUIPopupButtonDef> Ok;
    static std::vector<kvUIPopupButtonDef> OkNoUIMessage;
    static std::vector<kvUIPopupButtonDef> BackNoUIMessage;
    static std::vector<kvUIPopupButtonDef> None;
};

// A node fixed on one piece of a split panel; `callback` places it on every layout pass.
struct kvUIPopupFixedNode {
    engine::Node* node = nullptr;
    int part = 0;  // 0 top, 1 middle, 2 bottom
    std::function<void()> callback;
};

struct kvUIPopupParams {
    std::string name;
    std::string text;
    std::vector<kvUIPopupButtonDef> buttons;
    kvUIPopupPosition position = KVPOPUP_POSITION_CENTER;
    engine::Vec2 positionOffset;
    engine::ETextHAlignment textAlignment = engine::ETextHAlignment::CENTER;
    bool fullscreenBg = true;
    float maxHeight = 1.0f;
    float textWidthH = 0.9f;
    float textWidthV = 0.9f;
    float textWidthTall = -1.0f;
    float bgWidthH = 0.96f;
    float bgWidthV = 0.96f;
    float bgWidthTall = -1.0f;
    int openTween = 5;
    int closeTween = 0;
    int layer = -1;
    engine::Node* additionalNode = nullptr;
    float additionalNodeHeight = 0.0f;
    float fontScale = 1.0f;
    bool closeOnButton = true;
    float maxButtonSpacing = 0.0f;
    bool closeOnBack = false;
    bool scrollable = false;
    bool bordersAboveInner = false;
    bool closeOnTapOutside = false;
    bool hidePopupsBelow = false;
    std::string bgFrame = "popup_bg.png";
    float bgCenterRect[4] = {75, 75, 85, 85};
    float bgRefSize[2] = {160, 160};
    std::vector<kvUIPopupFixedNode> fixedNodes;
    std::function<void(bool immediate)> onClose;
    std::function<void()> onOpen;
    std::function<void()> onResolutionChange;
    float extraHeight = 0.0f;
};

class kvUIPopup : public kvResolutionChangeListener {
public:
    static constexpr float OPEN_TIME = 0.45f;
    static constexpr float CLOSE_TIME = 0.3f;
    // Tags of the button content (105, 107 accepted too) and of its nine-slice images.
    static constexpr int BUTTON_CONTENT_TAG = 105;
    static constexpr int BUTTON_CONTENT_TAG_ALT = 107;
    static constexpr int BUTTON_IMAGE_TAG = 106;
    static constexpr int TOP_PIECE_TAG = 939087237;
    static constexpr int MIDDLE_PIECE_TAG = 709684165;
    static constexpr int BOTTOM_PIECE_TAG = 846434342;
    // z of the root in the game's root node.
    static constexpr int ROOT_Z = 100;
    // The longest message whose popup name part is looked up (longer ones only reach the game).
    static constexpr size_t MAX_POPUP_MESSAGE_LENGTH = 63;

    static engine::Color4B DEFAULT_FULLSCREEN_BG_COLOR;

    // A popup with default parameters, not shown; the caller fills `params` and calls Open.
    static kvUIPopup* Create(const std::string& name);

    // Builds the nodes, shows the popup and returns it; from here on it belongs to itself. A popup
    // is opened once: a second Open logs "already used popup" and does nothing.
    kvUIPopup* Open();
    // Immediate: removed and deleted now; otherwise after the closing animation. A popup that is
    // not open (never opened, or already closing) is left alone.
    void Close(bool immediate);
    void SetVisible(bool visible);
    // World box of the panel.
    void GetBoundingBox(engine::Rect& out) const;
    engine::Node* GetButtonSprite(int index) const;
    bool IsSwipeActive() const;
    void DebugDraw() const;

    void OnResolutionChange() override;
    int GetRCLPriority() override { return 1; }
    ~kvUIPopup() override;

    void _RestoreDefaultParams();
    bool _IsOpen() const;
    bool _IsClosing() const { return _closing; }

    // Text buttons with the popup frames ("popup_button_green"/"popup_button_red").
    static engine::MenuItem* CreateButton(engine::Node* menu, const std::string& text, const std::string& message,
                                          kvUIPopupBtnType btnType, kvUIType uiType);
    static engine::MenuItem* CreateButton(engine::Node* menu, const std::string& text, std::function<void()> callback,
                                          kvUIPopupBtnType btnType, float scale);
    static engine::MenuItem* CreateButton(engine::Node* menu, engine::Node* node, std::function<void()> callback,
                                          kvUIPopupBtnType btnType);
    static void AutoLayoutButton(engine::Node* item, float width, float height);
    static float ScaleDependingOnFontAndAspectRatio(float fontScale);

    static void ForceCloseAllPopups();
    static kvUIPopup* FindOpenedPopupByName(const std::string& name);
    static kvUIPopup* FindTopMostPopup();
    static bool IsAnyPopupOpened() { return !_opened_popups.empty(); }

    static void _AddToPopupList(kvUIPopup* popup);
    static void _RemoveFromPopupList(kvUIPopup* popup);
    static void _UpdatePopupsVisibility();
    // Deletes every popup still alive (open, closing, or created and never opened); the game's
    // teardown calls it so that none outlives the scene.
    static void _DeleteAllPopups();

    void _AddFixedNodes(engine::Node* node, int part);
    void _SetPopupLayout();
    float _LaunchTweens(bool opening);

    // Held here as well as by the scene, so that it outlives a scene that drops it first.
    engine::RefPtr<engine::Node> root;
    engine::Node* inner = nullptr;
    engine::Node* bg = nullptr;
    engine::Node* borders = nullptr;
    engine::Sprite* fsBg = nullptr;
    kvUILayoutableMenu* buttonsMenu = nullptr;
    int layer = 0;
    kvLabel* textLabel = nullptr;
    kvUIPopupParams params;
    engine::Color4B fsBgColor;
    engine::Vec2 closedPos, openPos;
    engine::Vec2 bgClosedPos, bgOpenPos;
    std::unique_ptr<kvSwipe> swipe;
    engine::MenuItem* outsideCloser = nullptr;

    static std::list<kvUIPopup*> _opened_popups;

private:
    explicit kvUIPopup(const std::string& name);
    // Open, part by part.
    void _CreateDim();
    void _CreateOutsideCloser();
    void _CreatePanel();
    void _CreateSplitPanel(engine::SpriteFrame* frame, const engine::Rect& centre);
    // The inner node with the buttons, the text and the extra node.
    void _CreateContent();
    // _SetPopupLayout, seam by seam (in kvUIPopup.cpp).
    struct _Metrics;
    struct _Panel;
    _Metrics _Measure() const;
    // Wraps the text at its width; returns the height of one line.
    float _LayoutText(const _Metrics& m);
    // These two stack the content upwards from `cursor` and return the height reached.
    float _LayoutButtonRow(const _Metrics& m, float cursor, float gap);
    float _LayoutAdditionalNode(const _Metrics& m, float cursor, float gap, float lineHeight);
    _Panel _LayoutPanel(const _Metrics& m);
    void _PlaceOpenAndClosed(const _Metrics& m, const _Panel& panel);
    void _LayoutScrollWindow(const _Metrics& m, const _Panel& panel);
    void _LayoutDim();
    void _OnTapOutside();
    // The current button layer + 1.
    static int _NextLayer();
    void _Destroy();

    engine::Menu* _outsideCloserMenu = nullptr;
    bool _closing = false;

    // Every popup alive, from Create to its destruction: the popup "owns itself" through its
    // entry here, which _Destroy and _DeleteAllPopups drop.
    static std::list<std::unique_ptr<kvUIPopup>> _live_popups;
};
