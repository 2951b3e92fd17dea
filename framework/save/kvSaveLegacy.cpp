#include "framework/save/kvSaveLegacy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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
// A file shorter than its header holds no progress worth keeping as the earlier generation.
const size_t HEADER_SIZE_FOR_COPY = 8;

// A stream position after Seek (whence 0 from the start, 1 from here, 2 back from the end),
// kept within the stream's `size` bytes.
size_t SeekedPosition(size_t position, size_t size, size_t offset, int whence) {
    switch (whence) {
        case 0: position = offset; break;
        case 1: position += offset; break;
        case 2: position = offset <= size ? size - offset : 0; break;
        default: break;
    }
    return position > size ? size : position;
}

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

std::string kvSaveRWWrapperFilenameLegacy::SetAside(const std::string& path, const char* kind) {
    std::string aside = path + "." + kind;
    // An older copy set aside is kept as well: each may hold progress worth recovering.
    for (int n = 1; n < 100 && ::access(aside.c_str(), F_OK) == 0; ++n)
        aside = path + "." + kind + "." + std::to_string(n);
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "moved it aside to %s", aside.c_str());
        return aside;
    }
    engine::LogLevelled(engine::LogLevel::Error, kTag, "could not move %s aside: %s", path.c_str(),
                        std::strerror(errno));
    return "";
}

namespace {

// Errors that another try may not meet: a signal, a moment without free descriptors or memory, a
// device that answered once with an I/O error.
bool IsTransient(int error) {
    return error == EINTR || error == EAGAIN || error == EMFILE || error == ENFILE || error == ENOMEM ||
           error == EIO || error == EBUSY;
}

// The whole of a regular file, without blocking (a FIFO in its place must not hang the game).
// 0 on success, else the errno of the failure, or -1 for a file that is not a regular one.
int ReadRegularFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    uint8_t buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            out.clear();
            return error;
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return 0;
}

}  // namespace

bool kvSaveRWWrapperFilenameLegacy::Open(bool write) {
    _bytes.clear();
    _position = 0;
    _reading = _writing = false;
    _error.clear();
    if (write) {
        _written = _writeFailed = false;
        // The bytes are written whole on Close; check now that a temporary file can be made beside
        // the save, so a folder we cannot write to fails here as a plain create would.
        engine::FileUtils& files = engine::FileUtils::Get();
        const std::string folder = files.GetWritablePath();
        if (!files.IsDirectoryExist(folder)) files.CreateDirectories(folder.substr(0, folder.size() - 1));
        std::string probe = GetPath() + engine::FileUtils::TEMP_SUFFIX + "XXXXXX";
        int fd = ::mkostemp(&probe[0], O_CLOEXEC);
        // A stream that failed to open writes nothing, even if it is closed afterwards.
        if (fd < 0) {
            _error = GetPath() + ": " + std::strerror(errno);
            return false;
        }
        ::close(fd);
        ::unlink(probe.c_str());
        _writing = true;
        return true;
    }
    _lastRead = ReadResult::OK;
    const std::string path = GetPath();
    int error = 0;
    // A few quick tries: a descriptor shortage or a signal at start must not cost the progress.
    static const int kWaitMs[] = {0, 5, 20, 60, 150};
    for (int wait : kWaitMs) {
        if (wait > 0) ::usleep(useconds_t(wait) * 1000);
        error = ReadRegularFile(path, _bytes);
        if (error == 0 || error == ENOENT || error == -1 || !IsTransient(error)) break;
    }
    // A folder path through a file holds no save either: what fails then is the saving.
    if (error == ENOENT || error == ENOTDIR) {
        _lastRead = ReadResult::MISSING;  // no file yet: the first start
        return false;
    }
    if (error == -1) {
        // A folder or a FIFO holds no progress, and would stop every save: it goes aside.
        engine::LogLevelled(engine::LogLevel::Error, kTag, "could not read save %s: not a regular file", path.c_str());
        SetAside(path, "unreadable");
        _lastRead = ReadResult::NOT_A_FILE;
        return false;
    }
    if (error != 0) {
        // Left where it is: the progress in it may be read once the cause is mended.
        engine::LogLevelled(engine::LogLevel::Error, kTag, "could not read save %s: %s", path.c_str(),
                            std::strerror(error));
        _error = path + ": " + std::strerror(error);
        _lastRead = ReadResult::UNREADABLE;
        return false;
    }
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
        engine::FileUtils& files = engine::FileUtils::Get();
        const std::string path = GetPath();
        if (_keepPrevious) {
            // The file being replaced becomes the earlier generation, so a save damaged later
            // costs only what changed since this one. A damaged one never replaces a good copy.
            std::vector<uint8_t> current;
            if (ReadRegularFile(path, current) == 0 && current.size() >= HEADER_SIZE_FOR_COPY &&
                std::memcmp(current.data(), kSignature, 4) == 0) {
                std::string why;
                if (!files.WriteDataToFileAtomic(current, path + PREVIOUS_SUFFIX, &why))
                    engine::LogLevelled(engine::LogLevel::Warning, kTag, "could not keep the previous save: %s",
                                        why.c_str());
            }
        }
        _written = files.WriteDataToFileAtomic(_bytes, path, &_error);
        _writeFailed = !_written;
        if (!_written)
            engine::LogLevelled(engine::LogLevel::Error, kTag, "could not write save %s (%s)", path.c_str(),
                                _error.c_str());
    }
    _reading = _writing = false;
    _bytes.clear();
    _bytes.shrink_to_fit();
    _position = 0;
}

bool kvSaveRWWrapperFilenameLegacy::IsEOF() { return !_reading || _position >= _bytes.size(); }

