#pragma once
// JSON text <-> records, through jsoncpp's fast writer and its reader (comments allowed).
#include <json/json.h>

#include <string>

#include "framework/save/kvSerializable.h"

class kvSerializer {
public:
    static std::string Serialize(kvSerializable& record);
    // Text that does not parse acts as an empty document.
    static void Unserialize(const std::string& text, kvSerializable& record);

    // jsoncpp's as-conversions, except that a value jsoncpp cannot convert (an object read as a
    // number, a number beyond the target's range) gives the neutral value instead of throwing.
    template <class T>
    static T BasicTypeUnserialize(const Json::Value& value);
};

template <>
bool kvSerializer::BasicTypeUnserialize<bool>(const Json::Value& value);
template <>
double kvSerializer::BasicTypeUnserialize<double>(const Json::Value& value);
template <>
float kvSerializer::BasicTypeUnserialize<float>(const Json::Value& value);
template <>
int kvSerializer::BasicTypeUnserialize<int>(const Json::Value& value);
template <>
unsigned int kvSerializer::BasicTypeUnserialize<unsigned int>(const Json::Value& value);
template <>
std::string kvSerializer::BasicTypeUnserialize<std::string>(const Json::Value& value);
