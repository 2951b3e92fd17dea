/*
 * Decodes and encodes the game's data files and provides text, hex, Base64 and JSON helpers. A
 * load reads the raw bytes into a local buffer, runs them through DecodeKV and hands them over
 * only when each step has succeeded. Saving takes the reverse path, without the compressed format.
 * JSON merging is a recursion between MergeJson, MergeMember and MergeArray, which carry the same
 * list of append keys down through all levels.
 */
#include "framework/core/kvGenerics.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvSingleton.h"

namespace {

const char* const TAG = "kvGenerics";

void Scramble(std::vector<uint8_t>& data) {
    // The key byte follows the position over the whole buffer, wrapping every 256 bytes.
    uint8_t key = kvGenerics::SCRAMBLE_START;
    // The uint8_t key overflows by design: byte 0 is XORed with 0xA7, byte 88 with 0xFF and byte
    // 89 with 0x00. Because the key depends on the position, a buffer must be processed whole and
    // from its first byte.
    for (uint8_t& b : data) b ^= key++;
}

// Succeeds only when zlib reports the end of the stream, so truncated or corrupt input returns
// false and leaves `out` as it was. A valid stream that inflates to nothing also counts as a
// failure.
bool Inflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // 15 + 32: a zlib or a gzip header, detected automatically.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    std::vector<uint8_t> result;
    uint8_t chunk[16384];
    size_t offset = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (zs.avail_in == 0) {
            if (offset >= in.size()) break;  // truncated stream
            // avail_in is only a 32-bit count on common platforms, so input is fed in slices of at
            // most 1 GiB instead of narrowing in.size() directly.
            size_t n = std::min<size_t>(in.size() - offset, 1u << 30);
            zs.next_in = const_cast<Bytef*>(in.data() + offset);
            zs.avail_in = static_cast<uInt>(n);
            offset += n;
        }
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        // avail_out now holds the unused part of the chunk, so the difference is what this call
        // produced. With 384 bytes left, 16000 are appended.
        result.insert(result.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
    }
    // Every way out of the loop passes here, which releases the memory inflateInit2 allocated.
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || result.empty()) return false;
    out.swap(result);
    return true;
}

bool ReadDecoded(const std::string& path, std::vector<uint8_t>& out, kvFileFormat format) {
    std::vector<uint8_t> data;
    if (!engine::FileUtils::Get().GetDataFromFile(path, data)) return false;
    if (!kvGenerics::DecodeKV(data, format)) return false;
    out.swap(data);
    return true;
}

bool IsOneOf(const std::string& key, const std::vector<std::string>& keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Declared ahead because MergeMember and MergeArray call each other for nested arrays.
void MergeArray(Json::Value& result, const Json::Value& b, bool append, const std::vector<std::string>& keys);

// The rule for one member (or array element) already present in the result.
void MergeMember(Json::Value& r, const Json::Value& b, bool append, const std::vector<std::string>& keys) {
    if (r.isObject()) {
        if (!b.isObject()) KV_LOG(TAG, "one of the object will disappear");
        // When b is not an object, MergeJson returns r unchanged, so the object already in the
        // result wins. The array branch behaves alike; only a plain value in r is overwritten
        // whatever type b has.
        r = kvGenerics::MergeJson(r, b, keys);
    } else if (r.isArray()) {
        if (!b.isArray()) KV_LOG(TAG, "one of the array will disappear");
        MergeArray(r, b, append, keys);
    } else {
        if (b.isArray() || b.isObject()) KV_LOG(TAG, "one of the array/object will diseappear");
        r = b;
    }
}

// Without append, elements are merged by position and the longer tail survives: [1,2] with [9]
// gives [9,2], and [1] with [8,9] gives [8,9]. With append, [1,2] and [9] give [1,2,9].
void MergeArray(Json::Value& result, const Json::Value& b, bool append, const std::vector<std::string>& keys) {
    if (!b.isArray()) return;  // nothing to take from b
    Json::ArrayIndex start = 0;
    if (!append) {
        Json::ArrayIndex common = std::min(result.size(), b.size());
        for (Json::ArrayIndex i = 0; i < common; ++i) {
            Json::Value& r = result[i];
            if (r.isObject() || r.isArray())
                MergeMember(r, b[i], false, keys);
            else
                r = b[i];
        }
        start = common;
    }
    // Starts after the overlap when merging by position, or at 0 when appending, so the same loop
    // serves both cases.
    for (Json::ArrayIndex i = start; i < b.size(); ++i) result.append(b[i]);
}

}  // namespace

