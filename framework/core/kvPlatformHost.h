#pragma once
// The host side of the platform bridge: what the core cannot do itself (sharing, local
// notifications, analytics partners without a native SDK, opening links). On the phone it is the
// host activity reached through its "CallFromCPP" method; a desktop program installs its own.
// The host answers through kvGame::CallFromPlatform, on the thread that runs the game's frames.
#include <string>
#include <vector>

class kvPlatformHost {
public:
    virtual ~kvPlatformHost() = default;

    // A named message from the core with its string arguments (UTF-8).
    virtual void CallFromCPP(const std::string& name, const std::vector<std::string>& args) = 0;
    // The one-argument form. The phone's host has a method of its own for it; others take it as a
    // list of one.
    virtual void CallFromCPPOneArg(const std::string& name, const std::string& arg) {
        CallFromCPP(name, std::vector<std::string>{arg});
    }
    // Opens a web, store or mail link with the system's handler; false when refused.
    virtual bool OpenURL(const std::string& url) = 0;
    // Once a frame, from the game's update: a host delivers its later answers here.
    virtual void Update() {}

    // The installed host, or null: messages to the host are then dropped. Not owned.
    static kvPlatformHost* Get;
};
