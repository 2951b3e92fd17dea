/*
 * Builds a tree of PlistValue from XML property-list text and reads groups of numbers out of
 * strings. ParseFile loads the text and hands it to Parse, which lets tinyxml2 build the document,
 * steps inside a plist wrapper and has Reader::Value walk the elements recursively. The first
 * fault leaves its reason in the reader and unwinds as false, so only a complete tree reaches the
 * caller. Scalars are kept as text and converted when an accessor asks.
 */
#include "engine/internal/PlistParser.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// Deeper nesting than any sheet needs is refused before the recursion could exhaust the stack.
constexpr int MAX_DEPTH = 64;

struct Reader {
    std::string error;

    bool Value(const tinyxml2::XMLElement* e, PlistValue& out, int depth) {
        // The root is depth 0, so elements down to depth 64 are read and one at depth 65 fails the
        // whole parse.
        if (depth > MAX_DEPTH) return Fail("nesting too deep");
        const char* name = e->Name();
        if (std::strcmp(name, "dict") == 0) {
            std::vector<std::pair<std::string, PlistValue>> entries;
            // Children are taken in pairs: k ends each pass on the value, so the loop's own step
            // moves to the next key. Repeated keys are all kept, and Find chooses between them.
            for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
                if (std::strcmp(k->Name(), "key") != 0) return Fail("dict entry without key");
                const tinyxml2::XMLElement* v = k->NextSiblingElement();
                if (!v) return Fail("key without value");
                PlistValue value;
                if (!Value(v, value, depth + 1)) return false;
                entries.emplace_back(Text(k), std::move(value));
                k = v;
            }
            out = PlistValue::MakeDict(std::move(entries));
            return true;
        }
        if (std::strcmp(name, "array") == 0) {
            std::vector<PlistValue> items;
            for (const tinyxml2::XMLElement* v = e->FirstChildElement(); v; v = v->NextSiblingElement()) {
                PlistValue value;
                if (!Value(v, value, depth + 1)) return false;
                items.push_back(std::move(value));
            }
            out = PlistValue::MakeArray(std::move(items));
            return true;
        }
        using T = PlistValue::EType;
        struct Kind {
            const char* tag;
            T type;
        };
        static const Kind kinds[] = {{"string", T::STRING}, {"integer", T::INTEGER}, {"real", T::REAL},
                                     {"date", T::DATE},     {"data", T::DATA}};
        for (const Kind& k : kinds)
            if (std::strcmp(name, k.tag) == 0) {
                // The text is not checked against the tag: an integer element holding "abc" is
                // accepted here and gives 0 from AsInt.
                out = PlistValue::MakeScalar(k.type, Text(e));
                return true;
            }
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            // These elements carry their value in the tag, so the tag name becomes the text that
            // the accessors compare with "true".
            out = PlistValue::MakeScalar(T::BOOLEAN, name);
            return true;
        }
        return Fail(std::string("unknown element ") + name);
    }

    static std::string Text(const tinyxml2::XMLElement* e) {
        // GetText gives null for an element without text, and a std::string must not be built from
        // null.
        const char* t = e->GetText();
        return t ? t : "";
    }

    bool Fail(const std::string& reason) {
        error = reason;
        return false;
    }
};

// Reads exactly `count` comma-separated finite numbers, ignoring braces and spaces.
bool ParseNumbers(const std::string& text, float* out, int count) {
    // "{{1,2},{3,4}}" becomes "1,2,3,4". Brace placement plays no part, so "1,2" reads the same as
    // "{1,2}".
    std::string cleaned;
    for (char c : text)
        if (c != '{' && c != '}' && c != ' ' && c != '\t' && c != '\n' && c != '\r') cleaned += c;
    int n = 0;
    size_t pos = 0;
    while (true) {
        size_t comma = cleaned.find(',', pos);
        std::string part = cleaned.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        // An empty part rejects empty text, "1,,2" and a trailing comma; the count test keeps the
        // write below inside out. Numbers before a fault are already stored, which is why callers
        // pass a local array.
        if (part.empty() || n >= count) return false;
        char* end = nullptr;
        errno = 0;
        float v = std::strtof(part.c_str(), &end);
        // strtof accepts "inf" and "nan" and stops quietly at trailing letters, so each of these
        // needs its own test.
        if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
        out[n++] = v;
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return n == count;
}

}  // namespace

