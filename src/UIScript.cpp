/*
 * Turns a text script into steps and plays them against the running game. Load reads the file and
 * Parse splits and checks each line, so a bad argument is reported before anything runs. Runner
 * then takes the steps in order, delivering touches and keys to the backend and running frames
 * through its host. It reads the arguments again without checking them, so steps must come from
 * Parse or keep the same rules. Once _quit is set, no more frames or steps run.
 */
#include "src/UIScript.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/platform/Backend.h"
#include "engine/platform/Director.h"
#include "engine/platform/Event.h"
#include "engine/platform/View.h"
#include "framework/core/kvGame.h"
#include "framework/ui/kvInspector.h"
#include "game/board/GMGame.h"
#include "game/model/PackTable.h"

namespace UIScript {
namespace {

using engine::EKeyCode;

// The words of a line; a word in double quotes keeps its blanks.
bool Split(const std::string& line, std::vector<std::string>& words) {
    size_t i = 0;
    while (i < line.size()) {
        // The carriage return counts as a blank because Load opens the file in binary mode, where
        // lines ending in CR LF keep it.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string word;
        // A quote opens a quoted word only at the start of a word, and the closing quote ends it
        // even with no blank after it: "a b"c gives the two words a b and c.
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return false;
            word = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            size_t end = line.find_first_of(" \t\r", i);
            if (end == std::string::npos) end = line.size();
            word = line.substr(i, end - i);
            i = end;
        }
        words.push_back(word);
    }
    return true;
}

bool ReadPoint(const std::string& text, float& x, float& y) {
    char tail = 0;
    // The extra %c catches anything after the second number: "10,20" converts two items and
    // passes, "10,20x" converts three and fails. isfinite refuses "nan" and "inf", which %f
    // accepts. `x` and `y` may have been changed even when the result is false.
    return std::sscanf(text.c_str(), "%f,%f%c", &x, &y, &tail) == 2 && std::isfinite(x) && std::isfinite(y);
}

bool ReadInt(const std::string& text, int& out) {
    char tail = 0;
    return std::sscanf(text.c_str(), "%d%c", &out, &tail) == 1;
}

// The names must be in lower case, since ReadKey lowers the text before the lookup. Letters,
// digits, keypad keys, function keys and modifiers are worked out in ReadOneKey instead.
const std::map<std::string, EKeyCode>& KeyNames() {
    static const std::map<std::string, EKeyCode> names = {
        {"escape", EKeyCode::KEY_ESCAPE}, {"back", EKeyCode::KEY_BACK},       {"enter", EKeyCode::KEY_ENTER},
        {"space", EKeyCode::KEY_SPACE},   {"tab", EKeyCode::KEY_TAB},         {"backspace", EKeyCode::KEY_BACKSPACE},
        {"delete", EKeyCode::KEY_DELETE}, {"left", EKeyCode::KEY_LEFT_ARROW}, {"right", EKeyCode::KEY_RIGHT_ARROW},
        {"up", EKeyCode::KEY_UP_ARROW},   {"down", EKeyCode::KEY_DOWN_ARROW}, {"home", EKeyCode::KEY_HOME},
        {"end", EKeyCode::KEY_END},       {"menu", EKeyCode::KEY_MENU},       {"minus", EKeyCode::KEY_MINUS},
        {"equal", EKeyCode::KEY_EQUAL},   {"period", EKeyCode::KEY_PERIOD},
        {"pageup", EKeyCode::KEY_PG_UP},  {"pagedown", EKeyCode::KEY_PG_DOWN},
    };
    return names;
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values other than EOF, which a plain char can hold for
    // bytes above 127, hence the cast.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One key by its name: a letter, a digit, "kp1" to "kp9" (the keypad), "f1" to "f12", or a name of
// KeyNames (with "ctrl", "shift" and "alt").
bool ReadOneKey(const std::string& name, EKeyCode& key) {
    if (name == "ctrl" || name == "control") {
        key = EKeyCode::KEY_CTRL;
        return true;
    }
    if (name == "shift" || name == "alt") {
        key = name == "shift" ? EKeyCode::KEY_SHIFT : EKeyCode::KEY_ALT;
        return true;
    }
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        // This and the sums below rely on the engine numbering each group of keys without gaps:
        // "c" is KEY_A + 2, "kp0" is KEY_KP_0 itself and "f5" is KEY_F1 + 4.
        key = EKeyCode(int(EKeyCode::KEY_A) + (name[0] - 'a'));
        return true;
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        key = EKeyCode(int(EKeyCode::KEY_0) + (name[0] - '0'));
        return true;
    }
    if (name.size() == 3 && name.compare(0, 2, "kp") == 0 && name[2] >= '0' && name[2] <= '9') {
        key = EKeyCode(int(EKeyCode::KEY_KP_0) + (name[2] - '0'));
        return true;
    }
    int f = 0;
    if (name.size() >= 2 && name[0] == 'f' && ReadInt(name.substr(1), f) && f >= 1 && f <= 12) {
        key = EKeyCode(int(EKeyCode::KEY_F1) + f - 1);
        return true;
    }
    auto it = KeyNames().find(name);
    if (it == KeyNames().end()) return false;
    key = it->second;
    return true;
}

// "ctrl+z" or "up+left" into the keys held, in order, and the key pressed last; false for a name
// no key has.
bool ReadKey(const std::string& text, std::vector<EKeyCode>& held, EKeyCode& key) {
    std::string rest = Lower(text);
    // A plus sign splits only when something follows it. "ctrl+shift+z" holds ctrl, then shift,
    // and leaves z as the key; "ctrl+" is not split and fails as an unknown name. On failure
    // `held` may already contain the earlier keys.
    for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
        EKeyCode k = EKeyCode::KEY_NONE;
        if (!ReadOneKey(rest.substr(0, plus), k)) return false;
        held.push_back(k);
        rest = rest.substr(plus + 1);
    }
    return ReadOneKey(rest, key);
}

