#pragma once
// The framework's record store: a record becomes compact JSON text followed by a 4-byte integrity
// value, and a storage wrapper puts the bytes somewhere (rotating files, a byte vector, or several
// of these at once). Loading walks back through the rotated files until one passes the check.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/kvManager.h"
#include "framework/save/kvSerializable.h"

class kvSaveRWWrapper {
public:
    virtual ~kvSaveRWWrapper() = default;
    virtual void Init() {}
    virtual bool Save(std::vector<uint8_t>& bytes) = 0;
    virtual bool Load(std::vector<uint8_t>& bytes) = 0;
    virtual bool CanTryAgain() { return false; }
};

class kvSaveRWWrapperVector : public kvSaveRWWrapper {
public:
    explicit kvSaveRWWrapperVector(std::vector<uint8_t>& target) : _target(target) {}
    bool Save(std::vector<uint8_t>& bytes) override;
    bool Load(std::vector<uint8_t>& bytes) override;

private:
    std::vector<uint8_t>& _target;
};

// Writes the same bytes through several wrappers (not owned), in the order added.
class kvSaveRWMultiWrapper : public kvSaveRWWrapper {
public:
    void Add(kvSaveRWWrapper* wrapper) { _wrappers.push_back(wrapper); }
    void Init() override;
    bool Save(std::vector<uint8_t>& bytes) override;
    bool Load(std::vector<uint8_t>& bytes) override;

private:
    std::vector<kvSaveRWWrapper*> _wrappers;
};

class kvSave : public kvManager {
public:
    static kvSave* Get;

    kvSave();
    ~kvSave() override;

    static bool Save(kvSaveRWWrapper& wrapper, kvSerializable& record);
    static bool Load(kvSaveRWWrapper& wrapper, kvSerializable& record);

    // The 4 check bytes appended to a payload.
    static void ComputeIntegrity(const uint8_t* data, size_t size, uint8_t out[4]);

private:
    static bool _CheckIntegrity(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& payload);
};
