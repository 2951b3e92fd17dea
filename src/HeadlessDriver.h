#pragma once
// The game run headless and played as a finger would, for batch runs (the autoplay, the kill
// test): a phone-sized portrait frame, fixed frames of the longest length the game takes, and
// touches injected through the headless backend at window pixels (y down) read off the scene.
#include <memory>
#include <set>
#include <string>

#include "engine/base/Types.h"
#include "engine/headless/HeadlessBackend.h"
#include "game/model/XY.h"

class GMGame;
class SpanGame;

namespace engine {
class Node;
}

class HeadlessDriver {
public:
    // A phone-sized portrait frame; the board is laid out for it as on a phone.
    static constexpr int WIDTH = 720;
    static constexpr int HEIGHT = 1280;
    // Animations and the completion box pass in few frames, and touches still move in steps a
    // finger would.
    static constexpr float DT = 0.1f;
    // Frames a level may take to appear, the board to answer a drag, or the completion box to open
    // (an interstitial's house card closes by itself within a few seconds).
    static constexpr int WAIT_FRAMES = 600;

    HeadlessDriver();
    ~HeadlessDriver();

    // Starts the game on level `level` of pack `pack`; false when the backend would not start.
    bool Start(int pack, int level);
    // Shuts the backend down and ends the game object.
    void Stop();

    SpanGame& Game() { return *_game; }
    engine::HeadlessBackend& Backend() { return *_backend; }
    // The play mode on the screen, null while another mode (or none) is.
    GMGame* Board() const;
    // Whether level `level` of pack `pack` is on the board, laid out and waiting for the player.
    bool LevelOpen(int pack, int level) const;

    // One frame; background decoding catches up between frames as it would on a real clock.
    void Frame();
    // Frames until `ready` holds; false when it never does.
    template <typename F>
    bool FramesUntil(F ready, int budget = WAIT_FRAMES) {
        for (int i = 0; i < budget; ++i) {
            if (ready()) return true;
            Frame();
        }
        return ready();
    }

    // Window pixel (y down) of a point in world space (y up, one design unit per pixel).
    static engine::Vec2 ToWindow(const engine::Vec2& world) { return engine::Vec2(world.x, float(HEIGHT) - world.y); }
    // Window pixel of a cell's centre, read from the renderer as a player's eye would.
    engine::Vec2 CellPixel(const XY& cell) const;
    // World position of a node's centre (a button's, where a finger presses it).
    static engine::Vec2 Centre(const engine::Node& node);

    // A finger pressed on `from`, moved towards `to` in `moves` steps a frame apart, lifted there.
    void Drag(const XY& from, const XY& to, int moves);
    // A finger `id` pressed at window pixel `at` and lifted a frame later.
    void Tap(int id, const engine::Vec2& at);

private:
    // The silent audio keeps a sound of unknown length playing until it is stopped, as its tests
    // want; the game's sounds are all under 1.5 s, so each is told its length when first heard, or
    // every toggle's sound would stay listed (and be walked every frame) for the rest of the run.
    void _EndSoundsInTime();

    std::set<std::string> _timedSounds;
    std::unique_ptr<engine::HeadlessBackend> _backend;
    std::unique_ptr<SpanGame> _game;
};
