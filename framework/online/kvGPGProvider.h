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

// Conflict policies of a snapshot open (the SDK's values). Under the manual policy a commit over
// a version that another device replaced meanwhile is refused as a conflict, and the device
// resolves it by loading, merging and committing again: no copy ever simply wins.
constexpr int GPG_CONFLICT_MANUAL = 1;
constexpr int GPG_CONFLICT_LONGEST_PLAYTIME = 2;

struct kvGPGSnapshot {
    std::string name;
    std::string description;
    int64_t progress = 0;
    int64_t playedTimeMs = 0;
    int64_t lastModifiedMs = 0;
    // What the metadata says the data holds: a read that brings fewer bytes failed.
    int64_t sizeBytes = 0;
    // Changes with every commit, never repeats; 0 for a snapshot never written.
    uint64_t version = 0;
    // The metadata could not be read: the snapshot is damaged.
    bool damaged = false;
};

enum kvGPGCommitResult { GPG_COMMIT_OK, GPG_COMMIT_FAILED, GPG_COMMIT_CONFLICT };
enum kvGPGReadResult { GPG_READ_OK, GPG_READ_FAILED, GPG_READ_DAMAGED };

struct kvGPGAuthListener {
    std::function<void(kvGPGAuthOperation)> started;
    // ok, and the provider's status text.
    std::function<void(kvGPGAuthOperation, bool, const std::string&)> finished;
};

// The host activity's result for a screen the SDK opened (sign-in, saved games), as the SDK's
// handler takes it: on the phone the JNI environment, the activity and the result intent, valid
// only during the call.
struct kvActivityResult {
    void* env = nullptr;
    void* activity = nullptr;
    int requestCode = 0;
    int resultCode = 0;
    void* data = nullptr;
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
    // Only from inside an open callback, on the provider's thread. A commit is made over the
    // version the snapshot had when opened (snapshot.version); CONFLICT when it changed since.
    // After a commit, snapshot.version is the new version.
    virtual kvGPGCommitResult CommitBlocking(kvGPGSnapshot& snapshot, const std::vector<uint8_t>& bytes) = 0;
    virtual kvGPGReadResult ReadBlocking(int timeoutMs, const kvGPGSnapshot& snapshot, std::vector<uint8_t>& out) = 0;
    // Keeps a damaged snapshot under a name of its own, out of the way of the next commit (the
    // snapshot is then a new, empty one); never deletes it.
    virtual bool SetAsideBlocking(const kvGPGSnapshot& snapshot) = 0;

    virtual void ShowAllLeaderboards() = 0;
    virtual void ShowLeaderboard(const std::string& id) = 0;
    virtual void SubmitScore(const std::string& id, uint64_t score) = 0;
    // On the host's thread (the activity's), while the game may be running a frame.
    virtual void OnActivityResult(const kvActivityResult& result) { (void)result; }
};