void kvSaveRWWrapperFilenameLegacy::Seek(size_t offset, int whence) {
    if (!_reading) return;
    _position = SeekedPosition(_position, _bytes.size(), offset, whence);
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
    _position = SeekedPosition(_position, _data.size(), offset, whence);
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

std::string kvSaveRWMultiWrapperLegacy::LastError() const {
    for (const kvSaveRWWrapperLegacy* s : _streams)
        if (!s->LastError().empty()) return s->LastError();
    return "";
}

bool kvSaveRWMultiWrapperLegacy::WriteFailed() const {
    for (const kvSaveRWWrapperLegacy* s : _streams)
        if (s->WriteFailed()) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
kvSaveFolderLock::~kvSaveFolderLock() {
    if (_fd >= 0) ::close(_fd);  // releases the lock
}

kvSaveFolderLock::Result kvSaveFolderLock::Take(const std::string& folder) {
    if (_fd >= 0) return Result::HELD;
    _error.clear();
    const std::string path = folder + "save.lock";
    // The lock is the first thing written into the folder: on a first run it is made here.
    engine::FileUtils& files = engine::FileUtils::Get();
    if (folder == files.GetWritablePath() && !files.IsDirectoryExist(folder) && !files.CreateDirectories(folder)) {
        _error = "could not create " + folder + ": " + std::strerror(errno);
        engine::LogLevelled(engine::LogLevel::Error, kTag, "%s", _error.c_str());
        return Result::FAILED;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A folder of that name (made by hand, or by a tool) is locked as it stands: flock takes any
    // open file, so two games still exclude each other and the player need not delete it.
    if (fd < 0 && errno == EISDIR) fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // One left by a run as another user (a sudo run) locks as well when it can only be read.
    if (fd < 0 && errno == EACCES) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) errno = EACCES;  // none there to lock: the folder's permission is the cause
    }
    if (fd < 0) {
        _error = "could not create " + path + ": " + std::strerror(errno);
        engine::LogLevelled(engine::LogLevel::Error, kTag, "%s", _error.c_str());
        return Result::FAILED;
    }
    // flock, not fcntl locks: it belongs to this open file, so a second open in the same process
    // is refused as well, and closing another descriptor of the file does not drop it.
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            _error = "progress folder " + folder + " is in use by another instance";
            engine::LogLevelled(engine::LogLevel::Error, kTag, "%s", _error.c_str());
            return Result::IN_USE;
        }
        if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) {
            _error = "the file system of " + folder + " has no locks: " + std::strerror(error);
            engine::LogLevelled(engine::LogLevel::Warning, kTag, "%s", _error.c_str());
            return Result::UNSUPPORTED;
        }
        _error = "could not lock " + path + ": " + std::strerror(error);
        engine::LogLevelled(engine::LogLevel::Error, kTag, "%s", _error.c_str());
        return Result::FAILED;
    }
    _fd = fd;
    return Result::HELD;
}

namespace {

bool IsTempChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// "<name>.tmp.XXXXXX" as atomic writes make them; "save.XXXXXX" as earlier versions did, told from
// a player's own "save.backup" by mixing letters with digits or capitals as random names do.
bool IsLeftoverTemp(const std::string& name) {
    const std::string marker = engine::FileUtils::TEMP_SUFFIX;
    size_t at = name.rfind(marker);
    if (at != std::string::npos && at > 0 && name.size() == at + marker.size() + 6) {
        bool random = true;
        for (size_t i = at + marker.size(); i < name.size(); ++i) random = random && IsTempChar(name[i]);
        if (random) return true;
    }
    if (name.size() != 11 || name.compare(0, 5, "save.") != 0) return false;
    bool lower = true;
    for (size_t i = 5; i < 11; ++i) {
        if (!IsTempChar(name[i])) return false;
        lower = lower && std::islower(static_cast<unsigned char>(name[i]));
    }
    return !lower;
}

}  // namespace

int kvSaveFolderLock::RemoveLeftovers(const std::string& folder) {
    int removed = 0;
    auto sweep = [&](const std::string& dir, bool (*match)(const std::string&)) {
        DIR* d = ::opendir(dir.c_str());
        if (d == nullptr) return;
        while (struct dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (!match(name)) continue;
            struct stat st;
            const std::string path = dir + name;
            if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            if (::unlink(path.c_str()) == 0) {
                ++removed;
                KV_LOG(kTag, "removed %s, left by an interrupted write", path.c_str());
            }
        }
        ::closedir(d);
    };
    sweep(folder, IsLeftoverTemp);
    // The desktop cloud writes "<snapshot>.tmp<thread>.<time>" beside each snapshot.
    sweep(folder + "cloud/", [](const std::string& name) { return name.find(".tmp") != std::string::npos; });
    return removed;
}

// ---------------------------------------------------------------------------------------------
std::string kvSaveLegacy::_IndexedName(const char* name, int index) { return Format("%s%d", name ? name : "", index); }

bool kvSaveLegacy::BeginSave(kvSaveRWWrapperLegacy* stream) {
    _stream = nullptr;
    if (stream == nullptr || !stream->Open(true)) {
        const std::string why = stream ? stream->LastError() : std::string();
        if (why.empty())
            engine::LogLevelled(engine::LogLevel::Error, kTag, "could not create save");
        else
            engine::LogLevelled(engine::LogLevel::Error, kTag, "could not create save %s", why.c_str());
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
bool kvSaveLegacy::BeginLoad(kvSaveRWWrapperLegacy* stream, bool checkSignature) {
    _stream = nullptr;
    if (stream == nullptr || !stream->Open(false)) return false;
    char signature[4];
    if (stream->Read(signature, 4) != 4) {
        stream->Close();
        return false;
    }
    if (checkSignature && std::memcmp(signature, kSignature, 4) != 0) {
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
