/*
 * Connects JSON text to the record walk and supplies the conversions that the walk uses when
 * reading single values, elements and map keys. Each conversion asks isConvertibleTo before
 * calling jsoncpp's accessor, because the accessor raises an error on a value it cannot convert.
 */
#include "framework/save/kvSerializer.h"

#include "framework/core/kvGenerics.h"

#include <cfloat>
#include <cmath>
#include <exception>
#include <limits>

std::string kvSerializer::Serialize(kvSerializable& record) {
    Json::Value root;
    record.Serialize(root);
    Json::FastWriter writer;
    return writer.write(root);
}

void kvSerializer::Unserialize(const std::string& text, kvSerializable& record) {
    Json::Value root;
    // With a null root the base walk keeps single members as they are but clears containers.
    kvGenerics::ReadJson(text, root);  // unreadable text leaves root null
    record.Unserialize(root);
}

template <>
bool kvSerializer::BasicTypeUnserialize<bool>(const Json::Value& value) {
    return value.isConvertibleTo(Json::booleanValue) ? value.asBool() : false;
}

template <>
double kvSerializer::BasicTypeUnserialize<double>(const Json::Value& value) {
    return value.isConvertibleTo(Json::realValue) ? value.asDouble() : 0.0;
}

template <>
float kvSerializer::BasicTypeUnserialize<float>(const Json::Value& value) {
    // Going through the double version covers null and unconvertible values, which arrive here as
    // 0.0.
    double d = BasicTypeUnserialize<double>(value);
    // Narrowing a finite double beyond the float range is undefined; saturate to infinity.
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return d > 0 ? std::numeric_limits<float>::infinity()
                                                                 : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

template <>
int kvSerializer::BasicTypeUnserialize<int>(const Json::Value& value) {
    // Fractions are cut off, so 5.9 gives 5; 3000000000 is out of range and gives 0.
    return value.isConvertibleTo(Json::intValue) ? value.asInt() : 0;
}

template <>
unsigned int kvSerializer::BasicTypeUnserialize<unsigned int>(const Json::Value& value) {
    return value.isConvertibleTo(Json::uintValue) ? value.asUInt() : 0u;
}

template <>
std::string kvSerializer::BasicTypeUnserialize<std::string>(const Json::Value& value) {
    // Numbers and booleans convert to their text, so 12 gives "12"; an array or object gives an
    // empty string.
    return value.isConvertibleTo(Json::stringValue) ? value.asString() : std::string();
}
