// What keeps cloud progress from being lost: reads that contradict the snapshot's metadata, two
// devices committing at once, damaged and hostile snapshot files, retries of failed loads and
// commits, and a fault on each file call of a commit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "OnlineTestUtil.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "framework/core/kvLoc.h"
#include "framework/core/kvTextIds.h"
#include "framework/online/kvCloudSave.h"
#include "framework/online/kvGPG.h"
#include "tests/support/LogCapture.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// One device: kvGPG on a desktop provider whose snapshots live in a folder other devices share.
struct Device {
    explicit Device(const std::string& shared, std::function<void(kvGPGDesktopOptions&)> setup = nullptr)
        : cloud(shared) {
        if (setup) setup(cloud.Options());
        gpg = std::make_unique<kvGPG>();
        gpg->Install();
        cloud.Settle(*gpg);  // the silent sign-in of a new profile fails
    }
    void SignIn() {
        gpg->Connect();
        cloud.Settle(*gpg);
        ASSERT_EQ(gpg->GetConnectionState(), GPG_CONNECTED);
    }
    // Delivers what the worker did, and what that delivery started.
    void Settle() {
        for (int i = 0; i < 3; ++i) cloud.Settle(*gpg);
    }
    // What the game does with a load: merge it (here, the test decides the merged bytes).
    bool Load() {
        gpg->LoadGame();
        Settle();
        if (gpg->_loadOk) gpg->CloudMerged();
        return gpg->_loadOk;
    }
    void Save(const std::string& bytes, int progress = 1, float playTime = 10.0f) {
        gpg->SaveGame(Bytes(bytes), "d", progress, playTime);
        Settle();
    }
    std::string Stored() const {
        std::vector<uint8_t> bytes = cloud.Read().bytes;
        return std::string(bytes.begin(), bytes.end());
    }
    std::string SnapshotPath() const { return kvGPGDesktop::SnapshotPath(cloud.Folder(), "save"); }

    DesktopCloud cloud;
    std::unique_ptr<kvGPG> gpg;
};

class CloudCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_profile.Made() && _shared.Made());
        engine::FileUtils::Get().SetWritablePath(_profile.Path());
    }
    void TearDown() override { kvGPGDesktop::FileFault = nullptr; }
    std::string Shared() const { return _shared.Path() + "cloud/"; }
    // Files of the snapshot folder whose name contains `part`.
    int FilesContaining(const std::string& part) const {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Shared())) {
            n += entry.path().filename().string().find(part) != std::string::npos;
        }
        return n;
    }

    ScopedFilePaths _paths;
    ScopedTempFolder _profile{"cloudcommit"};
    ScopedTempFolder _shared{"cloudshared"};
};

// A fresh install whose first read comes back empty while the snapshot holds 40 levels: that is
// a failed load, and nothing of the install's empty record reaches the cloud.
TEST_F(CloudCommitTest, AnEmptyReadOfASnapshotHoldingProgressIsAFailedLoad) {
    {
        Device old(Shared());
        old.SignIn();
        ASSERT_TRUE(old.Load());
        old.Save("forty levels", 40, 341.0f);
    }
    Device fresh(Shared(), [](kvGPGDesktopOptions& options) { options.emptyFirstSnapshot = true; });
    fresh.SignIn();
    engine::LogCapture log;
    fresh.gpg->LoadGame();
    fresh.cloud.Settle(*fresh.gpg);
    EXPECT_FALSE(fresh.gpg->_loadOk);
    EXPECT_EQ(log.Count("empty read of snapshot save holding 12 bytes and progress 40: load failed"), 1);
    EXPECT_FALSE(fresh.gpg->CanCommit());
    fresh.gpg->SaveGame(Bytes("nothing"), "", 0, 1.0f);
    EXPECT_FALSE(fresh.gpg->IsSaving());
    // The failed load was tried again at that save (or would be, by itself, after a delay).
    fresh.Settle();
    EXPECT_EQ(fresh.Stored(), "forty levels");
    ASSERT_TRUE(fresh.gpg->_loadOk);
    EXPECT_EQ(fresh.gpg->_loadedData, Bytes("forty levels"));
}

