#include "framework/save/kvSaveLegacy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvGenerics.h"

namespace {

const char* const kTag = "kvSaveLegacy";
const char kSignature[4] = {'K', 'V', '0', '0'};

// printf into a string of whatever length the text needs.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[0], out.size(), fmt, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

// The C library's decimal conversion, saturated to int instead of overflowing.
int ToInt(const std::string& text) {
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

float ToFloat(const std::string& text) {
    double d = std::strtod(text.c_str(), nullptr);
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return d > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(d);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
kvSaveRWWrapperFilenameLegacy::kvSaveRWWrapperFilenameLegacy(const char* name) : _name(name ? name : "save") {}

// An unfinished write is dropped: the file keeps its last complete content.
kvSaveRWWrapperFilenameLegacy::~kvSaveRWWrapperFilenameLegacy() = default;

std::string kvSaveRWWrapperFilenameLegacy::GetPath() const {
    return engine::FileUtils::Get().GetWritablePath() + _name;
}

void kvSaveRWWrapperFilenameLegacy::_MoveAside(const std::string& path, const char* why) {
    engine::LogLevelled(engine::LogLevel::Error, kTag, "could not read save %s: %s", path.c_str(), why);
    std::string aside = path + ".unreadable";
    // An older unreadable file is kept as well: each may hold progress worth recovering.
    for (int n = 1; n < 100 && ::access(aside.c_str(), F_OK) == 0; ++n)
        aside = path + ".unreadable." + std::to_string(n);
    if (::rename(path.c_str(), aside.c_str()) == 0)
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "moved it aside to %s", aside.c_str());
    else
        engine::LogLevelled(engine::LogLevel::Error, kTag, "could not move %s aside: %s", path.c_str(),
                            std::strerror(errno));
}

bool kvSaveRWWrapperFilenameLegacy::Open(bool write) {
    _bytes.clear();
    _position = 0;
    _reading = _writing = false;
    if (write) {
        _written = _writeFailed = false;
        // The bytes are written whole on Close; check now that a temporary file can be made beside
        // the save, so a folder we cannot write to fails here as a plain create would.
        std::string probe = GetPath() + ".XXXXXX";
        int fd = ::mkostemp(&probe[0], O_CLOEXEC);
        // A stream that failed to open writes nothing, even if it is closed afterwards.
        if (fd < 0) return false;
        ::close(fd);
        ::unlink(probe.c_str());
        _writing = true;
        return true;
    }
    std::string path = GetPath();
    // Without blocking: a FIFO in place of the file must not hang the game.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) _MoveAside(path, std::strerror(errno));
        return false;  // no file yet: the first start
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        _MoveAside(path, "not a regular file");
        return false;
    }
    uint8_t buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            _bytes.clear();
            _MoveAside(path, std::strerror(error));
            return false;
        }
        if (n == 0) break;
        _bytes.insert(_bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    _reading = true;
    return true;
}

size_t kvSaveRWWrapperFilenameLegacy::Read(void* buffer, size_t n) {
    if (!_reading) return 0;
    size_t left = _position < _bytes.size() ? _bytes.size() - _position : 0;
    if (n > left) n = left;
    if (n > 0) std::memcpy(buffer, _bytes.data() + _position, n);
    _position += n;
    return n;
}

size_t kvSaveRWWrapperFilenameLegacy::Write(const void* buffer, size_t n) {
    if (!_writing) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    _bytes.insert(_bytes.end(), p, p + n);
    return n;
}

void kvSaveRWWrapperFilenameLegacy::Close() {
    if (_writing) {
        _written = engine::FileUtils::Get().WriteDataToFileAtomic(_bytes, GetPath());
        _writeFailed = !_written;
        if (!_written) engine::LogLevelled(engine::LogLevel::Error, kTag, "could not write save %s", GetPath().c_str());
    }
    _reading = _writing = false;
    _bytes.clear();
    _bytes.shrink_to_fit();
    _position = 0;
}

bool kvSaveRWWrapperFilenameLegacy::IsEOF() { return !_reading || _position >= _bytes.size(); }

void kvSaveRWWrapperFilenameLegacy::Seek(size_t offset, int whence) {
    if (!_reading) return;
    size_t size = _bytes.size();
    switch (whence) {
        case 0: _position = offset; break;
        case 1: _position += offset; break;
        case 2: _position = offset <= size ? size - offset : 0; break;
        default: break;
    }
    if (_position > size) _position = size;
}

// ---------------------------------------------------------------------------------------------
bool kvSaveRWWrapperVectorLegacy::Open(bool write) {
    _position = 0;
    if (write) _data.clear();
    return true;
}

size_t kvSaveRWWrapperVectorLegacy::Read(void* buffer, size_t n) {
    size_t left = _position < _data.size() ? _data.size() - _position : 0;
    if (n > left) n = left;
    if (n > 0) std::memcpy(buffer, _data.data() + _position, n);
    _position += n;
    return n;
}

size_t kvSaveRWWrapperVectorLegacy::Write(const void* buffer, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    _data.insert(_data.end(), p, p + n);
    _position = _data.size();
    return n;
}

void kvSaveRWWrapperVectorLegacy::Seek(size_t offset, int whence) {
    size_t size = _data.size();
    switch (whence) {
        case 0: _position = offset; break;
        case 1: _position += offset; break;
        case 2: _position = offset <= size ? size - offset : 0; break;
        default: break;
    }
    if (_position > size) _position = size;
}

// ---------------------------------------------------------------------------------------------
bool kvSaveRWMultiWrapperLegacy::Open(bool write) {
    if (!write) KV_LOG(kTag, "only write is supported");
    for (kvSaveRWWrapperLegacy* s : _streams)
        if (!s->Open(write)) return false;
    return true;
}

size_t kvSaveRWMultiWrapperLegacy::Read(void*, size_t) {
    KV_LOG(kTag, "Not Supported");
    return 0;
}

size_t kvSaveRWMultiWrapperLegacy::Write(const void* buffer, size_t n) {
    size_t written = n;
    for (kvSaveRWWrapperLegacy* s : _streams) {
        size_t w = s->Write(buffer, n);
        if (w < written) written = w;
    }
    return written;
}

void kvSaveRWMultiWrapperLegacy::Close() {
    for (kvSaveRWWrapperLegacy* s : _streams) s->Close();
}

bool kvSaveRWMultiWrapperLegacy::IsEOF() {
    KV_LOG(kTag, "Not Supported");
    return true;
}

void kvSaveRWMultiWrapperLegacy::Seek(size_t, int) { KV_LOG(kTag, "Not Supported"); }

bool kvSaveRWMultiWrapperLegacy::WriteFailed() const {
    for (const kvSaveRWWrapperLegacy* s : _streams)
        if (s->WriteFailed()) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
kvSaveFolderLock::~kvSaveFolderLock() {
    if (_fd >= 0) ::close(_fd);  // releases the lock
}

bool kvSaveFolderLock::Acquire(const std::string& folder) {
    if (_fd >= 0) return true;
    std::string path = folder + "save.lock";
    // The lock is the first thing written into the writable folder: on a first run it is made here.
    engine::FileUtils& files = engine::FileUtils::Get();
    if (folder == files.GetWritablePath() && !files.IsDirectoryExist(folder)) files.CreateDirectories(folder);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        engine::LogLevelled(engine::LogLevel::Error, kTag, "could not create %s: %s", path.c_str(),
                            std::strerror(errno));
        return false;
    }
    // flock, not fcntl locks: it belongs to this open file, so a second open in the same process
    // is refused as well, and closing another descriptor of the file does not drop it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        engine::LogLevelled(engine::LogLevel::Error, kTag, "progress folder %s is in use by another instance",
                            folder.c_str());
        ::close(fd);
        return false;
    }
    _fd = fd;
    return true;
}

