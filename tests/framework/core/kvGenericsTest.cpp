/*
 * Exercises the helpers of kvGenerics: file loading and saving with scrambling and compression,
 * text replacement and splitting, tag removal, hex, JSON merging, base64, the singleton pointer
 * and the clock. File tests run in a temporary folder set up by the GenericsFiles fixture, and the
 * others work on memory. Most tests walk a table of cases and print the input on failure. Helpers
 * such as Deflate, Kvz and NaiveReplace build inputs or expected results independently of the code
 * being tested. Tests that change process-wide state, such as kvGenerics::Get or TZ, put it back
 * at the end.
 */
#include "framework/core/kvGenerics.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "TestFolders.h"
#include "tests/support/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A fresh folder that is both the writable folder and the only search path.
class GenericsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test writes files
        // without its folder.
        ASSERT_TRUE(_folder.Made());
        auto& fu = engine::FileUtils::Get();
        fu.SetWritablePath(_dir);
        fu.CreateDirectories(_dir + "hd");
        // The order matters: "hd/" is searched before the folder itself, which the search path
        // test relies on.
        fu.SetSearchPaths({_dir + "hd/", _dir});
    }
    ScopedFilePaths _paths;
    ScopedTempFolder _folder{"spanwise-generics"};
    // Initialised from _folder, so it must stay declared after it. Names are appended without a
    // separator, so the path has to end in a slash.
    std::string _dir = _folder.Path();
};

