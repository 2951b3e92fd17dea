/*
 * Parses text bitmap font descriptions into glyph, kerning and page tables, and caches the fonts
 * by resolved path. BMFontCache::GetFont reads the file and hands the text to BMFont::Parse, which
 * splits it into lines, tokenizes each and fills the tables by tag. Page textures come from the
 * TextureCache, at load or when GetPageTexture is first asked for one still missing. A bad line
 * costs that line and a warning, while a font without a common line or a first page is refused.
 */
#include "engine/render/BMFont.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

// One "tag key=value key="quoted value" ..." line.
struct Line {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> pairs;

    // The first pair with the key wins. The pointer refers into this line, so it must not outlive
    // it.
    const std::string* Find(const char* key) const {
        for (const auto& p : pairs)
            if (p.first == key) return &p.second;
        return nullptr;
    }
};

// Turns `char id=65 x=10` into the tag "char" and the pairs id/65 and x/10. A carriage return
// counts as space, so files with CRLF line ends read the same.
Line Tokenize(const std::string& text) {
    Line line;
    size_t i = 0, n = text.size();
    auto skipSpace = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    };
    skipSpace();
    while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') line.tag += text[i++];
    while (true) {
        skipSpace();
        if (i >= n) break;
        std::string key, value;
        while (i < n && text[i] != '=' && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') key += text[i++];
        // A key without "=" is kept with an empty value, which ToInt refuses if the key is read as
        // a number. Each pass consumes at least one character, so the loop ends.
        if (i < n && text[i] == '=') {
            ++i;
            // Quotes let a value hold spaces, as face names do. When the closing quote is absent,
            // the value runs to the end of the line.
            if (i < n && text[i] == '"') {
                ++i;
                while (i < n && text[i] != '"') value += text[i++];
                if (i < n) ++i;
            } else {
                while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') value += text[i++];
            }
        }
        line.pairs.emplace_back(std::move(key), std::move(value));
    }
    return line;
}

// Whole-string decimal integer in the int range.
bool ToInt(const std::string& s, long& out) {
    // Needed because strtol stops at the terminator of an empty string, which would pass the check
    // below as a valid 0.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would fail a good
    // number.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    // Trailing text such as in "12px" is refused. The int limits matter where long is wider, as
    // callers narrow the result to int.
    if (*end != '\0' || errno == ERANGE || v > INT_MAX || v < INT_MIN) return false;
    out = v;
    return true;
}

// Reads the named integers of a line; a key that is absent keeps its default, one that is present
// but not a number fails the line.
bool ReadInts(const Line& line, std::initializer_list<std::pair<const char*, long*>> fields) {
    // Fields before the failing one have already been written, so after a false the outputs may be
    // a mix of read values and defaults.
    for (const auto& f : fields) {
        const std::string* v = line.Find(f.first);
        if (v && !ToInt(*v, *f.second)) return false;
    }
    return true;
}

