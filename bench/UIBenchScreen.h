#pragma once
// The screen the UI benchmarks run on: a launched game on the headless harness whose game mode
// holds 200 layoutable nodes, each with a landscape and a portrait layout.
#include <memory>
#include <string>
#include <vector>

#include "BenchResources.h"
#include "engine/base/Log.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"
#include "framework/ui/kvUILayout.h"
#include "tests/support/HeadlessRun.h"

namespace uibench {

class EmptyMode : public kvGameMode {};

class BenchGame : public kvGame {
public:
    BenchGame() : kvGame(nullptr) {}
    kvGameMode* CreateGameMode(int) override { return new EmptyMode(); }
    std::string GetAndroidPackage() override { return "bench"; }
    std::string GetGameShortName() override { return "bch"; }
    std::string GetGameNameLocId() override { return "store_gamename"; }
};

// The bench game launched on the headless harness; it ends with the engine reset.
struct Launched {
    Launched(int width, int height) {
        engine::SetLogToStderr(false);
        harness::RunOptions options;
        options.width = width;
        options.height = height;
        options.dpi = 254;
        options.resourceRoot = BenchResourceRoot();
        run.Start(std::make_unique<BenchGame>(), options);
        backend = run.Backend();
        game = static_cast<BenchGame*>(run.Game());
    }

    harness::HeadlessRun run;
    engine::HeadlessBackend* backend = nullptr;
    BenchGame* game = nullptr;
};

// 200 nodes in a 20 × 10 grid of the safe area (turned in portrait), sized by their layouts.
inline std::vector<kvUILayoutableNode*> AddLayoutableNodes(engine::Node* root) {
    std::vector<kvUILayoutableNode*> nodes;
    for (int i = 0; i < 200; ++i) {
        kvUILayoutableNode* node = kvUILayoutableNode::create("n" + std::to_string(i));
        engine::Node* content = engine::Node::Create();
        content->SetContentSize(engine::Size(40 + i % 7, 20 + i % 5));
        node->AddChild(content);
        root->AddChild(node);
        const float x = (i % 20) / 20.0f, y = (i / 20) / 10.0f;
        kvUILayout* h = kvUILayout::create("main", engine::Vec2(x, y), engine::Vec2(0, 0), engine::Size(0.04f, -1));
        kvUILayout* v = kvUILayout::create("main", engine::Vec2(y, x), engine::Vec2(0, 0), engine::Size(-1, 0.03f),
                                           engine::Size(0.08f, -1), kvUILayout::POS_Y_NODE_HEIGHTS);
        node->AddLayouts(h, v);
        nodes.push_back(node);
    }
    return nodes;
}

}  // namespace uibench