// The modifier bits of the keys held.
int ModifiersOf(const std::vector<EKeyCode>& held) {
    // Held keys that are not modifiers add no bit, so the "up" of "up+left" leaves the result at
    // KEY_MOD_NONE.
    int modifiers = engine::KEY_MOD_NONE;
    for (EKeyCode k : held) {
        if (k == EKeyCode::KEY_SHIFT) modifiers |= engine::KEY_MOD_SHIFT;
        if (k == EKeyCode::KEY_CTRL) modifiers |= engine::KEY_MOD_CTRL;
        if (k == EKeyCode::KEY_ALT) modifiers |= engine::KEY_MOD_ALT;
    }
    return modifiers;
}

// The arguments each step takes, and whether they read.
std::string CheckStep(const Step& s) {
    // Each test looks at the count first, so the short circuit keeps s.args[0] from being read
    // when there is no argument. Parse takes an empty answer as a good step.
    const size_t n = s.args.size();
    float x = 0, y = 0;
    int i = 0;
    if (s.verb == "size") {
        int w = 0, h = 0;
        char tail = 0;
        if (n != 1 || std::sscanf(s.args[0].c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 ||
            h > 16384)
            return "size takes WxH";
    } else if (s.verb == "insets") {
        float v[4];
        char tail = 0;
        if (n != 1 || std::sscanf(s.args[0].c_str(), "%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4)
            return "insets takes L,T,R,B";
        // Written as a negated range so that NaN, which fails every comparison, is refused as
        // well.
        for (float k : v)
            if (!(k >= 0 && k <= 16384)) return "insets takes L,T,R,B";
    } else if (s.verb == "tap") {
        // Text that is not a point cannot be judged here: whether such a node exists is known only
        // when the step runs.
        if (n != 1 || s.args[0].empty()) return "tap takes a node's text, name or tag, or X,Y";
    } else if (s.verb == "drag") {
        if (n != 2 || !ReadPoint(s.args[0], x, y) || !ReadPoint(s.args[1], x, y)) return "drag takes X,Y X,Y";
    } else if (s.verb == "key") {
        // The keys read here are thrown away; only whether they read matters, and _Step reads them
        // again.
        std::vector<EKeyCode> mods;
        EKeyCode key = EKeyCode::KEY_NONE;
        if (n != 1 || !ReadKey(s.args[0], mods, key)) return "no key called " + (n > 0 ? s.args[0] : std::string());
    } else if (s.verb == "wait") {
        // Adding ",0" lets ReadPoint read a single number: "1.5" becomes "1.5,0" and passes, while
        // "1,2" becomes "1,2,0" and fails on the extra text.
        if (n != 1 || !ReadPoint(s.args[0] + ",0", x, y) || x < 0 || x > 3600) return "wait takes seconds";
    } else if (s.verb == "frames") {
        if (n != 1 || !ReadInt(s.args[0], i) || i < 0 || i > 1000000) return "frames takes a count";
    } else if (s.verb == "until") {
        if (n != 2 || (s.args[0] != "mode" && s.args[0] != "page") || !ReadInt(s.args[1], i))
            return "until takes mode N or page N";
    } else if (s.verb == "shot" || s.verb == "dump") {
        if (n != 1 || s.args[0].empty()) return s.verb + " takes a file name";
    } else if (s.verb == "level") {
        int p = 0, l = 0;
        char tail = 0;
        if (n != 1 || std::sscanf(s.args[0].c_str(), "%d:%d%c", &p, &l, &tail) != 2) return "level takes PACK:LEVEL";
        // The pack has to be checked before the level, because PackTable::Get(p) is asked for the
        // level count next.
        if (p < 0 || p >= PackTable::NB_PACKS) return "no pack " + std::to_string(p);
        if (l < 0 || l >= PackTable::Get(p).nbLevels) return "no level " + std::to_string(l) + " in pack " + std::to_string(p);
    } else if (s.verb == "quit") {
        if (n != 0) return "quit takes nothing";
    } else {
        return "unknown step " + s.verb;
    }
    return "";
}

}  // namespace

bool Parse(const std::string& text, std::vector<Step>& steps, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // the file.
        ++number;
        std::vector<std::string> words;
        if (!Split(line, words)) {
            error = "script line " + std::to_string(number) + ": a quote is not closed";
            return false;
        }
        // A first word written as two quotes is empty; index 0 of an empty std::string is the null
        // character, so the line goes on to CheckStep. Only the first word is looked at: a # later
        // in the line is an argument.
        if (words.empty() || words[0][0] == '#') continue;
        Step step;
        step.line = number;
        step.verb = words[0];
        step.args.assign(words.begin() + 1, words.end());
        const std::string why = CheckStep(step);
        if (!why.empty()) {
            error = "script line " + std::to_string(number) + ": " + why;
            return false;
        }
        // Steps are added as they pass, so after an error `steps` still holds those of the earlier
        // lines.
        steps.push_back(step);
    }
    return true;
}

int Runner::Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        // A quit, whether from the script or from the game, is not a failure: the remaining steps
        // are skipped and the result is 0. Run does not clear _quit.
        if (_quit) break;
        if (!_Step(step)) return 1;
    }
    return 0;
}

