/*
 * Loads the text tables and bitmap fonts for one language and looks texts up by id. Load settles
 * the language, then LoadUpdate moves through tables and fonts in small steps until _FinishLoading
 * sets STATE_LOADED. kvTextCSVParser fills _texts and passes each text through kvLoc::ParseLoc as
 * it is read, so a replacement registered later does not reach texts already stored. The language
 * can fall back to English both when it is set and when a table is read.
 */
#include "framework/core/kvLoc.h"

#include <cstdlib>

#include "engine/render/BMFont.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "framework/core/kvGenerics.h"
#include "framework/core/kvSingleton.h"
#include "framework/ui/kvUI.h"

namespace {

const char* const kTag = "kvLoc";

struct LanguageInfo {
    int value;
    const char* code;
    int column;
    const char* fontCode;
};

// Header code, text column and font of every language a table may hold.
const LanguageInfo kLanguageTable[] = {
    {0, "en", 2, "eu"},   {1, "zh", 10, "zh"},  {2, "fr", 3, "eu"},  {3, "it", 4, "eu"},
    {4, "de", 5, "eu"},   {5, "es", 6, "eu"},   {6, "nl", 12, "eu"}, {7, "ru", 8, "ru"},
    {8, "ko", 11, "ko"},  {9, "ja", 9, "ja"},   {11, "pt", 7, "eu"}, {13, "no", 14, "nd"},
    {14, "pl", 16, "nd"}, {15, "tr", 13, "tr"}, {20, "da", 15, "nd"}, {21, "th", 17, "th"},
};

const LanguageInfo& InfoFor(int language) {
    for (const LanguageInfo& info : kLanguageTable) {
        if (info.value == language) return info;
    }
    // A number without a row is treated as the first row, so English has to stay first: 10, which
    // LanguageFromDeviceCode returns for "hu", ends up as English.
    return kLanguageTable[0];
}

}  // namespace

kvLoc* kvLoc::Get = nullptr;

// Permanent, with 1.5 s of expected loading (15 progress steps) for the tables and fonts.
kvLoc::kvLoc()
    : kvAsyncContent("kvLoc", true, 1.5f),
      _csvFiles{"loc/loc.csv"},
      _fontFiles{std::string()},
      _languages(OfferedLanguages()) {
    kvRegisterSingleton(Get, this, kTag);
    if (_languages.empty()) {
        KV_LOG(kTag, "must be at least one");
    }
}

kvLoc::~kvLoc() { kvUnregisterSingleton(Get, this); }

void kvLoc::SetLanguage(int language) {
    if (_LoadingBegun()) {
        KV_LOG(kTag, "too late to change language");
    }
    bool offered = false;
    for (int candidate : _languages) {
        offered = offered || candidate == language;
    }
    // The language must be offered and its font file must exist, or English is taken. Thai (21)
    // has a table row but is not offered, so asking for it gives English.
    if (offered && engine::FileUtils::Get().IsFileExist(GetLanguageFont(language))) {
        _language = language;
    } else {
        _language = LANGUAGE_ENGLISH;
    }
    _languageSet = true;
}

int kvLoc::GetLanguage() const {
    if (!_languageSet) {
        KV_LOG(kTag, "language not set");
        return LANGUAGE_ENGLISH;
    }
    return _language;
}

int kvLoc::LanguageFromDeviceCode(const std::string& code) {
    static const std::map<std::string, int> kValues = {
        {"zh", 1},  {"ja", 9},  {"fr", 2},  {"it", 3},  {"de", 4},  {"es", 5},  {"nl", 6},
        {"ru", 7},  {"hu", 10}, {"pt", 11}, {"ko", 8},  {"ar", 12}, {"nb", 13}, {"pl", 14},
        {"tr", 15}, {"uk", 16}, {"ro", 17}, {"bg", 18}, {"be", 19}, {"da", 20}, {"th", 21},
    };
    // Only the first two characters count, and case matters: zh_CN.UTF-8 gives 1, while C and
    // en_US are not in the map and give 0.
    auto found = kValues.find(code.substr(0, 2));
    return found != kValues.end() ? found->second : 0;
}

int kvLoc::GetDeviceLanguage() {
    // The first variable that is not empty decides, even when its language is unknown: LC_ALL=C
    // gives 0 although LANG may say fr_FR.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return LanguageFromDeviceCode(value);
        }
    }
    return 0;
}

const std::vector<int>& kvLoc::OfferedLanguages() {
    // English first: the language of every fallback.
    static const std::vector<int> languages = {
        LANGUAGE_ENGLISH, LANGUAGE_FRENCH, 4 /* de */, 5 /* es */, 3 /* it */, 11 /* pt */, 6 /* nl */,
        14 /* pl */,      7 /* ru */,      15 /* tr */, 9 /* ja */, 1 /* zh */, 8 /* ko */};
    return languages;
}

