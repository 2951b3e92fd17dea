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
    // What the last failed Open or Close met ("<path>: <reason>"), or "" when nothing is known.
    virtual std::string LastError() const { return ""; }
};

// A file in the writable folder. Writing never touches the file in place: the bytes go to a
// temporary file of their own beside it that is flushed to disk and renamed over it on Close, so
// a crash, a kill, a full disk or a second writer leaves the previous file whole. A file that is a
// symbolic link is written through the link.
// Reading takes regular files only and never blocks; errors that may pass (a signal, no free
// descriptors, an I/O error) are tried again a few times. A file that still cannot be read is
// logged and left in place (LastRead() says UNREADABLE): the caller must not replace it. A folder
// or a FIFO in its place is moved aside to "<name>.unreadable".
class kvSaveRWWrapperFilenameLegacy : public kvSaveRWWrapperLegacy {
public:
    enum class ReadResult { OK, MISSING, UNREADABLE, NOT_A_FILE };
    // The earlier generation of a file kept by KeepPreviousGeneration.
    static constexpr const char* PREVIOUS_SUFFIX = ".1";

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
    std::string LastError() const override { return _error; }
    ReadResult LastRead() const { return _lastRead; }
    // Before each write replaces the file, a copy of it (when it holds a signed record) is written
    // as "<name>.1".
    void KeepPreviousGeneration(bool keep) { _keepPrevious = keep; }

    // Renames `path` to "<path>.<kind>" (or "<path>.<kind>.N" when taken), logged; the new path,
    // or "" when it could not be moved.
    static std::string SetAside(const std::string& path, const char* kind);

private:
    std::string _name;
    bool _reading = false;
    bool _writing = false;
    bool _written = false;
    bool _writeFailed = false;
    bool _keepPrevious = false;
    ReadResult _lastRead = ReadResult::OK;
    std::string _error;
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
    // The first stream's error that is known.
    std::string LastError() const override;

private:
    std::vector<kvSaveRWWrapperLegacy*> _streams;
};

// An advisory lock on a folder, held while the object lives: a second instance of the game on the
// same progress folder cannot take it, so two games never overwrite each other's progress. The
// lock goes with the process that holds it, so only a live game can hold it.
class kvSaveFolderLock {
public:
    enum class Result {
        HELD,         // taken
        IN_USE,       // another live process holds it
        UNSUPPORTED,  // the file system has no locks: nothing is held (logged as a warning)
        FAILED        // the lock file cannot be made or opened (LastError says why)
    };

    kvSaveFolderLock() = default;
    ~kvSaveFolderLock();
    kvSaveFolderLock(const kvSaveFolderLock&) = delete;
    kvSaveFolderLock& operator=(const kvSaveFolderLock&) = delete;

    // Locks "save.lock" in `folder` (ending with "/"); the writable folder is made when missing.
    // A folder named "save.lock" is locked itself.
    Result Take(const std::string& folder);
    // Take, answering whether the lock is held.
    bool Acquire(const std::string& folder) { return Take(folder) == Result::HELD; }
    bool IsHeld() const { return _fd >= 0; }
    const std::string& LastError() const { return _error; }

    // With the lock held (or unsupported), removes what writers killed mid-write left in `folder`:
    // the temporary files of atomic writes ("<name>.tmp.XXXXXX", and the older "save.XXXXXX"),
    // and those of the cloud's snapshots in its "cloud/" folder. Returns how many were removed.
    static int RemoveLeftovers(const std::string& folder);

private:
    int _fd = -1;
    std::string _error;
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

    // With `checkSignature` false, a header whose signature is damaged is read all the same (the
    // records' scrambling does not depend on it): for recovering files set aside as damaged.
    bool BeginLoad(kvSaveRWWrapperLegacy* stream, bool checkSignature = true);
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
