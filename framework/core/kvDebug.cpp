/*
 * Log lines arrive through a sink on any thread and are kept in a list under _mutex, while the
 * keyboard and mouse listeners only record the prompt and the pointer position. Update brings
 * these together once per frame: it measures the frame, renews the figures now and then and, while
 * the overlay is shown, builds the panel if there is none and rewrites its text. Showing therefore
 * only sets a flag, whereas hiding takes the panel down at once. Install and Uninstall are a pair,
 * because the sink, the listeners and the console command all capture this object.
 */
#include "framework/core/kvDebug.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <typeinfo>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/EventDispatcher.h"
#include "engine/platform/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "framework/core/kvConsole.h"
#include "framework/core/kvSingleton.h"

namespace {

const char* const kTag = "kvDebug";
const char* const kFont = "fonts/eu.fnt";
// Ahead of the game's own key listeners (kvInput's), so a shown panel can keep the keys.
constexpr int kKeyPriority = -1000;
// Above everything the game or a popup adds to the root scene.
constexpr int kPanelZ = 1000000;
constexpr float kTextScale = 0.4f;
constexpr float kMargin = 8.0f;

// CPU time of the whole process, summed over its threads, so the share worked out from it can
// exceed 100% on several cores. Gives 0 when the clock can't be read.
double ProcessCpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The run-time class of the node without its engine prefix: "engine::Label" becomes "Label". The
// demangled string is allocated with malloc, hence the free, which accepts null when demangling
// failed; the mangled name is used then.
std::string KindOf(const engine::Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && plain != nullptr ? plain : mangled;
    std::free(plain);
    if (out.rfind("engine::", 0) == 0) out.erase(0, 8);
    return out;
}

// The deepest node holding the point, children after their parent (drawn above it).
void FindAt(engine::Node* node, const engine::Vec2& world, const engine::Node* skip, engine::Node*& found) {
    // An invisible node hides its whole subtree, so its children are not searched either.
    if (node == skip || !node->IsVisible()) return;
    engine::Size size = node->GetContentSize();
    // A node without a size can't be hit itself, but its children are still tried, as are children
    // lying outside their parent's box.
    if (size.width > 0 && size.height > 0) {
        engine::Vec2 local = node->ConvertToNodeSpace(world);
        if (local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height) found = node;
    }
    // The last match overwrites earlier ones, so siblings must be in drawing order for the topmost
    // to win.
    node->SortAllChildren();
    for (engine::Node* child : node->GetChildren()) FindAt(child, world, skip, found);
}

// One panel line per log line: longer ones are cut, between two characters.
std::string Shortened(const std::string& line) {
    constexpr size_t kMaxBytes = 110;
    if (line.size() <= kMaxBytes) return line;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the
    // character's first byte. If a two-byte character occupies bytes 109 and 110, the cut becomes
    // 109 and the character is dropped whole.
    size_t cut = kMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    return line.substr(0, cut) + "...";
}

}  // namespace

kvDebug* kvDebug::Get = nullptr;
bool kvDebug::ShowAtStart = false;

kvDebug::kvDebug() { kvRegisterSingleton(Get, this, kTag); }

kvDebug::~kvDebug() {
    // Runs even after kvGame::Term has called Uninstall; the sink and the listeners are cleared
    // there, so they are not removed twice.
    Uninstall();
    kvUnregisterSingleton(Get, this);
}

