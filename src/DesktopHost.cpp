/*
 * Plays the platform's part for the game on a desktop or in a browser: it receives named messages
 * through CallFromCPP and answers through kvGame::CallFromPlatform. Links are checked, trimmed and
 * handed to a launcher, shared content is written to a folder, and notifications are kept in
 * memory and mirrored to a JSON file. Update has to be called regularly, since it answers the
 * permission request and reports notifications that have come due. The launcher and the clock can
 * both be supplied by the caller; the constructor fills in defaults for empty ones.
 */
#include "src/DesktopHost.h"

#include <spawn.h>
#include <sys/wait.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include <json/json.h>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGenerics.h"

#ifndef __EMSCRIPTEN__
// POSIX leaves this declaration to the program; it passes our own environment on to the launched
// process.
extern char** environ;
#endif

namespace {

const char* const kTag = "host";

// A missing argument reads as an empty string. The result refers to the list or to a static, so it
// stays valid as long as args does.
const std::string& Arg(const std::vector<std::string>& args, size_t index) {
    static const std::string empty;
    return index < args.size() ? args[index] : empty;
}

// Only the text is lowered, so prefix must be given in lower case. The unsigned cast is needed
// because tolower is undefined for negative char values.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

DesktopHost::DesktopHost(const std::string& writableFolder, Launcher launcher, Clock clock)
    : _writable(writableFolder), _launcher(std::move(launcher)), _clock(std::move(clock)) {
    // File names are appended directly to folder paths, so the slash is added once here; an empty
    // folder is left empty.
    if (!_writable.empty() && _writable.back() != '/') _writable += '/';
    if (!_launcher) {
#ifdef __EMSCRIPTEN__
        // In the browser a link (already checked to be http(s) or mailto) opens in a new tab.
        _launcher = [](const std::vector<std::string>& argv) {
            if (argv.size() < 2) return false;
            return EM_ASM_INT({ return window.open(UTF8ToString($0), "_blank", "noopener") !== undefined ? 1 : 0; },
                              argv[1].c_str()) != 0;
        };
#else
        // Started straight from its argument list: a link never passes through a shell.
        _launcher = [this](const std::vector<std::string>& argv) {
            std::vector<char*> raw;
            for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
            // The argument array has to end with a null pointer.
            raw.push_back(nullptr);
            pid_t pid = 0;
            if (posix_spawnp(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0) return false;
            _children.push_back(pid);
            return true;
        };
#endif
    }
    if (!_clock) {
        _clock = [] { return static_cast<int64_t>(std::time(nullptr)); };
    }
    _notifications = LoadNotifications();
}

DesktopHost::~DesktopHost() {
    Uninstall();
    _ReapChildren();
}

void DesktopHost::Install() { kvPlatformHost::Get = this; }

void DesktopHost::Uninstall() {
    // Clears the pointer only if it is still ours: destroying an older host must not remove one
    // installed after it.
    if (kvPlatformHost::Get == this) kvPlatformHost::Get = nullptr;
}

void DesktopHost::SendStartMessages(const std::string& versionName, bool instant) {
    std::error_code ignored;
    // The folder is created before the game is told of it; an error here is ignored.
    std::filesystem::create_directories(GetCacheFolder(), ignored);
    kvGame::CallFromPlatform("cachedir", GetCacheFolder());
    kvGame::CallFromPlatform("version_name", versionName);
    kvGame::CallFromPlatform("googleplay_instant", instant ? "1" : "0");
}

void DesktopHost::CallFromCPP(const std::string& name, const std::vector<std::string>& args) {
    if (name == "share") {
        _Share(args);
    } else if (name == "notificationset") {
        _SetNotification(args);
    } else if (name == "notificationcancel") {
        _CancelNotification(Arg(args, 0));
    } else if (name == "notificationaskpermissions") {
        // Answered on the next frame, as a host activity answers after its dialog.
        _permissionAsked = true;
    } else if (name == "facebook" || name == "kochava") {
        KV_LOG(kTag, "%s event %s %s", name.c_str(), Arg(args, 0).c_str(), Arg(args, 1).c_str());
    } else {
        KV_LOG(kTag, "unknown message %s", name.c_str());
    }
}

bool DesktopHost::IsOpenableURL(const std::string& url) {
    const char* const schemes[] = {"http://", "https://", "mailto:"};
    bool known = false;
    size_t rest = 0;
    for (const char* scheme : schemes) {
        if (StartsWithNoCase(url, scheme)) {
            known = true;
            rest = std::char_traits<char>::length(scheme);
        }
    }
    // A bare scheme with nothing after it is refused.
    if (!known || url.size() == rest) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        // Spaces, control characters and DEL are refused anywhere in the link. Bytes from 0x80 up
        // pass, which the unsigned cast makes sure of: as negative chars they would compare as
        // below 0x20.
        return u <= 0x20 || u == 0x7F;
    });
}

