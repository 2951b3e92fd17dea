/*
 * Builds a static start screen: a background, the game's title, one solved level and a list of the
 * packs. Build splits the safe area into a board rectangle and a text column, then AddBoard draws
 * the level with stretched and tinted sprites while AddLabel makes the texts. Build adds to the
 * root and removes nothing, so the caller has to empty the root before laying the screen out
 * again, as BootMode does. The packs must be loaded first, or the board and the list stay out.
 */
#include "src/BootScreen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "framework/core/kvLoc.h"
#include "framework/ui/kvLabel.h"
#include "game/model/Grid.h"
#include "game/screens/GameTexts.h"
#include "game/screens/Packs.h"

namespace {

const char* kTag = "boot";
// The level shown: one of the large classic grids, drawn solved.
constexpr int kShownPackOrder = 4;
// An index from 0 into the pack's levels; the pack above is picked by its place in the menu, not
// by its id.
constexpr int kShownLevel = 12;

// Without a text table the id itself is shown.
std::string Text(const char* id) { return kvLoc::Get ? std::string(kvLoc::Get->GetText(id)) : std::string(id); }

// White disc with a soft edge, tinted per island.
engine::Texture2D* MakeDisc(int size) {
    // Every pixel starts as opaque white and only the alpha byte is changed below, so the soft
    // edge has no dark rim when tinted.
    std::vector<uint8_t> pixels(size_t(size) * size * 4, 255);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distances are taken from pixel centres, hence the 0.5. The alpha falls from 1 to 0
            // over the last pixel of the radius: at size 128, pixel (127, 64) lies 63.5 from the
            // centre and gets about 127 of 255, while the corners get 0.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            const float a = std::clamp(r - d, 0.0f, 1.0f);
            pixels[(size_t(y) * size + x) * 4 + 3] = uint8_t(std::lround(a * 255));
        }
    }
    return engine::Create<engine::Texture2D>(std::move(pixels), size, size, false, "boot:disc");
}

// Returns null when the label cannot be made, after logging it; the text is then simply absent,
// and a caller that goes on using the label has to test it.
kvLabel* AddLabel(engine::Node* parent, const std::string& font, const std::string& text, float x, float y,
                  float scale, engine::Color3B color) {
    kvLabel* label = kvLabel::createWithBMFont(font, text, engine::ETextHAlignment::CENTER);
    if (!label) {
        KV_LOG(kTag, "could not make a label with %s", font.c_str());
        return nullptr;
    }
    label->SetAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->SetPosition(x, y);
    label->SetScale(scale);
    label->setColor(color);
    parent->AddChild(label);
    return label;
}

// The solved board of one level, centred in `area`.
void AddBoard(engine::Node* root, Pack& pack, int level, const engine::Rect& area) {
    if (level < 0 || level >= int(pack.levels.size())) {
        KV_LOG(kTag, "no level %d in pack %d", level, pack.id);
        return;
    }
    // Needed only while the sprites are placed: they are given numbers and colours, not references
    // into the grid.
    Grid grid;
    grid.ManualInit(pack.GetConfig(level), pack.levels[size_t(level)]);
    KV_LOG(kTag, "start screen shows level %d of pack %d", level, pack.id);
    const XY size = grid.GetConfig().size;
    // Both sizes are divisors in the next step.
    if (size.x <= 0 || size.y <= 0) return;
    // Cells are square, so the tighter direction decides. An 8 x 10 grid in a 640 x 520 area gets
    // cells of 52; it is then 416 wide, with 112 free on either side.
    const float cell = std::min(area.size.width / size.x, area.size.height / size.y);
    const float left = area.origin.x + (area.size.width - cell * size.x) * 0.5f;
    // Rows count downwards from the top while screen y grows upwards, so the board hangs from its
    // upper edge. With cells of 52, cell (0,0) is centred 26 right of left and 26 below top.
    const float top = area.origin.y + area.size.height - (area.size.height - cell * size.y) * 0.5f;
    auto centre = [&](const XY& c) { return engine::Vec2(left + (c.x + 0.5f) * cell, top - (c.y + 0.5f) * cell); };

    const engine::Color3B islandColor = pack.GetLevelColor(level);
    engine::Texture2D* white = engine::Texture2D::CreateSolid(4, 4, engine::Color4B(255, 255, 255, 255));
    engine::Texture2D* disc = MakeDisc(128);
    // Follows the cell size, but never below 2, so lines on a dense grid stay visible.
    const float lineWidth = std::max(2.0f, cell * 0.07f);

    for (int i = 0; i < grid.GetNbCells(); ++i) {
        const Island* island = grid.GetIsland(i);
        if (!island || !island->IsIsland()) continue;
        for (const Bridge& bridge : island->solvedBridges) {
            // Each bridge is listed by both ends; draw it once, from its first end.
            if (bridge.island1 != island || !bridge.island2) continue;
            const engine::Vec2 a = centre(bridge.island1->pos), b = centre(bridge.island2->pos);
            const engine::Vec2 d(b.x - a.x, b.y - a.y);
            const float length = std::hypot(d.x, d.y);
            // Two ends at the same place have no direction, and the normal below divides by the
            // length.
            if (length <= 0) continue;
            // The unit vector across the bridge, along which parallel lines are set apart.
            const engine::Vec2 normal(-d.y / length, d.x / length);
            for (int k = 0; k < bridge.count; ++k) {
                // Spreads the lines evenly about the middle: one line gets 0, and two lines of
                // width 4 get -4.4 and 4.4. The spacing of 2.2 widths leaves a gap of 1.2 between
                // neighbours.
                const float offset = (k - (bridge.count - 1) * 0.5f) * lineWidth * 2.2f;
                engine::Sprite* line = engine::Sprite::CreateWithTexture(white);
                line->SetPosition((a.x + b.x) * 0.5f + normal.x * offset, (a.y + b.y) * 0.5f + normal.y * offset);
                // The texture is 4 x 4, so dividing by 4 turns the wanted length and width into
                // scales.
                line->SetScale(length / 4.0f, lineWidth / 4.0f);
                line->SetRotation(-std::atan2(d.y, d.x) * 180.0f / float(M_PI));
                line->SetColor(engine::Color3B(200, 210, 230));
                root->AddChild(line, 1);
            }
        }
    }
    // The islands sit at order 2, above the lines at 1, so a disc hides the line ends that meet at
    // its centre; the numbers go to 3.
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        const Island* island = grid.GetIsland(i);
        if (!island || !island->IsIsland()) continue;
        const engine::Vec2 p = centre(island->pos);
        engine::Sprite* dot = engine::Sprite::CreateWithTexture(disc);
        dot->SetPosition(p);
        // Makes the disc 0.82 of a cell wide; 128 has to stay equal to the size given to MakeDisc.
        dot->SetScale(cell * 0.82f / 128.0f);
        dot->SetColor(islandColor);
        root->AddChild(dot, 2);
        kvLabel* number = AddLabel(root, "numbers.fnt", std::to_string(island->value), p.x, p.y, 1.0f,
                                   engine::Color3B(30, 34, 52));
        if (number) {
            number->SetLocalZOrder(3);
            // Replaces the 1.0f passed to AddLabel, so that the number grows and shrinks with the
            // cell.
            number->SetScale(cell * 0.5f / 96.0f);
        }
    }
}

}  // namespace

