#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/FreshStart.h"
#include "engine/render/BMFont.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/actions/Scheduler.h"
#include "engine/render/TextureCache.h"
#include "framework/core/kvContentLoader.h"
#include "framework/core/kvLoc.h"
#include "framework/ui/kvUI.h"
#include "tests/engine/AssetTestUtil.h"
#include "tests/support/LogCapture.h"

namespace {

// The popup button sets are built from the texts once they are read.
class CountingUI : public kvUI {
public:
    void SetupButtonsDef() override { ++calls; }
    int calls = 0;
};

// Columns 2 and 3 are English and French, as in the game's table.
const char* TABLE =
    "comment,id,en,fr\n"
    ",hello,Hello,Bonjour\n"
    ",Hello,Upper,Majuscule\n"
    ",hint,Tap <iconhint> for a <hint>hint</hint>,Touchez <iconhint> pour un <hint>indice</hint>\n"
    ",twice,first,premier\n"
    ",twice,second,second\n"
    ",quoted,\"Yes, \"\"really\"\"\",\"Oui, \"\"vraiment\"\"\"\n"
    ",onlyenglish,English only\n"
    ",,no id,pas d'id\n"
    "lonely\n";

std::string Font(const std::string& page, bool withRefIcon) {
    std::string text =
        "info face=\"Test\" size=32 bold=0 italic=0 charset=\"\" unicode=1\n"
        "common lineHeight=40 base=30 scaleW=16 scaleH=16 pages=1 packed=0\n"
        "page id=0 file=\"" + page + "\"\n"
        "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=12 page=0 chnl=15\n";
    if (withRefIcon) {
        text += "char id=128 x=4 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=48 page=0 chnl=15\n";
    }
    return text;
}

class LocTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = testutil::MakeTempDir("loc");
        testutil::UseResourceRoot(_dir);
        engine::TextureCache::Get().SetScheduler(&_scheduler);
        testutil::WriteText(_dir + "loc/loc.csv", TABLE);
        WriteFont("fonts/eu", true);
        WriteFont("numbers", false);
    }
    void TearDown() override {
        // Posted to this test's scheduler, which the fresh start does not run.
        engine::TextureCache::Get().WaitForAsyncDecodes();
        _scheduler.Update(0);
        engine::FreshStart();
    }
    void WriteFont(const std::string& base, bool withRefIcon) {
        std::string name = base.substr(base.find_last_of('/') + 1);
        testutil::WriteText(_dir + base + ".fnt", Font(name + "_0.png", withRefIcon));
        testutil::WritePng(_dir + base + "_0.png", 16, 16, 255, 255, 255);
    }
    // Runs the localization as the loader does, one step per frame; returns the frames taken.
    int LoadAll(kvLoc& loc) {
        kvContentLoader loader;
        loader.AddToLoad(&loc);
        loader.SetInited();
        int frames = 0;
        while (!loader.IsFinished() && frames < 100) {
            engine::TextureCache::Get().WaitForAsyncDecodes();
            _scheduler.Update(1.0f / 60.0f);
            loader.Update(1.0f / 60.0f);
            ++frames;
        }
        return frames;
    }

    engine::Scheduler _scheduler;
    std::string _dir;
};

}  // namespace

TEST_F(LocTest, LanguageChoiceFallsBackToEnglish) {
    kvLoc loc;
    struct Case {
        int device;
        int expected;
    };
    // German and French are offered, with their font present; Chinese is offered but its font is
    // missing here; Arabic is not offered.
    for (Case c : {Case{kvLoc::LanguageFromDeviceCode("de_DE.UTF-8"), 4}, Case{1, 0}, Case{2, 2}, Case{12, 0},
                   Case{99, 0}}) {
        loc.SetLanguage(c.device);
        EXPECT_EQ(loc.GetLanguage(), c.expected) << c.device;
    }
    WriteFont("fonts/zh", true);
    loc.SetLanguage(1);
    EXPECT_EQ(loc.GetLanguage(), 1);
    // French without its font runs in English.
    engine::FileUtils::Get().RemoveFile(_dir + "fonts/eu.fnt");
    loc.SetLanguage(2);
    EXPECT_EQ(loc.GetLanguage(), 0);
}

