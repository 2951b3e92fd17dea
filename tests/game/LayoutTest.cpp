// Every screen holds on every screen shape: a player's journey through the game's screens (the
// main menu, the cloud dialog, the quit question before and after a turn, the tutorial question,
// the pack list at its top and end, the pack view's first and last page, a small level of each
// rule variant, the completion box, the largest level, the tutorial's intro pages and its first
// guided step, before and after a turn), run by
// the scripted driver on the headless backend at phone and tablet shapes in both orientations,
// in English and French, each screen read through the UI inspector and held to the layout rule:
//   - every visible text and button lies inside the safe area;
//   - no visible text or button overlaps another one that is not its own child (a box or popup
//     is a layer of its own over what lies below it);
//   - no box, popup, button or text covers an island or a bridge.
// Screens that break the rule today are listed in KNOWN_LAYOUT_FAULTS, each entry naming its
// fault; an entry whose screen holds has been mended and must go, so the table only shrinks.
// SPANWISE_LAYOUT_SHOTS=DIR also draws each screen with the software renderer into DIR;
// SPANWISE_LAYOUT_ALL=1 reports the known faults' breaches as well (to see what a mend left).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestFolders.h"
#include "engine/headless/SoftwareRenderer.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FreshStart.h"
#include "engine/platform/View.h"
#include "engine/render/Image.h"
#include "framework/ui/kvInspector.h"
#include "framework/ui/kvUIPopup.h"
#include "game/SpanGame.h"
#include "game/board/GMGame.h"
#include "game/menus/MenuWidgets.h"
#include "game/model/PackTable.h"
#include "src/UIScript.h"
#include "tests/support/SpanGameRun.h"

namespace {

struct Shape {
    const char* name;
    int width, height;
    float insets[4];  // left, top, right, bottom
};

const Shape SHAPES[] = {
    {"540x960", 540, 960, {0, 0, 0, 0}},
    {"720x1280", 720, 1280, {0, 0, 0, 0}},
    {"1080x2400+insets", 1080, 2400, {0, 88, 0, 34}},
    {"1536x2048", 1536, 2048, {0, 0, 0, 0}},
    {"2048x1536", 2048, 1536, {0, 0, 0, 0}},
    {"1280x720", 1280, 720, {0, 0, 0, 0}},
    {"2560x1080", 2560, 1080, {0, 0, 0, 0}},
};

// Every language the game offers, by the locale that chooses it.
const char* const LANGUAGES[] = {"en", "fr", "de", "es", "it", "pt", "nl", "pl", "ru", "tr", "ja", "zh", "ko"};

// A screen of the journey that breaks the rule today. "*" stands for every shape or language.
struct KnownFault {
    const char* screen;
    const char* shape;
    const char* language;
    const char* fault;
};

// Mend a fault, then remove its entry (or narrow it to the shapes that still fail).
// The end-of-level animation drops its letters into the middle of the screen, over the solved
// board, and they fade out only after the completion box has come.
const char* const COMPLETION = "the end-of-level \"Well done!\" letters are drawn across the solved board";

const std::vector<KnownFault> KNOWN_LAYOUT_FAULTS = {
    {"completion box", "*", "*", COMPLETION},
};

// ---- the rule ----

bool IsText(const kvInspectorNode& n) { return n.kind == "label" && !n.text.empty(); }
bool IsButton(const kvInspectorNode& n) { return n.kind == "button"; }
bool IsLayer(const kvInspectorNode& n) { return n.kind == "box" || n.kind == "popup"; }
bool IsBoard(const kvInspectorNode& n) { return n.kind == "island" || n.kind == "bridge"; }
// Faded out (a page leaving, a hidden face of a button): not seen.
bool Seen(const kvInspectorNode& n) { return n.opacity >= 0.1f; }

std::string Describe(const kvInspectorNode& n) {
    std::ostringstream s;
    s << n.kind;
    if (!n.text.empty()) s << " \"" << n.text.substr(0, 40) << (n.text.size() > 40 ? "..." : "") << "\"";
    if (!n.name.empty()) s << " (" << n.name << ")";
    s << " [" << n.rect.origin.x << "," << n.rect.origin.y << " " << n.rect.size.width << "x" << n.rect.size.height << "]";
    return s.str();
}

// How far two rectangles overlap, in pixels, on the shorter axis (0 when they do not).
float Overlap(const engine::Rect& a, const engine::Rect& b) {
    const float w = std::min(a.GetMaxX(), b.GetMaxX()) - std::max(a.GetMinX(), b.GetMinX());
    const float h = std::min(a.GetMaxY(), b.GetMaxY()) - std::max(a.GetMinY(), b.GetMinY());
    return w > 0 && h > 0 ? std::min(w, h) : 0;
}

// The box or popup a node belongs to (-1: the screen itself).
int LayerOf(const kvInspectorScene& scene, int id) {
    for (int k = id; k >= 0; k = scene.nodes[size_t(k)].parent) {
        if (IsLayer(scene.nodes[size_t(k)])) return k;
    }
    return -1;
}

// The first node drawn on a layer that fills the whole window (a full-screen box is the page):
// what is drawn before it is hidden.
size_t FirstShown(const kvInspectorScene& scene) {
    size_t first = 0;
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        const kvInspectorNode& n = scene.nodes[i];
        if (IsLayer(n) && n.opacity >= 0.9f && n.rect.GetMinX() <= 0 && n.rect.GetMinY() <= 0 &&
            n.rect.GetMaxX() >= scene.window.width && n.rect.GetMaxY() >= scene.window.height)
            first = i;
    }
    return first;
}

