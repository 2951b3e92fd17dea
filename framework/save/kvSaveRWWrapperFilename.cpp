#include "framework/save/kvSaveRWWrapperFilename.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "framework/core/kvGame.h"

namespace {
const char* const kTag = "kvSave";
}

kvSaveRWWrapperFilename::kvSaveRWWrapperFilename(const char* name, kvFileFormat format) : _format(format) {
    if (name)
        _baseName = name;
    else if (kvGame::Get)
        _baseName = kvGame::Get->GetGameShortName();
    else
        _baseName = "save";
}

void kvSaveRWWrapperFilename::Init() {
    _canTryAgain = false;
    _mayLoad = true;
    _current = FILENAME_CURRENT;
}

const char* kvSaveRWWrapperFilename::_Enum2String(EFileName name) {
    switch (name) {
        case FILENAME_NEW: return "new";
        case FILENAME_PREVIOUS: return "previous";
        default: return "";
    }
}

std::string kvSaveRWWrapperFilename::_ComputeFileName(EFileName name) {
    return engine::FileUtils::Get().GetWritablePath() + _baseName + _Enum2String(name) + ".sav";
}

bool kvSaveRWWrapperFilename::_Save(const std::string& path, std::vector<uint8_t>& bytes) {
    return kvGenerics::SaveFile(path, bytes, _format);
}

bool kvSaveRWWrapperFilename::_Load(const std::string& path, std::vector<uint8_t>& bytes) {
    return kvGenerics::LoadFile(path, bytes, _format);
}

bool kvSaveRWWrapperFilename::Save(std::vector<uint8_t>& bytes) {
    std::string newFile = _ComputeFileName(FILENAME_NEW);
    if (!_Save(newFile, bytes)) return false;
    engine::FileUtils& files = engine::FileUtils::Get();
    std::string current = _ComputeFileName(FILENAME_CURRENT);
    if (files.IsFileExist(current)) files.RenameFile(current, _ComputeFileName(FILENAME_PREVIOUS));
    files.RenameFile(newFile, current);
    return true;
}

bool kvSaveRWWrapperFilename::Load(std::vector<uint8_t>& bytes) {
    if (!_mayLoad) KV_LOG(kTag, "should not load!");
    for (; _current <= FILENAME_PREVIOUS; ++_current) {
        EFileName name = static_cast<EFileName>(_current);
        if (!_Load(_ComputeFileName(name), bytes)) continue;
        _canTryAgain = name != FILENAME_PREVIOUS;
        if (name != FILENAME_PREVIOUS) ++_current;
        return true;
    }
    _current = FILENAME_PREVIOUS;
    return false;
}

bool kvSaveRWWrapperFilename::CanTryAgain() {
    _mayLoad = _canTryAgain;
    return _canTryAgain;
}

