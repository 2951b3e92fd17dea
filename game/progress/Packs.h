#pragma once
// The catalogue of level packs: each pack fixes a rule variant, the grid sizes its levels go
// through and its level count, and reads its level file "packs/<id>" at construction.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "framework/core/kvCSVParser.h"
#include "game/model/LevelConfig.h"

// A level's byte in the progress record.
enum ELevelState { LEVEL_NOT_SOLVED = 0, LEVEL_SOLVED = 1, LEVEL_SOLVED_NO_HINT = 2 };

class PackCommon : public kvCSVParser {
public:
    PackCommon(int id, int menuOrder, const char* nameKey, int nbLevels);
    ~PackCommon() override = default;

    void ReadLine(int lineIndex, std::vector<std::string>& fields) override = 0;
    virtual engine::Color3B GetLevelColor(int level) = 0;
    // Localized title, cut to fit outSize bytes (terminator included).
    virtual void GenerateFullName(char* out, size_t outSize);
    std::string GenerateFullName();

    // This pack's progress bytes in the live progress record (nbLevels of them), or null when
    // there is no record or it holds no array of the right size for this pack.
    uint8_t* GetSave();
    // Levels not LEVEL_NOT_SOLVED; allPerfect stays true only while every one is LEVEL_SOLVED_NO_HINT.
    int GetNbCompletedLevels(bool& allPerfect);

    int32_t id;
    int32_t menuOrder;
    int32_t nbLevels;
    std::string nameKey;
};

class Pack : public PackCommon {
public:
    Pack(int id, int menuOrder, const LevelConfig& config, const std::vector<XY>& sizes, const char* nameKey,
         int nbLevels);

    LevelConfig GetConfig(int level);
    void ReadLine(int lineIndex, std::vector<std::string>& fields) override;
    // False for a level whose line is missing or damaged (refused, never played garbled).
    bool IsLevelPlayable(int level) const;
    engine::Color3B GetLevelColor(int level) override;

    LevelConfig config;
    std::vector<XY> sizes;
    std::vector<std::vector<int32_t>> levels;
    // Why each level's line was refused; empty for a sound one.
    std::vector<std::string> damage;
};

class Packs {
public:
    static void Init();
    static void Term();
    static Pack* GetPackByMenuOrder(int order);
    static int GetTotalCompletedLevels();
    // The pack with this id; logs "invalid getPack id %d" and returns null outside the list.
    static Pack* GetPack(int id);

    static std::vector<std::unique_ptr<Pack>> _packs;
};