std::string DesktopHost::MailLinkSubjectAndBody(const std::string& url) {
    const char* const scheme = "mailto:";
    if (!StartsWithNoCase(url, scheme)) return url;
    size_t query = url.find('?');
    if (query == std::string::npos) return url;
    // A mail link names its recipients and may give a subject and a text; anything else it asks
    // a mail program for (copies to others, attached files, other headers) is dropped.
    std::string out = url.substr(0, query);
    char separator = '?';
    size_t at = query + 1;
    // With <=, a link ending in "?" or "&" gives one last empty field, which is skipped. For
    // "mailto:x?subject=Hi&cc=y&body=Yo" the fields are subject, cc and body, and the result is
    // "mailto:x?subject=Hi&body=Yo".
    while (at <= url.size()) {
        size_t end = url.find('&', at);
        if (end == std::string::npos) end = url.size();
        std::string field = url.substr(at, end - at);
        // Without an equals sign the whole field is the name. Just the name is lowered for the
        // comparison; the field is copied as written.
        std::string name = field.substr(0, field.find('='));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (name == "subject" || name == "body") {
            out += separator + field;
            // The first kept field follows "?" and later ones "&", even if the fields before it
            // were dropped.
            separator = '&';
        } else if (!field.empty()) {
            KV_LOG(kTag, "dropped %s from a mail link", field.c_str());
        }
        at = end + 1;
    }
    return out;
}

bool DesktopHost::OpenURL(const std::string& asked) {
    if (!IsOpenableURL(asked)) {
        KV_LOG(kTag, "refused to open %s", asked.c_str());
        return false;
    }
    // The check ran on the link as asked; this step only takes fields out, so the result needs no
    // second check.
    const std::string url = MailLinkSubjectAndBody(asked);
    // Collects launchers that have ended since the last link, so they do not pile up as zombies.
    _ReapChildren();
    if (!_launcher({"xdg-open", url})) {
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "could not start xdg-open for %s", url.c_str());
        return false;
    }
    KV_LOG(kTag, "opening %s", url.c_str());
    return true;
}

void DesktopHost::_Share(const std::vector<std::string>& args) {
    std::string folder = GetShareFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The text reached us through the bridge, which only passes well-formed UTF-8.
    if (!engine::FileUtils::Get().WriteStringToFile(Arg(args, 0), folder + "text.txt")) {
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "could not write the shared text in %s", folder.c_str());
        return;
    }
    const std::string& image = Arg(args, 1);
    if (!image.empty()) {
        // Only the picture the game drew into our cache folder is taken, never another path.
        std::string ours = GetCacheFolder() + "image.jpg";
        if (image != ours) {
            KV_LOG(kTag, "not sharing a picture from %s", image.c_str());
        } else if (!std::filesystem::copy_file(image, folder + "image.jpg",
                                               std::filesystem::copy_options::overwrite_existing, error)) {
            engine::LogLevelled(engine::LogLevel::Warning, kTag, "could not copy the shared picture");
        }
    }
    KV_LOG(kTag, "shared to %s", folder.c_str());
}