kvGenerics* kvGenerics::Get = nullptr;

kvGenerics::kvGenerics() { kvRegisterSingleton(Get, this, TAG, "already a kvGenerics"); }

kvGenerics::~kvGenerics() {
    if (!Get) {
        KV_LOG(TAG, "no kvGenerics to destroy");
        return;
    }
    // A newer instance may have replaced this one; it stays registered.
    kvUnregisterSingleton(Get, this);
}

bool kvGenerics::DecodeKV(std::vector<uint8_t>& data, kvFileFormat format) {
    switch (format) {
        case FILEFORMAT_PLAIN: return true;
        case FILEFORMAT_SCRAMBLED: Scramble(data); return true;
        case FILEFORMAT_KVZ: {
            // Works on a copy so that a failed inflate leaves the caller's bytes as they were,
            // still scrambled.
            std::vector<uint8_t> plain(data);
            Scramble(plain);
            std::vector<uint8_t> inflated;
            if (!Inflate(plain, inflated)) return false;
            data.swap(inflated);
            return true;
        }
    }
    return false;
}

bool kvGenerics::LoadFile(const std::string& path, std::string& out, kvFileFormat format) {
    std::vector<uint8_t> data;
    if (!ReadDecoded(path, data, format)) return false;
    out.assign(data.begin(), data.end());
    return true;
}

bool kvGenerics::LoadFile(const std::string& path, std::vector<uint8_t>& out, kvFileFormat format) {
    return ReadDecoded(path, out, format);
}

bool kvGenerics::SaveFile(const std::string& path, const std::vector<uint8_t>& data, kvFileFormat format) {
    if (format == FILEFORMAT_KVZ) {
        KV_LOG(TAG, "KVZ Not supported for writing");
        return false;
    }
    if (format == FILEFORMAT_PLAIN) return engine::FileUtils::Get().WriteDataToFile(data, path);
    // The input is const and stays in the caller's hands, so the XOR runs on a copy.
    std::vector<uint8_t> encoded(data);
    Scramble(encoded);
    return engine::FileUtils::Get().WriteDataToFile(encoded, path);
}

bool kvGenerics::SaveFile(const std::string& path, const std::string& text, kvFileFormat format) {
    return SaveFile(path, std::vector<uint8_t>(text.begin(), text.end()), format);
}

std::string kvGenerics::Replace(std::string text, const std::string& from, const std::string& to) {
    // An empty `from` matches everywhere, and a `to` that contains `from` would create a new match
    // each time; both return the text unchanged.
    if (from.empty() || to.find(from) != std::string::npos) return text;
    size_t first = text.find(from);
    if (first == std::string::npos) return text;
    // Scanning left to right, the first occurrence to end is the first one in the text, and
    // what is already scanned holds none; a replacement is pushed back to be scanned again.
    // This gives the same result as searching again from the start after each replacement.
    std::string done(text, 0, first);
    // Stored reversed so that taking the next character and putting a replacement in front are
    // both cheap operations at the string's end.
    std::string pending(to.rbegin(), to.rend());  // read from the back
    size_t next = first + from.size();
    // Some pairs never settle ("ab" -> "bbaa" on "aab" grows without end), and whether one does
    // cannot be told cheaply. The result of replacing every occurrence already in the text is
    // always allowed, however large; only growth well beyond it, which takes replacements feeding
    // on their own output, is stopped.
    size_t occurrences = 0;
    for (size_t at = first; at != std::string::npos; at = text.find(from, at + from.size())) ++occurrences;
    const size_t direct = text.size() + occurrences * to.size();
    const size_t limit = std::max({size_t(1) << 20, text.size() * 64, direct * 4});
    const char last = from.back();
    for (;;) {
        char c;
        if (!pending.empty()) {
            c = pending.back();
            pending.pop_back();
        } else if (next < text.size()) {
            c = text[next++];
        } else {
            break;
        }
        done += c;
        // Comparing the last character first spares the full comparison for most characters.
        if (c != last || done.size() < from.size() ||
            done.compare(done.size() - from.size(), from.size(), from) != 0)
            continue;
        // Dropping the match exposes the characters before it, which can then join with what
        // follows. Replacing "ab" by nothing in "aabb" removes the inner pair, leaves "a" in
        // `done`, and the last "b" completes a second match, so the result is empty.
        done.resize(done.size() - from.size());
        pending.append(to.rbegin(), to.rend());
        // Counts everything the final text could hold at this point: scanned, pushed back and
        // unread. Past the limit the original text is returned, not a half-replaced one.
        if (done.size() + pending.size() + (text.size() - next) > limit) {
            KV_LOG(TAG, "replace of %s does not settle", from.c_str());
            return text;
        }
    }
    return done;
}

