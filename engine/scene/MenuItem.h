#pragma once
// Menu items: nodes that a Menu selects while a finger is on them and activates when the finger
// is lifted inside. The touch area is the item's box, optionally enlarged about its centre.
#include <functional>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;

    MenuItem();
    static MenuItem* Create(Callback callback = nullptr);

    void SetCallback(Callback callback) { _callback = std::move(callback); }
    // Runs the callback when enabled.
    virtual void Activate();
    virtual void Selected() { _selected = true; }
    virtual void Unselected() { _selected = false; }
    bool IsSelected() const { return _selected; }
    virtual void SetEnabled(bool enabled) { _enabled = enabled; }
    bool IsEnabled() const { return _enabled; }

    // 1 = the bounding box; 1.5 = half as large again in both directions, about the centre.
    void SetTouchSizeCoefficient(float k) { _touchCoef = k > 0 ? k : 1.f; }
    float GetTouchSizeCoefficient() const { return _touchCoef; }
    // The touch area in the parent's (the menu's) space.
    Rect GetTouchRect() const;

protected:
    Callback _callback;
    bool _selected = false;
    bool _enabled = true;
    float _touchCoef = 1.f;
};

// An item shown by images: the normal one, the selected one while pressed (when given) and the
// disabled one while disabled (when given). The item takes the normal image's size.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* Create(Node* normal, Node* selected, Node* disabled = nullptr, Callback callback = nullptr);
    static MenuItemSprite* Create(Node* normal, Node* selected, Callback callback) {
        return Create(normal, selected, nullptr, std::move(callback));
    }
    bool InitWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback);

    void SetNormalImage(Node* image);
    void SetSelectedImage(Node* image);
    void SetDisabledImage(Node* image);
    Node* GetNormalImage() const { return _normal; }
    Node* GetSelectedImage() const { return _selectedImage; }
    Node* GetDisabledImage() const { return _disabled; }

    void Selected() override;
    void Unselected() override;
    void SetEnabled(bool enabled) override;

protected:
    void _UpdateImagesVisibility();
    void _Replace(Node*& slot, Node* image, int z);

    Node* _normal = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabled = nullptr;
};

}  // namespace engine