// ---------------------------------------------------------------------------------------------
std::string kvSaveLegacy::_IndexedName(const char* name, int index) { return Format("%s%d", name ? name : "", index); }

bool kvSaveLegacy::BeginSave(kvSaveRWWrapperLegacy* stream) {
    _stream = nullptr;
    if (stream == nullptr || !stream->Open(true)) {
        KV_LOG(kTag, "could not create save");
        return false;
    }
    _stream = stream;
    _stream->Write(kSignature, 4);
    for (uint8_t& s : _seed) s = static_cast<uint8_t>(std::rand() & 0xFF);
    _stream->Write(_seed, 4);
    _writeChain = _seed[3];
    return true;
}

void kvSaveLegacy::_WriteRecord(const std::string& name, const std::string& value, bool isString) {
    if (name.size() > MAX_NAME || (isString && value.size() > MAX_STRING)) KV_LOG(kTag, "name too long");
    if (_stream == nullptr) return;
    // Names and values end at their first zero byte, as C strings do: a zero inside would end
    // the record early on reading.
    std::string text = std::string(name.c_str()) + ' ' + std::string(value.c_str());
    std::vector<uint8_t> out(text.size() + 1);
    for (size_t i = 0; i < out.size(); ++i) {
        uint8_t plain = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
        out[i] = plain ^ _writeChain ^ _seed[i & 3] ^ SCRAMBLE_KEY;
        _writeChain = out[i];
    }
    _stream->Write(out.data(), out.size());
}

void kvSaveLegacy::WriteInt(const char* name, int value) { _WriteRecord(name ? name : "", Format("%d", value)); }

void kvSaveLegacy::WriteIntD(const char* name, int index, int value) {
    _WriteRecord(_IndexedName(name, index), Format("%d", value));
}

void kvSaveLegacy::WriteBool(const char* name, bool value) { _WriteRecord(name ? name : "", value ? "1" : "0"); }

void kvSaveLegacy::WriteFloat(const char* name, float value) {
    _WriteRecord(name ? name : "", Format("%f", static_cast<double>(value)));
}

void kvSaveLegacy::WriteString(const char* name, const std::string& text) { _WriteRecord(name ? name : "", text, true); }

void kvSaveLegacy::WriteStringD(const char* name, int index, const std::string& text) {
    _WriteRecord(_IndexedName(name, index), text, true);
}

