#pragma once
// Platform services and the file and string routines every data file goes through.
// kvGenerics is the first global manager; its static routines need no instance.
#include <cstdint>
#include <string>
#include <vector>

#include <json/json.h>

#include "framework/core/kvManager.h"

// How a data file is stored on disk.
enum kvFileFormat {
    FILEFORMAT_PLAIN = 0,
    FILEFORMAT_SCRAMBLED = 1,  // every byte XORed with its position plus SCRAMBLE_START
    FILEFORMAT_KVZ = 2,        // a zlib (or gzip) stream, then scrambled; read only
};

class kvGenerics : public kvManager {
public:
    // Start value of the position key shared by every scrambled file this game reads or writes.
    // Changing it makes every existing scrambled and .kvz file unreadable.
    static constexpr uint8_t SCRAMBLE_START = 0xA7;

    static kvGenerics* Get;

    kvGenerics();
    ~kvGenerics() override;

    // Whole seconds since the Unix epoch.
    virtual int64_t GetUTCTime() = 0;
    // Blocks the calling thread (microsecond resolution).
    virtual void Sleep(float seconds) = 0;
    // Local calendar fields of *when (epoch seconds), or of now when `when` is null. month is 0-11,
    // dayOfYear 0-365. Any null output is skipped.
    virtual void GetLocalDateTime(int* year, int* month, int* day, int* hour, int* minute, int* second,
                                  int* dayOfYear, long* when) = 0;

    // Relative names are searched in the engine's search paths. On failure `out` is left untouched.
    static bool LoadFile(const std::string& path, std::string& out, kvFileFormat format);
    static bool LoadFile(const std::string& path, std::vector<uint8_t>& out, kvFileFormat format);
    // Relative names go to the writable folder. FILEFORMAT_KVZ cannot be written.
    static bool SaveFile(const std::string& path, const std::vector<uint8_t>& data, kvFileFormat format);
    static bool SaveFile(const std::string& path, const std::string& text, kvFileFormat format);
    // Unscrambles (or scrambles: the XOR is its own inverse) and inflates in place.
    static bool DecodeKV(std::vector<uint8_t>& data, kvFileFormat format);

    // Replaces every occurrence, including those a replacement forms with its neighbours.
    static std::string Replace(std::string text, const std::string& from, const std::string& to);
    // Both append to `out`.
    static void SplitEachLine(const std::string& text, std::vector<std::string>& out);
    // maxCount > 0: at most maxCount pieces, the last one holding the rest of the text.
    static void SplitWithDelim(const std::string& text, char delim, std::vector<std::string>& out,
                               int maxCount = -1);
    static std::string RemoveTags(std::string text, const std::string& tag, bool keepContent);

    static int HexCharToChar(char c);
    static unsigned char Hex2CharsToChar(const char* p);
    static unsigned char Hex2CharsToChar(const char16_t* p);

    static void ConvertToHMS(int seconds, int& h, int& m, int& s);

    // Links, opened by the platform host (kvPlatformHost). False when there is none or it refused.
    static bool OpenURL(const std::string& url);
    // The store's search page for the maker's games.
    static std::string MoreGamesURL();
    // The maker's share page for `id` (the game's short name when empty), tagged with the game.
    static std::string ShareURL(const std::string& id);
    // Opens the store's page of this application.
    static void RateGame();
    // "mailto:" the support address of this game and platform.
    static std::string MailURL();

    // Well-formed UTF-8 the host's string conversion takes: each ill-formed sequence (stray or
    // overlong bytes, surrogates, beyond U+10FFFF) and each NUL becomes U+FFFD. False when the
    // text had to change.
    static bool MakeHostUTF8(std::string& text);
    // The JNI's modified UTF-8 (what NewStringUTF takes): the text made well-formed as above,
    // then each character outside the Basic Multilingual Plane written as its two UTF-16
    // surrogates, three bytes each. False when the text had to change before conversion.
    static bool ToModifiedUTF8(const std::string& text, std::string& out);
    // Standard UTF-8 from the JNI's modified UTF-8 (what GetStringUTFChars gives): surrogate pairs
    // joined into one character; a lone surrogate, a 4-byte sequence, any other ill-formed
    // sequence and NUL (as "C0 80") become U+FFFD, as on the way out. False when something was
    // replaced.
    static bool FromModifiedUTF8(const char* bytes, size_t length, std::string& out);

    // The one reader of JSON text for every file the game reads. A parser error (including a
    // document nested too deeply, which the parser throws for) makes the text damaged: false,
    // with the reason in `errors` when given, and `root` null.
    static bool ReadJson(const std::string& text, Json::Value& root, std::string* errors = nullptr);

    // Members of b are merged into a copy of a; arrays under one of appendKeys are concatenated.
    static Json::Value MergeJson(const Json::Value& a, const Json::Value& b,
                                 const std::vector<std::string>& appendKeys = {});
};

// Clock, sleep and local time of the machine the game runs on.
class kvGenericsImpl : public kvGenerics {
public:
    int64_t GetUTCTime() override;
    void Sleep(float seconds) override;
    void GetLocalDateTime(int* year, int* month, int* day, int* hour, int* minute, int* second, int* dayOfYear,
                          long* when) override;
};

// Standard Base64 (RFC 4648); an empty alphabet means "A-Za-z0-9+/". Padding is always "=".
std::string base64_encode(const unsigned char* bytes, unsigned length, const std::string& alphabet = "");
std::string base64_decode(const std::string& text, const std::string& alphabet = "");