// Keeps the slash, so a file name can be appended directly: "fonts/a.fnt" gives "fonts/", and a
// bare name gives "".
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Returns a font holding one reference that passes to the caller, or null. The checks that need
// the whole file, on pages and glyph counts, come after the loop, so page and char lines may
// appear in any order.
BMFont* BMFont::Parse(const std::string& text, const std::string& fntPath) {
    BMFont* font = new BMFont();
    font->_fntPath = fntPath;
    bool haveCommon = false;
    long pageCount = 0;
    std::vector<std::string> pages;
    const std::string folder = FolderOf(fntPath);
    int lineNumber = 0;
    size_t pos = 0;
    long declaredChars = -1;
    bool lastLine = false;
    auto bad = [&](const char* why) { LogWarning("engine", "invalid font %s line %d: %s", fntPath.c_str(), lineNumber, why); };
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        // True for a final line with text but no newline, the sign of a file that may have been
        // cut off.
        lastLine = eol == std::string::npos && pos < text.size();
        std::string raw = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        // Going one past the size ends the loop when no newline is left.
        pos = eol == std::string::npos ? text.size() + 1 : eol + 1;
        ++lineNumber;
        Line line = Tokenize(raw);
        if (line.tag == "info") {
            long size = 0;
            if (const std::string* face = line.Find("face")) font->_face = *face;
            if (!ReadInts(line, {{"size", &size}})) bad("bad number");
            // The size may be negative in the file; its magnitude is kept, so -32 becomes 32.
            font->_fontSize = static_cast<int>(size < 0 ? -size : size);
        } else if (line.tag == "common") {
            long lineHeight = 0, base = 0, scaleW = 0, scaleH = 0, count = 1;
            if (!ReadInts(line, {{"lineHeight", &lineHeight}, {"base", &base}, {"scaleW", &scaleW},
                                 {"scaleH", &scaleH}, {"pages", &count}}) ||
                lineHeight < 0 || scaleW < 0 || scaleH < 0 || count < 0 || count > MAX_PAGES) {
                bad("bad number");
                // A refused common line does not set haveCommon, so unless another one is accepted
                // the whole font is rejected below.
                continue;
            }
            haveCommon = true;
            font->_lineHeight = static_cast<float>(lineHeight);
            font->_base = static_cast<float>(base);
            font->_scaleW = static_cast<int>(scaleW);
            font->_scaleH = static_cast<int>(scaleH);
            pageCount = count;
        } else if (line.tag == "page") {
            long id = -1;
            const std::string* file = line.Find("file");
            if (!ReadInts(line, {{"id", &id}}) || id < 0 || id >= MAX_PAGES || !file || file->empty()) {
                bad("bad page");
                continue;
            }
            // Pages are stored by id, not by order. A first line with id 2 makes three entries,
            // with 0 and 1 empty until their lines arrive. The MAX_PAGES check above bounds this
            // growth.
            if (pages.size() <= static_cast<size_t>(id)) pages.resize(static_cast<size_t>(id) + 1);
            pages[static_cast<size_t>(id)] = folder + *file;
        } else if (line.tag == "char") {
            // A missing id stays -1 and fails the range check; the other fields default to 0.
            long id = -1, x = 0, y = 0, w = 0, h = 0, xo = 0, yo = 0, adv = 0, page = 0;
            // A last line cut off before its last field: the truncation, reported below with
            // what it lost.
            if (lastLine && !line.Find("page")) continue;
            if (!ReadInts(line, {{"id", &id}, {"x", &x}, {"y", &y}, {"width", &w}, {"height", &h},
                                 {"xoffset", &xo}, {"yoffset", &yo}, {"xadvance", &adv}, {"page", &page}}) ||
                id < 0 || id > static_cast<long>(MAX_CODE_POINT) || x < 0 || y < 0 || w < 0 || h < 0 ||
                page < 0 || page >= MAX_PAGES) {
                bad("bad char");
                continue;
            }
            BMFontChar c;
            c.id = static_cast<uint32_t>(id);
            c.rect = Rect(float(x), float(y), float(w), float(h));
            c.xOffset = float(xo);
            c.yOffset = float(yo);
            c.xAdvance = float(adv);
            c.page = static_cast<int>(page);
            // A repeated id replaces the earlier glyph, so it counts once in the total checked
            // below.
            font->_chars[c.id] = c;
        } else if (line.tag == "kerning") {
            long first = -1, second = -1, amount = 0;
            if (!ReadInts(line, {{"first", &first}, {"second", &second}, {"amount", &amount}}) || first < 0 ||
                second < 0 || first > static_cast<long>(MAX_CODE_POINT) || second > static_cast<long>(MAX_CODE_POINT)) {
                bad("bad kerning");
                continue;
            }
            // The pair is packed into one key, first in the upper 32 bits and second in the lower,
            // so (65, 86) and (86, 65) stay distinct. GetKerning must build the key the same way.
            font->_kernings[(uint64_t(first) << 32) | uint64_t(second)] = static_cast<int>(amount);
        } else if (line.tag == "chars") {
            // An unreadable count becomes -1, which turns off the completeness check after the
            // loop.
            if (!ReadInts(line, {{"count", &declaredChars}})) declaredChars = -1;
        }
        // "kernings" and unknown lines carry nothing we need.
    }
    const char* fault = nullptr;
    if (!haveCommon)
        fault = "no common line";
    else if (pages.empty() || pages[0].empty())
        fault = "no page";
    if (fault) {
        LogWarning("engine", "invalid font %s: %s", fntPath.c_str(), fault);
        // Gives up the reference from `new`, the one the caller would have received.
        font->Release();
        return nullptr;
    }
    // Must come before the glyph sweep, which compares against the trimmed size: with a declared
    // count of 1, glyphs on page 1 are dropped. A count of 0 trims nothing.
    if (pageCount > 0 && pages.size() > static_cast<size_t>(pageCount)) pages.resize(static_cast<size_t>(pageCount));
    // Glyphs on a page that does not exist could never be drawn.
    for (auto it = font->_chars.begin(); it != font->_chars.end();) {
        if (static_cast<size_t>(it->second.page) >= pages.size() || pages[it->second.page].empty())
            it = font->_chars.erase(it);
        else
            ++it;
    }
    // A file cut short (or glyphs dropped) draws texts with holes: said once, with the file.
    if (declaredChars >= 0 && font->_chars.size() < static_cast<size_t>(declaredChars)) {
        LogWarning("engine", "damaged font %s: %zu of its %ld glyphs", fntPath.c_str(), font->_chars.size(), declaredChars);
    }
    font->_pageFiles = std::move(pages);
    // Runs parallel to _pageFiles, index for index; a null entry means not loaded yet.
    font->_pages.assign(font->_pageFiles.size(), nullptr);
    return font;
}

