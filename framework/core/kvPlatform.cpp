// The platform bridge: named messages with string arguments between the core and its host, and
// the link functions that open store, share and mail pages through the host.
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGenerics.h"
#include "framework/core/kvPlatformHost.h"
#include "framework/online/kvAnalytics.h"
#include "framework/online/kvNotifications.h"

kvPlatformHost* kvPlatformHost::Get = nullptr;

namespace {

const char* const kTag = "kvPlatform";
// U+FFFD, which stands in for every ill-formed sequence crossing the bridge.
const char* const kReplacement = "\xEF\xBF\xBD";

// Settings of the maker's pages.
const char* const kStoreSearchURL = "https://play.google.com/store/search?q=pub:Kelvara";
const char* const kStoreDetailsURL = "https://play.google.com/store/apps/details?id=";
const char* const kShareSite = "https://www.kelvara.com";
const char* const kSupportMailDomain = "@kelvara.com";

// Seconds between the host reporting a notification's origin and the analytics event.
constexpr float kNotificationOriginDelay = 3.0f;

// An argument the host left out reads as empty.
const std::string& Arg(const std::vector<std::string>& args, size_t index) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string empty;
    return index < args.size() ? args[index] : empty;
}

// Keeps letters, digits and "-._~"; everything else is percent-encoded, so an id cannot change
// the link's path or query.
std::string EscapeURLPart(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned so that c >> 4 stays within the 16 digits for bytes above 127. Multi-byte
    // characters are encoded byte by byte: C3 A9 becomes "%C3%A9".
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string GameShortName() { return kvGame::Get != nullptr ? kvGame::Get->GetGameShortName() : std::string(); }

}  // namespace

void kvGame::CallToPlatform(const std::string& name, const std::string& arg) {
    if (kvPlatformHost::Get == nullptr) {
        return;
    }
    // MakeHostUTF8 repairs in place, hence the copy. A repaired text is still sent; the log line
    // only records that it was altered. The name goes out as given.
    std::string text = arg;
    if (!kvGenerics::MakeHostUTF8(text)) {
        KV_LOG(kTag, "invalid UTF-8 sent with %s", name.c_str());
    }
    kvPlatformHost::Get->CallFromCPPOneArg(name, text);
}

void kvGame::CallToPlatform(const std::string& name, const std::vector<std::string>& args) {
    if (kvPlatformHost::Get == nullptr) {
        return;
    }
    std::vector<std::string> texts = args;
    // Each argument is repaired and logged separately, so one bad text neither blocks the message
    // nor changes the others.
    for (std::string& text : texts) {
        if (!kvGenerics::MakeHostUTF8(text)) {
            KV_LOG(kTag, "invalid UTF-8 sent with %s", name.c_str());
        }
    }
    kvPlatformHost::Get->CallFromCPP(name, texts);
}

void kvGame::CallFromPlatform(const std::string& name, const std::string& arg) {
    // Wrapped into a list of one so that both forms share the dispatch below.
    CallFromPlatform(name, std::vector<std::string>{arg});
}

void kvGame::CallFromPlatform(const std::string& name, const std::vector<std::string>& args) {
    // Refers into args or to the shared empty string, so a message sent without arguments is
    // handled like one with an empty first argument.
    const std::string& arg = Arg(args, 0);
    if (name == "log") {
        std::vector<std::string> parts;
        // The host's text is passed to the log as an argument of "%s", so percent signs in it are
        // not read as a format.
        kvGenerics::SplitWithDelim(arg, ':', parts, 2);
        // kvDebug keeps the log's lines for its on-screen log, so this line shows there too.
        KV_LOG(kTag, "%s", (Arg(parts, 0) + ": " + Arg(parts, 1)).c_str());
    } else if (name == "cachedir") {
        _cache_dir = arg;
    } else if (name == "version_name") {
        _version_name = arg;
    } else if (name == "share_component") {
        if (kvAnalytics::Get != nullptr) {
            kvAnalytics::Get->AddEvent("share_component", "info", arg);
        }
    } else if (name == "notificationorigin") {
        _notification_origin = arg;
        // Only stores the origin and arms the delay. A second report before it runs out replaces
        // the origin and starts the delay again.
        _notification_origin_delay = kNotificationOriginDelay;
    } else if (name == "googleplay_instant") {
        KV_LOG(kTag, "IsInstant: %s", arg.c_str());
        // Only the exact text "1" turns the flag on; another value or a left-out argument turns it
        // off.
        _googleplay_instant = arg == "1";
    } else if (name == "notificationregister") {
        if (kvNotifications::Get != nullptr) {
            kvNotifications::Get->OnRegistered(arg);
        }
    } else {
        KV_LOG(kTag, "not implemented call from platform (%s)", name.c_str());
    }
}

