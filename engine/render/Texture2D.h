#pragma once
// An image in memory that renderers draw from. Pixels are RGBA8, top row first (as image files
// store them); texture coordinate (0, 0) is the top-left texel, (1, 1) the bottom-right.
//
// Alpha convention: pixels are always kept PREMULTIPLIED (r, g, b already multiplied by a). Image
// decoders hand straight-alpha pixels to the constructor with `premultiplied = false` and the
// texture converts them once; renderers blend with (ONE, ONE_MINUS_SRC_ALPHA).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

enum class ETexFilter { LINEAR, NEAREST };
enum class ETexWrap { CLAMP_TO_EDGE, REPEAT };

struct TexParams {
    ETexFilter minFilter = ETexFilter::LINEAR;
    ETexFilter magFilter = ETexFilter::LINEAR;
    ETexWrap wrapS = ETexWrap::CLAMP_TO_EDGE;
    ETexWrap wrapT = ETexWrap::CLAMP_TO_EDGE;
    bool operator==(const TexParams& o) const {
        return minFilter == o.minFilter && magFilter == o.magFilter && wrapS == o.wrapS && wrapT == o.wrapT;
    }
    bool operator!=(const TexParams& o) const { return !(*this == o); }
};

class Texture2D : public Ref {
public:
    // `pixels` holds width * height * 4 bytes, top row first. A short or empty buffer gives an
    // empty texture (0 x 0) and logs "invalid texture data".
    Texture2D(std::vector<uint8_t> pixels, int width, int height, bool premultiplied = false,
              std::string key = std::string());
    // A width x height texture of one colour (straight alpha).
    static Texture2D* CreateSolid(int width, int height, Color4B color, std::string key = std::string());

    int GetPixelsWide() const { return _width; }
    int GetPixelsHigh() const { return _height; }
    // Size in points: the pixel size, since one design unit is one pixel for our content.
    Size GetContentSize() const { return Size(float(_width), float(_height)); }
    // The CPU copy of the pixels. A GPU renderer frees it once the texture is on the GPU when the
    // texture was read from a file (the file is read again should a new context need the pixels)
    // and was not asked to keep them: a second copy of every picture would double the memory.
    // Generated textures and render targets always keep theirs.
    const std::vector<uint8_t>& GetPixels() const { return _pixels; }
    bool HasPixels() const { return !_pixels.empty(); }
    // For whoever reads pixels after the first draw (screenshots of a texture, pixel tests).
    void SetKeepsPixels(bool keep) { _keepsPixels = keep; }
    bool KeepsPixels() const { return _keepsPixels; }
    // The full path the pixels were decoded from (empty for generated textures).
    const std::string& GetSourceFile() const { return _sourceFile; }
    void SetSourceFile(std::string path) { _sourceFile = std::move(path); }
    // Frees the CPU copy when the texture has a source file and does not keep its pixels; size and
    // version stay. True when the copy is gone.
    bool ReleasePixels();
    // Reads the source file again into a released copy (same size, same version). False, logged
    // "could not reload texture %s", when the file is gone or changed size.
    bool ReloadPixels();
    // Premultiplied RGBA of one texel; (0,0,0,0) outside.
    Color4B GetPixel(int x, int y) const;
    bool HasPremultipliedAlpha() const { return true; }
    bool IsEmpty() const { return _width == 0 || _height == 0; }

    // Replaces every pixel (same rules as the constructor) and bumps the version.
    void SetPixels(std::vector<uint8_t> pixels, int width, int height, bool premultiplied);

    const std::string& GetKey() const { return _key; }
    void SetKey(std::string key) { _key = std::move(key); }

    void SetTexParameters(const TexParams& params);
    const TexParams& GetTexParameters() const { return _params; }
    void SetAliasTexParameters() { SetTexParameters({ETexFilter::NEAREST, ETexFilter::NEAREST, _params.wrapS, _params.wrapT}); }
    void SetAntiAliasTexParameters() { SetTexParameters({ETexFilter::LINEAR, ETexFilter::LINEAR, _params.wrapS, _params.wrapT}); }

    // Renderer-owned slot: a GPU renderer stores its texture name here and re-uploads when
    // `GetVersion()` differs from the version it uploaded. `paramsVersion` does the same for
    // sampling parameters. The renderer is told of destruction through the deleter hook.
    // 64 bits on every target: a renderer may pack more than a pointer holds on a 32-bit device.
    uint64_t backendHandle = 0;
    uint64_t uploadedVersion = 0;
    uint64_t uploadedParamsVersion = 0;
    bool uploadedResampled = false;  // went up resampled to powers of two (repeat wrap)
    bool uploadedTooLarge = false;   // larger than the GPU takes: not uploaded
    uint64_t GetVersion() const { return _version; }
    uint64_t GetParamsVersion() const { return _paramsVersion; }

    // Called with every texture that had a backend handle when it is destroyed (GPU renderers
    // free their texture there). One hook for the process.
    using BackendReleaseHook = void (*)(Texture2D& texture);
    static void SetBackendReleaseHook(BackendReleaseHook hook);

    ~Texture2D() override;

private:
    void _Assign(std::vector<uint8_t> pixels, int width, int height, bool premultiplied);

    std::vector<uint8_t> _pixels;
    bool _keepsPixels = false;
    std::string _sourceFile;
    int _width = 0;
    int _height = 0;
    std::string _key;
    TexParams _params;
    uint64_t _version = 1;
    uint64_t _paramsVersion = 1;
};

}  // namespace engine