namespace BootScreen {

void Build(engine::Node* root, const engine::Rect& safe) {
    const engine::Size visible = engine::Director::Get().GetVisibleSize();
    // Covers the whole visible area, not just the safe one, so the margins are filled too. It is
    // added before the test below: an empty safe area still gets its background.
    root->AddChild(engine::LayerColor::Create(engine::Color4B(26, 30, 46, 255), visible.width, visible.height), -1);
    if (safe.size.width <= 0 || safe.size.height <= 0) return;

    const float left = safe.origin.x, bottom = safe.origin.y;
    const float w = safe.size.width, h = safe.size.height;
    const float top = bottom + h;
    // A square area counts as portrait.
    const bool landscape = w > h;
    // Sizes are those of a 720 x 1280 portrait screen (1280 x 720 held sideways), scaled to fit.
    const float unit = landscape ? std::min(w / 1280.0f, h / 720.0f) : std::min(w / 720.0f, h / 1280.0f);
    AddLabel(root, "fonts/eu.fnt", Text("store_gamename"), left + w * 0.5f, top - 80 * unit, 1.6f * unit,
             engine::Color3B(255, 214, 90));

    // Portrait: the board under the title, the pack list below it. Landscape: side by side.
    const engine::Rect board = landscape
                                   ? engine::Rect(left + 30 * unit, bottom + 30 * unit, w * 0.5f - 60 * unit, h - 190 * unit)
                                   : engine::Rect(left + 40 * unit, top - 660 * unit, w - 80 * unit, 520 * unit);
    // Labels are centred on their position, so this is the middle of the rows. In portrait the
    // board spans 140 to 660 units below the top, between the title at 80 and the first row at
    // 720.
    const float listX = landscape ? left + w * 0.73f : left + w * 0.5f;
    const float step = 30 * unit;
    float y = landscape ? top - 170 * unit : top - 720 * unit;

    if (Pack* shown = Packs::GetPackByMenuOrder(kShownPackOrder)) AddBoard(root, *shown, kShownLevel, board);

    // One line per pack, in menu order: name, rules and the grid sizes it goes through.
    for (int order = 0; order < int(Packs::_packs.size()); ++order) {
        Pack* pack = Packs::GetPackByMenuOrder(order);
        // A pack passed over here leaves no gap, as y moves only after a row has been added.
        if (!pack || pack->sizes.empty()) continue;
        // The first and last entries as the pack lists them; nothing is sorted here.
        const XY a = pack->sizes.front(), b = pack->sizes.back();
        std::string line = pack->GenerateFullName() + "  " + pack->config.GetName() + "  ";
        line += GameTexts::FormatInts(Text("SizeFrom"), {a.x, a.y}) + " " +
                GameTexts::FormatInts(Text("SizeTo"), {b.x, b.y});
        AddLabel(root, "fonts/eu.fnt", line, listX, y, 0.5f * unit, engine::Color3B(215, 222, 240));
        y -= step;
    }
}

}  // namespace BootScreen