std::vector<DesktopHost::Notification> DesktopHost::LoadNotifications() const {
    std::vector<Notification> out;
    std::string text;
    // No readable file simply means no notifications yet.
    if (!engine::FileUtils::Get().GetStringFromFile(GetNotificationsFile(), text)) return out;
    Json::Value root;
    if (!kvGenerics::ReadJson(text, root) || !root.isArray()) {
        KV_LOG(kTag, "damaged notifications file, starting afresh");
        return out;
    }
    for (const Json::Value& entry : root) {
        // A broken entry is skipped by itself and the rest are kept. Looking up a missing key in a
        // const value gives null, which fails these type tests.
        if (!entry.isObject() || !entry["id"].isString() || !entry["due"].isInt64() || !entry["text"].isString()) {
            continue;
        }
        out.push_back({entry["id"].asString(), entry["due"].asInt64(), entry["text"].asString()});
    }
    return out;
}

void DesktopHost::_SaveNotifications(const std::vector<Notification>& notifications) const {
    Json::Value root(Json::arrayValue);
    for (const Notification& n : notifications) {
        Json::Value entry;
        entry["id"] = n.id;
        entry["due"] = Json::Int64(n.due);
        entry["text"] = n.text;
        root.append(entry);
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    std::string text = Json::writeString(builder, root);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    if (!engine::FileUtils::Get().WriteDataToFileAtomic(bytes, GetNotificationsFile())) {
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "could not write %s", GetNotificationsFile().c_str());
    }
}

void DesktopHost::_SetNotification(const std::vector<std::string>& args) {
    const std::string& id = Arg(args, 0);
    char* end = nullptr;
    long long delay = std::strtoll(Arg(args, 1).c_str(), &end, 10);
    // strtoll also leaves end at the terminator for an empty text, so that case is tested by
    // itself. "60" passes; "60s" and "-5" are refused.
    if (id.empty() || Arg(args, 1).empty() || *end != '\0' || delay < 0) {
        KV_LOG(kTag, "bad notification %s (%s)", id.c_str(), Arg(args, 1).c_str());
        return;
    }
    std::vector<Notification>& notifications = _notifications;
    // Setting an id again replaces its earlier notification, so an id set here has one entry.
    notifications.erase(std::remove_if(notifications.begin(), notifications.end(),
                                       [&](const Notification& n) { return n.id == id; }),
                        notifications.end());
    // The due time is stored as an absolute time: a delay of 60 set at 1000 is due at 1060, and
    // still holds after a restart.
    notifications.push_back({id, _clock() + delay, Arg(args, 2)});
    _SaveNotifications(notifications);
    KV_LOG(kTag, "notification %s set in %lld s", id.c_str(), delay);
}

void DesktopHost::_CancelNotification(const std::string& id) {
    std::vector<Notification>& notifications = _notifications;
    size_t before = notifications.size();
    notifications.erase(std::remove_if(notifications.begin(), notifications.end(),
                                       [&](const Notification& n) { return n.id == id; }),
                        notifications.end());
    // The file is rewritten only if something was removed.
    if (notifications.size() != before) _SaveNotifications(notifications);
}

void DesktopHost::Update() {
    if (_permissionAsked) {
        // Cleared before the call, so a new request made while the game handles the answer is kept
        // for the next Update.
        _permissionAsked = false;
        kvGame::CallFromPlatform("notificationregister", "granted");
    }
    if (_notifications.empty()) return;
    int64_t now = _clock();
    std::vector<Notification> waiting;
    for (const Notification& n : _notifications) {
        // Notifications that came due while the program was closed are reported by the first
        // Update after loading.
        if (n.due <= now) {
            KV_LOG(kTag, "notification %s: %s", n.id.c_str(), n.text.c_str());
        } else {
            waiting.push_back(n);
        }
    }
    if (waiting.size() != _notifications.size()) {
        // The reported ones leave memory and file together, so they are not shown again on the
        // next run.
        _notifications.swap(waiting);
        _SaveNotifications(_notifications);
    }
}

void DesktopHost::_ReapChildren() {
    _children.erase(std::remove_if(_children.begin(), _children.end(),
                                   [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                    _children.end());
}
