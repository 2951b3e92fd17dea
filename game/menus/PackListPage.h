#pragma once
// The main menu's pack list: the packs in menu order under four group headers (one per rule
// variant), each row with its completion count, a star once every level is solved without a hint,
// and its size range. The list scrolls vertically with inertia under a finger or the wheel; a tap
// on a row opens the pack.
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
}  // namespace engine
class Pack;
class kvUILayoutableNode;

class PackListPage {
public:
    // A finger may pull the list this far above its top.
    static constexpr float SCROLL_MINIMUM = -100.0f;
    // The rows above the packs, tagged apart from the pack ids: Update returns these for them.
    static constexpr int RANDOM_ROW = 1000;
    static constexpr int DAILY_ROW = 1001;

    // Builds the page (tag GMMainMenu::PAGE_PACK_LIST, replacing the one there) under `main`,
    // scrolled so that pack `packToCentre` is centred (-1: the top).
    void Build(engine::Node* main, int packToCentre);
    // After a rebuild in place: the list where it was (kept within bounds), still moving.
    void KeepScroll(engine::Node* moving, float y, float speed);
    // One frame of gestures and wheel on the list; the pack tapped, else -1.
    int Update(engine::Node* moving, float dt, float wheel);

    // Today's day number (RandomPuzzle::DayNumber) by the device's calendar.
    static int TodayNumber();

    // The list's moving node inside the page, or null.
    static engine::Node* FindMovingNode(engine::Node* page);

    // The rows of the list (packs and puzzles, one node each, tagged as a tap finds them) whose
    // middle lies in the window the list scrolls in.
    static std::vector<engine::Node*> RowsShown(engine::Node* moving);
    float GetScrollMinimum() const { return _scrollMin; }
    float GetScrollMaximum() const { return _scrollMax; }
    float GetScrollSpeed() const { return _scrollSpeed; }

private:
    // A group's header at `y`: its first pack's colour and rule variant (`tall` for the first two).
    static void _AddGroupHeader(Pack& first, float y, bool tall, engine::Node* buttons, engine::Node* labels);
    // What every row has: its button in `color` with the title, and the play button; each node
    // tagged `tag`, which a tap finds the row by.
    static void _AddRow(int tag, const std::string& title, const engine::Color3B& color, const engine::Vec2& position,
                        engine::Node* buttons, engine::Node* labels);
    static void _AddTagged(int tag, engine::Node* parent, engine::Node* node);
    // A row of a puzzle outside the packs: its title and one line of figures.
    static void _AddPuzzleRow(int tag, const std::string& title, const std::string& figures, const engine::Color3B& color,
                              const engine::Vec2& position, engine::Node* buttons, engine::Node* labels);
    static void _AddPackRow(Pack& pack, const engine::Vec2& position, engine::Node* buttons, engine::Node* labels);
    void _SetScrollBounds(kvUILayoutableNode* list, engine::Node* moving, float top, float bottom, bool centre,
                          float centreY, float band);
    // The window the list scrolls in, in the page's space: the safe area below the back button's
    // band, the frame's whole width.
    static engine::Rect _WindowArea(engine::Node* page);
    // Rows under a finger light their labels.
    void _HighlightRows(engine::Node* labels) const;

    float _scrollStart = 0;
    float _scrollMin = SCROLL_MINIMUM;
    float _scrollMax = 0;
    float _scrollSpeed = 0;
    int _highlightedPack = -1;
};
