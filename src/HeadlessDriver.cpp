/*
 * Plays the game on a headless backend through injected touches. Start has to come before Frame,
 * Drag or Tap, which use the backend without checking for it. Each touch event is followed by a
 * frame, so the game runs once between one event and the next.
 */
#include "src/HeadlessDriver.h"

#include "engine/platform/AudioEngine.h"
#include "engine/scene/Node.h"
#include "engine/headless/SilentAudioBackend.h"
#include "game/board/GMGame.h"
#include "game/board/GridRenderer.h"
#include "game/SpanGame.h"

HeadlessDriver::HeadlessDriver() = default;

HeadlessDriver::~HeadlessDriver() = default;

bool HeadlessDriver::Start(int pack, int level) {
    engine::BackendOptions options;
    options.width = WIDTH;
    options.height = HEIGHT;
    options.fixedDt = DT;
    _backend = std::make_unique<engine::HeadlessBackend>(options);
    _game = std::make_unique<SpanGame>(nullptr);
    GMGame::_id_pack = pack;
    GMGame::_id_level = level;
    _game->_startingGameMode = SpanGame::GAMEMODE_GAME;
    return _backend->Start(*_game);
}

void HeadlessDriver::Stop() {
    if (_backend) _backend->Shutdown();
    if (_game) _game->Term();
    // The game is destroyed before the backend it ran on. Both are null afterwards, so a second
    // Stop does nothing.
    _game.reset();
    _backend.reset();
}

GMGame* HeadlessDriver::Board() const {
    return _game && _game->GetCurGameMode() ? dynamic_cast<GMGame*>(_game->GetCurGameMode()) : nullptr;
}

bool HeadlessDriver::LevelOpen(int pack, int level) const {
    GMGame* b = Board();
    return b && GMGame::_id_pack == pack && GMGame::_id_level == level && b->GetState() == GS_PLAYING &&
           b->GetRenderer().GetRootNode() != nullptr && b->GetGrid().GetNbCells() > 0;
}

void HeadlessDriver::Frame() {
    _backend->Step(DT);
    _backend->WaitUntil(_backend->GetTime());
    _EndSoundsInTime();
}

void HeadlessDriver::_EndSoundsInTime() {
    auto* silent = dynamic_cast<engine::SilentAudioBackend*>(engine::AudioEngine::GetBackend());
    if (!silent) return;
    // insert reports true only for a path not met before, so a sound heard ten times has its
    // length set once.
    for (const auto& voice : silent->GetVoices())
        if (_timedSounds.insert(voice.second.path).second) silent->SetDuration(voice.second.path, 1.5f);
}

engine::Vec2 HeadlessDriver::CellPixel(const XY& cell) const {
    // Needs a board on the screen, as Board() is used without a null check; wait for LevelOpen
    // first.
    GridRenderer& r = Board()->GetRenderer();
    return ToWindow(r.GetRootNode()->ConvertToWorldSpace(r.GetPositionFromIsland(cell.x, cell.y)));
}

engine::Vec2 HeadlessDriver::Centre(const engine::Node& node) {
    // The result is in world space, so it has to go through ToWindow before it is given to Tap.
    const engine::Size s = node.GetContentSize();
    return node.ConvertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f));
}

void HeadlessDriver::Drag(const XY& from, const XY& to, int moves) {
    const engine::Vec2 a = CellPixel(from), b = CellPixel(to);
    _backend->InjectTouchBegan(1, a.x, a.y);
    Frame();
    for (int s = 1; s <= moves; ++s) {
        // With 4 moves from x 100 to x 300 the finger passes 150, 200, 250 and 300. With 0 moves
        // the loop is skipped and the finger is simply lifted at `b`.
        const engine::Vec2 p = a + (b - a) * (float(s) / float(moves));
        _backend->InjectTouchMoved(1, p.x, p.y);
        Frame();
    }
    _backend->InjectTouchEnded(1, b.x, b.y);
    Frame();
}

void HeadlessDriver::Tap(int id, const engine::Vec2& at) {
    _backend->InjectTouchBegan(id, at.x, at.y);
    Frame();
    _backend->InjectTouchEnded(id, at.x, at.y);
    Frame();
}
