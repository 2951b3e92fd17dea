#pragma once
// Base of every service. Global managers are owned by the game object and updated each frame in
// the order they were added; a game mode's managers belong to that mode.

class kvGameMode;

class kvManager {
public:
    virtual ~kvManager() = default;
    virtual void Install() {}
    virtual void Uninstall() {}
    virtual void Update(float dt) { (void)dt; }
    virtual void PostUpdate(float dt) { (void)dt; }

    kvGameMode* _parent = nullptr;
};
