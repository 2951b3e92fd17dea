// Checks of the shipped text table against the code that reads it: every id asked for exists in
// every offered language with the placeholders the code fills and the tags English has, the file
// parses as intended, and the tags of every text expand to colour runs the rich label can draw.
#include "game/GameTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvCSVParser.h"
#include "framework/core/kvLoc.h"
#include "framework/core/kvTextIds.h"
#include "game/model/HintSolver.h"
#include "game/model/LevelConfig.h"
#include "game/model/PackTable.h"
#include "game/TextIds.h"
#include "tests/support/LogCapture.h"

namespace {

const std::string kTable = std::string(SPANWISE_RESOURCE_DIR) + "/loc/loc.csv";

struct Row {
    int line;
    std::vector<std::string> fields;
};

class RowCollector : public kvCSVParser {
public:
    void ReadLine(int lineIndex, std::vector<std::string>& fields) override { rows.push_back({lineIndex, fields}); }
    std::vector<Row> rows;
};

// The printf directives of a text in a comparable form: conversions in order ("%d%s"), or for
// numbered ones sorted by number ("%1$s%2$d"), since a translation may reorder those. "%%" is a
// literal. A '%' that starts no valid directive, or numbered and plain directives mixed, gives
// "error".
std::string Placeholders(const std::string& text) {
    std::vector<std::string> plain;
    std::map<int, std::string> numbered;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            i = j;
            continue;
        }
        int number = 0;
        size_t digits = j;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
        if (digits > j && digits < text.size() && text[digits] == '$') {
            number = std::stoi(text.substr(j, digits - j));
            j = digits + 1;
        }
        while (j < text.size() && std::string("-+ #0").find(text[j]) != std::string::npos) ++j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (j < text.size() && text[j] == '.') {
            ++j;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        }
        while (j < text.size() && std::string("hlLzjt").find(text[j]) != std::string::npos) ++j;
        if (j >= text.size() || std::string("diouxXeEfFgGaAcsp").find(text[j]) == std::string::npos) {
            return "error";
        }
        const std::string conversion(1, text[j]);
        if (number > 0) {
            if (numbered.count(number)) return "error";
            numbered[number] = conversion;
        } else {
            plain.push_back(conversion);
        }
        i = j;
    }
    if (!plain.empty() && !numbered.empty()) return "error";
    std::string out;
    for (const std::string& c : plain) out += "%" + c;
    for (const auto& n : numbered) out += "%" + std::to_string(n.first) + "$" + n.second;
    return out;
}

// Every id some code asks for, with the placeholders it fills.
std::map<std::string, std::string> AskedIds() {
    std::map<std::string, std::string> ids;
    for (const kvTextId& t : kvTextIds::ALL) ids[t.id] = t.placeholders;
    for (const kvTextId& t : TextIds::ALL) ids[t.id] = t.placeholders;
    for (int bridges : {2, 3}) {
        for (int directions : {4, 8}) ids[LevelConfig(XY(5, 5), bridges, directions).GetNameKey()] = "";
    }
    for (int id = 0; id < PackTable::NB_PACKS; ++id) ids[PackTable::Get(id).nameKey] = "";
    for (int rule = HINT_RULE_NONE + 1; rule < HINT_RULE_COUNT; ++rule) ids[HintRuleTextId(EHintRule(rule))] = "";
    return ids;
}

const std::vector<int>& Offered() { return kvLoc::OfferedLanguages(); }

// The tags of a text as written ("<hint>", "</hint>", "<iconok>"), sorted: a translation may move
// them but must keep each one.
std::vector<std::string> Tags(const std::string& text) {
    std::vector<std::string> tags;
    for (size_t i = text.find('<'); i != std::string::npos; i = text.find('<', i + 1)) {
        const size_t end = text.find('>', i);
        if (end == std::string::npos) break;
        tags.push_back(text.substr(i, end - i + 1));
    }
    std::sort(tags.begin(), tags.end());
    return tags;
}

