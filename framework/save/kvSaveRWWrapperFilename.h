#pragma once
#include <string>
#include <vector>

#include "framework/core/kvGenerics.h"
#include "framework/save/kvSave.h"

// Three files in the writable folder: "<base>.sav" (current), "<base>new.sav" (being written) and
// "<base>previous.sav". Files only change by whole-file writes and renames, so one of the three
// always holds a complete earlier save.
class kvSaveRWWrapperFilename : public kvSaveRWWrapper {
public:
    enum EFileName { FILENAME_CURRENT = 0, FILENAME_NEW = 1, FILENAME_PREVIOUS = 2 };

    // A null name means the game's short name, or "save" without a game object.
    explicit kvSaveRWWrapperFilename(const char* name = nullptr, kvFileFormat format = FILEFORMAT_PLAIN);

    void Init() override;
    bool Save(std::vector<uint8_t>& bytes) override;
    bool Load(std::vector<uint8_t>& bytes) override;
    bool CanTryAgain() override;

    static const char* _Enum2String(EFileName name);

protected:
    virtual std::string _ComputeFileName(EFileName name);
    virtual bool _Save(const std::string& path, std::vector<uint8_t>& bytes);
    virtual bool _Load(const std::string& path, std::vector<uint8_t>& bytes);

    std::string _baseName;
    bool _canTryAgain = false;
    bool _mayLoad = true;
    int _current = FILENAME_CURRENT;
    kvFileFormat _format;
};
