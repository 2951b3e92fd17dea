/*
 * Writes a serialized record followed by four check bytes, and accepts it back only when those
 * bytes match. kvSave does the serializing and checking, while a wrapper decides where the bytes
 * go, so storage can change without touching the format. The wrapper's Init runs before each save
 * or load.
 */
#include "framework/save/kvSave.h"

#include <cstring>

#include "engine/base/Log.h"
#include "framework/core/kvSingleton.h"
#include "framework/save/kvSerializer.h"

namespace {

const char* const kTag = "kvSave";

// The integrity value: one accumulator over every byte and three over the positions of their own
// class, each with its own seed, appended in a fixed order. Writing and checking share this table;
// changing any entry makes every existing save file fail its check.
struct IntegrityClass {
    // A byte belongs to the class when its position modulo this equals the remainder: {5, 2}
    // covers positions 2, 7, 12 and so on.
    unsigned modulo;     // 1: every position
    unsigned remainder;
    uint8_t seed;
};
const IntegrityClass kIntegrityClasses[4] = {
    {3, 0, 0x6B},  // written first
    {1, 0, 0xC5},
    {5, 2, 0x3E},
    {7, 4, 0x91},  // written last
};

}  // namespace

// ---------------------------------------------------------------------------------------------
kvSave* kvSave::Get = nullptr;

kvSave::kvSave() { kvRegisterSingleton(Get, this, kTag); }

kvSave::~kvSave() { kvUnregisterSingleton(Get, this); }

// XORs each byte into the accumulator of every class its position falls in. For the two bytes 7B
// 7D, position 0 feeds the first two classes and position 1 only the second, so the result is 10
// C3 3E 91; the last two are still their seeds.
void kvSave::ComputeIntegrity(const uint8_t* data, size_t size, uint8_t out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = kIntegrityClasses[k].seed;
    for (size_t i = 0; i < size; ++i)
        for (int k = 0; k < 4; ++k)
            if (i % kIntegrityClasses[k].modulo == kIntegrityClasses[k].remainder) out[k] ^= data[i];
}

bool kvSave::_CheckIntegrity(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& payload) {
    // Without this test the subtraction below would wrap around to a huge size.
    if (bytes.size() < 4) return false;
    size_t size = bytes.size() - 4;
    uint8_t check[4];
    // Covers the payload only, as in Save, where the check bytes are computed before they are
    // appended.
    ComputeIntegrity(bytes.data(), size, check);
    if (std::memcmp(check, bytes.data() + size, 4) != 0) return false;
    payload.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    return true;
}

bool kvSave::Save(kvSaveRWWrapper& wrapper, kvSerializable& record) {
    wrapper.Init();
    std::string text = kvSerializer::Serialize(record);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    uint8_t check[4];
    ComputeIntegrity(bytes.data(), bytes.size(), check);
    bytes.insert(bytes.end(), check, check + 4);
    bool ok = wrapper.Save(bytes);
    if (!ok) KV_LOG(kTag, "error saving kvSaveData");
    return ok;
}

bool kvSave::Load(kvSaveRWWrapper& wrapper, kvSerializable& record) {
    wrapper.Init();
    // Each pass asks the wrapper for bytes again, so one with several copies can offer the next
    // after a failed check. A failed read ends the search at once, without asking CanTryAgain. The
    // record is not touched until a copy has passed.
    for (;;) {
        std::vector<uint8_t> bytes;
        if (!wrapper.Load(bytes)) return false;
        std::vector<uint8_t> payload;
        if (_CheckIntegrity(bytes, payload)) {
            kvSerializer::Unserialize(std::string(payload.begin(), payload.end()), record);
            return true;
        }
        if (!wrapper.CanTryAgain()) return false;
    }
}

// ---------------------------------------------------------------------------------------------
bool kvSaveRWWrapperVector::Save(std::vector<uint8_t>& bytes) {
    _target = bytes;
    return true;
}

bool kvSaveRWWrapperVector::Load(std::vector<uint8_t>& bytes) {
    bytes = _target;
    return true;
}

// ---------------------------------------------------------------------------------------------
void kvSaveRWMultiWrapper::Init() {
    for (kvSaveRWWrapper* w : _wrappers) w->Init();
}

bool kvSaveRWMultiWrapper::Save(std::vector<uint8_t>& bytes) {
    // Writes in list order and stops at the first failure; the wrappers before it have already
    // stored the new bytes.
    for (kvSaveRWWrapper* w : _wrappers)
        if (!w->Save(bytes)) return false;
    return true;
}

bool kvSaveRWMultiWrapper::Load(std::vector<uint8_t>& bytes) {
    (void)bytes;
    KV_LOG(kTag, "only write is supported");
    // Makes kvSave::Load give up immediately, since a failed read is not retried.
    return false;
}
