/*
 * Ties a set of managers to a mode's time in the scene: entering installs them, leaving uninstalls
 * them, and Update passes the frame time on in the order they were added.
 */
#include "framework/core/kvGameMode.h"

#include "engine/base/Log.h"

void kvGameMode::Install() {
    _installed = true;
    for (size_t i = 0; i < _managers.size(); ++i) {
        _managers[i]->Install();
    }
}

void kvGameMode::Uninstall() {
    for (size_t i = 0; i < _managers.size(); ++i) {
        _managers[i]->Uninstall();
    }
}

void kvGameMode::Update(float dt) {
    // Indexing with size() read on each turn stays valid when a manager's Update adds another
    // manager and the vector reallocates.
    for (size_t i = 0; i < _managers.size(); ++i) {
        _managers[i]->Update(dt);
    }
}

// A manager added after the mode has entered is updated but not installed until the next OnEnter,
// so add it beforehand.
void kvGameMode::AddManager(kvManager* manager) {
    if (manager == nullptr) {
        KV_LOG("kvGameMode", "invalid manager");
        return;
    }
    if (manager->_parent != nullptr) {
        KV_LOG("kvGameMode", "already a parent?");
    }
    manager->_parent = this;
    _managers.push_back(manager);
}

void kvGameMode::OnEnter() {
    engine::Node::OnEnter();
    Install();
}

void kvGameMode::OnExit() {
    _ForceCloseAllPopups();
    Uninstall();
    engine::Node::OnExit();
}

void (*kvGameMode::_closeAllPopups)() = nullptr;

void kvGameMode::_ForceCloseAllPopups() {
    if (_closeAllPopups != nullptr) {
        _closeAllPopups();
    }
}
