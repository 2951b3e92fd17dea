#pragma once
// The desktop stand-in for Google Play Games. Snapshots live in a folder of the provider's own,
// which several installs or profile folders may share (as devices share one account); whether
// the player signed in before is remembered per profile, in the writable folder, and decides
// whether the silent sign-in at start succeeds. All work runs
// on one worker thread, one job after another, like the SDK's callback thread; faults and
// delays can be asked for so that every outcome can be reached by hand and in tests.
#include <atomic>
#include <condition_variable>
#include <deque>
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

    explicit kvGPGDesktop(kvGPGDesktopOptions options);
    ~kvGPGDesktop() override;

    void Start(kvGPGAuthListener listener) override;
    void StartAuthorizationUI() override;
    void SignOut() override;
    void Open(const std::string& name, int conflictPolicy, OpenCallback callback) override;
    bool CommitBlocking(const kvGPGSnapshot& snapshot, const std::vector<uint8_t>& bytes) override;
    bool ReadBlocking(int timeoutMs, const kvGPGSnapshot& snapshot, std::vector<uint8_t>& out) override;
    void ShowAllLeaderboards() override;
    void ShowLeaderboard(const std::string& id) override;
    void SubmitScore(const std::string& id, uint64_t score) override;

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
    bool _ReadSnapshotFile(const std::string& name, kvGPGSnapshot& snapshot, std::vector<uint8_t>* bytes);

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
