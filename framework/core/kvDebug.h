#pragma once
// The developer overlay: a panel over the game with the log's last lines, the frame time and the
// CPU used, the draw calls and quads of the last frame, the node under the pointer, and a prompt
// whose lines run as kvConsole commands. Off until its key (F12) is pressed; while it is shown it
// takes every key (Escape hides it), so typing never reaches the game.
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/platform/Event.h"
#include "framework/core/kvManager.h"

#include "engine/platform/EventListener.h"
#include "engine/scene/Node.h"

namespace engine {
class Label;
}  // namespace engine

class kvDebug : public kvManager {
public:
    static constexpr engine::EKeyCode TOGGLE_KEY = engine::EKeyCode::KEY_F12;
    // Log lines kept, and shown on the panel.
    static constexpr size_t KEPT_LINES = 64;
    static constexpr size_t SHOWN_LINES = 14;
    // Seconds between two refreshes of the figures (one frame's figures flicker unreadably).
    static constexpr float FIGURES_PERIOD = 0.25f;

    kvDebug();
    ~kvDebug() override;

    // Starts keeping the log's lines and listening to the keyboard and the pointer.
    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;

    void SetShown(bool shown);
    bool IsShown() const { return _shown; }
    // The last log lines, oldest first, as "L/tag: message" (any thread may log).
    std::vector<std::string> GetLines() const;
    const std::string& GetPrompt() const { return _prompt; }
    // The figures line as last refreshed ("frame 16.7 ms  cpu 12%  draws 30  quads 900").
    const std::string& GetFigures() const { return _figures; }
    // What the pointer is over, as the panel shows it ("" over nothing).
    const std::string& GetPointed() const { return _pointed; }
    // A key while the panel is shown: letters, digits, space, "-" and "." type; Backspace
    // deletes; Enter runs the line through kvConsole; Escape hides the panel.
    void TypeKey(engine::EKeyCode key);
    // The deepest visible node of the running scene whose box holds `world` (the panel's own
    // nodes left out), described by its kind, name and tag; "" when none does.
    std::string DescribeNodeAt(const engine::Vec2& world) const;

    // Set before Install to start with the panel shown (the desktop program's --debug-overlay).
    static bool ShowAtStart;
    static kvDebug* Get;

private:
    void _Build();
    void _Destroy();
    void _Refresh();
    void _MeasureFrame(float dt);

    bool _shown = false;
    int _sink = 0;
    mutable std::mutex _mutex;
    std::deque<std::string> _lines;  // under _mutex
    std::string _prompt;
    std::string _figures;
    std::string _pointed;
    engine::Vec2 _pointer;
    bool _pointerKnown = false;

    // Figures accumulated since the last refresh.
    std::chrono::steady_clock::time_point _lastFrame;
    bool _hasLastFrame = false;
    double _wallSeconds = 0;
    double _cpuStart = -1;
    int _frames = 0;
    float _sinceRefresh = 0;

    engine::RefPtr<engine::Node> _panel;  // while built
    engine::Label* _text = nullptr;       // the panel's child
    engine::RefPtr<engine::EventListenerKeyboard> _keys;
    engine::RefPtr<engine::EventListenerMouse> _mouse;
};