// Every breach of the rule on one screen, one line each.
std::vector<std::string> Breaches(const kvInspectorScene& scene) {
    // A pixel of rounding, and outlines that touch.
    constexpr float SLACK = 2.0f;
    std::vector<std::string> out;
    const engine::Rect& safe = scene.safe;
    const auto& nodes = scene.nodes;
    const size_t first = FirstShown(scene);
    for (size_t i = first; i < nodes.size(); ++i) {
        const kvInspectorNode& n = nodes[i];
        if (!Seen(n) || !(IsText(n) || IsButton(n))) continue;
        if (n.rect.GetMinX() < safe.GetMinX() - SLACK || n.rect.GetMinY() < safe.GetMinY() - SLACK ||
            n.rect.GetMaxX() > safe.GetMaxX() + SLACK || n.rect.GetMaxY() > safe.GetMaxY() + SLACK) {
            std::ostringstream s;
            s << Describe(n) << " leaves the safe area [" << safe.origin.x << "," << safe.origin.y << " "
              << safe.size.width << "x" << safe.size.height << "]";
            out.push_back(s.str());
        }
    }
    for (size_t i = first; i < nodes.size(); ++i) {
        const kvInspectorNode& a = nodes[i];
        if (!Seen(a)) continue;
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            const kvInspectorNode& b = nodes[j];  // drawn over a
            if (!Seen(b)) continue;
            if (Overlap(a.rect, b.rect) <= SLACK) continue;
            if (scene.IsWithin(b.id, a.id) || scene.IsWithin(a.id, b.id)) continue;
            const bool aFace = IsText(a) || IsButton(a), bFace = IsText(b) || IsButton(b);
            if (aFace && bFace && LayerOf(scene, a.id) == LayerOf(scene, b.id)) {
                out.push_back(Describe(b) + " overlaps " + Describe(a));
            } else if (IsBoard(a) && (bFace || IsLayer(b)) && !IsBoard(b)) {
                out.push_back(Describe(b) + " covers " + Describe(a));
            }
        }
    }
    return out;
}

// ---- the journey ----

std::string ShotsFolder() {
    const char* dir = std::getenv("SPANWISE_LAYOUT_SHOTS");
    return dir != nullptr ? dir : "";
}

// The pack last in menu order, and the level with the largest board.
int LastPackInMenu() {
    for (int id = 0; id < PackTable::NB_PACKS; ++id) {
        if (PackTable::Get(id).menuOrder == PackTable::NB_PACKS - 1) return id;
    }
    return PackTable::NB_PACKS - 1;
}

void LargestLevel(int& pack, int& level) {
    int best = -1;
    for (int id = 0; id < PackTable::NB_PACKS; ++id) {
        const PackTable::Entry& e = PackTable::Get(id);
        const PackTable::SizeWH& s = e.sizes[e.nbSizes - 1];
        if (s.w * s.h > best) {
            best = s.w * s.h;
            pack = id;
            level = e.nbLevels - 1;
        }
    }
}

class Journey {
public:
    Journey(const Shape& shape, const std::string& language) : _shape(shape), _language(language) {}

