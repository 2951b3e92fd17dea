/*
 * Builds a fixed scene of tinted sprites and a text block, then turns the sprites on each update.
 * Creation goes through one initialiser that checks the font before it adds anything, so a failure
 * leaves no half-filled scene. The sprite pointers gathered there are what the update walks.
 */
#include "samples/benchscene/BenchScene.h"

#include <cstdint>
#include <string>

#include "engine/scene/Label.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// A 16-pixel white square with a half-transparent one-pixel edge, for tinting.
Texture2D* MakeSquare() {
    const int size = 16;
    std::vector<uint8_t> rgba(size_t(size) * size * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (x == 0 || y == 0 || x == size - 1 || y == size - 1) rgba[(size_t(y) * size + size_t(x)) * 4 + 3] = 128;
    return Create<Texture2D>(std::move(rgba), size, size, false, BenchScene::TEXTURE_KEY);
}

}  // namespace

BenchScene* BenchScene::Create() {
    BenchScene* scene = engine::Create<BenchScene>();
    return scene->_Init() ? scene : nullptr;
}

bool BenchScene::_Init() {
    std::string text;
    for (int i = 0; i < LETTERS; ++i) text += char('A' + i % 26);
    _label = Label::CreateWithBMFont(FONT, text, ETextHAlignment::CENTER, 700);
    if (!_label) {
        LogError("bench", "the benchmark scene needs the font %s", FONT);
        return false;
    }
    SetContentSize(Size(WIDTH, HEIGHT));
    Texture2D* square = MakeSquare();
    for (int row = 0; row < ROWS; ++row) {
        Node* group = Node::Create();
        group->SetPosition(20, 40 + float(row) * 40);
        group->SetCascadeOpacityEnabled(true);
        // Gives z -1, 0 and 1 in turn, so rows are not drawn simply in the order they were added;
        // the label's z of 2 tops them all.
        AddChild(group, row % 3 - 1);
        for (int k = 0; k < PER_ROW; ++k) {
            // A running index varies angle and tint without randomness, so runs match: row 2, k 3
            // gives i = 43, rotation 301 and red 60 + 559 % 196 = 227. The remainder stays below
            // 196, so a channel peaks at 255 and fits its byte.
            int i = row * PER_ROW + k;
            Sprite* s = Sprite::CreateWithTexture(square);
            s->SetPosition(float(k) * 34, 0);
            s->SetRotation(float(i * 7 % 360));
            s->SetColor(Color3B(uint8_t(60 + i * 13 % 196), uint8_t(60 + i * 29 % 196), uint8_t(60 + i * 47 % 196)));
            group->AddChild(s, k % 5 - 2);
            _sprites.push_back(s);
        }
    }
    // Above every row, so the letters come after all the sprites: one run per texture.
    _label->SetPosition(360, 1100);
    AddChild(_label, 2);
    ScheduleUpdate();
    return true;
}

void BenchScene::Update(float dt) {
    for (Sprite* s : _sprites) s->SetRotation(s->GetRotation() + DEGREES_PER_SECOND * dt);
}

}  // namespace engine
