#pragma once
// Every text the player sees. The tables hold one column per language; one language is chosen at
// start, its column is read into a map with the game's tag replacements applied, and the bitmap
// fonts of that language (plus secondary fonts) are loaded. Loading runs as a permanent content,
// one table or font step per frame.
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "framework/core/kvCSVParser.h"
#include "framework/core/kvContent.h"

class kvLoc : public kvAsyncContent {
public:
    enum ELoadStep {
        LOADSTEP_NONE = 0,
        LOADSTEP_TABLES = 1,
        LOADSTEP_REQUEST_FONT = 2,
        LOADSTEP_WAIT_FONT = 3,
        LOADSTEP_BUILD_FONT = 4,
    };

    static constexpr const char* UNKNOWN_ID_TEXT = "--UNKNOWN ID--";
    static constexpr int LANGUAGE_ENGLISH = 0;
    static constexpr int LANGUAGE_FRENCH = 2;

    kvLoc();
    ~kvLoc() override;

    // The engine's language value (0 English, 2 French, ...); a language not offered, or whose
    // font file is missing, falls back to English.
    void SetLanguage(int language);
    int GetLanguage() const;
    // The value of an ISO 639-1 device code as the engine maps it ("fr" 2, "nb" 13...); 0 otherwise.
    static int LanguageFromDeviceCode(const std::string& code);
    // The device's language, from the locale of the environment (LC_ALL, LC_MESSAGES, LANG).
    static int GetDeviceLanguage();
    // Every language the game offers, in the order a language picker lists them; `_languages`
    // starts as this list.
    static const std::vector<int>& OfferedLanguages();
    // Code written in the table headers ("en" for values without a column).
    static std::string GetLanguageAsString(int language);
    static int GetLanguageAsType(const std::string& code);
    static int GetLanguageColumn(int language);
    // Fills the text's "%d" placeholders in order with `values` ("%%" gives "%"). Texts come from
    // a data file, so nothing else in them is read as a format: other "%" sequences, and "%d"
    // beyond the values given, stay as written.
    static std::string FormatInts(const std::string& text, std::initializer_list<int> values);
    static std::string GetLanguageFont(int language);

    // Points into the map: valid until the tables are read again.
    const char* GetText(const char* id) const;
    const char* GetText(const std::string& id) const { return GetText(id.c_str()); }
    bool HasText(const std::string& id) const { return _texts.count(id) > 0; }
    // The tables have been read (or texts were given): a text built now is the real one, never
    // the unknown-id marker of a table still to come.
    bool TextsReady() const { return _tablesRead || !_texts.empty(); }

    void AddSecondaryCSV(const std::string& file);
    int AddSecondaryFont(const std::string& font);
    void AddReplacement(const std::string& tag, const std::string& text, bool white);
    std::string ParseLoc(const std::string& text) const;
    static std::string HexCodePointToUTF8(unsigned codepoint);
    // Advance of `letter` in `font` (the language's font when empty); 0 when it has no such glyph.
    float GetLetterWidth(char32_t letter, const std::string& font = std::string()) const;
    const std::vector<std::string>& GetFontFiles() const { return _fontFiles; }

    void Load() override;
    void LoadUpdate(float dt) override;
    void Unload() override;

    std::map<std::string, std::string> _texts;
    std::vector<std::string> _csvFiles;
    std::vector<std::string> _fontFiles;
    int _language = LANGUAGE_ENGLISH;
    bool _languageSet = false;
    int _loadIndex = 0;
    int _loadStep = LOADSTEP_NONE;
    std::map<std::string, std::string> _replacements;
    std::vector<int> _languages;

    static kvLoc* Get;

private:
    bool _LoadingBegun() const { return _loadBegun; }
    void _FinishLoading();

    bool _loadBegun = false;
    bool _tablesRead = false;
};

// Reads one text table: the header picks the language's column (English when the code there is
// not the language's), every other line stores column `_column` under the id in column 1.
class kvTextCSVParser : public kvCSVParser {
public:
    explicit kvTextCSVParser(bool unused);
    // Returns the language actually read: the one asked for, or English when the header disagrees.
    int Load(int language, const char* file, std::map<std::string, std::string>& texts);
    void ReadLine(int lineIndex, std::vector<std::string>& fields) override;

    bool _unused;
    int _language = 0;
    int _column = 2;
    std::map<std::string, std::string>* _texts = nullptr;
};
