/*
 * Turns notification requests into named messages for the platform host and passes the host's
 * permission answer back to the game. AskPermissions stores a callback and OnRegistered later
 * calls it, so the two share _permissionCallback.
 */
#include "framework/online/kvNotifications.h"

#include "framework/core/kvGame.h"
#include "framework/core/kvSingleton.h"
#include "framework/online/kvAnalytics.h"

kvNotifications* kvNotifications::Get = nullptr;

kvNotifications::kvNotifications() { kvRegisterSingleton(Get, this, "kvNotifications"); }

kvNotifications::~kvNotifications() { kvUnregisterSingleton(Get, this); }

void kvNotifications::SetNotification(const std::string& id, int delaySeconds, const std::string& text) {
    if (kvGame::_googleplay_instant) return;
    // A negative delay is sent as zero: -5 goes out as "0".
    kvGame::CallToPlatform("notificationset", {id, std::to_string(delaySeconds < 0 ? 0 : delaySeconds), text});
}

void kvNotifications::CancelNotification(const std::string& id) {
    if (kvGame::_googleplay_instant) return;
    kvGame::CallToPlatform("notificationcancel", id);
}

void kvNotifications::AskPermissions(PermissionCallback callback) {
    // In an instant app the callback is neither stored nor called, so a caller must not wait for
    // an answer.
    if (kvGame::_googleplay_instant) return;
    // Stored first: a host may answer before CallToPlatform returns.
    _permissionCallback = std::move(callback);
    if (kvAnalytics::Get != nullptr) kvAnalytics::Get->AddEvent("notification_ask");
    kvGame::CallToPlatform("notificationaskpermissions", std::string());
}

void kvNotifications::OnRegistered(const std::string& answer) {
    if (kvAnalytics::Get != nullptr) kvAnalytics::Get->AddEvent("notification_registered", "info", answer);
    // The stored callback is not cleared, so a second answer calls it again.
    if (_permissionCallback) {
        // A copy: the callback may ask again and replace the stored one.
        PermissionCallback callback = _permissionCallback;
        callback(answer);
    }
}