void kvSaveLegacy::WriteArray(const char* name, const uint8_t* bytes, size_t length) {
    std::string encoded = bytes && length ? base64_encode(bytes, static_cast<unsigned>(length)) : std::string();
    // An array's text is not a string value: only the name's limit applies to it.
    _WriteRecord(name ? name : "", encoded, false);
}

void kvSaveLegacy::WriteArrayD(const char* name, int index, const uint8_t* bytes, size_t length) {
    WriteArray(_IndexedName(name, index).c_str(), bytes, length);
}

bool kvSaveLegacy::EndSave() {
    if (_stream == nullptr) return false;
    const uint8_t end = 0;
    _stream->Write(&end, 1);
    _stream->Close();
    bool ok = !_stream->WriteFailed();
    _stream = nullptr;
    return ok;
}

// ---------------------------------------------------------------------------------------------
bool kvSaveLegacy::BeginLoad(kvSaveRWWrapperLegacy* stream) {
    _stream = nullptr;
    if (stream == nullptr || !stream->Open(false)) return false;
    char signature[4];
    if (stream->Read(signature, 4) != 4) {
        stream->Close();
        return false;
    }
    if (std::memcmp(signature, kSignature, 4) != 0) {
        stream->Close();
        return false;
    }
    for (uint8_t& s : _seed) {
        if (stream->Read(&s, 1) != 1) {
            stream->Close();
            return false;
        }
    }
    _readChain = _seed[3];
    _stream = stream;
    return true;
}

void kvSaveLegacy::EndLoad() {
    if (_stream) _stream->Close();
    _stream = nullptr;
}

void kvSaveLegacy::_Rewind() {
    _stream->Seek(HEADER_SIZE, 0);
    _readChain = _seed[3];
}

bool kvSaveLegacy::_Find(const std::string& name, std::string& value) {
    if (_stream == nullptr) return false;
    bool rewound = false;
    std::string text;
    text.reserve(MAX_RECORD_TEXT);
    for (;;) {
        text.clear();
        bool tooLong = false;
        bool ended = false;
        unsigned i = 0;
        uint8_t in;
        while (_stream->Read(&in, 1) == 1) {
            uint8_t plain = in ^ _readChain ^ _seed[i & 3] ^ SCRAMBLE_KEY;
            _readChain = in;
            ++i;
            if (plain == 0) {
                ended = true;
                break;
            }
            if (text.size() < MAX_RECORD_TEXT)
                text.push_back(static_cast<char>(plain));
            else
                tooLong = true;
        }
        if (!ended) {
            // The end of the data (the unscrambled end marker never decodes into a whole record).
            if (rewound) return false;
            _Rewind();
            rewound = true;
            continue;
        }
        // An over-long record (one whose terminating zero was damaged, say) cannot match, but the
        // scan goes on past it so that the records after it are still found.
        if (!tooLong && text.size() > name.size() && text[name.size()] == ' ' &&
            text.compare(0, name.size(), name) == 0) {
            value = text.substr(name.size() + 1);
            return true;
        }
        if (!rewound) {
            _Rewind();
            rewound = true;
        }
    }
}

bool kvSaveLegacy::_FindValue(const std::string& name, std::string& value) {
    return _Find(name, value) && !value.empty();
}

int kvSaveLegacy::ReadInt(const char* name, int def) {
    std::string v;
    return _FindValue(name ? name : "", v) ? ToInt(v) : def;
}

int kvSaveLegacy::ReadIntD(const char* name, int index, int def) {
    std::string v;
    return _FindValue(_IndexedName(name, index), v) ? ToInt(v) : def;
}

bool kvSaveLegacy::ReadBool(const char* name, bool def) {
    std::string v;
    return _FindValue(name ? name : "", v) ? ToInt(v) == 1 : def;
}

float kvSaveLegacy::ReadFloat(const char* name, float def) {
    std::string v;
    return _FindValue(name ? name : "", v) ? ToFloat(v) : def;
}

std::string kvSaveLegacy::ReadString(const char* name, const std::string& def) {
    std::string v;
    return _FindValue(name ? name : "", v) ? v : def;
}

std::string kvSaveLegacy::ReadStringD(const char* name, int index, const std::string& def) {
    std::string v;
    return _FindValue(_IndexedName(name, index), v) ? v : def;
}

bool kvSaveLegacy::ReadArray(const char* name, uint8_t* bytes, size_t length) {
    std::string v;
    if (!_FindValue(name ? name : "", v)) return false;
    std::string decoded = base64_decode(v);
    if (decoded.size() != length || bytes == nullptr) return false;
    // The decoder stops at the first character outside the alphabet, so a damaged text can still
    // give the right length: only the exact encoding of the bytes is taken.
    if (base64_encode(reinterpret_cast<const unsigned char*>(decoded.data()), unsigned(length)) != v) return false;
    std::memcpy(bytes, decoded.data(), length);
    return true;
}

bool kvSaveLegacy::ReadArrayD(const char* name, int index, uint8_t* bytes, size_t length) {
    return ReadArray(_IndexedName(name, index).c_str(), bytes, length);
}
