#pragma once
// AngelCode BMFont text files: the font's line metrics, its texture pages and one entry per
// glyph (rectangle in its page, offsets, advance), plus kerning pairs. Fonts are shared through a
// cache keyed by the resolved file path; their page textures come from the texture cache.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"

namespace engine {

class Texture2D;

struct BMFontChar {
    uint32_t id = 0;
    Rect rect;  // in the page, pixels, origin top-left
    float xOffset = 0;
    float yOffset = 0;  // from the line top, y down
    float xAdvance = 0;
    int page = 0;
};

class BMFont : public Ref {
public:
    // The largest page count and code point accepted; anything beyond is a damaged file.
    static constexpr int MAX_PAGES = 64;
    static constexpr uint32_t MAX_CODE_POINT = 0x10FFFF;

    // Parses the text of a .fnt file. `fntPath` names it in log lines and is the folder page
    // files are relative to. A line with a bad number logs "invalid font %s line %d" and is
    // skipped; no "common" line or no page gives null (logged "invalid font %s: %s").
    // The result is new (one reference, the caller's).
    static BMFont* Parse(const std::string& text, const std::string& fntPath);

    const std::string& GetFace() const { return _face; }
    int GetFontSize() const { return _fontSize; }
    float GetLineHeight() const { return _lineHeight; }
    float GetBase() const { return _base; }
    int GetScaleW() const { return _scaleW; }
    int GetScaleH() const { return _scaleH; }
    const std::string& GetFntPath() const { return _fntPath; }

    // Page file paths (relative to the resource search paths, beside the .fnt file), by page id.
    const std::vector<std::string>& GetPageFiles() const { return _pageFiles; }
    // Page textures through the texture cache, loading them when needed; null when missing.
    Texture2D* GetPageTexture(int page);
    // Loads every page; false (logged by the texture cache) when one is missing.
    bool LoadPages();

    const BMFontChar* GetChar(uint32_t id) const;
    // A text needs a glyph the font lacks: logged once per font and code point.
    void ReportMissingGlyph(uint32_t id) const;
    const std::unordered_map<uint32_t, BMFontChar>& GetChars() const { return _chars; }
    int GetKerning(uint32_t first, uint32_t second) const;
    size_t GetKerningCount() const { return _kernings.size(); }

    ~BMFont() override;

private:
    mutable std::set<uint32_t> _missingReported;
    std::string _face;
    int _fontSize = 0;
    float _lineHeight = 0;
    float _base = 0;
    int _scaleW = 0;
    int _scaleH = 0;
    std::string _fntPath;
    std::vector<std::string> _pageFiles;
    std::vector<RefPtr<Texture2D>> _pages;  // lazily filled
    std::unordered_map<uint32_t, BMFontChar> _chars;
    std::unordered_map<uint64_t, int> _kernings;
};

// Fonts by file. Get reads and parses the file once and loads its pages.
class BMFontCache {
public:
    static BMFontCache& Get();
    // Null (logged) when the file is missing or not a font.
    BMFont* GetFont(const std::string& fntFile);
    bool IsLoaded(const std::string& fntFile) const;
    void RemoveFont(const std::string& fntFile);
    void RemoveAll();
    ~BMFontCache();

private:
    BMFontCache() = default;
    std::map<std::string, RefPtr<BMFont>> _fonts;
};

}  // namespace engine