std::string kvLoc::GetLanguageAsString(int language) { return InfoFor(language).code; }

int kvLoc::GetLanguageAsType(const std::string& code) {
    for (const LanguageInfo& info : kLanguageTable) {
        if (code == info.code) return info.value;
    }
    return LANGUAGE_ENGLISH;
}

int kvLoc::GetLanguageColumn(int language) { return InfoFor(language).column; }

std::string kvLoc::GetLanguageFont(int language) {
    return std::string("fonts/") + InfoFor(language).fontCode + ".fnt";
}

// A null id is looked up as an empty one. The pointer belongs to the string in _texts, so it is
// good only until that entry is changed or removed.
const char* kvLoc::GetText(const char* id) const {
    const char* key = id != nullptr ? id : "";
    auto found = _texts.find(key);
    if (found == _texts.end()) {
        KV_LOG(kTag, "unknown id %s", key);
        return UNKNOWN_ID_TEXT;
    }
    return found->second.c_str();
}

void kvLoc::AddSecondaryCSV(const std::string& file) {
    if (_LoadingBegun()) {
        KV_LOG(kTag, "must be called before loading");
    }
    _csvFiles.push_back(file);
}

int kvLoc::AddSecondaryFont(const std::string& font) {
    if (_LoadingBegun()) {
        KV_LOG(kTag, "must be called before loading");
    }
    // A bare name is completed, so "title" becomes fonts/title.fnt; a name containing .fnt is
    // kept. Slot 0 belongs to the language's own font, so the first font added gets index 1.
    _fontFiles.push_back(font.find(".fnt") != std::string::npos ? font : "fonts/" + font + ".fnt");
    return static_cast<int>(_fontFiles.size()) - 1;
}

void kvLoc::AddReplacement(const std::string& tag, const std::string& text, bool white) {
    // White keeps an icon glyph in its own colours whatever colour the label has.
    _replacements[tag] = white ? "<color=#ffffff>" + text + "</color>" : text;
}

std::string kvLoc::ParseLoc(const std::string& text) const {
    std::string out = text;
    // Each replacement works on the result of the ones before it, so a tag inside an inserted text
    // is replaced too if its turn comes later.
    for (const auto& replacement : _replacements) {
        if (!replacement.first.empty() && out.find(replacement.first) != std::string::npos) {
            out = kvGenerics::Replace(out, replacement.first, replacement.second);
        }
    }
    return out;
}

