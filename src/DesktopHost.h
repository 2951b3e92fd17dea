#pragma once
// The platform host of the desktop program: what the host activity does on the phone. Links open
// with the desktop's opener ("xdg-open", started without a shell, the link as its one argument;
// web and mail links only). Shared texts (and the picture the game drew) go to the folder
// "share/" of the writable folder. Local notifications are kept in the file "notifications" of
// the writable folder and are logged when they come due while the game runs.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/kvPlatformHost.h"

class DesktopHost : public kvPlatformHost {
public:
    // Starts a program with these arguments (the first names it); false when it could not start.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
    // Whole seconds since the epoch.
    using Clock = std::function<int64_t()>;

    // `writableFolder` ends with "/". Empty launcher or clock: the real ones.
    explicit DesktopHost(const std::string& writableFolder, Launcher launcher = nullptr, Clock clock = nullptr);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Becomes kvPlatformHost::Get while installed.
    void Install();
    void Uninstall();

    // What the host tells the game at start: its cache folder, version name and whether it runs
    // as an instant app.
    void SendStartMessages(const std::string& versionName, bool instant);

    void CallFromCPP(const std::string& name, const std::vector<std::string>& args) override;
    bool OpenURL(const std::string& url) override;
    // Answers a pending permission request and fires the notifications that are due.
    void Update() override;

    // Web ("http://", "https://") and mail ("mailto:") links with no blank or control character.
    static bool IsOpenableURL(const std::string& url);
    // A "mailto:" link keeps only its "subject" and "body" fields (any other link is unchanged).
    static std::string MailLinkSubjectAndBody(const std::string& url);

    std::string GetCacheFolder() const { return _writable + "cache/"; }
    std::string GetShareFolder() const { return _writable + "share/"; }
    std::string GetNotificationsFile() const { return _writable + "notifications"; }

    struct Notification {
        std::string id;
        int64_t due = 0;
        std::string text;
    };
    // The notifications waiting, read from the file.
    std::vector<Notification> LoadNotifications() const;

private:
    void _Share(const std::vector<std::string>& args);
    void _SetNotification(const std::vector<std::string>& args);
    void _CancelNotification(const std::string& id);
    void _SaveNotifications(const std::vector<Notification>& notifications) const;
    void _ReapChildren();

    std::string _writable;
    Launcher _launcher;
    Clock _clock;
    bool _permissionAsked = false;
    std::vector<pid_t> _children;
    // What the file holds; read once at construction, written on every change.
    std::vector<Notification> _notifications;
};