bool Runner::_Fail(const Step& step, const std::string& why) {
    // The result is false in every case, so that _Step can record the reason and fail in one
    // return.
    _error = "script line " + std::to_string(step.line) + ": " + why;
    return false;
}

void Runner::_Frames(int n) {
    // The flag is tested before each frame, so once the game ends, the later _Frames calls of the
    // same step do nothing.
    for (int i = 0; i < n && !_quit; ++i) {
        _host.frame(FRAME_SECONDS);
        // The game quit (its quit question answered) or the window was closed.
        if (engine::Director::Get().IsEnding() || _backend.IsQuitRequested()) _quit = true;
    }
}

void Runner::_Touch(int phase, float x, float y) {
    // One finger with a fixed id, passed as arrays of length one. Phase 0 presses, 1 moves and 2
    // lifts, and the id has to stay the same for the three to be one touch.
    const int id = 1;
    if (phase == 0) _backend.DeliverTouchesBegan(1, &id, &x, &y);
    if (phase == 1) _backend.DeliverTouchesMoved(1, &id, &x, &y);
    if (phase == 2) _backend.DeliverTouchesEnded(1, &id, &x, &y);
}

bool Runner::_Step(const Step& s) {
    const std::vector<std::string>& a = s.args;
    engine::View* view = engine::Director::Get().GetView();
    if (s.verb == "size") {
        int w = 0, h = 0;
        std::sscanf(a[0].c_str(), "%dx%d", &w, &h);
        _host.resize(w, h);
        _Frames(2);
    } else if (s.verb == "insets") {
        float v[4] = {0, 0, 0, 0};
        std::sscanf(a[0].c_str(), "%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3]);
        if (view != nullptr) view->SetSafeAreaInsets(v[0], v[1], v[2], v[3]);
        _Frames(2);
    } else if (s.verb == "tap") {
        float x = 0, y = 0;
        // Coordinates are tried first, so a node whose text reads like "3,4" cannot be reached by
        // that text. Otherwise the touch goes to the middle of the node found: a rect at 100,200
        // of size 80 by 40 is tapped at 140,220.
        if (!ReadPoint(a[0], x, y)) {
            const kvInspectorScene scene = kvInspector::Inspect();
            const kvInspectorNode* node = scene.Find(a[0], true);
            if (node == nullptr) node = scene.Find(a[0], false);
            if (node == nullptr) return _Fail(s, "no node with the text, name or tag \"" + a[0] + "\" on the screen");
            x = node->rect.origin.x + node->rect.size.width / 2;
            y = node->rect.origin.y + node->rect.size.height / 2;
        }
        _Touch(0, x, y);
        // The frame between press and lift lets the game run once with the finger down.
        _Frames(1);
        _Touch(2, x, y);
        _Frames(1);
    } else if (s.verb == "drag") {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ReadPoint(a[0], x0, y0);
        ReadPoint(a[1], x1, y1);
        const int steps = 8;
        _Touch(0, x0, y0);
        _Frames(1);
        for (int i = 1; i <= steps; ++i) {
            // The finger advances by eighths: from x 0 to x 80 it moves to 10, 20 and so on up to
            // 80. With the press and the lift the step takes 10 frames.
            const float t = float(i) / steps;
            _Touch(1, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
            _Frames(1);
        }
        _Touch(2, x1, y1);
        _Frames(1);
    } else if (s.verb == "key") {
        std::vector<EKeyCode> mods;
        EKeyCode key = EKeyCode::KEY_NONE;
        ReadKey(a[0], mods, key);
        // Each held key goes down with the modifiers held before it, as a keyboard sends them.
        std::vector<EKeyCode> down;
        for (EKeyCode m : mods) {
            _backend.DeliverKey(m, true, ModifiersOf(down));
            down.push_back(m);
        }
        const int modifiers = ModifiersOf(mods);
        _backend.DeliverKey(key, true, modifiers);
        _Frames(1);
        _backend.DeliverKey(key, false, modifiers);
        // Keys are released in reverse order, and each is taken off `down` before its event. For
        // "ctrl+shift+z", z goes up with both modifiers, shift with ctrl alone and ctrl with none.
        for (auto it = mods.rbegin(); it != mods.rend(); ++it) {
            down.pop_back();
            _backend.DeliverKey(*it, false, ModifiersOf(down));
        }
        _Frames(1);
    } else if (s.verb == "wait") {
        const float seconds = std::stof(a[0]);
        // Part of a frame is rounded up, and the small subtraction absorbs float error: a quotient
        // of 60.0001 gives 60 frames, not 61, while 60.5 gives 61. A wait of 0 runs none.
        _Frames(int(std::ceil(seconds / FRAME_SECONDS - 1e-3f)));
    } else if (s.verb == "frames") {
        _Frames(std::stoi(a[0]));
    } else if (s.verb == "until") {
        const int want = std::stoi(a[1]);
        const bool mode = a[0] == "mode";
        auto reached = [&] {
            if (mode) return kvGame::Get != nullptr && kvGame::Get->GetCurGameModeId() == want &&
                             kvGame::Get->GetCurGameMode() != nullptr;
            return kvInspector::PageHook && kvInspector::PageHook() == want;
        };
        int n = 0;
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // test after the loop is needed because the last frame may be the one that brought it.
        for (; n < UNTIL_FRAMES && !reached(); ++n) _Frames(1);
        if (!reached()) {
            // Reported in the error only; -1 stands for no game or no page hook.
            const int now = mode ? (kvGame::Get != nullptr ? kvGame::Get->GetCurGameModeId() : -1)
                                 : (kvInspector::PageHook ? kvInspector::PageHook() : -1);
            return _Fail(s, a[0] + " " + a[1] + " did not come within " + std::to_string(UNTIL_FRAMES) +
                                " frames (" + a[0] + " " + std::to_string(now) + ")");
        }
    } else if (s.verb == "shot") {
        if (!_host.shot(a[0])) return _Fail(s, "could not write the picture " + a[0]);
    } else if (s.verb == "dump") {
        if (!kvInspector::Dump(a[0])) return _Fail(s, "could not write the scene to " + a[0]);
    } else if (s.verb == "level") {
        int p = 0, l = 0;
        std::sscanf(a[0].c_str(), "%d:%d", &p, &l);
        // One frame follows the launch, and the step does not check that the level opened.
        GMGame::LaunchLevel(p, l);
        _Frames(1);
    } else if (s.verb == "quit") {
        _quit = true;
    }
    return true;
}

bool Load(const std::string& path, std::vector<Step>& steps) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // This catches a file that did not open. The copy above reports trouble on `text` rather than
    // on `in`, so an empty file passes and gives a script without steps.
    if (!in) {
        std::fprintf(stderr, "could not read the script %s\n", path.c_str());
        return false;
    }
    std::string error;
    if (!Parse(text.str(), steps, error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace UIScript
