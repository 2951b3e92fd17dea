#pragma once
#ifndef SPANWISE_ENGINE_INTERNAL
#error "an engine-internal header: only the engine, its backends' tests and its fuzz targets include it"
#endif
// Apple XML property lists, as sprite-sheet tools write them: dictionaries, arrays, strings,
// numbers, booleans (and date/data kept as text). Also the "{x,y}" and "{{x,y},{w,h}}" strings
// that sheets use for points, sizes and rectangles. Internal: the sprite-frame cache reads sheets
// through it; the layers above the engine never include it.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class PlistValue {
public:
    enum class EType { NONE, STRING, INTEGER, REAL, BOOLEAN, DATE, DATA, ARRAY, DICT };

    EType GetType() const { return _type; }
    bool IsDict() const { return _type == EType::DICT; }
    bool IsArray() const { return _type == EType::ARRAY; }

    // Scalars in any textual form: "3", "3.5", "true". Conversions of unusable text give 0/false.
    const std::string& AsString() const { return _text; }
    int AsInt() const;
    float AsFloat() const;
    bool AsBool() const;

    // Dictionary entries in file order; a repeated key keeps its last value for Find.
    const std::vector<std::pair<std::string, PlistValue>>& GetEntries() const { return _entries; }
    const PlistValue* Find(const std::string& key) const;
    const std::vector<PlistValue>& GetItems() const { return _items; }

    // Builders (used by the reader).
    static PlistValue MakeScalar(EType type, std::string text);
    static PlistValue MakeArray(std::vector<PlistValue> items);
    static PlistValue MakeDict(std::vector<std::pair<std::string, PlistValue>> entries);

private:
    EType _type = EType::NONE;
    std::string _text;
    std::vector<PlistValue> _items;
    std::vector<std::pair<std::string, PlistValue>> _entries;
};

class PlistParser {
public:
    // Parses the bytes; on any fault logs "invalid plist %s: %s" (name, reason) and gives false
    // with `out` left as NONE.
    static bool Parse(const char* data, size_t size, PlistValue& out, const std::string& nameForLog);
    static bool ParseFile(const std::string& file, PlistValue& out);

    // "{1,2}" → (1, 2); "{{1,2},{3,4}}" → rect (1, 2, 3, 4). False when the text is not exactly
    // that many finite numbers in braces.
    static bool ParseVec2(const std::string& text, Vec2& out);
    static bool ParseSize(const std::string& text, Size& out);
    static bool ParseRect(const std::string& text, Rect& out);
};

}  // namespace engine