// Rebuilds the text one sequence at a time, copying well-formed ones and replacing the rest, and
// returns true when nothing had to be replaced. Besides ill-formed bytes it refuses NUL, which
// standard UTF-8 allows, and ToModifiedUTF8 relies on both guarantees.
bool kvGenerics::MakeHostUTF8(std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool changed = false;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Stays 0 for bytes that cannot start a sequence here: NUL, 80 to C1, and F5 upwards. C0
        // and C1 could only begin overlong two-byte forms.
        size_t length = 0;
        unsigned codepoint = 0;
        unsigned minimum = 0;
        if (c >= 0x01 && c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2, codepoint = c & 0x1F, minimum = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, codepoint = c & 0x0F, minimum = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, codepoint = c & 0x07, minimum = 0x10000;
        }
        size_t k = 1;
        // Stops at the end of the text or at the first byte that is not a continuation, leaving k
        // as the number of bytes that belong together.
        for (; length > 0 && k < length && i + k < text.size(); ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) break;
            codepoint = (codepoint << 6) | (next & 0x3F);
        }
        // The minimum rejects overlong forms: E0 80 80 has the right shape but decodes to 0, below
        // 0x800. Surrogates and values past 0x10FFFF are refused as well, since UTF-8 has no place
        // for them.
        bool valid = length > 0 && k == length && codepoint >= minimum && codepoint <= 0x10FFFF &&
                     !(codepoint >= 0xD800 && codepoint <= 0xDFFF);
        if (valid) {
            out.append(text, i, length);
            i += length;
        } else {
            // A NUL, a stray byte or a broken sequence: one replacement, then resynchronise on
            // the first byte that cannot continue it.
            out += kReplacement;
            changed = true;
            // For E2 82 41, k stops at 2, so one replacement covers E2 82 and the "A" is then read
            // normally. Advancing by at least 1 keeps the loop from stalling on a stray byte.
            i += (length > 0 && k > 1) ? k : 1;
        }
    }
    text.swap(out);
    return !changed;
}

namespace {

// Correct for units from 0x800 to 0xFFFF, and it does not refuse surrogates, because
// ToModifiedUTF8 writes them this way. 0x20AC gives E2 82 AC.
void AppendThreeBytes(std::string& out, unsigned codeUnit) {
    out += static_cast<char>(0xE0 | (codeUnit >> 12));
    out += static_cast<char>(0x80 | ((codeUnit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codeUnit & 0x3F));
}

// One unit of modified UTF-8 at bytes[i]: a character of the Basic Multilingual Plane or a lone
// UTF-16 surrogate, in one to three bytes. Returns its length, 0 when ill-formed.
size_t DecodeModifiedUnit(const unsigned char* bytes, size_t length, size_t i, unsigned& unit) {
    unsigned char c = bytes[i];
    // Checks the bound before reading, so a sequence cut off by the end of the input counts as
    // ill-formed.
    auto continuation = [&](size_t k) { return i + k < length && (bytes[i + k] & 0xC0) == 0x80; };
    if (c >= 0x01 && c < 0x80) {
        unit = c;
        return 1;
    }
    if (c >= 0xC0 && c <= 0xDF && continuation(1)) {
        unit = ((c & 0x1Fu) << 6) | (bytes[i + 1] & 0x3Fu);
        // Overlong forms are ill-formed, except "C0 80", the JNI's own NUL.
        return (unit >= 0x80 || (c == 0xC0 && bytes[i + 1] == 0x80)) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF && continuation(1) && continuation(2)) {
        unit = ((c & 0x0Fu) << 12) | ((bytes[i + 1] & 0x3Fu) << 6) | (bytes[i + 2] & 0x3Fu);
        // Surrogates pass here on purpose; FromModifiedUTF8 pairs them or replaces them.
        return unit >= 0x800 ? 3 : 0;
    }
    // Raw NUL, stray continuation bytes and leads from F0 up end here, as modified UTF-8 has no
    // four-byte form.
    return 0;
}

// Picks the shortest form for the value: 0xE9 gives C3 A9. It does not check for surrogates, so
// callers must sort those out first.
void AppendUTF8(std::string& out, unsigned codepoint) {
    if (codepoint < 0x80) {
        out += static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        out += static_cast<char>(0xC0 | (codepoint >> 6));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        AppendThreeBytes(out, codepoint);
    } else {
        out += static_cast<char>(0xF0 | (codepoint >> 18));
        out += static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    }
}

}  // namespace

bool kvGenerics::ToModifiedUTF8(const std::string& text, std::string& out) {
    // Copied before out is cleared, so text and out may be the same string. After the repair each
    // lead byte has all its continuation bytes, which is why the loop reads ahead without bound
    // checks.
    std::string clean = text;
    bool unchanged = MakeHostUTF8(clean);
    out.clear();
    out.reserve(clean.size() + 8);
    for (size_t i = 0; i < clean.size();) {
        unsigned char c = static_cast<unsigned char>(clean[i]);
        if (c < 0xF0) {
            // Well-formed by now, and NUL-free: one- to three-byte sequences are already modified UTF-8.
            size_t n = c < 0x80 ? 1 : (c < 0xE0 ? 2 : 3);
            out.append(clean, i, n);
            i += n;
            continue;
        }
        unsigned codepoint = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(clean[i + 1]) & 0x3Fu) << 12) |
                             ((static_cast<unsigned char>(clean[i + 2]) & 0x3Fu) << 6) |
                             (static_cast<unsigned char>(clean[i + 3]) & 0x3Fu);
        // Splits the character into a surrogate pair, ten bits each. 0x1F600 less 0x10000 is
        // 0xF600, giving D83D and DE00, written as ED A0 BD ED B8 80: four bytes become six.
        codepoint -= 0x10000;
        AppendThreeBytes(out, 0xD800 + (codepoint >> 10));
        AppendThreeBytes(out, 0xDC00 + (codepoint & 0x3FF));
        i += 4;
    }
    return unchanged;
}