void kvDebug::Install() {
    // 0 means no sink is registered, so a repeated Install doesn't record every line twice.
    if (_sink == 0) {
        _sink = engine::AddLogSink([this](const engine::LogEntry& entry) {
            // Called under the log's lock, from any thread: only the list is touched here.
            std::lock_guard<std::mutex> lock(_mutex);
            _lines.push_back(engine::FormatLogLine(entry));
            while (_lines.size() > KEPT_LINES) _lines.pop_front();
        });
    }
    engine::EventDispatcher& dispatcher = engine::Director::Get().GetEventDispatcher();
    if (_keys == nullptr) {
        _keys.Reset(engine::EventListenerKeyboard::Create());
        _keys->onKeyPressed = [this](engine::EKeyCode key, engine::Event* event) {
            // Tested before _shown, so the same key opens and closes the panel and is never typed
            // into the prompt.
            if (key == TOGGLE_KEY) {
                SetShown(!_shown);
            } else if (_shown) {
                TypeKey(key);
            } else {
                // While the panel is hidden the event goes on to the game's listeners untouched.
                return;
            }
            event->StopPropagation();
        };
        _keys->onKeyReleased = [this](engine::EKeyCode, engine::Event* event) {
            if (_shown) event->StopPropagation();
        };
        dispatcher.AddEventListenerWithFixedPriority(_keys.Get(), kKeyPriority);
    }
    if (_mouse == nullptr) {
        _mouse.Reset(engine::EventListenerMouse::Create());
        // The move is not stopped, so the game keeps receiving the pointer while the overlay is
        // shown.
        _mouse->onMouseMove = [this](engine::EventMouse* event) {
            _pointer = event->GetLocation();
            _pointerKnown = true;
        };
        dispatcher.AddEventListenerWithFixedPriority(_mouse.Get(), kKeyPriority);
    }
    if (kvConsole::Get != nullptr) {
        kvConsole::Get->AddCommand("overlay", "overlay [on|off]: shows or hides the developer overlay",
                                   [this](const std::vector<std::string>& args) {
                                       // Without an argument the overlay is toggled; with one,
                                       // only "on" shows it.
                                       SetShown(args.empty() ? !_shown : args[0] == "on");
                                       return std::string(_shown ? "overlay on" : "overlay off");
                                   });
    }
    // Only the flag is set here. The panel needs a running scene, which kvGame starts after its
    // managers are installed, so Update builds it later.
    if (ShowAtStart) SetShown(true);
}

void kvDebug::Uninstall() {
    _Destroy();
    _shown = false;
    if (_sink != 0) engine::RemoveLogSink(_sink);
    _sink = 0;
    engine::EventDispatcher& dispatcher = engine::Director::Get().GetEventDispatcher();
    if (_keys != nullptr) dispatcher.RemoveEventListener(_keys.Get());
    if (_mouse != nullptr) dispatcher.RemoveEventListener(_mouse.Get());
    _keys = nullptr;
    _mouse = nullptr;
    if (kvConsole::Get != nullptr) kvConsole::Get->RemoveCommand("overlay");
}

void kvDebug::SetShown(bool shown) {
    if (shown == _shown) return;
    _shown = shown;
    KV_LOG(kTag, "overlay %s", shown ? "shown" : "hidden");
    if (!shown) _Destroy();
}

std::vector<std::string> kvDebug::GetLines() const {
    // The sink takes this mutex while the log's lock is held, so nothing may be logged under
    // _mutex: that would take the two locks in the opposite order and could deadlock. Returning a
    // copy lets callers work on the lines without the lock.
    std::lock_guard<std::mutex> lock(_mutex);
    return std::vector<std::string>(_lines.begin(), _lines.end());
}

void kvDebug::TypeKey(engine::EKeyCode key) {
    using engine::EKeyCode;
    int code = int(key);
    if (key == EKeyCode::KEY_ESCAPE) {
        SetShown(false);
    } else if (key == EKeyCode::KEY_BACKSPACE) {
        if (!_prompt.empty()) _prompt.pop_back();
    } else if (key == EKeyCode::KEY_ENTER) {
        std::string line;
        // The prompt is emptied before the command runs, so a command that looks at it or hides
        // the overlay finds it already cleared.
        line.swap(_prompt);
        if (kvConsole::Get != nullptr) kvConsole::Get->Execute(line);
    } else if (code >= int(EKeyCode::KEY_A) && code <= int(EKeyCode::KEY_Z)) {
        // Relies on the letter codes being consecutive, as the digit codes below must be: KEY_C is
        // 2 past KEY_A and types 'c'. Letters are always lower case.
        _prompt += char('a' + (code - int(EKeyCode::KEY_A)));
    } else if (code >= int(EKeyCode::KEY_0) && code <= int(EKeyCode::KEY_9)) {
        _prompt += char('0' + (code - int(EKeyCode::KEY_0)));
    } else if (key == EKeyCode::KEY_SPACE) {
        _prompt += ' ';
    } else if (key == EKeyCode::KEY_MINUS) {
        _prompt += '-';
    } else if (key == EKeyCode::KEY_PERIOD) {
        _prompt += '.';
    }
}

std::string kvDebug::DescribeNodeAt(const engine::Vec2& world) const {
    engine::Scene* scene = engine::Director::Get().GetRunningScene();
    if (scene == nullptr) return std::string();
    // Below the scene itself, which always holds the whole window.
    engine::Node* found = nullptr;
    scene->SortAllChildren();
    // Passing the panel as the node to skip keeps the overlay from describing itself; while it
    // isn't built the pointer is null and no node is skipped.
    for (engine::Node* child : scene->GetChildren()) FindAt(child, world, _panel.Get(), found);
    if (found == nullptr) return std::string();
    std::string out = KindOf(*found);
    if (!found->GetName().empty()) out += " \"" + found->GetName() + "\"";
    if (found->GetTag() != -1) out += " tag " + std::to_string(found->GetTag());
    engine::Size size = found->GetContentSize();
    char box[64];
    std::snprintf(box, sizeof(box), " %.0fx%.0f", size.width, size.height);
    // The result reads like: Label "title" tag 7 120x40.
    return out + box;
}

