#pragma once
// An integer never held in plain form, in memory or on disk: it lives as the decimal text of
// (value XOR mask) in a heap string that is reallocated on every change.
#include <memory>
#include <string>

#include "framework/save/kvSerializable.h"

class kvEncryptedInt : public kvSerializable {
public:
    static const unsigned int MASK;

    kvEncryptedInt();
    kvEncryptedInt(const kvEncryptedInt& other);
    kvEncryptedInt& operator=(const kvEncryptedInt& other);
    ~kvEncryptedInt();

    void Set(int value);
    int Get() const;

    void Serialize(Json::Value& out) override;
    void Unserialize(Json::Value& in) override;

private:
    void _SetText(const std::string& text);

    std::unique_ptr<std::string> _text;
};