// The languages of the game, English first, each with its own table column; the device's locale
// picks one (LC_ALL before LC_MESSAGES before LANG).
TEST_F(LocTest, OfferedLanguagesAndTheDeviceLocale) {
    kvLoc loc;
    std::vector<std::string> codes, fonts;
    std::map<int, int> columns;
    for (int language : loc._languages) {
        codes.push_back(kvLoc::GetLanguageAsString(language));
        fonts.push_back(kvLoc::GetLanguageFont(language));
        EXPECT_EQ(kvLoc::GetLanguageAsType(codes.back()), language);
        EXPECT_TRUE(columns.emplace(kvLoc::GetLanguageColumn(language), language).second) << codes.back();
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "fr", "de", "es", "it", "pt", "nl", "pl", "ru", "tr", "ja", "zh", "ko"}));
    EXPECT_EQ(fonts[7], "fonts/nd.fnt");
    EXPECT_EQ(fonts[8], "fonts/ru.fnt");
    EXPECT_EQ(fonts[9], "fonts/tr.fnt");
    EXPECT_EQ(fonts[10], "fonts/ja.fnt");

    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? value : "", value != nullptr});
    }
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        int expected;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", 4},
        {"", "ja_JP.UTF-8", "ru_RU.UTF-8", 9},
        {"", "", "ko_KR.UTF-8", 8},
        {"", "", "pt_BR.UTF-8", 11},
        {"", "", "C.UTF-8", 0},
        {"", "", "", 0},
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.all, 1);
        setenv("LC_MESSAGES", c.messages, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(kvLoc::GetDeviceLanguage(), c.expected) << c.all << "/" << c.messages << "/" << c.lang;
    }
    for (const Saved& s : saved) {
        if (s.set) {
            setenv(s.name, s.value.c_str(), 1);
        } else {
            unsetenv(s.name);
        }
    }
}

TEST_F(LocTest, LanguageNotSetIsLogged) {
    engine::LogCapture log;
    kvLoc loc;
    EXPECT_EQ(loc.GetLanguage(), 0);
    EXPECT_TRUE(log.Contains("language not set"));
}

TEST_F(LocTest, CodesAndFonts) {
    EXPECT_EQ(kvLoc::GetLanguageAsString(2), "fr");
    EXPECT_EQ(kvLoc::GetLanguageAsString(12), "en");  // Arabic has no column
    EXPECT_EQ(kvLoc::GetLanguageAsType("no"), 13);
    EXPECT_EQ(kvLoc::GetLanguageAsType("xx"), 0);
    EXPECT_EQ(kvLoc::GetLanguageFont(20), "fonts/nd.fnt");
    EXPECT_EQ(kvLoc::GetLanguageFont(12), "fonts/eu.fnt");
    EXPECT_EQ(kvLoc::LanguageFromDeviceCode("nb"), 13);
    EXPECT_EQ(kvLoc::LanguageFromDeviceCode("sv"), 0);
}

TEST_F(LocTest, FrenchTableLoadsWithReplacementsAndFonts) {
    kvLoc loc;
    loc.SetLanguage(2);
    EXPECT_EQ(loc.AddSecondaryFont("numbers.fnt"), 1);
    loc.AddReplacement("<hint>", "<color=#19aeff>", false);
    loc.AddReplacement("</hint>", "</color>", false);
    loc.AddReplacement("<iconhint>", kvLoc::HexCodePointToUTF8(0x89), true);
    CountingUI ui;
    engine::LogCapture log;
    int frames = LoadAll(loc);
    EXPECT_TRUE(loc.IsLoaded());
    EXPECT_EQ(ui.calls, 1);
    EXPECT_EQ(log.CountContaining("could not"), 0);
    // Tables, then for each of the two fonts: request, wait, build.
    EXPECT_LE(frames, 10);
    EXPECT_EQ(loc.GetLanguage(), 2);
    EXPECT_EQ(loc.GetFontFiles()[0], "fonts/eu.fnt");
    EXPECT_STREQ(loc.GetText("hello"), "Bonjour");
    EXPECT_STREQ(loc.GetText("Hello"), "Majuscule");  // ids are case-sensitive
    EXPECT_STREQ(loc.GetText("twice"), "second");     // the later line wins
    EXPECT_STREQ(loc.GetText("quoted"), "Oui, \"vraiment\"");
    EXPECT_STREQ(loc.GetText("onlyenglish"), "");     // no French column on that line
    EXPECT_STREQ(loc.GetText("hint"),
                 "Touchez <color=#ffffff>\xC2\x89</color> pour un <color=#19aeff>indice</color>");
    EXPECT_EQ(loc.GetLetterWidth(128), 48.0f);
    EXPECT_EQ(loc.GetLetterWidth('A', "numbers.fnt"), 12.0f);
    EXPECT_TRUE(engine::BMFontCache::Get().IsLoaded("numbers.fnt"));
    // Loading has begun: late additions and language changes are logged but still taken.
    loc.SetLanguage(0);
    EXPECT_TRUE(log.Contains("too late to change language"));
    EXPECT_EQ(loc.AddSecondaryFont("numbers"), 2);
    EXPECT_EQ(loc.GetFontFiles()[2], "fonts/numbers.fnt");
    EXPECT_EQ(log.Count("must be called before loading"), 1);
    loc.Unload();
    EXPECT_EQ(loc._loadStep, 0);
    EXPECT_STREQ(loc.GetText("hello"), "Bonjour");  // texts stay
}

