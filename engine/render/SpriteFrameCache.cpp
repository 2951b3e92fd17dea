/*
 * Turns sprite-sheet property lists into frames that can be looked up by name. A file load goes
 * through _Load, which parses the sheet and finds its texture, then AddSpriteFramesWithDictionary,
 * which decodes the entries with ReadFrame and registers them. Three maps carry the state: frames
 * by name, aliases pointing at frame names, and the names added by each sheet. The alias and sheet
 * maps hold names, not frames, so they can outlive a removed frame and lookups check for that.
 */
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/internal/PlistParser.h"

namespace engine {
namespace {

// The slash stays on the result so a file name can be appended directly: "ui/menu.plist" gives
// "ui/", and a bare "menu.plist" gives "".
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string WithPngExtension(const std::string& plist) {
    size_t dot = plist.find_last_of('.');
    size_t slash = plist.find_last_of('/');
    // A dot before the last slash belongs to a folder, not to an extension: "v1.2/menu" becomes
    // "v1.2/menu.png", while "ui/menu.plist" becomes "ui/menu.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

// Largest coordinate a sheet may use; beyond it the numbers are damage, not a picture.
constexpr float MAX_COORD = 1.0e6f;

// Written as comparisons that must hold, so a NaN fails them and is refused along with infinities
// and negative sizes. An empty rectangle passes.
bool Sane(const Rect& r) {
    return r.size.width >= 0 && r.size.height >= 0 && std::fabs(r.origin.x) <= MAX_COORD &&
           std::fabs(r.origin.y) <= MAX_COORD && r.size.width <= MAX_COORD && r.size.height <= MAX_COORD;
}
bool Sane(const Size& s) { return s.width >= 0 && s.height >= 0 && s.width <= MAX_COORD && s.height <= MAX_COORD; }
bool Sane(const Vec2& v) { return std::fabs(v.x) <= MAX_COORD && std::fabs(v.y) <= MAX_COORD; }

// One decoded entry in a form common to the four formats, held until the frame is built from it.
struct FrameData {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

// Reads one frame entry in the sheet's format; false when a field is missing or malformed.
bool ReadFrame(const PlistValue& d, int format, FrameData& f) {
    // Points into the parsed entry without copying, so the result is valid while `d` lives; null
    // when the key is absent.
    auto str = [&](const char* key) -> const std::string* {
        const PlistValue* v = d.Find(key);
        return v ? &v->AsString() : nullptr;
    };
    // Leaves `out` untouched when the key is absent, which is what lets optional fields keep their
    // defaults.
    auto num = [&](const char* key, float& out) {
        const PlistValue* v = d.Find(key);
        if (!v) return false;
        out = v->AsFloat();
        return true;
    };
    if (format == 0) {
        float x, y, w, h, ox = 0, oy = 0, ow = 0, oh = 0;
        if (!num("x", x) || !num("y", y) || !num("width", w) || !num("height", h)) return false;
        // These four are optional, so the results are ignored and missing ones stay 0.
        num("offsetX", ox);
        num("offsetY", oy);
        num("originalWidth", ow);
        num("originalHeight", oh);
        f.rect = Rect(x, y, w, h);
        f.offset = Vec2(ox, oy);
        // Old sheets store negative or zero original sizes for untrimmed frames.
        f.originalSize = Size(std::fabs(ow), std::fabs(oh));
        // One zero side is enough to discard both: an original size of 0 x 64 on a 32 x 32
        // rectangle becomes 32 x 32.
        if (f.originalSize.width == 0 || f.originalSize.height == 0) f.originalSize = f.rect.size;
        return Sane(f.rect) && Sane(f.offset) && Sane(f.originalSize);
    }
    // Both formats share their keys; rotation is read for format 2, and a format 1 frame stays
    // unrotated.
    if (format == 1 || format == 2) {
        const std::string* frame = str("frame");
        if (!frame || !PlistParser::ParseRect(*frame, f.rect)) return false;
        const std::string* offset = str("offset");
        // A missing offset leaves the frame centred, but one that is present and unreadable
        // rejects the whole entry.
        if (offset && !PlistParser::ParseVec2(*offset, f.offset)) return false;
        const std::string* source = str("sourceSize");
        if (source && !PlistParser::ParseSize(*source, f.originalSize)) return false;
        if (!source) f.originalSize = f.rect.size;
        if (format == 2) {
            const PlistValue* rotated = d.Find("rotated");
            f.rotated = rotated && rotated->AsBool();
        }
        return Sane(f.rect) && Sane(f.offset) && Sane(f.originalSize);
    }
    if (format == 3) {
        const std::string* rect = str("textureRect");
        const std::string* size = str("spriteSize");
        if (!rect || !PlistParser::ParseRect(*rect, f.rect)) return false;
        // spriteSize is the trimmed size; it wins over the rectangle's size when both exist.
        if (size) {
            Size s;
            if (!PlistParser::ParseSize(*size, s)) return false;
            // The origin still comes from textureRect: a rectangle at (2, 3) of 40 x 20 with a
            // spriteSize of 40 x 18 ends as 40 x 18 at (2, 3).
            f.rect.size = s;
        }
        const std::string* offset = str("spriteOffset");
        if (offset && !PlistParser::ParseVec2(*offset, f.offset)) return false;
        const std::string* source = str("spriteSourceSize");
        if (source && !PlistParser::ParseSize(*source, f.originalSize)) return false;
        if (!source) f.originalSize = f.rect.size;
        const PlistValue* rotated = d.Find("textureRotated");
        f.rotated = rotated && rotated->AsBool();
        if (const PlistValue* aliases = d.Find("aliases"))
            for (const PlistValue& a : aliases->GetItems())
                if (!a.AsString().empty()) f.aliases.push_back(a.AsString());
        return Sane(f.rect) && Sane(f.offset) && Sane(f.originalSize);
    }
    return false;
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::Get() {
    static SpriteFrameCache cache;
    return cache;
}

SpriteFrameCache::~SpriteFrameCache() { RemoveSpriteFrames(); }

// Keys sheets by resolved path, so names that resolve to the same file share one entry. A name
// that resolves to nothing is used as it is, which lets dictionary sheets have names that are not
// files.
std::string SpriteFrameCache::_KeyFor(const std::string& plist) const {
    std::string full = FileUtils::Get().FullPathForFilename(plist);
    return full.empty() ? plist : full;
}

bool SpriteFrameCache::IsSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _framesOfSheet.count(_KeyFor(plist)) > 0;
}

bool SpriteFrameCache::AddSpriteFramesWithFile(const std::string& plist) { return _Load(plist, nullptr, ""); }

bool SpriteFrameCache::AddSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) {
        LogWarning("engine", "no texture for sprite sheet %s", plist.c_str());
        return false;
    }
    return _Load(plist, texture, "");
}

bool SpriteFrameCache::AddSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return _Load(plist, nullptr, textureFile);
}

// The structure is checked before the texture is requested, so a damaged sheet loads no image.
// Nothing is registered until both are at hand, and a failed load can therefore be tried again.
bool SpriteFrameCache::_Load(const std::string& plist, Texture2D* texture, const std::string& textureFile) {
    if (IsSpriteFramesWithFileLoaded(plist)) return true;
    PlistValue root;
    if (!PlistParser::ParseFile(plist, root)) return false;
    if (!root.IsDict() || !root.Find("frames") || !root.Find("frames")->IsDict()) {
        LogWarning("engine", "invalid sprite sheet %s: %s", plist.c_str(), "no frames");
        return false;
    }
    if (!texture) {
        std::string file = textureFile;
        // A texture file given by the caller is used as written; names from the metadata are taken
        // relative to the sheet's folder.
        if (file.empty()) {
            const PlistValue* meta = root.Find("metadata");
            const PlistValue* name = meta ? meta->Find("realTextureFileName") : nullptr;
            // realTextureFileName is preferred, then textureFileName. For "ui/menu.plist", a name
            // of "atlas.png" gives "ui/atlas.png", and no name at all gives "ui/menu.png".
            if (!name || name->AsString().empty()) name = meta ? meta->Find("textureFileName") : nullptr;
            file = name && !name->AsString().empty() ? FolderOf(plist) + name->AsString() : WithPngExtension(plist);
        }
        texture = TextureCache::Get().AddImage(file);
        if (!texture) {
            LogWarning("engine", "could not load texture %s of sprite sheet %s", file.c_str(), plist.c_str());
            return false;
        }
    }
    AddSpriteFramesWithDictionary(root, texture, plist);
    return true;
}

int SpriteFrameCache::AddSpriteFramesWithDictionary(const PlistValue& root, Texture2D* texture,
                                                    const std::string& sheetName) {
    const PlistValue* frames = root.Find("frames");
    if (!texture || !frames || !frames->IsDict()) {
        LogWarning("engine", "invalid sprite sheet %s: %s", sheetName.c_str(), "no frames");
        return 0;
    }
    // A sheet without metadata or without a format number is read as format 0.
    int format = 0;
    if (const PlistValue* meta = root.Find("metadata"))
        if (const PlistValue* f = meta->Find("format")) format = f->AsInt();
    if (format < 0 || format > 3) {
        LogWarning("engine", "invalid sprite sheet %s: unsupported format %d", sheetName.c_str(), format);
        return 0;
    }
    // Creating this entry is what marks the sheet as loaded, so it comes after the checks above.
    // The reference stays valid in the loop because a std::map does not move its elements.
    std::set<std::string>& names = _framesOfSheet[_KeyFor(sheetName)];
    int added = 0;
    for (const auto& entry : frames->GetEntries()) {
        FrameData data;
        // A bad entry is logged and skipped; the remaining ones are still added.
        if (!entry.second.IsDict() || !ReadFrame(entry.second, format, data)) {
            LogWarning("engine", "invalid sprite frame %s in %s", entry.first.c_str(), sheetName.c_str());
            continue;
        }
        // Adopt takes over the reference that `new` created, so once this local pointer is gone
        // the cache's own reference is the one left. RemoveUnusedSpriteFrames depends on that
        // count.
        RefPtr<SpriteFrame> frame = RefPtr<SpriteFrame>::Adopt(
            new SpriteFrame(texture, data.rect, data.rotated, data.offset, data.originalSize));
        AddSpriteFrame(frame.Get(), entry.first);
        names.insert(entry.first);
        // An alias that is already known is redirected to the newest frame name.
        for (const std::string& alias : data.aliases) _aliases[alias] = entry.first;
        ++added;
    }
    return added;
}

void SpriteFrameCache::AddSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // A frame already registered under this name is replaced, and the cache lets go of it.
    _frames[name].Reset(frame);
}

