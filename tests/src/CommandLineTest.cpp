// The command line: its one table makes the parser, the usage line and --help agree.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "src/CommandLine.h"

namespace {

using CommandLine::EReader;
using CommandLine::Option;
using CommandLine::Options;

// Takes `args` by value because the program name has to go in front, where Parse expects argv[0].
// The insertion comes before the pointers are taken, since it moves the strings and would leave
// earlier pointers dangling. An empty argument still becomes a valid, empty C string.
bool ParseArgs(std::vector<std::string> args, Options& options) {
    args.insert(args.begin(), "spanwise");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    return CommandLine::Parse(int(argv.size()), argv.data(), options);
}

// A good value for each argument name of the table.
std::string SampleValue(const Option& option) {
    // Keyed by the argument's name as the table spells it, so options that share a name share a
    // sample. An argument name absent here yields an empty value, so a new one in the table needs
    // an entry.
    static const std::map<std::string, std::string> samples = {
        {"N", "3"},        {"WxH", "10x20"},  {"L,T,R,B", "1,2,3,4"}, {"PACK:LEVEL", "17:59"},
        {"CODE", "NoFill"}, {"SECONDS", "0.5"}, {"DIR", "/tmp/cloud"},  {"MS", "5"},
        {"ok|fail|cancel", "cancel"}, {"FILE", "journey.txt"}, {"ID", "3x3m2:2a2c2a2"},
    };
    // These two go by option name, ahead of the shared samples. --online needs a file that exists:
    // a missing one is refused, as the last test checks.
    if (std::string(option.name) == "--online") return SPANWISE_TEST_DATA_DIR "/online/ads-nofill.json";
    if (std::string(option.name) == "--screenshot") return "frame.png";
    auto it = samples.find(option.argument);
    return it != samples.end() ? it->second : "";
}

TEST(CommandLineTest, HelpAndUsageListEveryOptionOfTheTableInTheManualPagesForm) {
    const std::string help = CommandLine::Help(), usage = CommandLine::Usage();
    std::map<std::string, std::string> lines;  // term -> text, as the manual page's writer splits them
    std::istringstream in(help);
    // `padded` wants at least two spaces between term and text; `full` takes a two-word term with
    // a single space after it. A term is at most two words, so "-h, --help" and "--frames N" both
    // fit. The text is group 3 in `padded`, because group 2 is the optional second word, and group
    // 2 in `full`.
    const std::regex padded("^  ([^ ]+( [^ ]+)?)  +([^ ].*)$"), full("^  ([^ ]+ [^ ]+) ([^ ].*)$");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, padded)) {
            lines[m[1]] = m[3];
        } else if (std::regex_match(line, m, full)) {
            lines[m[1]] = m[2];
        }
    }
    for (const Option& option : CommandLine::Table()) {
        SCOPED_TRACE(option.name);
        std::string term = option.alias != nullptr ? std::string(option.alias) + ", " + option.name : option.name;
        if (option.argument != nullptr) term += std::string(" ") + option.argument;
        // Asserted before the lookup below, since operator[] would insert an empty text for a
        // missing term.
        ASSERT_EQ(lines.count(term), 1u) << help;
        EXPECT_EQ(lines[term], option.help);
        std::string bracketed = std::string(option.name) + (option.argument ? std::string(" ") + option.argument : "");
        if (std::string(option.name) != "--autoplay") {
            // The closing bracket makes the match cover the whole argument name, not just the
            // beginning of a longer one.
            EXPECT_NE(usage.find(bracketed + "]"), std::string::npos) << usage;
        }
    }
    EXPECT_NE(help.find("online stand-ins (to reach every path of the ads and the cloud by hand):\n"), std::string::npos);
    EXPECT_NE(help.find("SPANWISE_DATA_DIR"), std::string::npos);
}

TEST(CommandLineTest, ParserTakesEveryOptionOfTheGameAndTheOnlineStandInsAndNoOther) {
    for (const Option& option : CommandLine::Table()) {
        SCOPED_TRACE(option.name);
        std::vector<std::string> args = {option.name};
        if (option.argument != nullptr) args.push_back(SampleValue(option));
        Options options;
        // The autoplay's options are its parser's; the info options are answered before parsing.
        EXPECT_EQ(ParseArgs(args, options), option.reader != EReader::AUTOPLAY);
    }
    Options options;
    EXPECT_FALSE(ParseArgs({"--bogus"}, options));
    EXPECT_EQ(CommandLine::Find("-h"), CommandLine::Find("--help"));
}

TEST(CommandLineTest, GameOptionsReadTheirValuesAndRefuseBadOnes) {
    Options o;
    // All options go through one call, so this also shows that none of them swallows its
    // neighbour's value.
    ASSERT_TRUE(ParseArgs({"--headless", "--frames", "12", "--size", "300x400", "--safe-insets", "1,2,3,4.5",
                           "--level", "3:7", "--instant", "--screenshot", "a.png", "--bench-frames", "9",
                           "--script", "journey.txt", "--ui-dump", "scene.json", "--puzzle", "3x3m2:2a2c2a2"},
                          o));
    // The ID's puzzle, with its one solution: the ring of four 2s.
    EXPECT_TRUE(o.puzzleGiven);
    EXPECT_EQ(o.puzzleConfig.size, XY(3, 3));
    EXPECT_EQ(o.puzzleConfig.maxBridges, 2);
    EXPECT_EQ(o.puzzleSolution.size(), 20u);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 12);
    EXPECT_TRUE(o.sizeGiven);
    EXPECT_EQ(o.width, 300);
    EXPECT_EQ(o.height, 400);
    EXPECT_FLOAT_EQ(o.insets[3], 4.5f);
    EXPECT_EQ(o.levelPack, 3);
    EXPECT_EQ(o.level, 7);
    EXPECT_TRUE(o.instant);
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.benchFrames, 9);
    EXPECT_EQ(o.script, "journey.txt");
    EXPECT_EQ(o.uiDump, "scene.json");

    // Packs and levels count from 0: 17:59 is accepted above, while 18:0 and 17:60 each go one
    // past an end. In the last puzzle each corner needs 3 bridges from two sides that hold at most
    // 2, so the sides alternate 1, 2, 1, 2 or 2, 1, 2, 1: two solutions, where the ring of 2s has
    // one.
    const std::vector<std::vector<std::string>> refused = {
        {"--frames", "many"}, {"--frames"},          {"--frames", "-1"},      {"--size", "0x5"},
        {"--size", "5x5x"},   {"--screenshot", ""},   {"--bench-frames", "0"}, {"--safe-insets", "1,2,3"},
        {"--level", "18:0"},  {"--level", "17:60"},   {"--level", "3"},        {"--ads-fail", "Sometimes"},
        {"--ads-delay", "-1"}, {"--cloud-sign-in", "maybe"}, {"--online", "no-such-file.json"},
        {"--packs", "1-2"},   {"--puzzle", "7x7m2"}, {"--puzzle", "3x3m2:3a3c3a3"},
    };
    for (const std::vector<std::string>& args : refused) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        // Fresh for each case, so nothing read from an earlier one can affect the result.
        Options options;
        EXPECT_FALSE(ParseArgs(args, options));
    }
}

}  // namespace