// A final newline adds no empty piece and empty text adds nothing, but blank lines inside are
// kept: "a\n\nb\n" gives "a", "" and "b". A carriage return stays part of its line.
void kvGenerics::SplitEachLine(const std::string& text, std::vector<std::string>& out) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Unlike SplitEachLine, this keeps a trailing empty piece: "a," gives "a" and "", and empty text
// gives one empty piece. With maxCount 2, "a,b,c" gives "a" and "b,c".
void kvGenerics::SplitWithDelim(const std::string& text, char delim, std::vector<std::string>& out, int maxCount) {
    size_t start = 0;
    int pieces = 0;
    for (;;) {
        size_t end = text.find(delim, start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, end - start));
        ++pieces;
        start = end + 1;
        if (maxCount > 0 && pieces == maxCount - 1) {
            out.push_back(text.substr(start));
            return;
        }
    }
}

// Matches only the bare form of a tag, without attributes, and stops once either the opening or
// the closing one is absent, so an unpaired tag can remain. For tag "b", "a<b>x</b>c" becomes
// "axc" with keepContent and "ac" without. Each pass shortens the text, so the loop ends.
std::string kvGenerics::RemoveTags(std::string text, const std::string& tag, bool keepContent) {
    const std::string open = "<" + tag + ">";
    const std::string close = "</" + tag + ">";
    for (;;) {
        size_t o = text.find(open);
        size_t c = text.find(close);
        if (o == std::string::npos || c == std::string::npos) return text;
        if (keepContent) {
            text = Replace(Replace(text, open, ""), close, "");
        } else {
            std::string stretch = c > o ? text.substr(o, c + close.size() - o) : text.substr(o);
            // Replace removes every identical copy of the stretch, not just the one found.
            text = Replace(text, stretch, "");
        }
    }
}

// An invalid character is logged and counts as 0, so callers cannot tell it from a real '0'.
int kvGenerics::HexCharToChar(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    KV_LOG(TAG, "can't convert char %c to hex", c);
    return 0;
}

unsigned char kvGenerics::Hex2CharsToChar(const char* p) {
    if (!p) return 0;
    int high = HexCharToChar(p[0]);
    // A string that ends after its first character has no second digit to read.
    int low = p[0] ? HexCharToChar(p[1]) : 0;
    // The first digit is the high half: "7F" gives 7 << 4 | 15, which is 127.
    return static_cast<unsigned char>((high << 4) | low);
}

unsigned char kvGenerics::Hex2CharsToChar(const char16_t* p) {
    if (!p) return 0;
    // Anything outside ASCII is not a digit; '?' keeps it from aliasing one when narrowed.
    auto narrow = [](char16_t c) { return c < 0x80 ? static_cast<char>(c) : '?'; };
    // Without the narrowing check U+0141 would be cut to 0x41 and read as the digit 'A'.
    int high = HexCharToChar(narrow(p[0]));
    int low = p[0] ? HexCharToChar(narrow(p[1])) : 0;
    return static_cast<unsigned char>((high << 4) | low);
}

// Hours are not wrapped at a day. 3725 gives h = 1, m = 62 - 60 = 2 and s = 3725 - 3720 = 5; a
// negative input gives parts that are zero or negative, as division truncates toward zero.
void kvGenerics::ConvertToHMS(int seconds, int& h, int& m, int& s) {
    h = seconds / 3600;
    m = seconds / 60 - 60 * h;
    s = seconds - 60 * (m + 60 * h);
}