// The reverse of ToModifiedUTF8, returning false when something was replaced. The bytes must not
// lie inside out, which is cleared before they are read.
bool kvGenerics::FromModifiedUTF8(const char* bytes, size_t length, std::string& out) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes);
    out.clear();
    out.reserve(length);
    bool replaced = false;
    size_t i = 0;
    while (i < length) {
        unsigned unit = 0;
        size_t n = DecodeModifiedUnit(in, length, i, unit);
        // A unit of 0 comes only from C0 80. It is well-formed but stands for NUL, so it becomes
        // one replacement and both its bytes are skipped.
        if (n == 0 || unit == 0) {
            // Skip the lead and the continuation bytes that follow it, as one fault.
            out += kReplacement;
            replaced = true;
            i += n > 0 ? n : 1;
            while (n == 0 && i < length && (in[i] & 0xC0) == 0x80) ++i;
            continue;
        }
        i += n;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            unsigned low = 0;
            size_t m = i < length ? DecodeModifiedUnit(in, length, i, low) : 0;
            // A high surrogate counts only with a low one right behind it. D83D and DE00 give
            // 0x10000 + 0xF400 + 0x200, which is 0x1F600.
            if (m == 3 && low >= 0xDC00 && low <= 0xDFFF) {
                AppendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += m;
                continue;
            }
        }
        // Reached by a low surrogate on its own or a high one without its partner. Here i has
        // moved past this unit only, so whatever follows is decoded afresh: D83D then "A" gives a
        // replacement and "A".
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += kReplacement;
            replaced = true;
            continue;
        }
        AppendUTF8(out, unit);
    }
    return !replaced;
}

// False means either that no host is installed or that the host refused; only the first is logged
// here.
bool kvGenerics::OpenURL(const std::string& url) {
    if (kvPlatformHost::Get == nullptr) {
        KV_LOG(kTag, "no platform to open %s", url.c_str());
        return false;
    }
    return kvPlatformHost::Get->OpenURL(url);
}

std::string kvGenerics::MoreGamesURL() { return kStoreSearchURL; }

std::string kvGenerics::ShareURL(const std::string& id) {
    // Used twice: as the page when id is empty, and as the origin in every link. With id "a b" and
    // short name "kv" the link ends in "/share/a%20b?from=kv".
    std::string shortName = GameShortName();
    return std::string(kShareSite) + "/share/" + EscapeURLPart(id.empty() ? shortName : id) +
           "?from=" + EscapeURLPart(shortName);
}

void kvGenerics::RateGame() {
    std::string package = kvGame::Get != nullptr ? kvGame::Get->GetAndroidPackage() : std::string();
    OpenURL(kStoreDetailsURL + EscapeURLPart(package));
}

std::string kvGenerics::MailURL() {
    // Without a game object the platform part falls back to "and" and the name part is empty. A
    // game named "kv" on that platform gets the mailbox "kv_and".
    std::string platform = kvGame::Get != nullptr ? kvGame::Get->GetPlatformShortName() : std::string("and");
    return "mailto:" + GameShortName() + "_" + platform + kSupportMailDomain;
}
