#pragma once
// Anything a screen needs loaded before it shows: textures, sprite sheets, animations, sounds,
// spline curves, one-off functions. The content loader drives Load/LoadUpdate/Unload one step per
// frame; _loadDuration only paces the progress bar.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/RefPtr.h"

class kvContent {
public:
    enum { STATE_IN_PROGRESS = 0, STATE_LOADED = 1, STATE_UNLOADED = 3 };

    explicit kvContent(const std::string& name, bool permanent = false, float loadDuration = 0.0f);
    kvContent(const kvContent&) = delete;
    kvContent& operator=(const kvContent&) = delete;
    virtual ~kvContent() = default;

    virtual void Load();
    virtual void LoadUpdate(float dt);
    virtual void Unload();
    virtual bool IsLoaded() const { return _state == STATE_LOADED; }

    bool IsInProgress() const { return _state == STATE_IN_PROGRESS; }
    int GetNbLoadSteps() const;
    int GetCurLoadStep() const;

    int _state = STATE_UNLOADED;
    std::string _name;
    float _loadTime = 0.0f;
    float _loadDuration = 0.0f;
    bool _permanent = false;
};

using kvContentList = std::vector<kvContent*>;

// The game's global content list (not owning). The game object owns the one instance and passes
// it as the content list of its first game mode.
class kvContents : public kvContentList {
public:
    kvContents();
    kvContents(const kvContents&) = delete;
    kvContents& operator=(const kvContents&) = delete;
    ~kvContents();

    static kvContents* Get;
};

// Completion of an asynchronous load may arrive after its content is gone (tests, shutdown): the
// callbacks hold this token and do nothing once it has expired.
class kvAsyncContent : public kvContent {
public:
    using kvContent::kvContent;

protected:
    std::weak_ptr<int> _Token() { return _alive; }

private:
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

class kvContentTexture2D : public kvAsyncContent {
public:
    kvContentTexture2D(const std::string& name, bool permanent = false, float loadDuration = 0.0f);
    // The path is asked for at each load (a localized image, for instance).
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<std::string, F>>>
    kvContentTexture2D(const std::string& name, F pathFunction, bool permanent = false, float loadDuration = 0.0f)
        : kvAsyncContent(name, permanent, loadDuration), _pathFunction(std::move(pathFunction)) {}
    void Load() override;
    void LoadUpdate(float dt) override;

    std::function<std::string()> _pathFunction;
};

class kvContentSpriteFrame : public kvAsyncContent {
public:
    kvContentSpriteFrame(const std::string& plistName, bool permanent = false, float loadDuration = 0.0f);
    void Load() override;
};

namespace engine {
class Animation;
class SpriteFrame;
}  // namespace engine

// A frame animation built from cached sprite frames named "<name>/<name>_0000.png" and on (or
// "<name>_0000.png" with fullPrefix; three digits when four find no frame 0). Frames may be
// numbered every second or fourth number; speed 1 plays 60 frames per second at step 1.
class kvContentAnimation : public kvContent {
public:
    kvContentAnimation(const std::string& name, float speed, bool fullPrefix, bool pingPong,
                       bool permanent = false);
    ~kvContentAnimation() override;
    void Load() override;
    void Unload() override;

    // Name under which the animation is cached: the last "/"-separated part of the name.
    std::string GetAnimationName() const;
    // The animation built by the last load (held by this content), or null.
    engine::Animation* GetAnimation() const { return _animation.Get(); }
    // Frame number step of the last load: 1, 2 or 4.
    int GetStep() const { return _step; }

    float _speed;
    bool _fullPrefix;
    bool _pingPong;
    // Set once frame 0 was not found with four digits; kept for later loads of this content.
    bool _threeDigits = false;

private:
    std::string _FrameName(int index) const;
    engine::SpriteFrame* _FindFrame(int index) const;

    engine::RefPtr<engine::Animation> _animation;
    int _step = 1;
};

// Keyframe curves "<name>_x.spl" and the like, read by the UI's curve reader.
class kvContentSPL : public kvContent {
public:
    kvContentSPL(const std::string& name, bool permanent = false);
    void Load() override;

    // The reader lives in the UI layer, which installs it here when it starts.
    static std::function<void(const std::string&)> _reader;
};

class kvContentSound : public kvContent {
public:
    kvContentSound(const std::string& name, bool permanent = false);
    void Load() override;
};

class kvContentFunc : public kvContent {
public:
    kvContentFunc(const std::string& name, bool permanent, float loadDuration, std::function<void()> function);
    void Load() override;

    std::function<void()> _function;
};
