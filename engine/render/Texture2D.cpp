/*
 * Keeps an image's pixels in premultiplied form and tells renderers when their copy is stale. The
 * constructor, SetPixels and ReloadPixels all pass through _Assign, which validates and converts.
 * Changed pixels and changed sampling parameters bump separate version counters. A texture read
 * from a file can drop its pixels and decode them again later.
 */
#include "engine/render/Texture2D.h"

#include "engine/platform/Director.h"

#include "engine/render/Image.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
Texture2D::BackendReleaseHook g_releaseHook = nullptr;
}

Texture2D::Texture2D(std::vector<uint8_t> pixels, int width, int height, bool premultiplied, std::string key)
    : _key(std::move(key)) {
    _Assign(std::move(pixels), width, height, premultiplied);
}

Texture2D* Texture2D::CreateSolid(int width, int height, Color4B color, std::string key) {
    // A non-positive side makes both zero, which _Assign accepts as a deliberate empty texture
    // without a warning.
    if (width <= 0 || height <= 0) width = height = 0;
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = color.r;
        px[i + 1] = color.g;
        px[i + 2] = color.b;
        px[i + 3] = color.a;
    }
    return Create<Texture2D>(std::move(px), width, height, false, std::move(key));
}

Texture2D::~Texture2D() {
    // A zero handle means no renderer holds anything for this texture. The hook runs here while
    // the members are still intact.
    if (backendHandle != 0 && g_releaseHook) g_releaseHook(*this);
}

void Texture2D::SetBackendReleaseHook(BackendReleaseHook hook) { g_releaseHook = hook; }

void Texture2D::_Assign(std::vector<uint8_t> pixels, int width, int height, bool premultiplied) {
    // Sizes are checked in 64 bits so a huge width * height cannot wrap around.
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) * 4 > pixels.size()) {
        if (!(width == 0 && height == 0 && pixels.empty())) LogWarning("engine", "invalid texture data");
        _pixels.clear();
        _width = _height = 0;
        return;
    }
    // Drops surplus bytes, so the buffer length matches the size exactly.
    pixels.resize(size_t(width) * size_t(height) * 4);
    if (!premultiplied) {
        for (size_t i = 0; i < pixels.size(); i += 4) {
            // Example: a channel of 200 at alpha 128 becomes (25600 + 127) / 255 = 100. Opaque
            // texels would come out unchanged and are skipped.
            unsigned a = pixels[i + 3];
            if (a == 255) continue;
            // Rounded division by 255 keeps a full-white texel at 255 after premultiplying.
            pixels[i] = uint8_t((pixels[i] * a + 127) / 255);
            pixels[i + 1] = uint8_t((pixels[i + 1] * a + 127) / 255);
            pixels[i + 2] = uint8_t((pixels[i + 2] * a + 127) / 255);
        }
    }
    _pixels = std::move(pixels);
    _width = width;
    _height = height;
}

void Texture2D::SetPixels(std::vector<uint8_t> pixels, int width, int height, bool premultiplied) {
    _Assign(std::move(pixels), width, height, premultiplied);
    ++_version;
    Director::Get().RequestRedraw();
}

bool Texture2D::ReleasePixels() {
    if (_keepsPixels || _sourceFile.empty() || IsEmpty()) return false;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(_pixels);
    return true;
}

bool Texture2D::ReloadPixels() {
    if (HasPixels() || IsEmpty()) return true;
    Image image;
    // The size must match, since frames and texture coordinates were worked out from the old one.
    if (_sourceFile.empty() || !image.InitWithFile(_sourceFile) || image.GetWidth() != _width ||
        image.GetHeight() != _height) {
        LogError("engine", "could not reload texture %s", _key.c_str());
        return false;
    }
    const int w = _width, h = _height;
    // Decoded files have straight alpha, so they are premultiplied again. The version stays, as
    // the picture is the same.
    _Assign(std::move(image.GetData()), w, h, false);
    return true;
}

Color4B Texture2D::GetPixel(int x, int y) const {
    // Also covers released pixels, where the size is still set but there is nothing to index.
    if (x < 0 || y < 0 || x >= _width || y >= _height || _pixels.empty()) return Color4B(0, 0, 0, 0);
    size_t i = (size_t(y) * size_t(_width) + size_t(x)) * 4;
    return Color4B(_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]);
}

void Texture2D::SetTexParameters(const TexParams& params) {
    // Setting equal parameters costs neither a new version nor a redraw.
    if (params == _params) return;
    _params = params;
    ++_paramsVersion;
    Director::Get().RequestRedraw();
}

}  // namespace engine
