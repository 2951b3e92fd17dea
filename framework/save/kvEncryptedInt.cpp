#include "framework/save/kvEncryptedInt.h"

#include <cstdint>
#include <cstdlib>

#include "framework/save/kvSerializer.h"

const unsigned int kvEncryptedInt::MASK = 0x5A3C96E1u;

kvEncryptedInt::kvEncryptedInt() { Set(0); }

kvEncryptedInt::kvEncryptedInt(const kvEncryptedInt& other) : kvSerializable(other) { _SetText(*other._text); }

kvEncryptedInt& kvEncryptedInt::operator=(const kvEncryptedInt& other) {
    if (this != &other) _SetText(*other._text);
    return *this;
}

kvEncryptedInt::~kvEncryptedInt() = default;

void kvEncryptedInt::_SetText(const std::string& text) {
    // Built before the old one is freed (by the move), so the text never sits at the same address.
    _text = std::make_unique<std::string>(text);
}

void kvEncryptedInt::Set(int value) {
    _SetText(std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value) ^ MASK)));
}

int kvEncryptedInt::Get() const {
    if (_text == nullptr) return 0;
    // Texts read from a file may be anything: keep the low 32 bits of whatever number they hold.
    long long scrambled = std::strtoll(_text->c_str(), nullptr, 10);
    return static_cast<int>(static_cast<uint32_t>(scrambled) ^ MASK);
}

void kvEncryptedInt::Serialize(Json::Value& out) { out = Json::Value(_text ? *_text : std::string()); }

void kvEncryptedInt::Unserialize(Json::Value& in) {
    if (in.isNull()) return;
    std::string text = kvSerializer::BasicTypeUnserialize<std::string>(in);
    if (text.empty())
        Set(0);
    else
        _SetText(text);
}
