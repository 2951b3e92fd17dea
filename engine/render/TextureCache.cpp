/*
 * Keeps decoded textures in a map by key, holding one reference for each entry, and hands out
 * pointers without adding a reference for the caller. Synchronous loads resolve the name, look in
 * the map, then decode on the spot. Asynchronous loads become a Job that the worker thread decodes
 * and _Deliver later moves into the map before running the callbacks. The Async mutex guards the
 * jobs, the queue and the worker's flags; the texture map and the failed set have no lock and are
 * touched only by the cache's own methods, not by the worker.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/actions/Scheduler.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// A new texture with one reference (the caller's), or null when the file cannot be decoded.
Texture2D* Decode(const std::string& path, const std::string& key) {
    Image image;
    if (!image.InitWithFile(path)) return nullptr;
    auto* texture = new Texture2D(std::move(image.GetData()), image.GetWidth(), image.GetHeight(), false, key);
    if (FileUtils::Get().IsAbsolutePath(path)) texture->SetSourceFile(path);
    return texture;
}

// The decoding thread's read: a full path straight from the disk, never through FileUtils,
// whose search paths belong to the main thread.
Texture2D* DecodeFullPath(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        // fread returns 0 both at the end of the file and on an error, so only ferror tells them
        // apart. After an error the partial bytes are dropped, and the load ends in null like that
        // of a missing or empty file.
        bool failed = std::ferror(f) != 0;
        std::fclose(f);
        if (failed) bytes.clear();
    }
    Image image;
    if (bytes.empty() || !image.InitWithData(bytes.data(), bytes.size(), path)) return nullptr;
    auto* texture = new Texture2D(std::move(image.GetData()), image.GetWidth(), image.GetHeight(), false, path);
    texture->SetSourceFile(path);
    return texture;
}

// Owned by Async::jobs from the request until _Deliver takes it out; the queue only borrows the
// pointer. Callbacks, result and decoded are read and changed under the mutex while the job is in
// that list. A non-null result carries one reference, which _Deliver or the destructor must hand
// on or release.
struct Job {
    std::string key;   // the full path, or the name as asked when it could not be resolved
    std::string file;  // the name as asked, for the log
    std::vector<TextureCache::Callback> callbacks;
    Scheduler* scheduler = nullptr;  // taken on the main thread at request time
    Texture2D* result = nullptr;
    bool decoded = false;
};

}  // namespace

struct TextureCache::Async {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job*> queue;  // waiting for the worker
    std::vector<Job*> jobs;  // every undelivered job, in request order
    // True from taking a job off the queue until its delivery is posted, a span in which the queue
    // alone would look finished.
    bool busy = false;
    bool stop = false;
    std::thread worker;

    void Start() {
        if (!worker.joinable()) worker = std::thread([this] { Loop(); });
    }
    void Loop() {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return stop || !queue.empty(); });
            if (stop) return;
            Job* job = queue.front();
            queue.pop_front();
            busy = true;
            // Copied while locked, as the decode below runs unlocked so that requests on the main
            // thread need not wait for it. The job pointer stays valid meanwhile: _Deliver takes
            // only decoded jobs, and the destructor joins the thread before deleting any.
            std::string path = job->key;
            lock.unlock();
            Texture2D* texture = DecodeFullPath(path);
            lock.lock();
            job->result = texture;
            job->decoded = true;
            // Posted before the worker counts as idle, so a waiter finds the delivery queued.
            job->scheduler->PerformFunctionInMainThread([] { TextureCache::Get()._Deliver(); });
            busy = false;
            idle.notify_all();
        }
    }
};

TextureCache& TextureCache::Get() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() : _async(std::make_unique<Async>()) {}

// The flag is set under the mutex so the worker cannot miss it between testing its condition and
// going to sleep. A decode in progress is finished first, while jobs still queued are dropped
// without their callbacks. The jobs are deleted without the lock, which is sound only after the
// join.
TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(_async->mutex);
        _async->stop = true;
    }
    _async->wake.notify_all();
    if (_async->worker.joinable()) _async->worker.join();
    for (Job* job : _async->jobs) {
        if (job->result) job->result->Release();
        delete job;
    }
    RemoveAllTextures();
}

std::string TextureCache::_KeyFor(const std::string& file) const {
    std::string full = FileUtils::Get().FullPathForFilename(file);
    return full.empty() ? file : full;
}

// The map is searched before the failed set, so a texture put under a key by other means is
// returned even if its file failed earlier. The cache keeps the reference made by Decode; a caller
// that wants the texture to outlive its removal must retain it.
Texture2D* TextureCache::AddImage(const std::string& file) {
    if (file.empty()) return nullptr;
    std::string key = _KeyFor(file);
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    // A file that failed once fails again: it is not read, decoded and logged anew every frame
    // something draws with it. Emptying the cache forgets the failures.
    if (_failed.count(key)) return nullptr;
    Texture2D* texture = Decode(key, key);
    if (!texture || texture->IsEmpty()) {
        if (texture) texture->Release();
        _failed.insert(key);
        LogWarning("engine", "could not load texture %s", file.c_str());
        return nullptr;
    }
    _textures[key] = texture;
    return texture;
}

Texture2D* TextureCache::AddImage(const Image& image, const std::string& key) {
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    if (!image.IsValid()) return nullptr;
    Texture2D* texture = new Texture2D(image.GetData(), image.GetWidth(), image.GetHeight(), false, key);
    _textures[key] = texture;
    return texture;
}

void TextureCache::AddTexture(Texture2D* texture, const std::string& key) {
    if (!texture) return;
    // Retained before the old entry is released, because both may be the same texture. If the
    // cache were its only holder, releasing first would take the count from 1 to 0 and destroy it;
    // this order goes 1, 2, 1.
    texture->Retain();
    auto it = _textures.find(key);
    if (it != _textures.end()) it->second->Release();
    _textures[key] = texture;
}

void TextureCache::AddImageAsync(const std::string& file, Callback callback) {
    std::string full = FileUtils::Get().FullPathForFilename(file);
    std::string key = full.empty() ? file : full;
    Scheduler* scheduler = _scheduler ? _scheduler : &Director::Get().GetScheduler();
    Async& a = *_async;
    std::unique_lock<std::mutex> lock(a.mutex);
    // Only a job still undecoded can be joined. A request that comes after the decode but before
    // the delivery gets a job of its own, and _Deliver then keeps the first texture and releases
    // the second.
    for (Job* job : a.jobs)
        if (job->key == key && !job->decoded) {
            if (callback) job->callbacks.push_back(std::move(callback));
            return;
        }
    Job* job = new Job();
    job->key = key;
    job->file = file;
    job->scheduler = scheduler;
    if (callback) job->callbacks.push_back(std::move(callback));
    a.jobs.push_back(job);
    if (_textures.count(key) || full.empty()) {
        // Cached already, or nothing to read: still answered from the main-thread queue, never
        // from inside this call.
        job->decoded = true;
        // Unlocked before posting, since _Deliver locks the same mutex.
        lock.unlock();
        scheduler->PerformFunctionInMainThread([this] { _Deliver(); });
        return;
    }
    a.queue.push_back(job);
    a.Start();
    lock.unlock();
    a.wake.notify_one();
}

// The job itself stays in the list, so its texture is still cached on delivery, just with nobody
// told.
void TextureCache::UnbindImageAsync(const std::string& file) {
    std::string key = _KeyFor(file);
    std::lock_guard<std::mutex> lock(_async->mutex);
    for (Job* job : _async->jobs)
        if (job->key == key) job->callbacks.clear();
}

void TextureCache::UnbindAllImagesAsync() {
    std::lock_guard<std::mutex> lock(_async->mutex);
    for (Job* job : _async->jobs) job->callbacks.clear();
}

// Takes all decoded jobs at once, so one call may serve several posts and the later ones find
// nothing to do. The partition is stable to keep request order: with A and C decoded and B not,
// the list becomes B, A, C, then A and C are delivered. Callbacks run after the lock is dropped,
// which lets them make new requests without a deadlock.
void TextureCache::_Deliver() {
    std::vector<Job*> ready;
    {
        std::lock_guard<std::mutex> lock(_async->mutex);
        auto& jobs = _async->jobs;
        auto split = std::stable_partition(jobs.begin(), jobs.end(), [](Job* j) { return !j->decoded; });
        ready.assign(split, jobs.end());
        jobs.erase(split, jobs.end());
    }
    for (Job* job : ready) {
        Texture2D* texture = nullptr;
        auto it = _textures.find(job->key);
        if (it != _textures.end()) {
            // A synchronous load or an earlier request got there first: keep that one.
            texture = it->second;
            if (job->result) job->result->Release();
        } else if (job->result && !job->result->IsEmpty()) {
            texture = job->result;
            // The reference held by the job passes to the map here, so there is no Retain.
            _textures[job->key] = texture;
            Director::Get().GetRenderer().PrepareTexture(*texture);
        } else {
            if (job->result) job->result->Release();
            LogWarning("engine", "could not load texture %s", job->file.c_str());
        }
        job->result = nullptr;
        for (Callback& cb : job->callbacks) cb(texture);
        delete job;
    }
}

// Counts jobs, not calls: requests that joined one decode count once, and decoded jobs count until
// _Deliver removes them.
size_t TextureCache::GetPendingAsyncCount() const {
    std::lock_guard<std::mutex> lock(_async->mutex);
    return _async->jobs.size();
}

void TextureCache::WaitForAsyncDecodes() {
    Async& a = *_async;
    std::unique_lock<std::mutex> lock(a.mutex);
    a.idle.wait(lock, [&a] { return a.queue.empty() && !a.busy; });
}

// The key is tried as given first, which finds textures stored under names that are not files;
// only then is it resolved as a file name.
Texture2D* TextureCache::GetTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    it = _textures.find(_KeyFor(key));
    return it == _textures.end() ? nullptr : it->second;
}

std::string TextureCache::GetKeyForTexture(const Texture2D* texture) const {
    for (const auto& entry : _textures)
        if (entry.second == texture) return entry.first;
    return std::string();
}

// Removes the first matching entry only; a texture cached under two keys stays under the other.
// The entry leaves the map before the release, so the map never holds a destroyed texture.
void TextureCache::RemoveTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it)
        if (it->second == texture) {
            Texture2D* t = it->second;
            _textures.erase(it);
            t->Release();
            return;
        }
}

void TextureCache::RemoveTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(_KeyFor(key));
    if (it == _textures.end()) return;
    Texture2D* t = it->second;
    _textures.erase(it);
    t->Release();
}

void TextureCache::RemoveUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference. A texture stored under two keys through
        // AddTexture has at least 2 and is therefore kept.
        if (it->second->GetReferenceCount() == 1) {
            it->second->Release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::RemoveAllTextures() {
    _failed.clear();
    std::map<std::string, Texture2D*> textures;
    // Swapped out first, so the member map is already empty while the textures are released.
    // Pending asynchronous jobs are not touched and will fill the cache again when delivered.
    textures.swap(_textures);
    for (auto& entry : textures) entry.second->Release();
}

}  // namespace engine
