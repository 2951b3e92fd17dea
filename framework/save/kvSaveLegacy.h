#pragma once
// The scrambled key-value save format: "KV00", four seed bytes, then one scrambled record
// ("name value" and a terminating zero) per value, and an unscrambled zero at the end. Values are
// looked up by name, sequentially from where the previous lookup stopped.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A byte stream behind the format.
class kvSaveRWWrapperLegacy {
public:
    virtual ~kvSaveRWWrapperLegacy() = default;
    virtual bool Open(bool write) = 0;
    virtual size_t Read(void* buffer, size_t n) = 0;
    virtual size_t Write(const void* buffer, size_t n) = 0;
    virtual void Close() = 0;
    virtual bool IsEOF() = 0;
    // whence 0: from the start; 1: relative; 2: the position size - offset.
    virtual void Seek(size_t offset, int whence) = 0;
    // After Close: whether the bytes written since Open(true) could not all be stored.
    virtual bool WriteFailed() const { return false; }
};

// A file in the writable folder. Writing never touches the file in place: the bytes go to a
// temporary file of their own beside it that is flushed to disk and renamed over it on Close, so
// a crash, a kill, a full disk or a second writer leaves the previous file whole.
// Reading takes regular files only and never blocks. A file that is there but cannot be read
// (no permission, an I/O error, a folder or a FIFO in its place) is logged and moved aside to
// "<name>.unreadable", so the next save does not replace progress that may still be recovered.
class kvSaveRWWrapperFilenameLegacy : public kvSaveRWWrapperLegacy {
public:
    explicit kvSaveRWWrapperFilenameLegacy(const char* name = nullptr);
    ~kvSaveRWWrapperFilenameLegacy() override;

    bool Open(bool write) override;
    size_t Read(void* buffer, size_t n) override;
    size_t Write(const void* buffer, size_t n) override;
    void Close() override;
    bool IsEOF() override;
    void Seek(size_t offset, int whence) override;

    std::string GetPath() const;
    // Whether the last write (Open(true) .. Close) reached the file.
    bool HasWritten() const { return _written; }
    bool WriteFailed() const override { return _writeFailed; }

private:
    void _MoveAside(const std::string& path, const char* why);

    std::string _name;
    bool _reading = false;
    bool _writing = false;
    bool _written = false;
    bool _writeFailed = false;
    std::vector<uint8_t> _bytes;  // the whole file while reading, the pending bytes while writing
    size_t _position = 0;
};

// A caller-owned byte vector.
class kvSaveRWWrapperVectorLegacy : public kvSaveRWWrapperLegacy {
public:
    explicit kvSaveRWWrapperVectorLegacy(std::vector<uint8_t>& data) : _data(data) {}

    bool Open(bool write) override;
    size_t Read(void* buffer, size_t n) override;
    size_t Write(const void* buffer, size_t n) override;
    void Close() override {}
    bool IsEOF() override { return _position >= _data.size(); }
    void Seek(size_t offset, int whence) override;

private:
    std::vector<uint8_t>& _data;
    size_t _position = 0;
};

// Writes the same bytes to several streams (not owned), in the order added.
class kvSaveRWMultiWrapperLegacy : public kvSaveRWWrapperLegacy {
public:
    void Add(kvSaveRWWrapperLegacy* stream) { _streams.push_back(stream); }

    bool Open(bool write) override;
    size_t Read(void* buffer, size_t n) override;
    size_t Write(const void* buffer, size_t n) override;
    void Close() override;
    bool IsEOF() override;
    void Seek(size_t offset, int whence) override;
    bool WriteFailed() const override;

private:
    std::vector<kvSaveRWWrapperLegacy*> _streams;
};

// An advisory lock on a folder, held while the object lives: a second instance of the game on the
// same progress folder cannot take it, so two games never overwrite each other's progress.
class kvSaveFolderLock {
public:
    kvSaveFolderLock() = default;
    ~kvSaveFolderLock();
    kvSaveFolderLock(const kvSaveFolderLock&) = delete;
    kvSaveFolderLock& operator=(const kvSaveFolderLock&) = delete;

    // Locks the file "save.lock" in `folder` (ending with "/"). False when another process holds
    // it, or when it cannot be created (both logged).
    bool Acquire(const std::string& folder);
    bool IsHeld() const { return _fd >= 0; }

private:
    int _fd = -1;
};

class kvSaveLegacy {
public:
    // Mixed into every scrambled byte; changing it makes every existing save unreadable.
    static const uint8_t SCRAMBLE_KEY = 0x6D;
    static const size_t MAX_NAME = 63;
    static const size_t MAX_STRING = 255;
    // Longest record text (name, space, value) that a lookup can find.
    static const size_t MAX_RECORD_TEXT = 255;
    static const size_t HEADER_SIZE = 8;

    bool BeginSave(kvSaveRWWrapperLegacy* stream);
    void WriteInt(const char* name, int value);
    void WriteIntD(const char* name, int index, int value);
    void WriteBool(const char* name, bool value);
    void WriteFloat(const char* name, float value);
    void WriteString(const char* name, const std::string& text);
    void WriteStringD(const char* name, int index, const std::string& text);
    void WriteArray(const char* name, const uint8_t* bytes, size_t length);
    void WriteArrayD(const char* name, int index, const uint8_t* bytes, size_t length);
    // False when the stream could not store everything (a full disk, a failed rename).
    bool EndSave();

    bool BeginLoad(kvSaveRWWrapperLegacy* stream);
    int ReadInt(const char* name, int def);
    int ReadIntD(const char* name, int index, int def);
    bool ReadBool(const char* name, bool def);
    float ReadFloat(const char* name, float def);
    std::string ReadString(const char* name, const std::string& def);
    std::string ReadStringD(const char* name, int index, const std::string& def);
    bool ReadArray(const char* name, uint8_t* bytes, size_t length);
    // An array is taken only when its text is exactly the Base64 of `length` bytes: a damaged
    // text that merely decodes to the right length is refused.
    bool ReadArrayD(const char* name, int index, uint8_t* bytes, size_t length);
    void EndLoad();

private:
    static std::string _IndexedName(const char* name, int index);
    void _WriteRecord(const std::string& name, const std::string& value, bool isString = false);
    // The value text of the record named `name`; false when absent.
    bool _Find(const std::string& name, std::string& value);
    bool _FindValue(const std::string& name, std::string& value);
    void _Rewind();

    uint8_t _seed[4] = {0, 0, 0, 0};
    kvSaveRWWrapperLegacy* _stream = nullptr;
    uint8_t _writeChain = 0;
    uint8_t _readChain = 0;
};