std::map<std::string, std::string> ReadColumn(int language) {
    std::map<std::string, std::string> texts;
    kvTextCSVParser parser(false);
    EXPECT_EQ(parser.Load(language, kTable.c_str(), texts), language) << "header of " << language;
    return texts;
}

// Why a text (after tag replacement) would be drawn wrongly by the rich label, or "" when it is
// fine: colour tags must alternate open/close (they do not nest), and no other tag may be left.
std::string ColourRunFault(const std::string& text) {
    bool open = false;
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string::npos) {
        const std::string rest = text.substr(i);
        if (rest.compare(0, 8, "<color=#") == 0) {
            if (rest.size() < 15 || rest[14] != '>' ||
                !std::all_of(rest.begin() + 8, rest.begin() + 14, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
                return "malformed colour tag at " + std::to_string(i);
            }
            if (open) return "colour run opened inside another at " + std::to_string(i);
            open = true;
            i += 15;
        } else if (rest.compare(0, 8, "</color>") == 0) {
            if (!open) return "closing tag without a run at " + std::to_string(i);
            open = false;
            i += 8;
        } else {
            return "unknown tag " + rest.substr(0, rest.find('>') + 1);
        }
    }
    return open ? "colour run left open" : "";
}

}  // namespace

TEST(GameTextsTest, PlaceholderSignatures) {
    const std::pair<const char*, const char*> cases[] = {
        {"no format", ""},          {"%d levels", "%d"},          {"%dx%d", "%d%d"},
        {"%1$s has %2$d", "%1$s%2$d"}, {"%2$d: %1$s", "%1$s%2$d"}, {"100%% at %5.1f", "%f"},
        {"%ld and %-3s", "%d%s"},   {"50 %", "error"},
        {"20 % off", "%o"},  // a space flag: printf would read an octal number here
        {"%1$s %d", "error"},
    };
    for (const auto& c : cases) EXPECT_EQ(Placeholders(c.first), c.second) << c.first;
}

TEST(GameTextsTest, TableParsesAsOneRowPerText) {
    std::string raw;
    ASSERT_TRUE(engine::FileUtils::Get().GetStringFromFile(kTable, raw)) << kTable;
    // An odd number of quotes leaves one open: the parser would then drop the end of the file.
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '"') % 2, 0);

    RowCollector collector;
    engine::LogCapture log;
    collector.Load(kTable);
    EXPECT_EQ(log.CountContaining("unterminated quote"), 0);
    ASSERT_FALSE(collector.rows.empty());
    // Each language in the column the localization reads it from (Norwegian and Danish have theirs,
    // unwritten, so that Polish sits where it is read).
    EXPECT_EQ(collector.rows[0].fields, (std::vector<std::string>{"note", "id", "en", "fr", "it", "de", "es", "pt", "ru",
                                                                  "ja", "zh", "ko", "nl", "tr", "no", "da", "pl"}));
    const size_t width = collector.rows[0].fields.size();
    std::set<std::string> seen;
    for (size_t r = 1; r < collector.rows.size(); ++r) {
        const Row& row = collector.rows[r];
        // A stray quote merges or splits rows: the field count or the id shows it.
        ASSERT_EQ(row.fields.size(), width) << "line " << row.line << ": " << row.fields[0];
        const std::string& id = row.fields[1];
        EXPECT_TRUE(!id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        })) << "line " << row.line << " id '" << id << "'";
        EXPECT_TRUE(seen.insert(id).second) << "id defined twice: " << id;
        for (int language : Offered()) {
            EXPECT_FALSE(row.fields[size_t(kvLoc::GetLanguageColumn(language))].empty())
                << id << " has no text in " << kvLoc::GetLanguageAsString(language);
        }
    }
}

