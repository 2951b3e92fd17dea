#pragma once
// Textures by key. A key is the resolved full path of the image file (lookups by the name the
// game uses resolve it through the search paths first). Synchronous loads decode at once;
// asynchronous loads decode on one background thread and report on the main thread through the
// scheduler's main-thread queue, so a completion always arrives in a later frame. Every call is
// for the main thread: names are resolved there, and the decoding thread only ever reads a full
// path, so the search paths may change while it works.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {

class Image;
class Scheduler;
class Texture2D;

class TextureCache {
public:
    // Receives the texture (held by the cache), or null when the file is missing or damaged.
    using Callback = std::function<void(Texture2D*)>;

    static TextureCache& Get();

    // Where completions are posted (null: the Director's scheduler). Whoever sets one must keep it
    // alive until the requests made through it are delivered.
    void SetScheduler(Scheduler* scheduler) { _scheduler = scheduler; }

    // The cached texture, or a newly decoded one; null (logged "could not load texture %s") when
    // the file is missing or damaged. A file that failed is logged once: later requests give null
    // without reading it again, until the cache is emptied.
    Texture2D* AddImage(const std::string& file);
    // Adds a decoded image under `key` (replacing nothing: an existing texture wins).
    Texture2D* AddImage(const Image& image, const std::string& key);
    // Puts a texture in the cache under `key` (retained); an existing one is replaced.
    void AddTexture(Texture2D* texture, const std::string& key);
    // Decodes on the background thread; `callback` runs on the main thread in a later frame, also
    // when the texture was cached already or the file cannot be found now (then with null, logged
    // "could not load texture %s"). Several requests for one file share one decode.
    void AddImageAsync(const std::string& file, Callback callback);
    // Forgets the callbacks of pending requests for `file` (the decode still fills the cache).
    void UnbindImageAsync(const std::string& file);
    // The same for every pending request (a host ending its game before the decodes land).
    void UnbindAllImagesAsync();

    Texture2D* GetTextureForKey(const std::string& key) const;
    // The key a texture is cached under, or "".
    std::string GetKeyForTexture(const Texture2D* texture) const;
    void RemoveTexture(Texture2D* texture);
    void RemoveTextureForKey(const std::string& key);
    // Drops every texture that only the cache still holds.
    void RemoveUnusedTextures();
    void RemoveAllTextures();
    size_t GetTextureCount() const { return _textures.size(); }
    // Number of asynchronous requests not yet delivered.
    size_t GetPendingAsyncCount() const;
    // Blocks until the background thread has decoded everything queued so far (for tests and
    // shutdown; completions are still delivered through the main-thread queue).
    void WaitForAsyncDecodes();

    ~TextureCache();

private:
    struct Async;  // the decoding thread and its queue, in TextureCache.cpp

    TextureCache();
    std::string _KeyFor(const std::string& file) const;
    void _Deliver();

    std::map<std::string, Texture2D*> _textures;
    std::set<std::string> _failed;  // keys whose file could not be loaded
    Scheduler* _scheduler = nullptr;
    std::unique_ptr<Async> _async;
};

}  // namespace engine
