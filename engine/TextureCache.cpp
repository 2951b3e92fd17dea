/*
 * Keeps textures by resolved path or caller-given key and owns one reference to each, loading them
 * at once or through a worker thread. An asynchronous request becomes a Job: the worker decodes it
 * and posts _Deliver through the job's scheduler, and _Deliver stores the texture and runs the
 * callbacks. _mutex guards the jobs, the queue and the _busy and _stop flags. _textures is not
 * guarded in general, so the methods using it belong on the main thread; the worker never touches
 * it.
 */
#include "engine/TextureCache.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/Texture2D.h"

namespace engine {
namespace {

// A new texture with one reference (the caller's), or null when the file cannot be decoded.
Texture2D* Decode(const std::string& path, const std::string& key) {
    // Uses no cache state, which lets the worker run it without holding the lock.
    Image image;
    if (!image.InitWithFile(path)) return nullptr;
    return new Texture2D(std::move(image.GetData()), image.GetWidth(), image.GetHeight(), false, key);
}

}  // namespace

TextureCache& TextureCache::Get() {
    static TextureCache cache;
    return cache;
}

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Set under the lock, or the worker could miss the wake-up between testing _stop and going
        // to sleep. A decode in progress is finished before the join returns; after that the jobs
        // need no lock.
        _stop = true;
    }
    _wake.notify_all();
    if (_worker.joinable()) _worker.join();
    for (Job* job : _jobs) {
        if (job->result) job->result->Release();
        delete job;
    }
    RemoveAllTextures();
}

// Different names that resolve to one file share a key. An unresolved name serves as its own key.
std::string TextureCache::_KeyFor(const std::string& file) const {
    std::string full = FileUtils::Get().FullPathForFilename(file);
    return full.empty() ? file : full;
}

// The returned pointer is borrowed: the cache holds the reference, and a caller who keeps the
// texture must retain it. Failures are not remembered, so the next call tries the file again.
Texture2D* TextureCache::AddImage(const std::string& file) {
    if (file.empty()) return nullptr;
    std::string key = _KeyFor(file);
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    Texture2D* texture = Decode(key, key);
    if (!texture || texture->IsEmpty()) {
        if (texture) texture->Release();
        Log("engine", "could not load texture %s", file.c_str());
        return nullptr;
    }
    // The reference from creation passes to the cache, hence no Retain.
    _textures[key] = texture;
    return texture;
}

// An existing entry wins, and the new image is then ignored.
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
    // Retained before the old entry is released, so adding the same texture again under its key
    // goes from 1 to 2 and back instead of through 0.
    texture->Retain();
    auto it = _textures.find(key);
    if (it != _textures.end()) it->second->Release();
    _textures[key] = texture;
}

void TextureCache::AddImageAsync(const std::string& file, Callback callback) {
    std::string key = _KeyFor(file);
    Scheduler* scheduler = _scheduler ? _scheduler : &Director::Get().GetScheduler();
    std::unique_lock<std::mutex> lock(_mutex);
    // Requests for a key still being decoded share one job. A decoded job may already be on its
    // way out, so it is not joined and a new one is made.
    for (Job* job : _jobs)
        if (job->key == key && !job->decoded) {
            if (callback) job->callbacks.push_back(std::move(callback));
            return;
        }
    Job* job = new Job();
    job->key = key;
    job->file = file;
    job->scheduler = scheduler;
    if (callback) job->callbacks.push_back(std::move(callback));
    _jobs.push_back(job);
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        // Already there: still answered from the main-thread queue, never from inside this call.
        job->decoded = true;
        // Unlocked first because _Deliver takes the same mutex.
        lock.unlock();
        scheduler->PerformFunctionInMainThread([this] { _Deliver(); });
        return;
    }
    _queue.push_back(job);
    _StartWorker();
    lock.unlock();
    _wake.notify_one();
}

// Only the callbacks are dropped. The decode goes on and the texture still enters the cache.
void TextureCache::UnbindImageAsync(const std::string& file) {
    std::string key = _KeyFor(file);
    std::lock_guard<std::mutex> lock(_mutex);
    for (Job* job : _jobs)
        if (job->key == key) job->callbacks.clear();
}

// Called with _mutex held. The thread starts with the first real decode and then serves all later
// ones.
void TextureCache::_StartWorker() {
    if (!_worker.joinable()) _worker = std::thread([this] { _WorkerLoop(); });
}

// The lock is released only around Decode. Delivery is posted while it is held, so the scheduler
// must queue the function and not run it on the spot: _Deliver would block on _mutex.
void TextureCache::_WorkerLoop() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (true) {
        _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
        if (_stop) return;
        Job* job = _queue.front();
        _queue.pop_front();
        // Covers the time when the job has left the queue but has no result yet; an empty queue
        // alone would look idle.
        _busy = true;
        std::string key = job->key;
        lock.unlock();
        Texture2D* texture = Decode(key, key);
        lock.lock();
        job->result = texture;
        job->decoded = true;
        // Posted before the worker counts as idle, so a waiter finds the delivery queued.
        job->scheduler->PerformFunctionInMainThread([this] { _Deliver(); });
        _busy = false;
        _idle.notify_all();
    }
}

// Takes every decoded job at once, so a later posted call may find nothing to do. Callbacks run
// without the lock and may therefore request more images.
void TextureCache::_Deliver() {
    std::vector<Job*> ready;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Pending jobs move to the front and decoded ones behind, both in request order: with 1
        // and 3 decoded, 1 2 3 becomes 2 | 1 3.
        auto split = std::stable_partition(_jobs.begin(), _jobs.end(), [](Job* j) { return !j->decoded; });
        ready.assign(split, _jobs.end());
        _jobs.erase(split, _jobs.end());
    }
    for (Job* job : ready) {
        Texture2D* texture = nullptr;
        auto it = _textures.find(job->key);
        if (it != _textures.end()) {
            // A synchronous load or an earlier request got there first: keep that one.
            texture = it->second;
            // Null when the request was answered from the cache and never reached the worker.
            if (job->result) job->result->Release();
        } else if (job->result && !job->result->IsEmpty()) {
            texture = job->result;
            _textures[job->key] = texture;
        } else {
            if (job->result) job->result->Release();
            Log("engine", "could not load texture %s", job->file.c_str());
        }
        job->result = nullptr;
        // The texture is null after a failed load, so callbacks must check it.
        for (Callback& cb : job->callbacks) cb(texture);
        delete job;
    }
}

// Counts decoded jobs too, until _Deliver has taken them.
size_t TextureCache::GetPendingAsyncCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _jobs.size();
}

// Waits for decoding only. The callbacks run later, when the scheduler calls _Deliver.
void TextureCache::WaitForAsyncDecodes() {
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this] { return _queue.empty() && !_busy; });
}

// The key is tried as given first, for textures added under a free name, then as a file name.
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

// Drops one entry only, even if the texture is stored under several keys. The entry goes before
// the Release that may delete the texture.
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
        // A count of 1 means that only the cache still holds the texture.
        if (it->second->GetReferenceCount() == 1) {
            it->second->Release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::RemoveAllTextures() {
    std::map<std::string, Texture2D*> textures;
    // The map is emptied before the first Release, so no destructor can find a half-released
    // cache.
    textures.swap(_textures);
    for (auto& entry : textures) entry.second->Release();
}

}  // namespace engine