TEST(GameTextsTest, EveryAskedIdIsTranslatedWithTheSamePlaceholdersAndTags) {
    const std::map<std::string, std::string> asked = AskedIds();
    std::map<int, std::map<std::string, std::string>> columns;
    {
        kvLoc loc;  // no replacements: placeholders and tags are compared on the texts as written
        for (int language : Offered()) columns[language] = ReadColumn(language);
    }
    std::map<std::string, std::string>& english = columns[kvLoc::LANGUAGE_ENGLISH];
    for (auto& column : columns) {
        const std::string code = kvLoc::GetLanguageAsString(column.first);
        std::map<std::string, std::string>& texts = column.second;
        for (const auto& entry : asked) {
            const std::string& id = entry.first;
            ASSERT_TRUE(texts.count(id)) << "missing id " << id << " (" << code << ")";
            EXPECT_FALSE(texts[id].empty()) << id << " (" << code << ")";
            EXPECT_EQ(Placeholders(texts[id]), entry.second) << id << " (" << code << "): " << texts[id];
        }
        for (const auto& text : texts) {
            EXPECT_EQ(Tags(text.second), Tags(english[text.first])) << text.first << " (" << code << "): " << text.second;
            EXPECT_EQ(Placeholders(text.second), Placeholders(english[text.first])) << text.first << " (" << code << ")";
        }
    }
    // The reverse keeps the id lists complete: a text nobody asks for is a missing id or a dead text.
    for (const auto& text : english) EXPECT_TRUE(asked.count(text.first)) << "no code asks for " << text.first;
}

TEST(GameTextsTest, TagsExpandToColourRunsInEveryLanguage) {
    kvLoc loc;
    GameTexts::AddLocReplacements(loc);
    EXPECT_EQ(loc.ParseLoc("<helper>a</helper><error>b</error><diag>"),
              "<color=#64ff64>a</color><color=#ff9696>b</color><color=#ffffff>\xE2\x83\x93</color>");
    for (int language : Offered()) {
        for (const auto& text : ReadColumn(language)) {
            EXPECT_EQ(ColourRunFault(text.second), "") << text.first << " (" << language << "): " << text.second;
        }
    }
}

// The main menu and the loading screen show the language's title pictures, in both densities.
TEST(GameTextsTest, EveryLanguageHasItsTitlePictures) {
    for (int language : Offered()) {
        const std::string code = kvLoc::GetLanguageAsString(language);
        for (const std::string folder : {"/", "/hd/"}) {
            for (const std::string stem : {"title_", "text_"}) {
                const std::string path = std::string(SPANWISE_RESOURCE_DIR) + folder + stem + code + ".png";
                EXPECT_TRUE(engine::FileUtils::Get().IsFileExist(path)) << path;
            }
        }
    }
}

TEST(GameTextsTest, VariantNamesComeFromTheLocalization) {
    const LevelConfig extreme(XY(5, 5), 3, 8);
    GameTexts::InstallTextLookup();
    {
        kvLoc loc;
        loc._texts = ReadColumn(kvLoc::LANGUAGE_FRENCH);
        EXPECT_EQ(extreme.GetName(), "Extrême");
        EXPECT_EQ(LevelConfig(XY(5, 5), 2, 4).GetName(), "Classique");
    }
    // Without a localization the key shows, rather than a dangling lookup.
    EXPECT_EQ(LevelConfig(XY(5, 5), 3, 4).GetName(), "MoreBridges");
    LevelConfig::SetTextLookup(nullptr);
}

TEST(GameTextsTest, FormatIntsFillsOnlyTheCountPlaceholders) {
    struct Case {
        const char* text;
        std::initializer_list<int> values;
        const char* expected;
    };
    const Case cases[] = {
        {"from %dx%d\nto %dx%d", {6, 7, 10, 12}, "from 6x7\nto 10x12"},
        {"de %dx%d", {12, 15}, "de 12x15"},
        {"%d%% done", {40}, "40% done"},
        {"%s and %n stay", {1}, "%s and %n stay"},
        {"%d then %d", {3}, "3 then %d"},
        {"trailing %", {1}, "trailing %"},
        {"", {1, 2}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GameTexts::FormatInts(c.text, c.values), c.expected) << c.text;
}