bool kvGenerics::ReadJson(const std::string& text, Json::Value& root, std::string* errors) {
    root = Json::Value();
    std::string why;
    bool ok = false;
    try {
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        ok = reader->parse(text.data(), text.data() + text.size(), &root, &why);
    } catch (const std::exception& e) {
        why = e.what();
        ok = false;
    }
    if (!ok) {
        // A failed parse may already have filled part of the tree, so it is cleared to keep
        // partial data from callers.
        root = Json::Value();
        if (why.empty()) why = "not JSON";
    }
    // Assigned on success as well, so a string reused between calls does not keep an old reason.
    if (errors != nullptr) *errors = why;
    return ok;
}

// A null `a` yields b whole; otherwise, unless both are objects, `a` is returned unchanged. For
// {"x":1,"l":[1,2]} and {"x":5,"l":[9]} the result has x = 5 and l = [9,2], or l = [1,2,9] when
// "l" is in appendKeys.
Json::Value kvGenerics::MergeJson(const Json::Value& a, const Json::Value& b, const std::vector<std::string>& appendKeys) {
    Json::Value result(a);
    if (result.isNull()) return b;
    if (!result.isObject() || !b.isObject()) return result;
    for (const std::string& k : b.getMemberNames()) {
        const Json::Value& bv = b[k];
        if (!result.isMember(k)) {
            result[k] = bv;
            continue;
        }
        MergeMember(result[k], bv, IsOneOf(k, appendKeys), appendKeys);
    }
    return result;
}

namespace {

const char* const STANDARD_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// An alphabet of any other length than 64 cannot be indexed safely; the standard one is used instead.
const std::string& PickAlphabet(const std::string& alphabet) {
    static const std::string standard(STANDARD_ALPHABET);
    if (alphabet.empty()) return standard;
    if (alphabet.size() != 64) {
        KV_LOG(TAG, "base64 alphabet must hold 64 characters");
        return standard;
    }
    return alphabet;
}

}  // namespace

std::string base64_encode(const unsigned char* bytes, unsigned length, const std::string& alphabet) {
    const std::string& abc = PickAlphabet(alphabet);
    std::string out;
    if (!bytes) return out;
    // Rounds up to whole groups of three bytes, four characters each: 4 bytes reserve (4 + 2) / 3
    // * 4 = 8.
    out.reserve((length + 2) / 3 * 4);
    unsigned i = 0;
    for (; i + 3 <= length; i += 3) {
        // Packs three bytes into 24 bits, then emits them as four 6-bit indexes from the top:
        // "Man" gives 19, 22, 5 and 46, or "TWFu".
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
        out += abc[v & 63];
    }
    unsigned rest = length - i;
    if (rest) {
        // The bytes left over sit at the top of the 24 bits and the gap is zero: a lone "M" (0x4D)
        // gives indexes 19 and 16, so "TQ==".
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (rest == 2) v |= uint32_t(bytes[i + 1]) << 8;
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += rest == 2 ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Decoding ends at the first '=' or character outside the alphabet, line breaks included, and
// returns what was decoded until then without reporting an error.
std::string base64_decode(const std::string& text, const std::string& alphabet) {
    const std::string& abc = PickAlphabet(alphabet);
    int value[256];
    std::fill(value, value + 256, -1);
    // The cast keeps characters above 127 from becoming negative indexes where char is signed.
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(abc[i])] = i;
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (char ch : text) {
        if (ch == '=') break;
        int v = value[static_cast<unsigned char>(ch)];
        if (v < 0) break;
        group = (group << 6) | uint32_t(v);
        if (++count == 4) {
            out += char((group >> 16) & 0xFF);
            out += char((group >> 8) & 0xFF);
            out += char(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // Padding is not required; the count of leftover characters decides. Two hold 12 bits, of
    // which the low 4 are filler: "TQ" is 19 << 6 | 16 = 1232, and 1232 >> 4 = 77, "M". Three hold
    // 18 bits with 2 of filler. A single one has only 6 bits, too few for a byte, and is dropped.
    if (count == 2) {
        out += char((group >> 4) & 0xFF);
    } else if (count == 3) {
        out += char((group >> 10) & 0xFF);
        out += char((group >> 2) & 0xFF);
    }
    return out;
}