int PlistValue::AsInt() const {
    if (_type == EType::BOOLEAN) return _text == "true" ? 1 : 0;
    char* end = nullptr;
    double v = std::strtod(_text.c_str(), &end);
    // The range is tested before the cast, as converting an out-of-range double to int is
    // undefined. Fractions are cut towards zero ("3.7" gives 3) and trailing text is ignored
    // ("12px" gives 12).
    if (end == _text.c_str() || !std::isfinite(v) || v > 2147483647.0 || v < -2147483648.0) return 0;
    return static_cast<int>(v);
}

float PlistValue::AsFloat() const {
    if (_type == EType::BOOLEAN) return _text == "true" ? 1.f : 0.f;
    char* end = nullptr;
    float v = std::strtof(_text.c_str(), &end);
    if (end == _text.c_str() || !std::isfinite(v)) return 0.f;
    return v;
}

bool PlistValue::AsBool() const {
    // Other text counts by its integer part, so "2" is true and "0.5" is false.
    if (_type == EType::BOOLEAN || _type == EType::STRING) return _text == "true" || _text == "YES" || AsInt() != 0;
    return AsInt() != 0;
}

const PlistValue* PlistValue::Find(const std::string& key) const {
    // Searching from the back makes the last of repeated keys win. The pointer refers into this
    // value's own entries, so it must not outlive them.
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it)
        if (it->first == key) return &it->second;
    return nullptr;
}

PlistValue PlistValue::MakeScalar(EType type, std::string text) {
    PlistValue v;
    v._type = type;
    v._text = std::move(text);
    return v;
}

PlistValue PlistValue::MakeArray(std::vector<PlistValue> items) {
    PlistValue v;
    v._type = EType::ARRAY;
    v._items = std::move(items);
    return v;
}

PlistValue PlistValue::MakeDict(std::vector<std::pair<std::string, PlistValue>> entries) {
    PlistValue v;
    v._type = EType::DICT;
    v._entries = std::move(entries);
    return v;
}

bool PlistParser::Parse(const char* data, size_t size, PlistValue& out, const std::string& nameForLog) {
    // Cleared first, so each failing return below leaves NONE instead of an earlier result.
    out = PlistValue();
    tinyxml2::XMLDocument doc;
    if (!data || doc.Parse(data, size) != tinyxml2::XML_SUCCESS) {
        LogWarning("engine", "invalid plist %s: %s", nameForLog.c_str(), data ? doc.ErrorName() : "no data");
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    // The wrapper is optional: a bare dict as root is read too. An empty plist element leaves root
    // null and is reported as an empty document.
    if (root && std::strcmp(root->Name(), "plist") == 0) root = root->FirstChildElement();
    if (!root) {
        LogWarning("engine", "invalid plist %s: %s", nameForLog.c_str(), "empty document");
        return false;
    }
    Reader reader;
    PlistValue value;
    if (!reader.Value(root, value, 0)) {
        LogWarning("engine", "invalid plist %s: %s", nameForLog.c_str(), reader.error.c_str());
        return false;
    }
    out = std::move(value);
    return true;
}

bool PlistParser::ParseFile(const std::string& file, PlistValue& out) {
    std::string text;
    if (!FileUtils::Get().GetStringFromFile(file, text)) {
        // Parse is not reached on this path, so the reset it would do has to happen here.
        out = PlistValue();
        LogWarning("engine", "could not read plist %s", file.c_str());
        return false;
    }
    return Parse(text.data(), text.size(), out, file);
}

bool PlistParser::ParseVec2(const std::string& text, Vec2& out) {
    float v[2];
    // On failure out keeps its old value, unlike in Parse; ParseSize and ParseRect do the same.
    if (!ParseNumbers(text, v, 2)) return false;
    out = Vec2(v[0], v[1]);
    return true;
}

bool PlistParser::ParseSize(const std::string& text, Size& out) {
    float v[2];
    if (!ParseNumbers(text, v, 2)) return false;
    out = Size(v[0], v[1]);
    return true;
}

bool PlistParser::ParseRect(const std::string& text, Rect& out) {
    float v[4];
    if (!ParseNumbers(text, v, 4)) return false;
    out = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

}  // namespace engine
