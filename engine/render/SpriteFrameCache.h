#pragma once
// Sprite frames by name, read from sprite-sheet descriptions (XML property lists of the formats
// 0 to 3 that sheet packers write). Each sheet's texture is taken from the texture cache, named by
// the sheet's metadata relative to the sheet file, or by the sheet's name with ".png".
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"

namespace engine {

class PlistValue;
class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache& Get();

    // Reads the sheet once (later calls for the same file do nothing) and adds its frames;
    // false (logged) when the file is missing, damaged or its texture cannot be loaded.
    bool AddSpriteFramesWithFile(const std::string& plist);
    bool AddSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    bool AddSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // Frames from a parsed description over `texture`; `sheetName` names it in logs and for
    // RemoveSpriteFramesFromFile. Returns the number of frames added.
    int AddSpriteFramesWithDictionary(const PlistValue& root, Texture2D* texture, const std::string& sheetName);
    bool IsSpriteFramesWithFileLoaded(const std::string& plist) const;

    void AddSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when no frame (or alias) has that name; nothing is logged, as callers probe names.
    SpriteFrame* GetSpriteFrameByName(const std::string& name) const;
    bool HasSpriteFrame(const std::string& name) const { return GetSpriteFrameByName(name) != nullptr; }
    // The name a frame is registered under, or "".
    std::string GetSpriteFrameName(const SpriteFrame* frame) const;
    // Names of every frame, sorted; with a sheet given, the names that sheet added.
    std::vector<std::string> GetSpriteFrameNames(const std::string& plist = std::string()) const;

    void RemoveSpriteFrameByName(const std::string& name);
    void RemoveSpriteFramesFromFile(const std::string& plist);
    // Drops the frames only the cache holds.
    void RemoveUnusedSpriteFrames();
    void RemoveSpriteFrames();
    size_t GetSpriteFrameCount() const { return _frames.size(); }

    ~SpriteFrameCache();

private:
    SpriteFrameCache() = default;
    std::string _KeyFor(const std::string& plist) const;
    bool _Load(const std::string& plist, Texture2D* texture, const std::string& textureFile);

    std::map<std::string, RefPtr<SpriteFrame>> _frames;
    std::map<std::string, std::string> _aliases;
    std::map<std::string, std::set<std::string>> _framesOfSheet;  // sheet key → frame names
};

}  // namespace engine