Bytes Sample(size_t n) {
    Bytes b(n);
    // The cast keeps the low byte. Because 7 is odd, the values run through all 256 bytes before
    // repeating.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

TEST_F(GenericsFiles, ScrambledRoundTripAndRawBytes) {
    // 700 bytes make the one-byte key wrap twice, at positions 256 and 512.
    const Bytes data = Sample(700);
    ASSERT_TRUE(kvGenerics::SaveFile("s.bin", data, FILEFORMAT_SCRAMBLED));
    Bytes back;
    ASSERT_TRUE(kvGenerics::LoadFile("s.bin", back, FILEFORMAT_SCRAMBLED));
    EXPECT_EQ(back, data);

    Bytes raw;
    ASSERT_TRUE(kvGenerics::LoadFile("s.bin", raw, FILEFORMAT_PLAIN));
    ASSERT_EQ(raw.size(), data.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // The stored byte is the data XORed with the low byte of position plus SCRAMBLE_START.
        // Reading the file back as plain exposes it, which pins the on-disk format and not just
        // the round trip.
        ASSERT_EQ(raw[i], uint8_t(data[i] ^ uint8_t(i + kvGenerics::SCRAMBLE_START))) << i;
    }
    // The key runs over the whole buffer: zeros scramble to the same byte every 256 positions.
    ASSERT_TRUE(kvGenerics::SaveFile("z.bin", Bytes(600, 0), FILEFORMAT_SCRAMBLED));
    ASSERT_TRUE(kvGenerics::LoadFile("z.bin", raw, FILEFORMAT_PLAIN));
    EXPECT_EQ(raw[0], kvGenerics::SCRAMBLE_START);
    // Positions 3 and 259, like 300 and 556, lie 256 apart and so share a key byte.
    EXPECT_EQ(raw[3], raw[259]);
    EXPECT_EQ(raw[300], raw[556]);
    EXPECT_NE(raw[0], raw[1]);
}

TEST_F(GenericsFiles, TextOverloadsAndSearchPaths) {
    ASSERT_TRUE(kvGenerics::SaveFile("t.txt", std::string("plain\ntext"), FILEFORMAT_PLAIN));
    std::string text;
    ASSERT_TRUE(kvGenerics::LoadFile("t.txt", text, FILEFORMAT_PLAIN));
    EXPECT_EQ(text, "plain\ntext");
    // The "hd/" copy comes first in the search paths; a full path is used unchanged.
    ASSERT_TRUE(kvGenerics::SaveFile(_dir + "hd/t.txt", std::string("hd"), FILEFORMAT_PLAIN));
    ASSERT_TRUE(kvGenerics::LoadFile("t.txt", text, FILEFORMAT_PLAIN));
    EXPECT_EQ(text, "hd");
    ASSERT_TRUE(kvGenerics::LoadFile(_dir + "t.txt", text, FILEFORMAT_PLAIN));
    EXPECT_EQ(text, "plain\ntext");
}

TEST_F(GenericsFiles, FailuresLeaveOutputAlone) {
    engine::LogCapture log;
    // Both outputs start with known content, so a failed load that cleared or partly filled them
    // would be noticed below.
    std::string text = "keep";
    Bytes bytes = {1, 2, 3};
    EXPECT_FALSE(kvGenerics::LoadFile("missing", text, FILEFORMAT_PLAIN));
    EXPECT_FALSE(kvGenerics::LoadFile("missing", bytes, FILEFORMAT_SCRAMBLED));
    // Written as plain, so the KVZ load finds the file but fails while decoding it, unlike the
    // missing file above.
    ASSERT_TRUE(kvGenerics::SaveFile("junk.kvz", std::string("not a zlib stream"), FILEFORMAT_PLAIN));
    EXPECT_FALSE(kvGenerics::LoadFile("junk.kvz", text, FILEFORMAT_KVZ));
    EXPECT_FALSE(kvGenerics::LoadFile("junk.kvz", bytes, FILEFORMAT_KVZ));
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(bytes, (Bytes{1, 2, 3}));

    EXPECT_FALSE(kvGenerics::SaveFile("w.kvz", Bytes{1, 2}, FILEFORMAT_KVZ));
    EXPECT_FALSE(kvGenerics::SaveFile("w.kvz", std::string("x"), FILEFORMAT_KVZ));
    EXPECT_EQ(log.Count("KVZ Not supported for writing"), 2);
    // The refusal must come before the file is opened, or an empty w.kvz would be left behind.
    EXPECT_FALSE(engine::FileUtils::Get().IsFileExist(_dir + "w.kvz"));
    // SaveFile does not create missing parent folders; it reports failure.
    EXPECT_FALSE(kvGenerics::SaveFile(_dir + "no/such/folder/f", std::string("x"), FILEFORMAT_PLAIN));
}

// Compresses in one call. windowBits also picks the container: 15 gives a zlib header, and adding
// 16 gives a gzip header.
Bytes Deflate(const Bytes& in, int windowBits) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Z_FINISH returns Z_STREAM_END only if the whole result fits, so the buffer is sized for the
    // worst case and trimmed to total_out afterwards.
    Bytes out(deflateBound(&zs, in.size()) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Builds KVZ data: compress first, then scramble. DecodeKV has to undo the steps in the opposite
// order.
Bytes Kvz(const Bytes& plain, int windowBits = 15) {
    Bytes z = Deflate(plain, windowBits);
    kvGenerics::DecodeKV(z, FILEFORMAT_SCRAMBLED);  // the XOR is its own inverse
    return z;
}

TEST(DecodeKV, InflatesZlibAndGzipAndRejectsTheRest) {
    Bytes big;
    // The pattern is 12 characters long, so i % 12 does not reach the terminating NUL. Such
    // repetitive text shrinks greatly, which forces the decoder to produce far more output than it
    // was given.
    for (int i = 0; i < 100000; ++i) big.push_back(static_cast<uint8_t>("level,1,2,3\n"[i % 12]));
    for (int bits : {15, 15 + 16}) {
        Bytes data = Kvz(big, bits);
        ASSERT_TRUE(kvGenerics::DecodeKV(data, FILEFORMAT_KVZ)) << bits;
        EXPECT_EQ(data, big);
    }
    struct Case {
        const char* name;
        Bytes data;
    };
    Bytes truncated = Kvz(big);
    truncated.resize(truncated.size() / 2);
    Bytes unscrambled = Deflate(big, 15);
    // A well-formed stream that inflates to zero bytes is refused as well, just like damaged data.
    const Case bad[] = {
        {"empty buffer", {}},
        {"empty stream", Kvz({})},
        {"truncated", truncated},
        {"not scrambled", unscrambled},
        {"garbage", Bytes(64, 0x55)},
    };
    for (const Case& c : bad) {
        Bytes data = c.data;
        EXPECT_FALSE(kvGenerics::DecodeKV(data, FILEFORMAT_KVZ)) << c.name;
        // On failure the buffer must hold its original bytes, not the unscrambled ones, although
        // decoding works in place on the caller's vector.
        EXPECT_EQ(data, c.data) << c.name;
    }
    Bytes plain = {9, 8, 7};
    EXPECT_TRUE(kvGenerics::DecodeKV(plain, FILEFORMAT_PLAIN));
    EXPECT_EQ(plain, (Bytes{9, 8, 7}));
}

TEST(Replace, Table) {
    struct Case {
        const char *text, *from, *to, *expected;
    };
    // Matches are taken from the left and the result is searched again: "aaaa" with "aa" to "a"
    // goes through "aaa" and "aa" to "a".
    const Case cases[] = {
        {"aab", "ab", "b", "b"},          // occurrences formed by a replacement are replaced too
        {"xax", "a", "aa", "xax"},        // `to` holds `from`: unchanged
        {"abc", "", "z", "abc"},          // empty `from`
        {"a-b-c", "-", "", "abc"},
        {"%s and %s", "%s", "X", "X and X"},
        {"aaaa", "aa", "a", "a"},
        {"ba", "ab", "x", "ba"},
        {"", "a", "b", ""},
        {"abcabc", "abc", "abcd", "abcabc"},
    };
    for (const Case& c : cases) EXPECT_EQ(kvGenerics::Replace(c.text, c.from, c.to), c.expected) << c.text;
}

// Searching again from the start after every replacement, as plainly as it can be written.
// False when it has not settled after many steps.
bool NaiveReplace(std::string& text, const std::string& from, const std::string& to) {
    // These two cases leave the text unchanged, the same rule the table above expects from
    // kvGenerics::Replace.
    if (from.empty() || to.find(from) != std::string::npos) return true;
    int steps = 0;
    for (size_t pos; (pos = text.find(from)) != std::string::npos;) {
        // When this gives up, text is left half replaced, so the caller must not use it.
        if (++steps > 2000) return false;
        text.replace(pos, from.size(), to);
    }
    return true;
}

TEST(Replace, MatchesRestartingFromTheStart) {
    // The fixed seed makes the 3000 cases identical on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The high bits are used because the low bits of this kind of generator repeat after short
        // cycles.
        return (seed >> 16) % n;
    };
    auto word = [&](uint32_t maxLen) {
        std::string w;
        // n is drawn once, before the loop, and lies between 0 and maxLen. With just three
        // letters, short patterns match often and replacements often form new matches.
        for (uint32_t i = 0, n = next(maxLen + 1); i < n; ++i) w += char('a' + next(3));
        return w;
    };
    for (int i = 0; i < 3000; ++i) {
        const std::string text = word(12), from = word(3), to = word(4);
        std::string expected = text;
        // Pairs that do not settle have no reference result; the next test covers giving up.
        if (!NaiveReplace(expected, from, to)) continue;
        ASSERT_EQ(kvGenerics::Replace(text, from, to), expected) << text << " " << from << " -> " << to;
    }
}

TEST(Replace, PairThatNeverSettlesGivesUp) {
    engine::LogCapture log;
    // "ab" -> "bbaa" keeps forming a new "ab" with its left neighbour and grows without end.
    EXPECT_EQ(kvGenerics::Replace("aab", "ab", "bbaa"), "aab");
    EXPECT_EQ(log.Count("replace of ab does not settle"), 1);
}

TEST(Replace, LargeGrowthThatSettlesIsDone) {
    engine::LogCapture log;
    const std::string hundred(100, 'b');
    // Size alone must not count as failing to settle: 20000 letters become 100 each, 2000000 in
    // total, and no new "a" can form.
    EXPECT_EQ(kvGenerics::Replace(std::string(20000, 'a'), "a", hundred), std::string(2000000, 'b'));
    // A cascade that settles: each "ab" -> "b" feeds the next from its left neighbour.
    EXPECT_EQ(kvGenerics::Replace(std::string(50000, 'a') + "b", "ab", "b"), "b");
    EXPECT_TRUE(log.Entries().empty());
}

using Pieces = std::vector<std::string>;

TEST(Split, EachLine) {
    struct Case {
        std::string text;
        Pieces expected;
    };
    // A line feed ends a line rather than separating two, so a final one adds no empty piece.
    // Carriage returns stay in the piece.
    const Case cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"", {}},
        {"a\r\nb\r\n", {"a\r", "b\r"}},
    };
    for (const Case& c : cases) {
        Pieces out;
        kvGenerics::SplitEachLine(c.text, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
    // Pieces are appended; the caller clears the vector if it wants a fresh list.
    Pieces out = {"kept"};
    kvGenerics::SplitEachLine("x", out);
    EXPECT_EQ(out, (Pieces{"kept", "x"}));
}

TEST(Split, WithDelim) {
    struct Case {
        std::string text;
        char delim;
        int maxCount;
        Pieces expected;
    };
    // Here the delimiter separates, so "a:b:" ends with an empty piece and empty text gives one
    // empty piece. A maxCount of 0 or below means no limit; otherwise the last piece takes the
    // rest with its delimiters, as "a/b/c/d" with 3 gives "a", "b" and "c/d".
    const Case cases[] = {
        {"a:b:", ':', 0, {"a", "b", ""}},
        {"a:b", ':', 0, {"a", "b"}},
        {"", ':', 0, {""}},
        {":", ':', 0, {"", ""}},
        {"x:y:z", ':', 2, {"x", "y:z"}},
        {"a/b/c", '/', -1, {"a", "b", "c"}},
        {"a/b/c", '/', 2, {"a", "b/c"}},
        {"a/b/c", '/', 3, {"a", "b", "c"}},
        {"a/b/c/d", '/', 3, {"a", "b", "c/d"}},
        {"a/b/c", '/', 9, {"a", "b", "c"}},
        {"x:", ':', 2, {"x", ""}},
        {"x", ':', 2, {"x"}},
    };
    for (const Case& c : cases) {
        Pieces out;
        kvGenerics::SplitWithDelim(c.text, c.delim, out, c.maxCount);
        EXPECT_EQ(out, c.expected) << c.text << " max " << c.maxCount;
    }
    // The limit counts the pieces of this call, not what `out` already held.
    Pieces out = {"kept", "kept"};
    kvGenerics::SplitWithDelim("x:y:z", ':', out, 2);
    EXPECT_EQ(out, (Pieces{"kept", "kept", "x", "y:z"}));
}

TEST(RemoveTags, Table) {
    struct Case {
        const char* text;
        const char* tag;
        bool keep;
        const char* expected;
    };
    // keep decides the fate of the text between the tags; the tags themselves go either way. An
    // opening tag with no closing one is left in place.
    const Case cases[] = {
        {"a<b>x</b>c", "b", true, "axc"},
        {"a<b>x</b>c", "b", false, "ac"},
        {"<b>x</b>-<b>x</b>-<b>y</b>", "b", false, "--"},
        {"<b>1</b><b>2</b>", "b", true, "12"},
        {"no tags", "b", false, "no tags"},
        {"a<b>open only", "b", false, "a<b>open only"},
        {"close</b> then <b>open", "b", false, "close</b> then "},  // close before open: to the end
        {"<i>x</i>", "b", false, "<i>x</i>"},
    };
    for (const Case& c : cases) EXPECT_EQ(kvGenerics::RemoveTags(c.text, c.tag, c.keep), c.expected) << c.text;
}

TEST(Hex, DigitsAndBadCharacters) {
    engine::LogCapture log;
    EXPECT_EQ(kvGenerics::HexCharToChar('0'), 0);
    EXPECT_EQ(kvGenerics::HexCharToChar('9'), 9);
    EXPECT_EQ(kvGenerics::HexCharToChar('A'), 10);
    EXPECT_EQ(kvGenerics::HexCharToChar('f'), 15);
    EXPECT_EQ(log.Messages().size(), 0u);
    // A bad digit counts as 0 and is logged, so the result alone cannot tell it from '0'.
    EXPECT_EQ(kvGenerics::HexCharToChar('g'), 0);
    EXPECT_EQ(log.Count("can't convert char g to hex"), 1);

    EXPECT_EQ(kvGenerics::Hex2CharsToChar("7f"), 0x7F);
    EXPECT_EQ(kvGenerics::Hex2CharsToChar("Ab"), 0xAB);
    EXPECT_EQ(kvGenerics::Hex2CharsToChar("Az"), 0xA0);  // bad second digit: only the high nibble
    EXPECT_EQ(kvGenerics::Hex2CharsToChar("z5"), 0x05);
    EXPECT_EQ(kvGenerics::Hex2CharsToChar(u"c3"), 0xC3);
    // U+0141 would narrow to 'A'; it is no digit.
    const char16_t wide[] = {u'1', char16_t(0x141), 0};
    EXPECT_EQ(kvGenerics::Hex2CharsToChar(wide), 0x10);
    // The two entries come from "Az" and "z5": a bad character is reported whichever digit it
    // stands for.
    EXPECT_EQ(log.Count("can't convert char z to hex"), 2);
    EXPECT_EQ(log.Count("can't convert char ? to hex"), 1);
    // An empty string ends before the second digit, which is not read.
    EXPECT_EQ(kvGenerics::Hex2CharsToChar(""), 0);
}

TEST(ConvertToHMS, Table) {
    struct Case {
        int seconds, h, m, s;
    };
    // Hours are not folded into days: 90061 is 25 * 3600 + 61, giving 25 hours, 1 minute and 1
    // second.
    const Case cases[] = {{0, 0, 0, 0}, {59, 0, 0, 59}, {3599, 0, 59, 59}, {3725, 1, 2, 5}, {90061, 25, 1, 1}};
    for (const Case& c : cases) {
        // Starting at -1 shows that all three outputs are written, even when the value is 0.
        int h = -1, m = -1, s = -1;
        kvGenerics::ConvertToHMS(c.seconds, h, m, s);
        EXPECT_EQ(h, c.h) << c.seconds;
        EXPECT_EQ(m, c.m) << c.seconds;
        EXPECT_EQ(s, c.s) << c.seconds;
    }
}

// A parse error here means a mistake in a test table, so it is reported as a failure together with
// the text.
Json::Value Parse(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << text;
    return v;
}

TEST(ReadJson, DamagedTextIsRefusedNeverThrown) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"{\"a\": [1, 2]}", true},
        {std::string(2000, '[') + std::string(2000, ']'), false},  // the parser throws for this
        {"{\"a\":" + std::string(999, '{'), false},
        {"", false},
        {"{\"a\": 1", false},
    };
    for (const Case& c : cases) {
        // Starts as 7 so that the null check below proves a refused text resets the value.
        Json::Value root(7);
        std::string errors;
        EXPECT_EQ(kvGenerics::ReadJson(c.text, root, &errors), c.ok) << c.text.substr(0, 20);
        // The error text is filled exactly when the call returns false, also when the parser
        // threw.
        EXPECT_EQ(errors.empty(), c.ok) << c.text.substr(0, 20);
        if (!c.ok) {
            EXPECT_TRUE(root.isNull());
        }
    }
}