// Two devices signed in at once: neither replaces what the other committed without merging it.
TEST_F(CloudCommitTest, TwoDevicesCommitOnlyOverTheVersionTheyMerged) {
    Device a(Shared());
    ScopedTempFolder profileB("profileB");
    engine::FileUtils::Get().SetWritablePath(profileB.Path());
    Device b(Shared());
    a.SignIn();
    b.SignIn();
    ASSERT_TRUE(a.Load());
    ASSERT_TRUE(b.Load());
    a.Save("A's five levels", 5);
    EXPECT_EQ(a.Stored(), "A's five levels");

    engine::LogCapture log;
    b.Save("B's five levels", 5);  // over the empty snapshot B merged: refused
    EXPECT_EQ(b.Stored(), "A's five levels");
    EXPECT_EQ(log.Count("the cloud copy changed since this device merged it: loading it to merge"), 1);
    EXPECT_FALSE(b.gpg->IsSaving());
    // B loaded A's copy to merge it; its next save (the merged record) commits.
    EXPECT_EQ(b.gpg->_loadedData, Bytes("A's five levels"));
    b.gpg->CloudMerged();
    b.Save("A's and B's ten levels", 10);
    EXPECT_EQ(b.Stored(), "A's and B's ten levels");

    a.Save("A's six levels", 6);  // A merged only its own commit
    EXPECT_EQ(a.Stored(), "A's and B's ten levels");
    EXPECT_EQ(a.gpg->_loadedData, Bytes("A's and B's ten levels"));
    EXPECT_EQ(log.Count("the cloud copy changed since this device merged it: loading it to merge"), 2);
}

// Damaged and hostile snapshot files: each is read without blocking and within its caps, set
// aside whole (never deleted), and the device's record is committed in its place.
TEST_F(CloudCommitTest, ADamagedSnapshotIsSetAsideAndReplaced) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* why;
    } cases[] = {
        {"metadata that is not JSON", [](const std::string& p) { std::ofstream(p) << "{\"size\":3\nabc"; },
         "unreadable metadata"},
        {"metadata nested 2,000 deep",
         [](const std::string& p) { std::ofstream(p) << std::string(2000, '[') << std::string(2000, ']') << "\nabc"; },
         "unreadable metadata"},
        {"bytes cut short", [](const std::string& p) { std::ofstream(p) << "{\"size\":10,\"version\":7}\nabc"; },
         "size does not match"},
        {"no end of the metadata line",
         [](const std::string& p) { std::ofstream(p) << "{\"size\":3" << std::string(9000, ' '); }, "metadata too long"},
        {"200 MB of bytes",
         [](const std::string& p) {
             std::ofstream(p) << "{\"size\":209715200,\"version\":7}\n";
             std::filesystem::resize_file(p, 209715200 + 31);
         },
         "size missing or too large"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempFolder shared("damaged");
        kvCloudSave front;
        Device device(shared.Path());
        device.SignIn();
        c.make(device.SnapshotPath());
        engine::LogCapture log;
        ASSERT_TRUE(device.Load());
        EXPECT_TRUE(device.gpg->LoadSetAsideDamaged());
        EXPECT_TRUE(device.gpg->_loadedData.empty());
        EXPECT_EQ(log.Count("damaged snapshot " + device.SnapshotPath() + ": " + c.why), 1);
        EXPECT_EQ(log.Count("damaged snapshot save set aside"), 1);
        EXPECT_EQ(front.GetLastError(), kvTextIds::CLOUD_DAMAGED);  // no text table: the id
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(shared.Path())) {
            aside += entry.path().filename().string().rfind("save.snapshot.damaged.", 0) == 0;
        }
        EXPECT_EQ(aside, 1);
        device.Save("this device's record");
        EXPECT_EQ(device.Stored(), "this device's record");
    }
}

TEST_F(CloudCommitTest, FailedLoadsAndCommitsAreTriedAgainWithAGrowingDelay) {
    Device device(Shared());
    device.SignIn();
    engine::LogCapture log;
    device.cloud.Provider().FailNextReads(3);
    EXPECT_FALSE(device.Load());
    EXPECT_FLOAT_EQ(device.gpg->LoadRetryIn(), 2.0f);
    device.gpg->Update(1.5f);
    EXPECT_FALSE(device.gpg->IsLoading());
    device.gpg->Update(0.5f);  // the retry starts, and fails
    device.cloud.Settle(*device.gpg);
    EXPECT_FLOAT_EQ(device.gpg->LoadRetryIn(), 4.0f);
    device.gpg->RetryNow();  // back in the foreground
    device.gpg->Update(0.0f);
    device.cloud.Settle(*device.gpg);
    EXPECT_FLOAT_EQ(device.gpg->LoadRetryIn(), 8.0f);
    device.gpg->Update(8.0f);
    device.cloud.Settle(*device.gpg);
    ASSERT_TRUE(device.gpg->_loadOk);
    EXPECT_LT(device.gpg->LoadRetryIn(), 0.0f);
    device.gpg->CloudMerged();

    device.cloud.Provider().FailNextCommits(2);
    device.Save("progress");
    EXPECT_FALSE(device.cloud.Read().exists);
    EXPECT_FLOAT_EQ(device.gpg->CommitRetryIn(), 2.0f);
    device.gpg->Update(2.0f);
    device.cloud.Settle(*device.gpg);
    EXPECT_FLOAT_EQ(device.gpg->CommitRetryIn(), 4.0f);
    device.gpg->Update(4.0f);
    device.cloud.Settle(*device.gpg);
    EXPECT_EQ(device.Stored(), "progress");
    EXPECT_LT(device.gpg->CommitRetryIn(), 0.0f);
    EXPECT_EQ(log.Count("cloud load failed: trying again in 2 s"), 1);
    EXPECT_EQ(log.Count("cloud commit failed: trying again in 4 s"), 1);

    // Signed out, nothing is tried.
    device.cloud.Provider().FailNextCommits(1);
    device.Save("more progress");
    device.gpg->Disconnect();
    device.cloud.Settle(*device.gpg);
    EXPECT_LT(device.gpg->CommitRetryIn(), 0.0f);
}

