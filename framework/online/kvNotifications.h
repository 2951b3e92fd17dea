#pragma once
// Local notifications, scheduled and cancelled by the platform host. An instant app has none:
// nothing is sent to the host there.
#include <functional>
#include <string>

#include "framework/core/kvManager.h"

class kvNotifications : public kvManager {
public:
    using PermissionCallback = std::function<void(const std::string& answer)>;

    kvNotifications();
    ~kvNotifications() override;

    // Shows `text` in `delaySeconds` seconds (a notification with the same id is replaced).
    void SetNotification(const std::string& id, int delaySeconds, const std::string& text);
    void CancelNotification(const std::string& id);
    // Asks the player to allow notifications; `callback` receives the host's answer (only the
    // last request's callback is kept).
    void AskPermissions(PermissionCallback callback);
    // The host's answer to a permission request ("notificationregister").
    void OnRegistered(const std::string& answer);

    PermissionCallback _permissionCallback;

    static kvNotifications* Get;
};