void BMFont::ReportMissingGlyph(uint32_t id) const {
    // The insert fails for an id already in the set, so a missing glyph is logged once per font
    // however often it is drawn.
    if (!_missingReported.insert(id).second) return;
    LogWarning("engine", "font %s has no glyph U+%04X", _fntPath.c_str(), static_cast<unsigned>(id));
}

BMFont::~BMFont() = default;

// Loads a page on first use and keeps a reference to its texture. An entry that is still null is
// requested again at the next call. Out-of-range pages and gaps in the ids give null.
Texture2D* BMFont::GetPageTexture(int page) {
    if (page < 0 || static_cast<size_t>(page) >= _pages.size() || _pageFiles[page].empty()) return nullptr;
    if (!_pages[page]) {
        _pages[page].Reset(TextureCache::Get().AddImage(_pageFiles[page]));
    }
    return _pages[page].Get();
}

// Goes on after a failure so that the remaining pages still load. A gap in the page ids does not
// count as a failure.
bool BMFont::LoadPages() {
    bool ok = true;
    for (size_t i = 0; i < _pages.size(); ++i)
        if (!_pageFiles[i].empty() && !GetPageTexture(static_cast<int>(i))) ok = false;
    return ok;
}

const BMFontChar* BMFont::GetChar(uint32_t id) const {
    auto it = _chars.find(id);
    return it == _chars.end() ? nullptr : &it->second;
}

// A pair without an entry gives 0, the same as no adjustment.
int BMFont::GetKerning(uint32_t first, uint32_t second) const {
    auto it = _kernings.find((uint64_t(first) << 32) | uint64_t(second));
    return it == _kernings.end() ? 0 : it->second;
}

BMFontCache& BMFontCache::Get() {
    static BMFontCache cache;
    return cache;
}

BMFontCache::~BMFontCache() { RemoveAll(); }

BMFont* BMFontCache::GetFont(const std::string& fntFile) {
    // The resolved path is the key, so two names that lead to the same file share one font.
    std::string full = FileUtils::Get().FullPathForFilename(fntFile);
    auto it = _fonts.find(full.empty() ? fntFile : full);
    if (it != _fonts.end()) return it->second.Get();
    std::string text;
    if (full.empty() || !FileUtils::Get().GetStringFromFile(full, text)) {
        // Failures are not cached: a later call tries the file again, and logs again if it still
        // cannot be read.
        LogWarning("engine", "could not read font %s", fntFile.c_str());
        return nullptr;
    }
    // Pages are named relative to the file as the game named it, so they go through the same
    // search paths.
    BMFont* font = BMFont::Parse(text, fntFile);
    if (!font) return nullptr;
    // The result is ignored on purpose of the cache's rule that a parsed font is kept: its metrics
    // work without textures, and GetPageTexture retries a missing page.
    font->LoadPages();
    // Adopt takes over the reference without adding one, so the cache owns the font and the caller
    // gets a borrowed pointer.
    _fonts[full] = RefPtr<BMFont>::Adopt(font);  // Parse's reference
    return font;
}

// Resolves the name as GetFont does, without loading. After a change of search paths the same name
// may lead to another key.
bool BMFontCache::IsLoaded(const std::string& fntFile) const {
    std::string full = FileUtils::Get().FullPathForFilename(fntFile);
    return _fonts.count(full.empty() ? fntFile : full) > 0;
}

void BMFontCache::RemoveFont(const std::string& fntFile) {
    std::string full = FileUtils::Get().FullPathForFilename(fntFile);
    auto it = _fonts.find(full.empty() ? fntFile : full);
    if (it == _fonts.end()) return;
    // Drops the cache's reference; a font retained elsewhere lives on with its page textures.
    _fonts.erase(it);
}

void BMFontCache::RemoveAll() { _fonts.clear(); }

}  // namespace engine
