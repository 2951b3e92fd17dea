/*
 * Turns three static choices into a PuzzleRequest and shows them as captions on buttons. Each
 * button sends one of the "rnd:" messages; Step advances the matching choice and rewrites that
 * button's caption, and Request reads all three when a puzzle is wanted. The message string ties
 * this together: it names the choice in Step, selects the text in _Caption and finds the button in
 * the page. Because the choices are static, building the page again shows them unchanged.
 */
#include "game/menus/RandomPuzzlePage.h"

#include "engine/scene/Node.h"
#include "framework/core/kvGenerics.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvUILayout.h"
#include "game/GameTexts.h"
#include "game/TextIds.h"
#include "game/menus/GMMainMenu.h"
#include "game/menus/MenuPage.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/kvInterface.h"
#include "game/model/LevelConfig.h"
#include "game/progress/SaveLegacy.h"

using namespace MenuPage;

// Indexes into RandomPuzzle::Sizes(), kVariants and EPuzzleDifficulty. They must not be negative,
// since Request only wraps them at the upper end; Step counts upwards and returns to 0.
int RandomPuzzlePage::sizeIndex = 2;
int RandomPuzzlePage::variant = 0;
int RandomPuzzlePage::difficulty = PUZZLE_MEDIUM;

namespace {

// Each pair is the bridge limit, then the number of directions, in the order the header gives for
// `variant`.
const int kVariants[4][2] = {{2, 4}, {3, 4}, {2, 8}, {3, 8}};

}  // namespace

PuzzleRequest RandomPuzzlePage::Request(uint64_t seed) {
    const std::vector<XY>& sizes = RandomPuzzle::Sizes();
    const XY size = sizes[size_t(sizeIndex) % sizes.size()];
    PuzzleRequest r;
    r.w = size.x;
    r.h = size.y;
    r.maxBridges = kVariants[variant % 4][0];
    r.nbDirections = kVariants[variant % 4][1];
    r.difficulty = EPuzzleDifficulty(difficulty % 3);
    r.seed = seed;
    return r;
}

std::string RandomPuzzlePage::_Caption(const std::string& message) {
    // The seed plays no part in a caption, so 0 will do; going through Request keeps the captions
    // and the puzzle made in agreement.
    const PuzzleRequest r = Request(0);
    if (message == "rnd:size") return GameTexts::FormatInts(MenuWidgets::Text(TextIds::RANDOM_SIZE), {r.w, r.h});
    if (message == "rnd:rules")
        return kvGenerics::Replace(MenuWidgets::Text(TextIds::RANDOM_RULES), "%s",
                                   LevelConfig(XY(r.w, r.h), r.maxBridges, r.nbDirections).GetName());
    // Reached by any message other than the two above, not just "rnd:level". The array is indexed
    // by the difficulty, so its order must follow EPuzzleDifficulty.
    const char* levels[] = {TextIds::RANDOM_EASY, TextIds::RANDOM_MEDIUM, TextIds::RANDOM_HARD};
    return MenuWidgets::Text(levels[r.difficulty]);
}

void RandomPuzzlePage::Build(engine::Node* main) {
    const float W = Visible().width;
    main->RemoveChildByTag(GMMainMenu::PAGE_RANDOM, true);
    engine::Node* page = PlainNode("randompage", GMMainMenu::PAGE_RANDOM);
    main->AddChild(page);
    auto* body = kvUILayoutableNode::create("random_body");
    body->SetCascadeOpacityEnabled(true);
    page->AddChild(body);
    if (kvLabel* title = Label(MenuWidgets::Text(TextIds::RANDOM_PUZZLE), PackTextSize() * 1.3f,
                               engine::Vec2(0.5f, 0.5f), engine::Vec2(W / 2, 760))) {
        body->AddChild(title);
    }
    // The three choices stand at y 640, 540 and 440. The loop leaves y at 340, which puts the make
    // button at 310 and the solved count at 200; a further choice would push both down by 100.
    float y = 640;
    for (const char* message : {"rnd:size", "rnd:rules", "rnd:level"}) {
        const std::string caption = _Caption(message);
        MenuWidgets::Button("img/menu_button.png", message, engine::Vec2(W / 2, y), body, caption.c_str());
        y -= 100;
    }
    const std::string make = MenuWidgets::Text(TextIds::RANDOM_MAKE);
    MenuWidgets::Button("img/menu_button.png", "rnd:make", engine::Vec2(W / 2, y - 30), body, make.c_str());
    const int solved = SaveLegacy::Get != nullptr ? SaveLegacy::Get->randomSolved : 0;
    if (kvLabel* stats = Label(GameTexts::FormatInts(MenuWidgets::Text(TextIds::RANDOM_SOLVED), {solved}), 0.35f,
                               engine::Vec2(0.5f, 0.5f), engine::Vec2(W / 2, y - 140))) {
        stats->SetName("random_solved");
        body->AddChild(stats);
    }
    AddOnscreenLayout(body, engine::Vec2(0.5f, 0.45f), engine::Vec2(0.5f, 0.5f), engine::Size(1, -1),
                      engine::Size(-1, 0.75f));
    GMMainMenu::AddBackButton(page, "openpacklist", true);
}

bool RandomPuzzlePage::Step(engine::Node* main, const std::string& message) {
    if (message == "rnd:size") {
        // Wraps after the last choice; for the variant, 3 goes back to 0.
        sizeIndex = (sizeIndex + 1) % int(RandomPuzzle::Sizes().size());
    } else if (message == "rnd:rules") {
        variant = (variant + 1) % 4;
    } else if (message == "rnd:level") {
        difficulty = (difficulty + 1) % 3;
    } else {
        return false;
    }
    // The caption changes in place: the button that sent the message is still being pressed.
    engine::Node* page = main != nullptr ? main->GetChildByTag(GMMainMenu::PAGE_RANDOM) : nullptr;
    engine::Node* body = page != nullptr ? page->GetChildByName("random_body") : nullptr;
    // The choice has already changed and the message counts as handled, even with no page to show
    // it on; the next Build picks it up.
    if (body == nullptr) return true;
    for (engine::Node* child : body->GetChildren()) {
        auto* button = dynamic_cast<StageButton*>(child);
        // The message tells the buttons apart, so only the one pressed gets a new caption.
        if (button != nullptr && button->message == message && button->GetCaption() != nullptr)
            button->GetCaption()->setString(_Caption(message));
    }
    return true;
}