// Encodes code points up to 0xFFFF in one to three bytes; larger ones are logged and give an empty
// string. 0x20AC becomes E2 82 AC: the top four bits, then twice six bits.
std::string kvLoc::HexCodePointToUTF8(unsigned codepoint) {
    std::string out;
    if (codepoint < 0x80) {
        out += static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        out += static_cast<char>(0xC0 | (codepoint >> 6));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint <= 0xFFFF) {
        out += static_cast<char>(0xE0 | (codepoint >> 12));
        out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else {
        KV_LOG(kTag, "unsupported utf8 caracter");
    }
    return out;
}

float kvLoc::GetLetterWidth(char32_t letter, const std::string& font) const {
    // Slot 0 is empty until the first table has been read, so a call before that without a font
    // logs and returns 0.
    std::string file = font.empty() ? _fontFiles[0] : font;
    engine::BMFont* bmFont = file.empty() ? nullptr : engine::BMFontCache::Get().GetFont(file);
    const engine::BMFontChar* glyph = bmFont != nullptr ? bmFont->GetChar(static_cast<uint32_t>(letter)) : nullptr;
    if (glyph == nullptr) {
        KV_LOG(kTag, "could not find letter width, make sure you put the ref icon in the font");
        return 0.0f;
    }
    return glyph->xAdvance;
}

void kvLoc::Load() {
    kvContent::Load();
    _state = STATE_IN_PROGRESS;
    if (!_languageSet) {
        SetLanguage(GetDeviceLanguage());
    }
    _loadBegun = true;
    _loadStep = LOADSTEP_TABLES;
    _loadIndex = 0;
}

void kvLoc::LoadUpdate(float dt) {
    kvContent::LoadUpdate(dt);
    // Each call does one step: a table read, a font page requested or a font built.
    // LOADSTEP_WAIT_FONT falls to the default case and stays there until the texture callback
    // moves it on.
    switch (_loadStep) {
        case LOADSTEP_TABLES: {
            if (_loadIndex < static_cast<int>(_csvFiles.size())) {
                kvTextCSVParser parser(false);
                const size_t before = _texts.size();
                _language = parser.Load(_language, _csvFiles[_loadIndex].c_str(), _texts);
                // An empty or damaged table shows the unknown-id marker on every button: named
                // once here. (A missing file is reported by the reader.)
                if (_texts.size() == before && engine::FileUtils::Get().IsFileExist(_csvFiles[_loadIndex])) {
                    engine::LogLevelled(engine::LogLevel::Warning, kTag, "no texts in %s", _csvFiles[_loadIndex].c_str());
                }
                // The font is chosen only now because the parser may have fallen back to English:
                // if Russian was asked for and the header has no "ru" in its column, eu.fnt is
                // needed, not ru.fnt.
                if (_loadIndex == 0) {
                    _fontFiles[0] = GetLanguageFont(_language);
                }
                ++_loadIndex;
            }
            if (_loadIndex >= static_cast<int>(_csvFiles.size())) {
                _tablesRead = true;
                _loadIndex = 0;
                _loadStep = LOADSTEP_REQUEST_FONT;
            }
            break;
        }
        case LOADSTEP_REQUEST_FONT: {
            if (_loadIndex >= static_cast<int>(_fontFiles.size())) {
                _FinishLoading();
                break;
            }
            // Set before the request, so that a callback that runs at once already finds the step
            // it checks for.
            _loadStep = LOADSTEP_WAIT_FONT;
            std::string page = kvGenerics::Replace(_fontFiles[_loadIndex], ".fnt", "_0.png");
            std::weak_ptr<int> alive = _Token();
            // A missing page still completes (with no texture): the font step then reports it.
            engine::TextureCache::Get().AddImageAsync(page, [this, alive](engine::Texture2D*) {
                // The token is tested before any member is read, since this object may be gone
                // when the page arrives. The step test drops a page that arrives after Unload.
                if (!alive.expired() && _loadStep == LOADSTEP_WAIT_FONT) {
                    _loadStep = LOADSTEP_BUILD_FONT;
                }
            });
            break;
        }
        case LOADSTEP_BUILD_FONT: {
            // A font that fails is logged by its index and loading goes on with the next one.
            if (engine::BMFontCache::Get().GetFont(_fontFiles[_loadIndex]) == nullptr) {
                KV_LOG(kTag, "could not load %d", _loadIndex);
            }
            ++_loadIndex;
            if (_loadIndex < static_cast<int>(_fontFiles.size())) {
                _loadStep = LOADSTEP_REQUEST_FONT;
            } else {
                _FinishLoading();
            }
            break;
        }
        default:
            break;
    }
}

void kvLoc::_FinishLoading() {
    _state = STATE_LOADED;
    if (kvUI::Get != nullptr) {
        kvUI::Get->SetupButtonsDef();
    }
}

void kvLoc::Unload() {
    kvContent::Unload();
    _loadStep = LOADSTEP_NONE;
}

kvTextCSVParser::kvTextCSVParser(bool unused) : _unused(unused) {}

int kvTextCSVParser::Load(int language, const char* file, std::map<std::string, std::string>& texts) {
    _language = language;
    _column = kvLoc::GetLanguageColumn(language);
    _texts = &texts;
    kvCSVParser::Load(file != nullptr ? file : "");
    // Dropped so that the parser keeps no pointer to the caller's map; ReadLine ignores text rows
    // while it is null.
    _texts = nullptr;
    return _language;
}

void kvTextCSVParser::ReadLine(int lineIndex, std::vector<std::string>& fields) {
    if (lineIndex == 0) {
        int column = kvLoc::GetLanguageColumn(_language);
        // The header must carry the code in the expected column: for French, field 3 must be "fr".
        // Otherwise the table is read in English from field 2, and Load returns English to its
        // caller.
        if (column < static_cast<int>(fields.size()) && fields[column] == kvLoc::GetLanguageAsString(_language)) {
            _column = column;
        } else {
            _language = kvLoc::LANGUAGE_ENGLISH;
            _column = 2;
        }
        return;
    }
    if (fields.size() < 2 || fields[1].empty() || _texts == nullptr) {
        return;
    }
    // A row too short for the column stores an empty text, so GetText finds it and does not return
    // the unknown-id marker. A later row or table with the same id overwrites the earlier text.
    const std::string raw = _column < static_cast<int>(fields.size()) ? fields[_column] : std::string();
    (*_texts)[fields[1]] = kvLoc::Get != nullptr ? kvLoc::Get->ParseLoc(raw) : raw;
}

std::string kvLoc::FormatInts(const std::string& text, std::initializer_list<int> values) {
    std::string out;
    const int* next = values.begin();
    // Values are used up in order and anything not recognised is copied as it is: "%d of %d" with
    // only 3 gives "3 of %d", a lone % at the end stays, and surplus values are ignored.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (text[i + 1] == 'd' && next != values.end()) {
                out += std::to_string(*next++);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