TEST(MergeJson, Table) {
    struct Case {
        const char *a, *b, *expected, *message;
    };
    // The second value wins for plain values, objects merge key by key and arrays merge by index,
    // so [1,2,3] with [9] gives [9,2,3]. Arrays under a key named in the third argument are
    // appended instead. On a type clash an existing object or array is kept, while a plain value
    // gives way to a container; both are logged.
    const Case cases[] = {
        {"null", "{\"x\":1}", "{\"x\":1}", nullptr},
        {"{\"x\":1}", "{\"y\":2}", "{\"x\":1,\"y\":2}", nullptr},
        {"{\"x\":1}", "{\"x\":2}", "{\"x\":2}", nullptr},
        {"{\"o\":{\"p\":1,\"q\":1}}", "{\"o\":{\"q\":2,\"r\":3}}", "{\"o\":{\"p\":1,\"q\":2,\"r\":3}}", nullptr},
        {"{\"l\":[1,2,3]}", "{\"l\":[9]}", "{\"l\":[9,2,3]}", nullptr},
        {"{\"l\":[1]}", "{\"l\":[7,8]}", "{\"l\":[7,8]}", nullptr},
        {"{\"app\":[1,2]}", "{\"app\":[3]}", "{\"app\":[1,2,3]}", nullptr},
        {"{\"l\":[{\"a\":1},[1,2]]}", "{\"l\":[{\"b\":2},[5]]}", "{\"l\":[{\"a\":1,\"b\":2},[5,2]]}", nullptr},
        {"{\"o\":{\"p\":1}}", "{\"o\":5}", "{\"o\":{\"p\":1}}", "one of the object will disappear"},
        {"{\"l\":[1]}", "{\"l\":{\"k\":1}}", "{\"l\":[1]}", "one of the array will disappear"},
        {"{\"v\":1}", "{\"v\":[1]}", "{\"v\":[1]}", "one of the array/object will diseappear"},
        {"[1,2]", "[3]", "[1,2]", nullptr},  // only objects merge
        {"{\"x\":1}", "7", "{\"x\":1}", nullptr},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        Json::Value merged = kvGenerics::MergeJson(Parse(c.a), Parse(c.b), {"app"});
        EXPECT_EQ(merged, Parse(c.expected)) << c.a << " + " << c.b;
        // A null message means the merge must log nothing at all.
        if (c.message)
            EXPECT_EQ(log.Count(c.message), 1) << c.a << " + " << c.b;
        else
            EXPECT_TRUE(log.Messages().empty()) << c.a << " + " << c.b;
    }
}