TEST_F(LocTest, HeaderMismatchAndShortHeaderReadEnglish) {
    for (const char* header : {"comment,id,en,de\n", "comment,id,en\n"}) {
        std::map<std::string, std::string> texts;
        testutil::WriteText(_dir + "loc/other.csv", std::string(header) + ",hello,Hello,Hallo\n");
        kvTextCSVParser parser(false);
        EXPECT_EQ(parser.Load(2, "loc/other.csv", texts), 0) << header;
        EXPECT_EQ(texts["hello"], "Hello");
    }
    // The whole localization follows: its language and font become English's.
    testutil::WriteText(_dir + "loc/loc.csv", "c,id,en,es\n,hello,Hello,Hola\n");
    kvLoc loc;
    loc.SetLanguage(2);
    LoadAll(loc);
    EXPECT_EQ(loc.GetLanguage(), 0);
    EXPECT_STREQ(loc.GetText("hello"), "Hello");
}

TEST_F(LocTest, SecondaryTableReplacesTexts) {
    testutil::WriteText(_dir + "loc/extra.csv", "c,id,en,fr\n,hello,Hi,Salut\n,new,New,Nouveau\n");
    kvLoc loc;
    loc.SetLanguage(0);
    loc.AddSecondaryCSV("loc/extra.csv");
    loc.AddSecondaryCSV("loc/missing.csv");
    engine::LogCapture log;
    LoadAll(loc);
    EXPECT_TRUE(loc.IsLoaded());
    EXPECT_TRUE(log.Contains("could not load CSV file loc/missing.csv"));
    EXPECT_STREQ(loc.GetText("hello"), "Hi");
    EXPECT_STREQ(loc.GetText("new"), "New");
    EXPECT_STREQ(loc.GetText("twice"), "second");
}

TEST_F(LocTest, UnknownIdsAreLoggedEachTime) {
    kvLoc loc;
    engine::LogCapture log;
    const char* first = loc.GetText("nope");
    EXPECT_STREQ(first, "--UNKNOWN ID--");
    EXPECT_EQ(loc.GetText(std::string("nope")), first);
    EXPECT_STREQ(loc.GetText(nullptr), "--UNKNOWN ID--");
    EXPECT_EQ(log.Count("unknown id nope"), 2);
}

TEST_F(LocTest, ReplacementsRunInTagOrder) {
    kvLoc loc;
    // "<a>" sorts before "<b>": the text of "<b>" holding "<a>" is not expanded again, while the
    // text of "<a>" holding "<b>" is.
    loc.AddReplacement("<b>", "[<a>]", false);
    loc.AddReplacement("<a>", "(<c>)", false);
    loc.AddReplacement("<c>", "c", false);
    EXPECT_EQ(loc.ParseLoc("<a> <b>"), "(c) [<a>]");
    // A replacement holding its own tag is skipped.
    loc.AddReplacement("<d>", "<d>!", false);
    EXPECT_EQ(loc.ParseLoc("<d>"), "<d>");
    loc.AddReplacement("<icon>", "*", true);
    EXPECT_EQ(loc.ParseLoc("<icon><icon>"), "<color=#ffffff>*</color><color=#ffffff>*</color>");
}

