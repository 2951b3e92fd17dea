// The UI inspector read on the game's own screens, and the scripted driver that finds its way by
// what the inspector sees.
#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <sstream>

#include "TestFolders.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/View.h"
#include "framework/ui/kvInspector.h"
#include "game/SpanGame.h"
#include "game/board/GMGame.h"
#include "src/UIScript.h"
#include "tests/support/SpanGameRun.h"

namespace {

// Each test plays the whole game: SetUp starts it in a 720x1280 window, Run steers it by script
// text, and the test then reads the screen through kvInspector. The pixel numbers in the tests
// below rest on that window size.
class InspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);
        harness::RunOptions options;
        options.width = 720;
        options.height = 1280;
        options.decodeBetweenFrames = true;
        options.writablePath = _folder.Path();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with a null
        // _runner. TearDown is still called.
        ASSERT_TRUE(_run.StartGame(options));
        UIScript::Host host;
        // The runner has no frame loop of its own: frame and size steps reach the game through
        // these callbacks. They capture the fixture, so they must not be called after it is gone.
        host.frame = [this](float dt) { _run.Frame(dt); };
        host.shot = [](const std::string&) { return false; };
        host.resize = [this](int w, int h) { _run.Backend()->DeliverFrameSize(w, h); };
        _runner = std::make_unique<UIScript::Runner>(*_run.Backend(), host);
    }
    void TearDown() override { _run.Stop(); }

    // Runs the script's lines; the runner's exit code.
    int Run(const std::string& script) {
        std::vector<UIScript::Step> steps;
        std::string error;
        // ASSERT_TRUE needs a void function, so a script that does not parse marks the test as
        // failed and Run still goes on with whatever steps holds.
        EXPECT_TRUE(UIScript::Parse(script, steps, error)) << error;
        return _runner->Run(steps);
    }

    // Members are destroyed in reverse order: the runner before the run whose backend it was
    // given, and the folder the game writes into last.
    ScopedTempFolder _folder{"inspector"};
    harness::SpanGameRun _run;
    std::unique_ptr<UIScript::Runner> _runner;
};

TEST_F(InspectorTest, TheMainMenuIsWrittenInTheDumpsFormWithItsButtonsWhereTheyAreDrawn) {
    ASSERT_EQ(Run("until mode 1\nframes 40"), 0) << _runner->Error();
    const std::string path = _folder.Path() + "menu.json";
    ASSERT_TRUE(kvInspector::Dump(path));
    std::ifstream in(path);
    Json::Value root;
    std::string errors;
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &root, &errors)) << errors;
    // JsonCpp gives member names sorted, so the expected list is alphabetical and a new key must
    // be put in its sorted place. A key too many fails just as a missing one does.
    EXPECT_EQ(root.getMemberNames(), (std::vector<std::string>{"mode", "nodes", "page", "safe", "window"}));
    EXPECT_EQ(root["window"][0].asInt(), 720);
    EXPECT_EQ(root["window"][1].asInt(), 1280);
    EXPECT_EQ(root["mode"].asInt(), 1);
    EXPECT_EQ(root["page"].asInt(), 100);
    const Json::Value* play = nullptr;
    for (const Json::Value& n : root["nodes"]) {
        EXPECT_EQ(n.getMemberNames(), (std::vector<std::string>{"enabled", "id", "input", "kind", "name", "opacity",
                                                               "parent", "rect", "text"}));
        // This points into root, which must stay alive and unchanged while play is used.
        if (n["name"].asString() == "play") play = &n;
    }
    ASSERT_NE(play, nullptr);
    EXPECT_EQ((*play)["kind"].asString(), "button");
    EXPECT_EQ((*play)["text"].asString(), "Play");
    EXPECT_TRUE((*play)["input"].asBool());
    // Drawn in the upper half, y counted down from the top: the sound button is at the bottom.
    const kvInspectorScene scene = kvInspector::Inspect();
    const kvInspectorNode* button = scene.Find("play");
    const kvInspectorNode* sound = scene.Find("sound_off");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(sound, nullptr);
    // 640 is half the window's height of 1280.
    EXPECT_LT(button->rect.GetMaxY(), 640);
    EXPECT_GT(sound->rect.GetMinY(), 1100);
    // No frame runs between the dump and this second reading, so both see the same screen. Index 1
    // of the dumped rect is y.
    EXPECT_NEAR(button->rect.origin.y, (*play)["rect"][1].asFloat(), 0.5f);
}