TEST(Base64, KnownVectorsAndStops) {
    const std::pair<const char*, const char*> rfc[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, coded] : rfc) {
        std::string p(plain);
        EXPECT_EQ(base64_encode(reinterpret_cast<const unsigned char*>(p.data()), unsigned(p.size())), coded);
        EXPECT_EQ(base64_decode(coded), p);
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    // 256 is one more than a multiple of 3, so this round trip also ends in padding.
    const std::string coded = base64_encode(reinterpret_cast<const unsigned char*>(all.data()), 256);
    EXPECT_EQ(base64_decode(coded), all);
    EXPECT_EQ(base64_decode("Zm9v!Zm9v"), "foo");  // stops at a character outside the alphabet
    EXPECT_EQ(base64_decode("Zm8=Zm9v"), "fo");    // stops at the first "="
    EXPECT_EQ(base64_decode("Zm9vY"), "foo");      // a lone last character gives nothing
    // The length is passed explicitly because the decoded bytes contain a NUL.
    EXPECT_EQ(base64_decode("AQIAAg=="), std::string("\x01\x02\x00\x02", 4));

    const std::string urlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const unsigned char bytes[] = {0xFB, 0xFF};
    // The 16 bits split into 62, 63 and, padded with two zero bits, 60. These select '-', '_' and
    // '8', so both characters that differ from the standard alphabet are used.
    EXPECT_EQ(base64_encode(bytes, 2, urlSafe), "-_8=");
    EXPECT_EQ(base64_decode("-_8=", urlSafe), "\xFB\xFF");
    engine::LogCapture log;
    // An alphabet of the wrong length is logged and the standard one is used in its place.
    EXPECT_EQ(base64_decode("Zm9v", "short"), "foo");
    EXPECT_EQ(log.Count("base64 alphabet must hold 64 characters"), 1);
}

