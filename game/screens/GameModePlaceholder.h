#pragma once
// Stands in for a game mode whose screen is not built: the standard background and the mode's
// name, so the game can start and switch modes before every screen exists.
#include <string>

#include "framework/core/kvGameMode.h"
#include "game/screens/ProgressView.h"

class GameModePlaceholder : public kvGameMode, public ProgressView {
public:
    GameModePlaceholder(int id, const std::string& name);

    void OnEnter() override;
    void OnResolutionChange() override;
    void OnProgressChanged() override { ++progressRefreshes; }

    int GetId() const { return _id; }
    const std::string& GetModeName() const { return _modeName; }
    int progressRefreshes = 0;

private:
    void _Build();

    int _id;
    std::string _modeName;
    bool _built = false;
};
