#pragma once
// The game-services SDK that kvGPG drives: authentication, snapshots and the leaderboard screens.
// It is the seam between kvGPG and whatever provides the service; the game never sees it.
//
// Threads: every callback (authentication, snapshot open) runs on the provider's own thread, and
// the blocking snapshot calls are made from inside those callbacks, on that thread. Calls from
// any thread are accepted.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum kvGPGAuthOperation { GPG_AUTH_SIGN_IN = 1, GPG_AUTH_SIGN_OUT = 2 };

// Conflict policy of a snapshot open: the copy with the longest play time wins.
constexpr int GPG_CONFLICT_LONGEST_PLAYTIME = 2;

struct kvGPGSnapshot {
    std::string name;
    std::string description;
    int64_t progress = 0;
    int64_t playedTimeMs = 0;
    int64_t lastModifiedMs = 0;
};

struct kvGPGAuthListener {
    std::function<void(kvGPGAuthOperation)> started;
    // ok, and the provider's status text.
    std::function<void(kvGPGAuthOperation, bool, const std::string&)> finished;
};

class kvGPGProvider {
public:
    using OpenCallback = std::function<void(bool ok, const kvGPGSnapshot& snapshot)>;

    virtual ~kvGPGProvider() = default;

    // Begins the service; a player who was signed in before is signed in again automatically,
    // through the same listener.
    virtual void Start(kvGPGAuthListener listener) = 0;
    // Interactive sign-in and sign-out.
    virtual void StartAuthorizationUI() = 0;
    virtual void SignOut() = 0;

    virtual void Open(const std::string& name, int conflictPolicy, OpenCallback callback) = 0;
    // Only from inside an open callback, on the provider's thread.
    virtual bool CommitBlocking(const kvGPGSnapshot& snapshot, const std::vector<uint8_t>& bytes) = 0;
    virtual bool ReadBlocking(int timeoutMs, const kvGPGSnapshot& snapshot, std::vector<uint8_t>& out) = 0;

    virtual void ShowAllLeaderboards() = 0;
    virtual void ShowLeaderboard(const std::string& id) = 0;
    virtual void SubmitScore(const std::string& id, uint64_t score) = 0;
};