    // Every screen's breaches by screen name, in the order visited; a step that could not be taken
    // is a breach of its screen.
    std::vector<std::pair<std::string, std::vector<std::string>>> Walk() {
        const std::string shots = ShotsFolder();
        harness::RunOptions options;
        options.width = _shape.width;
        options.height = _shape.height;
        options.decodeBetweenFrames = true;
        if (!shots.empty()) options.renderer = &_software;
        engine::FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);
        options.writablePath = _folder.Path();
        static const std::map<std::string, std::string> LOCALES = {
            {"en", "en_US"}, {"fr", "fr_FR"}, {"de", "de_DE"}, {"es", "es_ES"}, {"it", "it_IT"},
            {"pt", "pt_BR"}, {"nl", "nl_NL"}, {"pl", "pl_PL"}, {"ru", "ru_RU"}, {"tr", "tr_TR"},
            {"ja", "ja_JP"}, {"zh", "zh_CN"}, {"ko", "ko_KR"}};
        setenv("LC_ALL", (LOCALES.at(_language) + ".UTF-8").c_str(), 1);
        if (!_run.StartGame(options)) {
            _results.push_back({"start", {"the game did not start"}});
            return _results;
        }
        if (engine::View* view = engine::Director::Get().GetView()) {
            view->SetSafeAreaInsets(_shape.insets[0], _shape.insets[1], _shape.insets[2], _shape.insets[3]);
        }
        UIScript::Host host;
        host.frame = [this](float dt) { _run.Frame(dt); };
        host.shot = [](const std::string&) { return false; };
        host.resize = [this](int w, int h) { _run.Backend()->DeliverFrameSize(w, h); };
        _runner = std::make_unique<UIScript::Runner>(*_run.Backend(), host);
        _Screens();
        _run.Stop();
        unsetenv("LC_ALL");
        return _results;
    }

private:
    // Runs the lines; false (the failure kept against `screen`) when a step failed.
    bool _Do(const std::string& screen, const std::string& script) {
        std::vector<UIScript::Step> steps;
        std::string error;
        if (!UIScript::Parse(script, steps, error) || _runner->Run(steps) != 0) {
            if (error.empty()) error = _runner->Error();
            _results.push_back({screen, {"could not reach it: " + error}});
            return false;
        }
        return true;
    }

    void _Check(const std::string& screen) {
        _results.push_back({screen, Breaches(kvInspector::Inspect())});
        const std::string shots = ShotsFolder();
        if (shots.empty()) return;
        engine::Director::Get().RequestRedraw();
        _run.Frame();
        std::string file = screen + "-" + _shape.name + "-" + _language + ".png";
        for (char& c : file) c = c == ' ' ? '-' : c;
        engine::Image image;
        if (image.InitWithRawData(_software.GetFramePixels().data(), _software.GetFrameWidth(),
                                  _software.GetFrameHeight()))
            image.SaveToFile(shots + "/" + file);
    }

    std::string _Point(float fx, float fy) const {
        const engine::Size s = engine::Director::Get().GetView()->GetFrameSize();
        return std::to_string(int(s.width * fx)) + "," + std::to_string(int(s.height * fy));
    }

    void _Screens() {
        const std::string turned = std::to_string(_shape.height) + "x" + std::to_string(_shape.width);
        const std::string upright = std::to_string(_shape.width) + "x" + std::to_string(_shape.height);
        if (!_Do("main menu", "until mode 1\nframes 40")) return;
        _Check("main menu");

        if (auto* game = dynamic_cast<SpanGame*>(&_run.Game())) game->_cloudUI.Open();
        if (_Do("cloud dialog", "frames 40")) _Check("cloud dialog");
        kvUIPopup::ForceCloseAllPopups();

        if (_Do("quit question", "frames 10\nkey Escape\nframes 40")) _Check("quit question");
        if (_Do("quit question after turning", "size " + turned + "\nframes 40")) _Check("quit question after turning");
        if (_Do("main menu after turning", "key Escape\nframes 40")) _Check("main menu after turning");
        if (!_Do("main menu", "size " + upright + "\nframes 40")) return;

        if (!_Do("tutorial question", "tap play\nframes 40")) return;
        _Check("tutorial question");
        if (!_Do("pack list top", "tap mb:openpacklist\nframes 40")) return;
        _Check("pack list top");
        std::string scroll;
        for (int i = 0; i < 8; ++i) scroll += "drag " + _Point(0.5f, 0.85f) + " " + _Point(0.5f, 0.15f) + "\nframes 20\n";
        if (_Do("pack list end", scroll + "frames 60")) _Check("pack list end");

        if (_Do("pack view first page", "tap #" + std::to_string(LastPackInMenu()) + "\nframes 40"))
            _Check("pack view first page");
        std::string swipe;
        for (int i = 0; i < 4; ++i) swipe += "drag " + _Point(0.85f, 0.5f) + " " + _Point(0.15f, 0.5f) + "\nframes 30\n";
        if (_Do("pack view last page", swipe + "frames 30")) _Check("pack view last page");

        if (!_Do("level small", "level 0:0\nuntil mode 2\nframes 60")) return;
        _Check("level small");
        _SolveLevel();
        _Check("completion box");

        MenuWidgets::HideBox();
        _Variants();
        int pack = 0, level = 0;
        LargestLevel(pack, level);
        if (_Do("level largest", "frames 30\nlevel " + std::to_string(pack) + ":" + std::to_string(level) +
                                      "\nuntil mode 2\nframes 60"))
            _Check("level largest");

        GMGame::LaunchLevel(-99, -99);
        if (!_Do("tutorial first page", "until mode 2\nframes 60")) return;
        _Check("tutorial first page");
        if (!_Do("tutorial second page", "tap mb:tuto:next\nframes 40")) return;
        _Check("tutorial second page");
        // The intro pages end where the guided steps begin: a box naming islands on the board.
        for (int page = 0; page < 6 && kvInspector::Inspect().Find("mb:tuto:next", true) != nullptr; ++page) {
            if (!_Do("tutorial first guided step", "tap mb:tuto:next\nframes 40")) return;
        }
        _Check("tutorial first guided step");
        if (_Do("tutorial guided step after turning", "size " + turned + "\nframes 40"))
            _Check("tutorial guided step after turning");
    }

    // The smallest level of each rule variant but the first (the small level above is Classic).
    void _Variants() {
        const char* const names[] = {"", "level more bridges", "level more directions", "level extreme"};
        for (int variant = 1; variant < 4; ++variant) {
            const int bridges = variant % 2 == 1 ? 3 : 2, directions = variant >= 2 ? 8 : 4;
            for (int id = 0; id < PackTable::NB_PACKS; ++id) {
                const PackTable::Entry& e = PackTable::Get(id);
                if (e.maxBridges != bridges || e.nbDirections != directions) continue;
                if (_Do(names[variant], "level " + std::to_string(id) + ":0\nuntil mode 2\nframes 60"))
                    _Check(names[variant]);
                break;
            }
        }
    }

    // Every solution bridge dragged as a finger drags it, then frames until the box rests.
    void _SolveLevel() {
        GMGame* board = _run.Board();
        if (board == nullptr) return;
        for (const SolutionMove& m : board->GetGrid().GetSolutionMoves()) {
            for (int k = 0; k < m.count; ++k) _run.DragCells(m.from, m.to, 4);
        }
        _run.FramesUntil([] { return MenuWidgets::IsBoxOpen(); }, harness::SpanGameRun::WAIT_FRAMES);
        _run.Frames(40);
    }

    Shape _shape;
    std::string _language;
    ScopedTempFolder _folder{"layout"};
    engine::SoftwareRenderer _software;
    harness::SpanGameRun _run;
    std::unique_ptr<UIScript::Runner> _runner;
    std::vector<std::pair<std::string, std::vector<std::string>>> _results;
};

