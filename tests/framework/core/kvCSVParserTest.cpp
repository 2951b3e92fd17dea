/*
 * Feeds text to kvCSVParser and compares the rows it reports with the expected fields. Collector
 * receives the rows through ReadLine and stores them, while the free Parse function wraps one
 * Collector per text, so no rows carry over between cases. Most texts are in memory; Load is used
 * for a missing file and a sample file. Errors are observed through a LogCapture that must be
 * alive while the parser runs.
 */
#include "framework/core/kvCSVParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tests/support/LogCapture.h"

namespace {

using Lines = std::vector<std::vector<std::string>>;

class Collector : public kvCSVParser {
public:
    void ReadLine(int lineIndex, std::vector<std::string>& fields) override {
        // The index must equal the number of rows stored so far: it starts at 0 and grows by one
        // per row, blank rows included.
        EXPECT_EQ(lineIndex, static_cast<int>(lines.size()));
        lines.push_back(fields);
    }
    void Parse(const std::string& text) { _Load(text); }
    Lines lines;
};

Lines Parse(const std::string& text) {
    Collector c;
    c.Parse(text);
    return c.lines;
}

TEST(kvCSVParser, Table) {
    struct Case {
        const char* name;
        // A std::string rather than a char pointer, so that the cases with an explicit length can
        // carry a NUL inside the text.
        std::string text;
        Lines expected;
    };
    const Case cases[] = {
        {"simple", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"final line feed gives no extra line", "a,b\n", {{"a", "b"}}},
        {"empty text", "", {}},
        {"lone line feed", "\n", {{""}}},
        {"empty middle line", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"two final line feeds", "a\n\n", {{"a"}, {""}}},
        {"trailing comma", "a,\n", {{"a", ""}}},
        {"single comma at the end", ",", {{"", ""}}},
        {"quoted comma", "\"x,y\",z", {{"x,y", "z"}}},
        {"doubled quote", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        {"quotes mid field only toggle", "ab\"cd\"ef", {{"abcdef"}}},
        {"quoted line feed", "\"1\n2\",3\n4", {{"1\n2", "3"}, {"4"}}},
        {"CR LF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"CR inside quotes dropped", "\"a\r\nb\"", {{"a\nb"}}},
        {"open quote loses the last line", "a\n\"b,c", {{"a"}}},
        {"empty quoted field", "\"\",x", {{"", "x"}}},
        {"quote pair then text", "\"\"x", {{"x"}}},
        {"field cut at NUL", std::string("ab\0cd,e", 7), {{"ab", "e"}}},
        {"NUL alone", std::string("\0", 1), {}},
        {"level line", "0,0,2,0,1,0,0,0,2,2\n", {{"0", "0", "2", "0", "1", "0", "0", "0", "2", "2"}}},
    };
    engine::LogCapture log;  // the open quote is logged; its line is checked below
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.name;
}

TEST(kvCSVParser, CrLfAndLfGiveTheSameFields) {
    const std::string lf = "id,en,fr\nhello,\"Hello, you\",Salut\n\nbye,Bye,\"Au \"\"revoir\"\"\"\n";
    std::string crlf;
    for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(Parse(lf), Parse(crlf));
    // The four rows are the header, hello, the blank row and bye; the final line feed adds none.
    EXPECT_EQ(Parse(lf).size(), 4u);
}

TEST(kvCSVParser, LongFieldsAreKeptWhole) {
    const std::string longField(5000, 'x');
    // The same 5000 characters go through both the unquoted and the quoted path, and the row after
    // them shows that parsing resumes correctly.
    Lines lines = Parse("a," + longField + ",\"" + longField + "\"\nb");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][1], longField);
    EXPECT_EQ(lines[0][2], longField);
    EXPECT_EQ(lines[1], (std::vector<std::string>{"b"}));
}

TEST(kvCSVParser, MissingFileIsLoggedAndGivesNoLine) {
    engine::LogCapture log;
    Collector c;
    c.Load("no/such/file.csv");
    EXPECT_TRUE(c.lines.empty());
    EXPECT_EQ(log.Count("could not load CSV file no/such/file.csv"), 1);
}

TEST(kvCSVParser, StrayQuoteIsLoggedWithTheLineItOpenedOn) {
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"a,b\nc,\"d\ne,f\ng\n", "unterminated quote from line 2 of text"},
        {"\"x\ny\"\n\"z\"\"\n1\n", "unterminated quote from line 3 of text"},  // after a quoted line feed
        {"\"", "unterminated quote from line 1 of text"},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        Parse(c.text);
        EXPECT_EQ(log.Count(c.message), 1) << c.text;
        EXPECT_EQ(log.Entries().size(), 1u) << c.text;
        // EXPECT_EQ does not stop the test, so the guard keeps an empty log from being indexed.
        if (!log.Entries().empty()) {
            EXPECT_EQ(log.Entries()[0].level, engine::LogLevel::Error);
        }
    }
    engine::LogCapture log;
    Parse("\"closed\",\"quotes\"\n");
    EXPECT_TRUE(log.Entries().empty());
}

TEST(kvCSVParser, LoadsAResourceFile) {
    // A full path is used as it stands; CR LF line ends and a quoted comma.
    Collector c;
    c.Load(std::string(SPANWISE_TEST_DATA_DIR) + "/framework/core/sample.csv");
    EXPECT_EQ(c.lines, (Lines{{"id", "text"}, {"one", "a, b"}, {"two", ""}}));
}

}  // namespace
