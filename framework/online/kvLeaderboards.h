#pragma once
// Leaderboards: the platform's screens and score submission. This game registers no board; the
// calls are kept so a game that does can use them.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/kvManager.h"
#include "framework/online/kvGPG.h"

class kvLeaderboards : public kvManager, public kvGPGCbk {
public:
    kvLeaderboards();
    ~kvLeaderboards() override;

    void InitLeaderboards(const std::vector<std::string>& ids) { _ids = ids; }
    // One board: its own screen; otherwise the screen of all boards.
    void OpenUI();
    bool IsConnected();
    bool IsSupported();
    void SubmitScore(unsigned index, uint64_t score);

    std::vector<std::string> _ids;
    static kvLeaderboards* Get;
};
