#pragma once
// The sprite benchmark scene. The headless benchmark (bench/engine_bench) and the desktop one
// (`spanwise --bench-scene --bench-frames N`) both build it here, so their figures describe the
// same frame: ROWS group nodes of PER_ROW small sprites from one texture, the sprites at mixed
// z-orders inside their row (the walk sorts and nests as a real screen's does), and a label of
// LETTERS letters from the showcase font above them. Every sprite turns 90 degrees a second, so
// each frame recomputes every sprite's transform. Laid out in a WIDTH x HEIGHT design space.
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Label;
class Sprite;

class BenchScene : public Scene {
public:
    static constexpr int ROWS = 20, PER_ROW = 20, SPRITES = ROWS * PER_ROW, LETTERS = 200;
    // What one frame submits: a quad per sprite and per letter, in two runs of one texture each
    // (the sprites', then the font page's), which a batching renderer draws in two calls.
    static constexpr int QUADS = SPRITES + LETTERS, TEXTURE_RUNS = 2;
    static constexpr float WIDTH = 720, HEIGHT = 1280;
    static constexpr const char* FONT = "showcase/font.fnt";
    static constexpr const char* TEXTURE_KEY = "bench/square";
    static constexpr float DEGREES_PER_SECOND = 90;

    // Autoreleased; null (after logging "the benchmark scene needs the font %s") when the font
    // cannot be read, since a scene without its label would measure a different frame.
    static BenchScene* Create();
    void Update(float dt) override;
    const std::vector<Sprite*>& GetSprites() const { return _sprites; }
    Label* GetLabel() const { return _label; }

private:
    bool _Init();

    std::vector<Sprite*> _sprites;  // owned by their rows
    Label* _label = nullptr;
};

}  // namespace engine
