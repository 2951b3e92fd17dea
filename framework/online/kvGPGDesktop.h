#pragma once
// The desktop stand-in for Google Play Games. Snapshots live in a folder of the provider's own,
// which several installs or profile folders may share (as devices share one account); whether
// the player signed in before is remembered per profile, in the writable folder, and decides
// whether the silent sign-in at start succeeds. All work runs
// on one worker thread, one job after another, like the SDK's callback thread; faults and
// delays can be asked for so that every outcome can be reached by hand and in tests.
//
// A snapshot file is one line of JSON metadata (version, size, progress, play time) followed by
// the bytes. Only regular files are read, never blocking, with caps on the line and the bytes.
// A commit replaces the file by a synced temporary one under a lock on the folder, and only
// when the stored version is still the one opened: otherwise it is a conflict.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "framework/online/kvGPGProvider.h"

struct kvGPGDesktopOptions {
    enum ESignIn { SIGN_IN_OK, SIGN_IN_FAIL, SIGN_IN_CANCEL };

    std::string folder;              // snapshot folder; empty: "cloud/" in the writable folder
    std::string accountFile;         // remembers the sign-in; empty: "cloud_account" in the writable folder
    int delayMs = 0;                 // added before every job
    ESignIn signIn = SIGN_IN_OK;
    int failReads = 0;               // the next N reads fail
    int failCommits = 0;             // the next N commits fail
    int failOpens = 0;               // the next N snapshot opens fail
    bool emptyFirstSnapshot = false; // the first read of the run finds nothing, whatever is stored
    bool signInAtStart = false;      // sign in at start as if the player had signed in before
};

class kvGPGDesktop : public kvGPGProvider {
public:
    // The snapshot file of `name` inside `folder`.
    static std::string SnapshotPath(const std::string& folder, const std::string& name);
    static constexpr size_t MAX_HEADER_BYTES = 4096;
    static constexpr uint64_t MAX_SNAPSHOT_BYTES = 1u << 20;

    // Fault injection over every file call the provider makes: called with the call's name
    // ("open", "read", "write", "fsync", "close", "rename", "fstat", "flock", "unlink") before
    // it is made; a non-zero answer is the errno the call fails with. Set it only while the
    // provider is idle.
    static std::function<int(const char* call)> FileFault;

    explicit kvGPGDesktop(kvGPGDesktopOptions options);
    ~kvGPGDesktop() override;

    void Start(kvGPGAuthListener listener) override;
    void StartAuthorizationUI() override;
    void SignOut() override;
    void Open(const std::string& name, int conflictPolicy, OpenCallback callback) override;
    kvGPGCommitResult CommitBlocking(kvGPGSnapshot& snapshot, const std::vector<uint8_t>& bytes) override;
    kvGPGReadResult ReadBlocking(int timeoutMs, const kvGPGSnapshot& snapshot, std::vector<uint8_t>& out) override;
    bool SetAsideBlocking(const kvGPGSnapshot& snapshot) override;
    void ShowAllLeaderboards() override;
    void ShowLeaderboard(const std::string& id) override;
    void SubmitScore(const std::string& id, uint64_t score) override;
    void OnActivityResult(const kvActivityResult& result) override;

    // Test controls. While held, queued jobs wait; WaitIdle blocks until no job is queued or
    // running (a held queue with jobs in it never becomes idle).
    void Hold();
    void Release();
    void WaitIdle();
    // Fault counters may be changed while the provider runs.
    void FailNextReads(int count) { _failReads += count; }
    void FailNextCommits(int count) { _failCommits += count; }
    void SetSignInOutcome(kvGPGDesktopOptions::ESignIn outcome) { _signIn = outcome; }
    const std::string& Folder() const { return _folder; }

private:
    void _Post(std::function<void()> job);
    void _Run();
    void _FinishSignIn();
    enum EFile { FILE_OK, FILE_MISSING, FILE_FAILED, FILE_DAMAGED };
    // `report`: a damaged file is named in a warning (once, by the read that finds it).
    EFile _ReadSnapshotFile(const std::string& name, kvGPGSnapshot& snapshot, std::vector<uint8_t>* bytes,
                            bool report = true);
    // The folder's lock around a commit or a set-aside: -1 when it could not be taken.
    int _Lock(const std::string& name);

    std::string _folder;
    std::string _accountFile;
    int _delayMs;
    std::atomic<int> _signIn;
    std::atomic<int> _failReads;
    std::atomic<int> _failCommits;
    std::atomic<int> _failOpens;
    std::atomic<bool> _emptyFirstSnapshot;
    std::atomic<bool> _signedIn{false};
    bool _signInAtStart;
    kvGPGAuthListener _listener;  // set before the first job, then only read by the worker

    std::mutex _mutex;
    std::condition_variable _wake;  // job queued, release or stop
    std::condition_variable _idle;
    std::deque<std::function<void()>> _jobs;
    bool _busy = false;
    bool _held = false;
    bool _stop = false;
    std::thread _worker;
};
