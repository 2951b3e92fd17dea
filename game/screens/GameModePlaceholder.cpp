/*
 * Builds its content on first entry, and rebuilds it on a resolution change only after that,
 * through one step that replaces the old name label and centres the new one in the usable area.
 */
#include "game/screens/GameModePlaceholder.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "framework/core/kvGraphics.h"
#include "framework/ui/kvLabel.h"
#include "game/screens/GlobalsCommon.h"

GameModePlaceholder::GameModePlaceholder(int id, const std::string& name) : _id(id), _modeName(name) {}

void GameModePlaceholder::OnEnter() {
    kvGameMode::OnEnter();
    if (!_built) _Build();
}

void GameModePlaceholder::OnResolutionChange() {
    if (_built) _Build();
}

void GameModePlaceholder::_Build() {
    _built = true;
    RemoveChildByName("placeholder name", true);
    GlobalsCommon::AddBackground(this, true);
    engine::Rect safe(engine::Vec2::ZERO, engine::Director::Get().GetVisibleSize());
    // Without a graphics object or a positive safe width, the whole visible area from the origin
    // is used, so the label still gets a sensible centre.
    if (kvGraphics::Get != nullptr && kvGraphics::Get->_safeSize.width > 0) {
        safe = engine::Rect(kvGraphics::Get->_safeOrigin, kvGraphics::Get->_safeSize);
    }
    kvLabel* label = kvLabel::create(_modeName, engine::ETextHAlignment::CENTER);
    if (label == nullptr) return;
    label->SetName("placeholder name");
    label->SetAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->SetPosition(safe.origin.x + safe.size.width * 0.5f, safe.origin.y + safe.size.height * 0.5f);
    label->ScaleToFit(safe.size.width * 0.6f, -1, 2.0f);
    AddChild(label, 1);
}