TEST_F(InspectorTest, ABoxsButtonsAreItsChildrenAndWhatScrolledOutOfTheListIsNotListed) {
    ASSERT_EQ(Run("until mode 1\nframes 40\ntap Play\nframes 40"), 0) << _runner->Error();
    kvInspectorScene scene = kvInspector::Inspect();
    const kvInspectorNode* yes = scene.Find("mb:howtoplay");
    ASSERT_NE(yes, nullptr);
    // parent is an index into nodes and is checked first, because a negative one cast to size_t
    // would become a huge index.
    ASSERT_GE(yes->parent, 0);
    EXPECT_EQ(scene.nodes[size_t(yes->parent)].kind, "box");
    EXPECT_EQ(yes->text, "Yes");

    // The pack list scrolled to its end: its first header has left the safe area and is gone.
    ASSERT_EQ(Run("tap mb:openpacklist\nframes 40"), 0) << _runner->Error();
    auto headers = [](const kvInspectorScene& s) {
        int n = 0;
        for (const kvInspectorNode& node : s.nodes) n += node.text == "Up to 2 bridges";
        return n;
    };
    EXPECT_GT(headers(kvInspector::Inspect()), 0);
    // With y counted from the top, each drag moves the finger up 1000 pixels, which carries the
    // list towards its end.
    ASSERT_EQ(Run("drag 360,1100 360,100\nframes 20\ndrag 360,1100 360,100\nframes 20\ndrag 360,1100 360,100\n"
                  "frames 60"),
              0);
    // The new scene replaces the nodes that yes points into, so yes must not be used from here on.
    scene = kvInspector::Inspect();
    for (const kvInspectorNode& n : scene.nodes) {
        // A node partly in view passes: one from y -20 to 30 is fine, one from -60 to -10 fails.
        EXPECT_TRUE(n.rect.GetMaxY() > 0 && n.rect.GetMinY() < 1280) << n.kind << " " << n.text;
    }
}

TEST_F(InspectorTest, AfterATurnTheMenusBackgroundCoversTheNewWindow) {
    ASSERT_EQ(Run("until mode 1\nframes 20\nsize 1280x720\nframes 20"), 0) << _runner->Error();
    const kvInspectorScene scene = kvInspector::Inspect();
    ASSERT_EQ(scene.window.width, 1280);
    bool covered = false;
    for (const kvInspectorNode& n : scene.nodes) {
        // One sprite must span the whole window by itself; two that each cover half would not
        // count.
        covered = covered || (n.kind == "sprite" && n.rect.GetMinX() <= 0 && n.rect.GetMinY() <= 0 &&
                              n.rect.GetMaxX() >= 1280 && n.rect.GetMaxY() >= 720);
    }
    EXPECT_TRUE(covered) << "no sprite covers the turned window";
}

TEST_F(InspectorTest, AStepThatFindsNothingNamesWhatItLookedFor) {
    EXPECT_EQ(Run("until mode 1\nframes 10\ntap \"Nowhere to be seen\"\nframes 10"), 1);
    EXPECT_EQ(_runner->Error(), "script line 3: no node with the text, name or tag \"Nowhere to be seen\" on the screen");
    // The same runner goes on from the screen the first script left, which is why the message ends
    // with page 100. Line numbers start again at 1 with each script.
    EXPECT_EQ(Run("until page 102"), 1);
    EXPECT_EQ(_runner->Error(), "script line 1: page 102 did not come within 600 frames (page 100)");
}

TEST_F(InspectorTest, ALevelStepOpensTheBoardWhoseIslandsAndBridgesAreTold) {
    ASSERT_EQ(Run("until mode 1\nlevel 0:0\nuntil mode 2\nframes 60"), 0) << _runner->Error();
    ASSERT_TRUE(_run.LevelOpen(0, 0));
    const auto& moves = _run.Board()->GetGrid().GetSolutionMoves();
    ASSERT_FALSE(moves.empty());
    // A fresh level may show no bridge, so one move of the board's own solution is dragged to have
    // one to count.
    _run.DragCells(moves[0].from, moves[0].to, 4);
    _run.Frames(5);
    int islands = 0, bridges = 0;
    for (const kvInspectorNode& n : kvInspector::Inspect().nodes) {
        islands += n.kind == "island";
        bridges += n.kind == "bridge";
    }
    EXPECT_GT(islands, 0);
    EXPECT_GT(bridges, 0);
}

TEST(UIScriptParse, EveryStepReadsAndAMalformedOneIsNamedWithItsLine) {
    std::vector<UIScript::Step> steps;
    std::string error;
    ASSERT_TRUE(UIScript::Parse("# a journey\n\nsize 1280x720\ninsets 0,88,0,34\ntap \"Play\"\ntap 360,640\n"
                                "drag 100,200 300,200\nkey Escape\nkey ctrl+z\nkey up+left\nkey kp7\nkey pagedown\nwait 0.5\nframes 30\nuntil mode 2\n"
                                "shot a.png\ndump a.json\nlevel 3:7\nquit\n",
                                steps, error))
        << error;
    ASSERT_EQ(steps.size(), 17u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[2].args, std::vector<std::string>{"Play"});
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"frames 3\njump 4", "script line 2: unknown step jump"},
        {"tap \"Play", "script line 1: a quote is not closed"},
        {"size 1280", "script line 1: size takes WxH"},
        {"key hyper+q", "script line 1: no key called hyper+q"},
        {"until level 2", "script line 1: until takes mode N or page N"},
        {"level 18:0", "script line 1: no pack 18"},
        {"level 0:999", "script line 1: no level 999 in pack 0"},
        {"drag 1,2", "script line 1: drag takes X,Y X,Y"},
    };
    // No game runs here, so pack and level numbers are already checked while parsing. Those two
    // cases depend on the pack table: they need changing if it gains a pack 18 or pack 0 gains a
    // level 999.
    for (const auto& c : bad) {
        steps.clear();
        EXPECT_FALSE(UIScript::Parse(c.text, steps, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
