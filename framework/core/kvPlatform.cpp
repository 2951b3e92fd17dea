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

// Settings of the maker's pages.
const char* const kStoreSearchURL = "https://play.google.com/store/search?q=pub:Kelvara";
const char* const kStoreDetailsURL = "https://play.google.com/store/apps/details?id=";
const char* const kShareSite = "https://www.kelvara.com";
const char* const kSupportMailDomain = "@kelvara.com";

// Seconds between the host reporting a notification's origin and the analytics event.
constexpr float kNotificationOriginDelay = 3.0f;

// An argument the host left out reads as empty.
const std::string& Arg(const std::vector<std::string>& args, size_t index) {
    static const std::string empty;
    return index < args.size() ? args[index] : empty;
}

// Keeps letters, digits and "-._~"; everything else is percent-encoded, so an id cannot change
// the link's path or query.
std::string EscapeURLPart(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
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
    CallToPlatform(name, std::vector<std::string>{arg});
}

void kvGame::CallToPlatform(const std::string& name, const std::vector<std::string>& args) {
    if (kvPlatformHost::Get == nullptr) {
        return;
    }
    std::vector<std::string> texts = args;
    for (std::string& text : texts) {
        if (!kvGenerics::MakeHostUTF8(text)) {
            KV_LOG(kTag, "invalid UTF-8 sent with %s", name.c_str());
        }
    }
    kvPlatformHost::Get->CallFromCPP(name, texts);
}

void kvGame::CallFromPlatform(const std::string& name, const std::string& arg) {
    CallFromPlatform(name, std::vector<std::string>{arg});
}

void kvGame::CallFromPlatform(const std::string& name, const std::vector<std::string>& args) {
    const std::string& arg = Arg(args, 0);
    if (name == "log") {
        std::vector<std::string> parts;
        kvGenerics::SplitWithDelim(arg, ':', parts, 2);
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
        _notification_origin_delay = kNotificationOriginDelay;
    } else if (name == "googleplay_instant") {
        KV_LOG(kTag, "IsInstant: %s", arg.c_str());
        _googleplay_instant = arg == "1";
    } else if (name == "notificationregister") {
        if (kvNotifications::Get != nullptr) {
            kvNotifications::Get->OnRegistered(arg);
        }
    } else {
        KV_LOG(kTag, "not implemented call from platform (%s)", name.c_str());
    }
}

bool kvGenerics::MakeHostUTF8(std::string& text) {
    static const char* const replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    bool changed = false;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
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
        for (; length > 0 && k < length && i + k < text.size(); ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) break;
            codepoint = (codepoint << 6) | (next & 0x3F);
        }
        bool valid = length > 0 && k == length && codepoint >= minimum && codepoint <= 0x10FFFF &&
                     !(codepoint >= 0xD800 && codepoint <= 0xDFFF);
        if (valid) {
            out.append(text, i, length);
            i += length;
        } else {
            // A NUL, a stray byte or a broken sequence: one replacement, then resynchronise on
            // the first byte that cannot continue it.
            out += replacement;
            changed = true;
            i += (length > 0 && k > 1) ? k : 1;
        }
    }
    text.swap(out);
    return !changed;
}

bool kvGenerics::OpenURL(const std::string& url) {
    if (kvPlatformHost::Get == nullptr) {
        KV_LOG(kTag, "no platform to open %s", url.c_str());
        return false;
    }
    return kvPlatformHost::Get->OpenURL(url);
}

std::string kvGenerics::MoreGamesURL() { return kStoreSearchURL; }

std::string kvGenerics::ShareURL(const std::string& id) {
    std::string shortName = GameShortName();
    return std::string(kShareSite) + "/share/" + EscapeURLPart(id.empty() ? shortName : id) +
           "?from=" + EscapeURLPart(shortName);
}

void kvGenerics::RateGame() {
    std::string package = kvGame::Get != nullptr ? kvGame::Get->GetAndroidPackage() : std::string();
    OpenURL(kStoreDetailsURL + EscapeURLPart(package));
}

std::string kvGenerics::MailURL() {
    std::string platform = kvGame::Get != nullptr ? kvGame::Get->GetPlatformShortName() : std::string("and");
    return "mailto:" + GameShortName() + "_" + platform + kSupportMailDomain;
}