bool Matches(const char* pattern, const std::string& value) { return std::string(pattern) == "*" || value == pattern; }

}  // namespace

TEST(Layout, EveryScreenHoldsOnEveryShapeInEveryLanguage) {
    std::vector<bool> used(KNOWN_LAYOUT_FAULTS.size(), false);
    std::set<std::string> screensSeen;
    for (const Shape& shape : SHAPES) {
        for (const char* language : LANGUAGES) {
            Journey journey(shape, language);
            for (const auto& [screen, breaches] : journey.Walk()) {
                screensSeen.insert(screen);
                const std::string where = "[" + screen + " | " + shape.name + " | " + language + "] ";
                int known = -1;
                for (size_t k = 0; k < KNOWN_LAYOUT_FAULTS.size() && std::getenv("SPANWISE_LAYOUT_ALL") == nullptr; ++k) {
                    const KnownFault& f = KNOWN_LAYOUT_FAULTS[k];
                    if (screen == f.screen && Matches(f.shape, shape.name) && Matches(f.language, language)) known = int(k);
                }
                if (known >= 0) {
                    if (!breaches.empty()) {
                        used[size_t(known)] = true;
                    } else {
                        ADD_FAILURE() << where << "holds now: narrow or remove the known fault \""
                                      << KNOWN_LAYOUT_FAULTS[size_t(known)].fault << "\"";
                    }
                    continue;
                }
                for (const std::string& b : breaches) ADD_FAILURE() << where << b;
            }
        }
    }
    for (size_t k = 0; k < KNOWN_LAYOUT_FAULTS.size() && std::getenv("SPANWISE_LAYOUT_ALL") == nullptr; ++k) {
        EXPECT_TRUE(used[k]) << "the known fault \"" << KNOWN_LAYOUT_FAULTS[k].fault << "\" of "
                             << KNOWN_LAYOUT_FAULTS[k].screen << " was not seen: remove it";
    }
    // The journey reached every screen on some shape.
    for (const char* screen :
         {"main menu", "cloud dialog", "quit question", "quit question after turning", "main menu after turning",
          "tutorial question", "pack list top", "pack list end", "pack view first page", "pack view last page",
          "level small", "completion box", "level more bridges", "level more directions", "level extreme",
          "level largest", "tutorial first page", "tutorial second page", "tutorial first guided step",
          "tutorial guided step after turning"}) {
        EXPECT_EQ(screensSeen.count(screen), 1u) << screen;
    }
}
