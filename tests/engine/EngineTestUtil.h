#pragma once
// Shared fixture: every engine test starts from a fresh director with a view and a recording
// renderer, and leaves nothing behind (the engine's fresh start).
#include <gtest/gtest.h>

#include "engine/platform/Director.h"
#include "engine/platform/FreshStart.h"
#include "engine/headless/RecordingRenderer.h"

namespace enginetest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::Get().Reset();
        engine::Director::Get().SetView(engine::View::Create("test", engine::Size(480, 320)));
        engine::Director::Get().SetRenderer(&renderer);
        scene = engine::Scene::Create();
        engine::Director::Get().RunWithScene(scene);
    }
    void TearDown() override { engine::FreshStart(); }
    void Frame(float dt = 1.f / 60.f) { engine::Director::Get().DrawScene(dt); }

    engine::RecordingRenderer renderer;
    engine::Scene* scene = nullptr;
};

inline void ExpectNear(const engine::Vec2& a, const engine::Vec2& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

inline void ExpectRectNear(const engine::Rect& a, const engine::Rect& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.origin.x, b.origin.x, eps);
    EXPECT_NEAR(a.origin.y, b.origin.y, eps);
    EXPECT_NEAR(a.size.width, b.size.width, eps);
    EXPECT_NEAR(a.size.height, b.size.height, eps);
}

}  // namespace enginetest
