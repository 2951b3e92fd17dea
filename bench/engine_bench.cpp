// Engine core costs: one scene walk of 600 sprite-like nodes, and one action-manager step with
// 1,000 running actions.
#include <benchmark/benchmark.h>

#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace {

using namespace engine;

// Draws one textured quad, as a sprite does.
class QuadNode : public Node {
public:
    explicit QuadNode(Texture2D* texture) : _texture(texture) { SetContentSize(Size(32, 32)); }
    void Draw(Renderer& r, const AffineTransform& world) override {
        r.DrawQuad(_texture, MakeQuad(world, Rect(Vec2::ZERO, GetContentSize()),
                                      Color4B(GetDisplayedColor(), GetDisplayedOpacity())));
    }

private:
    Texture2D* _texture;
};

// 20 groups of 30 nodes under the scene, each group rotated and scaled.
Scene* BuildScene(Texture2D* texture) {
    Scene* scene = Scene::Create();
    for (int g = 0; g < 20; ++g) {
        Node* group = Node::Create();
        group->SetPosition(float(g * 20), float(g * 10));
        group->SetRotation(float(g * 7));
        group->SetScale(0.5f + 0.05f * float(g));
        group->SetCascadeOpacityEnabled(true);
        scene->AddChild(group, g % 3 - 1);
        for (int i = 0; i < 30; ++i) {
            auto* n = Create<QuadNode>(texture);
            n->SetPosition(float(i * 11), float(i * 5));
            n->SetAnchorPoint(Vec2(0.5f, 0.5f));
            group->AddChild(n, i % 5 - 2);
        }
    }
    return scene;
}

void BM_SceneWalk600(benchmark::State& state) {
    SetLogToStderr(false);
    Director& d = Director::Get();
    d.Reset();
    d.SetView(View::Create("bench", Size(960, 640)));
    NullRenderer renderer;
    d.SetRenderer(&renderer);
    Texture2D* texture = Texture2D::CreateSolid(32, 32, Color4B(255, 255, 255, 255));
    texture->Retain();
    d.RunWithScene(BuildScene(texture));
    AutoreleasePool::Get().Drain();
    for (auto _ : state) {
        renderer.BeginFrame(Color4F(), Size(960, 640), AffineTransform::IDENTITY);
        d.GetRunningScene()->Visit(renderer, AffineTransform::IDENTITY);
        renderer.EndFrame();
    }
    state.counters["quads"] = double(renderer.GetFrameStats().quads);
    d.Reset();
    texture->Release();
}
BENCHMARK(BM_SceneWalk600);

void BM_ActionUpdate1000(benchmark::State& state) {
    SetLogToStderr(false);
    Director& d = Director::Get();
    d.Reset();
    d.SetView(View::Create("bench", Size(960, 640)));
    Scene* scene = Scene::Create();
    d.RunWithScene(scene);
    for (int i = 0; i < 1000; ++i) {
        Node* n = Node::Create();
        scene->AddChild(n);
        ActionInterval* a;
        switch (i % 4) {
            case 0: a = MoveBy::Create(1, Vec2(10, 0)); break;
            case 1: a = EaseSineInOut::Create(ScaleTo::Create(1, 2)); break;
            case 2: a = Sequence::Create(FadeOut::Create(0.5f), FadeIn::Create(0.5f)); break;
            default: a = RotateBy::Create(1, 90); break;
        }
        n->RunAction(RepeatForever::Create(a));
    }
    AutoreleasePool::Get().Drain();
    ActionManager& am = d.GetActionManager();
    for (auto _ : state) am.Update(1.f / 60.f);
    state.counters["actions"] = double(am.GetNumberOfRunningActions());
    d.Reset();
}
BENCHMARK(BM_ActionUpdate1000);

}  // namespace

BENCHMARK_MAIN();
