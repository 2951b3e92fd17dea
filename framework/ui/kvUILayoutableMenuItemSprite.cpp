#include "framework/ui/kvUILayoutableMenuItemSprite.h"

#include "engine/actions/ActionInterval.h"
#include "engine/render/AnimationCache.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

kvUILayoutableMenuItemSprite* kvUILayoutableMenuItemSprite::create(engine::Node* normal, engine::Node* selected,
                                                                   Callback callback) {
    auto* item = new kvUILayoutableMenuItemSprite();
    if (!item->initWithNormalSprite(normal, selected, std::move(callback))) {
        item->Release();
        return nullptr;
    }
    item->Autorelease();
    return item;
}

kvUILayoutableMenuItemSprite* kvUILayoutableMenuItemSprite::createWithSpriteFrameOrAnim(const std::string& name,
                                                                                        Callback callback) {
    engine::Node* normal = nullptr;
    engine::Node* selected = nullptr;
    createSpritesFromSpriteFrameOrAnim(name, normal, selected);
    return create(normal, selected, std::move(callback));
}

void kvUILayoutableMenuItemSprite::createSpritesFromSpriteFrameOrAnim(const std::string& name, engine::Node*& normal,
                                                                      engine::Node*& selected) {
    normal = nullptr;
    selected = nullptr;
    if (name.find(".png") != std::string::npos) {
        normal = engine::Sprite::CreateWithSpriteFrameName(name);
        return;
    }
    engine::Animation* animation = engine::AnimationCache::Get().GetAnimation(name);
    if (animation != nullptr && !animation->GetFrames().empty()) {
        engine::Sprite* sprite = engine::Sprite::CreateWithSpriteFrame(animation->GetFrames().front().frame);
        if (sprite != nullptr) {
            sprite->RunAction(engine::RepeatForever::Create(engine::Animate::Create(animation)));
        }
        normal = sprite;
        return;
    }
    normal = engine::Sprite::CreateWithSpriteFrameName(name + ".png");
    selected = engine::Sprite::CreateWithSpriteFrameName(name + "_down.png");
}

void kvUILayoutableMenuItemSprite::UpdateSprites(const std::string& name) {
    engine::Node* normal = nullptr;
    engine::Node* selected = nullptr;
    createSpritesFromSpriteFrameOrAnim(name, normal, selected);
    if (normal != nullptr) {
        SetNormalImage(normal);
    }
    SetSelectedImage(selected);
    // The look in force stays: it is applied again from the next frame update.
    shownSelected = !_IsSelected();
}

void kvUILayoutableMenuItemSprite::OnEnter() {
    kvMenuItemSprite::OnEnter();
    _OnEnterScene();
}