// A failure of each file call a commit makes, in turn: the stored snapshot is always the old one
// or the new one whole, no temporary file stays, and the next try stores the new one.
TEST_F(CloudCommitTest, AFaultOnAnyFileCallOfACommitNeverDamagesTheSnapshot) {
    std::vector<std::string> calls;
    {
        ScopedTempFolder shared("faultcount");
        Device device(shared.Path());
        device.SignIn();
        ASSERT_TRUE(device.Load());
        device.Save("old record");
        kvGPGDesktop::FileFault = [&calls](const char* call) {
            calls.push_back(call);
            return 0;
        };
        device.Save("new record");
        kvGPGDesktop::FileFault = nullptr;
        ASSERT_EQ(device.Stored(), "new record");
    }
    // The lock, the version check, the synced temporary file, the rename and the folder's sync.
    for (const char* call : {"flock", "fstat", "read", "write", "fsync", "rename", "close"}) {
        EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
    }
    for (size_t fail = 0; fail < calls.size(); ++fail) {
        SCOPED_TRACE("fault on call " + std::to_string(fail) + " (" + calls[fail] + ")");
        ScopedTempFolder shared("fault");
        Device device(shared.Path());
        device.SignIn();
        ASSERT_TRUE(device.Load());
        device.Save("old record");
        size_t n = 0;
        kvGPGDesktop::FileFault = [&n, fail](const char*) { return n++ == fail ? EIO : 0; };
        engine::LogCapture log;
        device.Save("new record");
        kvGPGDesktop::FileFault = nullptr;
        const std::string stored = device.Stored();
        EXPECT_TRUE(stored == "old record" || stored == "new record") << stored;
        EXPECT_TRUE(device.gpg->_saveOk ? stored == "new record" : true);
        for (const auto& entry : std::filesystem::directory_iterator(shared.Path())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        }
        // A reported failure is tried again (after a merge when it did land) and stores the record.
        for (int i = 0; i < 4 && device.Stored() != "new record"; ++i) {
            device.gpg->Update(kvGPG::LAST_RETRY_SECONDS);
            device.cloud.Settle(*device.gpg);
            if (!device.gpg->CanCommit() && device.gpg->_loadOk) {
                device.gpg->CloudMerged();
                device.Save("new record");
            }
        }
        EXPECT_EQ(device.Stored(), "new record");
    }
}

// The failed sign-in's message and the snapshot's description are texts of the table: built only
// once it has been read, never the unknown-id marker.
TEST_F(CloudCommitTest, CloudTextsWaitForTheTextTable) {
    kvLoc loc;  // not loaded yet: no texts
    Device device(Shared());
    class Receiver : public kvGPGCbk {
    public:
        Receiver() { kvGPG::AddCallbacks(this); }
        ~Receiver() override { kvGPG::RemoveCallbacks(this); }
        void kvGPGConnected(bool ok, const std::string& message) override {
            if (!ok) messages.push_back(message);
        }
        std::vector<std::string> messages;
    } receiver;
    device.cloud.Provider().SetSignInOutcome(kvGPGDesktopOptions::SIGN_IN_FAIL);
    device.gpg->Connect();
    device.cloud.Settle(*device.gpg);
    EXPECT_TRUE(receiver.messages.empty());
    loc._texts["no_connection"] = "No connection.";
    device.gpg->Update(0.0f);
    // The silent sign-in's failure at start waited too.
    EXPECT_EQ(receiver.messages, (std::vector<std::string>{"No connection.\nERROR_NOT_AUTHORIZED",
                                                           "No connection.\nERROR_NETWORK_OPERATION_FAILED"}));

    loc._texts.clear();
    device.cloud.Provider().SetSignInOutcome(kvGPGDesktopOptions::SIGN_IN_OK);
    device.SignIn();
    ASSERT_TRUE(device.Load());
    device.gpg->SaveGame(Bytes("record"), kvGPG::Describe([]() { return std::string(kvLoc::Get->GetText("nblevels")); }),
                         3, 5.0f, "");
    device.cloud.Settle(*device.gpg);
    EXPECT_FALSE(device.cloud.Read().exists);
    loc._texts["nblevels"] = "Levels solved: 3";
    device.cloud.Settle(*device.gpg);  // starts the commit
    device.cloud.Settle(*device.gpg);
    EXPECT_EQ(device.cloud.Read().meta["description"], "Levels solved: 3");
}

}  // namespace
