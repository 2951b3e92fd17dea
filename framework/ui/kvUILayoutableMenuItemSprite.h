#pragma once
// The toolkit's button: a kvMenuItemSprite that takes layouts and is built from a sprite name.
// A name holding ".png" is that one frame; the name of an animation in the animation cache shows
// it looping; any other name gives the frames name + ".png" (normal) and name + "_down.png"
// (pressed).
#include <string>

#include "framework/ui/kvMenuItemSprite.h"
#include "framework/ui/kvUILayout.h"

class kvUILayoutableMenuItemSprite : public kvMenuItemSprite, public kvUILayoutable {
public:
    static kvUILayoutableMenuItemSprite* create(engine::Node* normal, engine::Node* selected, Callback callback);
    // Null (after the frame cache's log line) when the name gives no normal image.
    static kvUILayoutableMenuItemSprite* createWithSpriteFrameOrAnim(const std::string& name, Callback callback);
    static void createSpritesFromSpriteFrameOrAnim(const std::string& name, engine::Node*& normal,
                                                   engine::Node*& selected);
    // New images from another name; the look in force is applied again in the next frame.
    void UpdateSprites(const std::string& name);

    engine::Node* GetNode() override { return this; }
    void OnEnter() override;
};
