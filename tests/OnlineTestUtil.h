#pragma once
// The desktop cloud in tests: kvGPG built on a desktop provider whose snapshot folder is a
// temporary one, with helpers that wait on the provider's worker (never on the clock) and read
// what it stored.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "TestFolders.h"
#include "framework/online/kvGPG.h"
#include "framework/online/kvGPGDesktop.h"

class DesktopCloud {
public:
    // `folder` is the shared snapshot folder; the account file goes to `profile` (a profile's
    // writable folder), so two DesktopClouds on one folder are two installs of one account.
    explicit DesktopCloud(std::string folder = "", std::string profile = "") {
        _options.folder = folder.empty() ? _own.Path() + "cloud/" : folder;
        _options.accountFile = (profile.empty() ? _own.Path() : profile) + "cloud_account";
        kvGPG::Factory = [this]() {
            auto provider = std::make_unique<kvGPGDesktop>(_options);
            _provider = provider.get();
            return std::unique_ptr<kvGPGProvider>(std::move(provider));
        };
    }
    ~DesktopCloud() { kvGPG::Factory = nullptr; }
    DesktopCloud(const DesktopCloud&) = delete;
    DesktopCloud& operator=(const DesktopCloud&) = delete;

    kvGPGDesktopOptions& Options() { return _options; }
    kvGPGDesktop& Provider() { return *_provider; }
    const std::string& Folder() const { return _options.folder; }

    // Lets the worker finish everything queued, then delivers the results on this thread.
    void Settle(kvGPG& gpg) {
        _provider->WaitIdle();
        gpg.Update(0.0f);
    }
    // Signs in, loads, and marks the (empty or not) cloud copy as merged.
    void SignInAndMerge(kvGPG& gpg) {
        gpg.Connect();
        Settle(gpg);
        ASSERT_EQ(gpg.GetConnectionState(), GPG_CONNECTED);
        gpg.LoadGame();
        Settle(gpg);
        ASSERT_TRUE(gpg._loadOk);
        gpg.CloudMerged();
    }

    struct Stored {
        bool exists = false;
        Json::Value meta;
        std::vector<uint8_t> bytes;
    };
    Stored Read(const std::string& name = "save") const {
        Stored stored;
        std::ifstream in(kvGPGDesktop::SnapshotPath(_options.folder, name), std::ios::binary);
        if (!in) return stored;
        stored.exists = true;
        std::string header;
        std::getline(in, header);
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        reader->parse(header.data(), header.data() + header.size(), &stored.meta, &errors);
        stored.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return stored;
    }

private:
    ScopedTempFolder _own{"cloud"};
    kvGPGDesktopOptions _options;
    kvGPGDesktop* _provider = nullptr;
};