void kvDebug::_MeasureFrame(float dt) {
    (void)dt;
    auto now = std::chrono::steady_clock::now();
    // The first call has no earlier frame to measure from and only sets the starting points.
    if (_hasLastFrame) {
        _wallSeconds += std::chrono::duration<double>(now - _lastFrame).count();
        ++_frames;
    }
    _lastFrame = now;
    _hasLastFrame = true;
    if (_cpuStart < 0) _cpuStart = ProcessCpuSeconds();
}

void kvDebug::Update(float dt) {
    _MeasureFrame(dt);
    _sinceRefresh += dt;
    // The first two conditions protect the divisions below. With 15 frames in 0.25 s of wall time
    // and 0.03 s of CPU time, the line shows 16.7 ms and 12%.
    if (_frames > 0 && _wallSeconds > 0 && _sinceRefresh >= FIGURES_PERIOD) {
        double cpu = ProcessCpuSeconds();
        const engine::RenderStats& stats = engine::Director::Get().GetRenderer().GetFrameStats();
        char text[160];
        std::snprintf(text, sizeof(text), "frame %.1f ms  cpu %.0f%%  draws %llu  quads %llu",
                      _wallSeconds * 1000.0 / _frames, 100.0 * (cpu - _cpuStart) / _wallSeconds,
                      static_cast<unsigned long long>(stats.drawCalls), static_cast<unsigned long long>(stats.quads));
        _figures = text;
        _wallSeconds = 0;
        _frames = 0;
        // The next period starts from the reading that ended this one, so no CPU time is lost
        // between them.
        _cpuStart = cpu;
        _sinceRefresh = 0;
    }
    // The figures above are kept up while hidden, so GetFigures works and a newly opened panel has
    // them.
    if (!_shown) return;
    _pointed = _pointerKnown ? DescribeNodeAt(_pointer) : std::string();
    // Without a running scene or the font _Build leaves _panel null, and it is tried again next
    // frame.
    if (_panel == nullptr) _Build();
    _Refresh();
}

void kvDebug::_Build() {
    engine::Scene* scene = engine::Director::Get().GetRunningScene();
    if (scene == nullptr) return;
    engine::Size win = engine::Director::Get().GetWinSize();
    // The wrap width is in the label's own units, before scaling: a window 1280 wide gives (1280 -
    // 16) / 0.4 = 3160.
    _text = engine::Label::CreateWithBMFont(kFont, "", engine::ETextHAlignment::LEFT,
                                            (win.width - 2 * kMargin) / kTextScale);
    if (_text == nullptr) return;  // the font cache has said why
    engine::LayerColor* panel = engine::LayerColor::Create(engine::Color4B(0, 0, 0, 220), win.width, win.height * 0.45f);
    panel->SetPosition(0, win.height * 0.55f);
    _text->SetScale(kTextScale);
    // Anchored at its top left corner, so the text grows downwards from the top of the panel,
    // which covers the upper 45% of the window.
    _text->SetAnchorPoint(engine::Vec2(0, 1));
    _text->SetPosition(kMargin, win.height * 0.45f - kMargin);
    panel->AddChild(_text);
    panel->SetName("debug overlay");
    scene->AddChild(panel, kPanelZ);
    _panel.Reset(panel);
}

void kvDebug::_Destroy() {
    if (_panel == nullptr) return;
    _panel->RemoveFromParent();
    _panel = nullptr;
    // The label belongs to the panel, so this plain pointer must not outlive it.
    _text = nullptr;
}

void kvDebug::_Refresh() {
    if (_text == nullptr) return;
    std::vector<std::string> lines = GetLines();
    // The comparison keeps the unsigned subtraction from wrapping when there are few lines; with
    // 64 kept and 14 shown, the first is 50.
    size_t first = lines.size() > SHOWN_LINES ? lines.size() - SHOWN_LINES : 0;
    std::string text = _figures + "\n" + (_pointed.empty() ? std::string("(pointer over nothing)") : _pointed) + "\n";
    for (size_t i = first; i < lines.size(); ++i) text += Shortened(lines[i]) + "\n";
    text += "> " + _prompt + "_";
    // The label is only laid out again when something has changed.
    if (text != _text->GetString()) _text->SetString(text);
}