SpriteFrame* SpriteFrameCache::GetSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    if (it != _frames.end()) return it->second.Get();
    // Real names win over aliases. The alias leads to a name that is looked up again, as that
    // frame may have been removed since.
    auto alias = _aliases.find(name);
    if (alias == _aliases.end()) return nullptr;
    it = _frames.find(alias->second);
    return it == _frames.end() ? nullptr : it->second.Get();
}

std::string SpriteFrameCache::GetSpriteFrameName(const SpriteFrame* frame) const {
    // A linear search by identity, so it costs more than a lookup by name. A frame registered
    // twice yields the name that sorts first, and aliases are not reported.
    for (const auto& entry : _frames)
        if (entry.second == frame) return entry.first;
    return std::string();
}

std::vector<std::string> SpriteFrameCache::GetSpriteFrameNames(const std::string& plist) const {
    std::vector<std::string> names;
    if (plist.empty()) {
        for (const auto& entry : _frames) names.push_back(entry.first);
        return names;
    }
    auto it = _framesOfSheet.find(_KeyFor(plist));
    if (it != _framesOfSheet.end())
        for (const std::string& n : it->second)
            if (_frames.count(n)) names.push_back(n);
    return names;
}

void SpriteFrameCache::RemoveSpriteFrameByName(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) {
        auto alias = _aliases.find(name);
        if (alias == _aliases.end()) return;
        // Removing by alias removes the frame itself, not just the alias. The name is looked up
        // before the alias is erased, because erasing invalidates `alias`.
        it = _frames.find(alias->second);
        _aliases.erase(alias);
        if (it == _frames.end()) return;
    }
    _frames.erase(it);
}

void SpriteFrameCache::RemoveSpriteFramesFromFile(const std::string& plist) {
    auto sheet = _framesOfSheet.find(_KeyFor(plist));
    if (sheet == _framesOfSheet.end()) return;
    for (const std::string& name : sheet->second) {
        auto it = _frames.find(name);
        if (it == _frames.end()) continue;
        _frames.erase(it);
    }
    // Aliases are matched by the frame name they point to, which needs the sheet's set; the sheet
    // entry must therefore be erased last. Erasing returns the next iterator, so the walk
    // continues safely.
    for (auto it = _aliases.begin(); it != _aliases.end();)
        it = sheet->second.count(it->second) ? _aliases.erase(it) : std::next(it);
    _framesOfSheet.erase(sheet);
}

void SpriteFrameCache::RemoveUnusedSpriteFrames() {
    for (auto it = _frames.begin(); it != _frames.end();) {
        if (it->second->GetReferenceCount() == 1) {  // held by this cache alone
            // Continues from the iterator erase returns, since the erased one is no longer valid.
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::RemoveSpriteFrames() {
    _frames.clear();
    _aliases.clear();
    _framesOfSheet.clear();
}

}  // namespace engine