TEST_F(LocTest, BrokenTablesGiveWhatTheyCan) {
    struct Case {
        std::string text;
        std::map<std::string, std::string> expected;
    };
    const Case cases[] = {
        // A quote left open swallows the rest of the file, which is then dropped.
        {"c,id,en\n,a,A\n,b,\"B\n,c,C\n", {{"a", "A"}}},
        // Missing columns: short lines give empty texts, lines without an id are skipped.
        {"c,id,en\n,a\n,,B\nc\n", {{"a", ""}}},
        // An unknown header reads the English column.
        {"x,y,z\n,a,A\n", {{"a", "A"}}},
        {"", {}},
        {std::string("c,id,en\n,a,A\0B\n", 15), {{"a", "A"}}},
    };
    engine::LogCapture log;  // the open quote is logged; the CSV reader's test checks the line
    for (const Case& c : cases) {
        testutil::WriteText(_dir + "loc/broken.csv", c.text);
        std::map<std::string, std::string> texts;
        kvTextCSVParser parser(false);
        parser.Load(0, "loc/broken.csv", texts);
        EXPECT_EQ(texts, c.expected) << c.text.c_str();
    }
}

// An empty table shows the unknown-id marker on every button: the file is named once.
TEST_F(LocTest, AnEmptyTableIsNamedInOneWarning) {
    for (const char* text : {"", "c,id,en\n"}) {
        testutil::WriteText(_dir + "loc/loc.csv", text);
        kvLoc loc;
        engine::LogCapture log;
        LoadAll(loc);
        EXPECT_TRUE(loc.IsLoaded());
        EXPECT_EQ(log.Count("no texts in loc/loc.csv"), 1) << text;
        EXPECT_EQ(log.Entries().size(), 1u) << text;
    }
}

TEST_F(LocTest, BadFontsAreLoggedAndSkipped) {
    // Font 1 is damaged (no common line), font 2 missing; the glyph-less font gives width 0.
    testutil::WriteText(_dir + "numbers.fnt", "info face=\"x\"\nchar id=abc x=1\n");
    kvLoc loc;
    loc.SetLanguage(0);
    loc.AddSecondaryFont("numbers.fnt");
    loc.AddSecondaryFont("missing");
    engine::LogCapture log;
    LoadAll(loc);
    EXPECT_TRUE(loc.IsLoaded());
    EXPECT_TRUE(log.Contains("could not load 1"));
    EXPECT_TRUE(log.Contains("could not load 2"));
    EXPECT_FALSE(log.Contains("could not load 0"));
    EXPECT_EQ(loc.GetLetterWidth(128, "numbers.fnt"), 0.0f);
    EXPECT_EQ(loc.GetLetterWidth(0x20CB), 0.0f);
    EXPECT_EQ(log.Count("could not find letter width, make sure you put the ref icon in the font"), 2);
}

TEST(LocUtf8Test, CodePointsUpToFFFF) {
    EXPECT_EQ(kvLoc::HexCodePointToUTF8(0x41), "A");
    EXPECT_EQ(kvLoc::HexCodePointToUTF8(0x80), "\xC2\x80");
    EXPECT_EQ(kvLoc::HexCodePointToUTF8(0x7FF), "\xDF\xBF");
    EXPECT_EQ(kvLoc::HexCodePointToUTF8(0x20CB), "\xE2\x83\x8B");
    EXPECT_EQ(kvLoc::HexCodePointToUTF8(0xFFFF), "\xEF\xBF\xBF");
    engine::LogCapture log;
    EXPECT_EQ(kvLoc::HexCodePointToUTF8(0x10000), "");
    EXPECT_TRUE(log.Contains("unsupported utf8 caracter"));
}

TEST(LocSingletonTest, SecondLocTakesOver) {
    engine::LogCapture log;
    kvLoc first;
    {
        kvLoc second;
        EXPECT_TRUE(log.Contains("already existing singleton"));
        EXPECT_EQ(kvLoc::Get, &second);
    }
    EXPECT_EQ(kvLoc::Get, nullptr);
    EXPECT_TRUE(first._permanent);
    EXPECT_EQ(first.GetNbLoadSteps(), 15);
}
