#pragma once
// The loading screen the game supplies; the game object drives it during a game-mode switch.

class kvLoadingAnimation {
public:
    virtual ~kvLoadingAnimation() = default;
    virtual void FadeIn() = 0;
    // percent is the loader's progress, 0..1.
    virtual void Update(float percent) = 0;
    virtual void FadeOut() = 0;
};
