#include "framework/save/kvSaveRWWrapperFilename.h"

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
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
    if (_format == FILEFORMAT_KVZ) return kvGenerics::SaveFile(path, bytes, _format);  // refused and logged
    // Flushed to disk before the renames make it the current file.
    std::vector<uint8_t> encoded(bytes);
    kvGenerics::DecodeKV(encoded, _format);
    return engine::FileUtils::Get().WriteDataToFileAtomic(encoded, path);
}

bool kvSaveRWWrapperFilename::_Load(const std::string& path, std::vector<uint8_t>& bytes) {
    return kvGenerics::LoadFile(path, bytes, _format);
}

bool kvSaveRWWrapperFilename::Save(std::vector<uint8_t>& bytes) {
    std::string newFile = _ComputeFileName(FILENAME_NEW);
    if (!_Save(newFile, bytes)) return false;
    engine::FileUtils& files = engine::FileUtils::Get();
    std::string current = _ComputeFileName(FILENAME_CURRENT);
    std::string previous = _ComputeFileName(FILENAME_PREVIOUS);
    // A failed rename leaves the new file under its own name, which loading tries right after the
    // current one, so nothing is lost; but the save did not happen as asked.
    if (files.IsFileExist(current) && !files.RenameFile(current, previous)) {
        engine::LogLevelled(engine::LogLevel::Error, kTag, "could not keep %s as %s", current.c_str(),
                            previous.c_str());
        return false;
    }
    if (!files.RenameFile(newFile, current)) {
        engine::LogLevelled(engine::LogLevel::Error, kTag, "could not rename %s to %s", newFile.c_str(),
                            current.c_str());
        return false;
    }
    return true;
}

bool kvSaveRWWrapperFilename::Load(std::vector<uint8_t>& bytes) {
    // Past the last file there is nothing left to try: loading again would hand back bytes that
    // already failed their check.
    if (!_mayLoad) {
        KV_LOG(kTag, "should not load!");
        return false;
    }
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