TEST(kvGenericsSingleton, NewestWinsAndDestroyLogs) {
    engine::LogCapture log;
    kvGenerics* saved = kvGenerics::Get;
    // Starting from null keeps an instance made elsewhere from logging "already a kvGenerics" for
    // the first object, which would spoil the count of 1.
    kvGenerics::Get = nullptr;
    {
        auto* first = new kvGenericsImpl();
        EXPECT_EQ(kvGenerics::Get, first);
        auto* second = new kvGenericsImpl();
        EXPECT_EQ(log.Count("already a kvGenerics"), 1);
        EXPECT_EQ(kvGenerics::Get, second);
        // The destructor may clear Get only when it points to the object being destroyed.
        delete first;  // the newer one stays registered
        EXPECT_EQ(kvGenerics::Get, second);
        delete second;
        EXPECT_EQ(kvGenerics::Get, nullptr);
        EXPECT_EQ(log.Count("no kvGenerics to destroy"), 0);
        auto* orphan = new kvGenericsImpl();
        kvGenerics::Get = nullptr;
        // With Get cleared by hand, the destructor finds nothing registered and logs it.
        delete orphan;
        EXPECT_EQ(log.Count("no kvGenerics to destroy"), 1);
    }
    kvGenerics::Get = saved;
}

TEST(kvGenericsImpl, ClockAndLocalDate) {
    kvGenericsImpl impl;
    const int64_t now = impl.GetUTCTime();
    // The two clocks are read at slightly different moments, so a small difference is allowed.
    EXPECT_LE(std::abs(now - int64_t(std::time(nullptr))), 2);

    const char* oldTz = std::getenv("TZ");
    // Copied at once, because setenv may invalidate the pointer getenv returned.
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        long when;
        int year, month, day, hour, minute, second, dayOfYear;
    };
    // Month and day of year count from 0. 59 days after 1 January 1970 is 1 March, so month 2, and
    // 3661 seconds more make 01:01:01. The last day of the leap year 2000 is day 365.
    const Case cases[] = {
        {0, 1970, 0, 1, 0, 0, 0, 0},
        {59L * 86400 + 3661, 1970, 2, 1, 1, 1, 1, 59},
        {951782400L, 2000, 1, 29, 0, 0, 0, 59},     // leap day
        {978307200L - 1, 2000, 11, 31, 23, 59, 59, 365},
    };
    for (const Case& c : cases) {
        long when = c.when;
        int y = -1, mo = -1, d = -1, h = -1, mi = -1, s = -1, yd = -1;
        impl.GetLocalDateTime(&y, &mo, &d, &h, &mi, &s, &yd, &when);
        EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s, yd}),
                  std::vector<int>({c.year, c.month, c.day, c.hour, c.minute, c.second, c.dayOfYear}))
            << c.when;
    }
    int year = 0;
    // A null time means now, and null outputs are skipped, so a caller can ask for the year alone.
    impl.GetLocalDateTime(&year, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_GE(year, 2024);
    // A TZ that was not set before is removed rather than set to savedTz, and tzset must follow
    // for the C library to notice the change.
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    impl.Sleep(-1.0f);  // returns at once
    impl.Sleep(0.0f);
}

}  // namespace
