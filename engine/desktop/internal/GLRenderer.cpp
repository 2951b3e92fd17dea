#include "engine/desktop/internal/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

static_assert(sizeof(Vertex) == sizeof(GLVertex), "vertex layouts differ");
static_assert(offsetof(Vertex, color) == offsetof(GLVertex, r), "vertex layouts differ");
static_assert(offsetof(Vertex, texCoord) == offsetof(GLVertex, u), "vertex layouts differ");
static_assert(sizeof(Quad) == 4 * sizeof(GLVertex), "quad layout differs");

namespace {

// The live renderer; textures released after it is gone have nothing left to free.
GLRenderer* g_live = nullptr;
uint32_t g_nextGeneration = 1;

// A backend handle holds the GL name and the generation of the renderer (GL context) that made it,
// so a texture that outlived one window is uploaded afresh into the next.
static_assert(sizeof(Texture2D::backendHandle) >= sizeof(uint64_t), "a handle holds a generation and a GL name");
uint64_t MakeHandle(uint32_t generation, GLuint name) { return (uint64_t(generation) << 32) | uint64_t(name); }
uint32_t HandleGeneration(uint64_t handle) { return uint32_t(handle >> 32); }
GLuint HandleName(uint64_t handle) { return GLuint(handle & 0xffffffffu); }

EGLBlend ToGL(EBlendMode mode) {
    switch (mode) {
        case EBlendMode::ADDITIVE: return EGLBlend::ADDITIVE;
        case EBlendMode::OPAQUE: return EGLBlend::OPAQUE_COPY;
        case EBlendMode::ALPHA: break;
    }
    return EGLBlend::PREMULTIPLIED;
}

GLint ToGL(ETexFilter f) { return f == ETexFilter::NEAREST ? GL_NEAREST : GL_LINEAR; }
GLint ToGL(ETexWrap w) { return w == ETexWrap::REPEAT ? GL_REPEAT : GL_CLAMP_TO_EDGE; }

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }
int NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

bool Repeats(const TexParams& p) { return p.wrapS == ETexWrap::REPEAT || p.wrapT == ETexWrap::REPEAT; }

// OpenGL ES 2 (and WebGL 1) samples a repeat-wrapped texture only when both sides are powers of
// two, so such a texture goes up resampled to the next powers of two: texture coordinates address
// the whole image either way, and the bilinear resampling wraps around its edges as the repeat does.
std::vector<uint8_t> ResampleToPowerOfTwo(const std::vector<uint8_t>& src, int w, int h, int pw, int ph) {
    std::vector<uint8_t> out(size_t(pw) * size_t(ph) * 4);
    for (int y = 0; y < ph; ++y) {
        float fy = (float(y) + 0.5f) * float(h) / float(ph) - 0.5f;
        int y0 = int(std::floor(fy));
        float ty = fy - float(y0);
        int ya = (y0 % h + h) % h, yb = ((y0 + 1) % h + h) % h;
        for (int x = 0; x < pw; ++x) {
            float fx = (float(x) + 0.5f) * float(w) / float(pw) - 0.5f;
            int x0 = int(std::floor(fx));
            float tx = fx - float(x0);
            int xa = (x0 % w + w) % w, xb = ((x0 + 1) % w + w) % w;
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) { return float(src[(size_t(py) * size_t(w) + size_t(px)) * 4 + c]); };
                float v = (at(xa, ya) * (1 - tx) + at(xb, ya) * tx) * (1 - ty) + (at(xa, yb) * (1 - tx) + at(xb, yb) * tx) * ty;
                out[(size_t(y) * size_t(pw) + size_t(x)) * 4 + c] = uint8_t(std::lround(std::min(255.f, std::max(0.f, v))));
            }
        }
    }
    return out;
}

}  // namespace

GLRenderer::GLRenderer() = default;

GLRenderer::~GLRenderer() {
    for (size_t i = 1; i < _surfaces.size(); ++i) {
        glDeleteFramebuffers(1, &_surfaces[i].framebuffer);
        glDeleteTextures(1, &_surfaces[i].colour);
    }
    _batch.Shutdown();
    if (g_live == this) {
        g_live = nullptr;
        Texture2D::SetBackendReleaseHook(nullptr);
    }
}

bool GLRenderer::Init() {
    if (!_batch.Init()) return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0) _maxTextureSize = maxSize;
    _generation = g_nextGeneration++;
    g_live = this;
    Texture2D::SetBackendReleaseHook(&GLRenderer::_ReleaseTexture);
    _surfaces.assign(1, Surface());
    return true;
}

void GLRenderer::_ReleaseTexture(Texture2D& texture) {
    if (!g_live || HandleGeneration(texture.backendHandle) != g_live->_generation) return;
    // The batch may still hold quads of this texture; draw them before the name goes.
    g_live->_batch.Flush();
    GLuint name = HandleName(texture.backendHandle);
    glDeleteTextures(1, &name);
    texture.backendHandle = 0;
}

GLuint GLRenderer::_Bind(Texture2D* texture) {
    if (!texture || texture->IsEmpty()) return 0;
    GLuint name = 0;
    if (texture->backendHandle && HandleGeneration(texture->backendHandle) == _generation) {
        name = HandleName(texture->backendHandle);
    } else {
        glGenTextures(1, &name);
        texture->backendHandle = MakeHandle(_generation, name);
        texture->uploadedVersion = 0;
        texture->uploadedParamsVersion = 0;
    }
    bool pixels = texture->uploadedVersion != texture->GetVersion();
    bool params = texture->uploadedParamsVersion != texture->GetParamsVersion();
    const int w = texture->GetPixelsWide(), h = texture->GetPixelsHigh();
    if (pixels && (w > _maxTextureSize || h > _maxTextureSize)) {
        // Logged once per version; the texture draws nothing rather than whatever the driver makes of it.
        LogWarning("gl", "texture %s is %dx%d, larger than the %d pixels this GPU takes", texture->GetKey().c_str(), w,
                   h, _maxTextureSize);
        texture->uploadedVersion = texture->GetVersion();
        texture->uploadedParamsVersion = texture->GetParamsVersion();
        texture->uploadedTooLarge = true;
        return 0;
    }
    if (texture->uploadedTooLarge && !pixels) return 0;
    texture->uploadedTooLarge = false;
    // Turning repeat on or off for a texture that is not a power of two changes what goes up.
    const bool pot = IsPowerOfTwo(w) && IsPowerOfTwo(h);
    if (params && !pot && Repeats(texture->GetTexParameters()) != texture->uploadedResampled) pixels = true;
    if (pixels || params) {
        // Changing a texture the pending batch samples would change quads already submitted.
        _batch.Flush();
        glBindTexture(GL_TEXTURE_2D, name);
    }
    if (pixels && !texture->ReloadPixels()) {
        // Nothing to send: the texture draws nothing rather than stale or undefined texels.
        texture->uploadedVersion = texture->GetVersion();
        texture->uploadedParamsVersion = texture->GetParamsVersion();
        texture->uploadedTooLarge = true;
        return 0;
    }
    if (pixels) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Rows go up top row first, so texture coordinate (0, 0) is the top-left texel.
        texture->uploadedResampled = !pot && Repeats(texture->GetTexParameters());
        if (texture->uploadedResampled) {
            const int pw = NextPowerOfTwo(w), ph = NextPowerOfTwo(h);
            std::vector<uint8_t> resampled = ResampleToPowerOfTwo(texture->GetPixels(), w, h, pw, ph);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, resampled.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture->GetPixels().data());
        }
        texture->uploadedVersion = texture->GetVersion();
        _CountTextureUpload();
        GL_CHECK("texture upload");
        texture->ReleasePixels();
    }
    if (params) {
        const TexParams& p = texture->GetTexParameters();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, ToGL(p.minFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, ToGL(p.magFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, ToGL(p.wrapS));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, ToGL(p.wrapT));
        texture->uploadedParamsVersion = texture->GetParamsVersion();
    }
    return name;
}

void GLRenderer::_ApplySurface(const Surface& s) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    _batch.SetViewport(s.width, s.height, s.transform);
    if (!s.scissored) {
        _batch.SetScissor(0, 0, -1, -1);
        return;
    }
    Rect r = s.transform.ApplyRect(s.scissor);
    int x0 = int(std::floor(r.GetMinX() + 0.5f)), y0 = int(std::floor(r.GetMinY() + 0.5f));
    int x1 = int(std::floor(r.GetMaxX() + 0.5f)), y1 = int(std::floor(r.GetMaxY() + 0.5f));
    _batch.SetScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void GLRenderer::_BeginFrame(const Color4F& clear, const Size& framePixels, const AffineTransform& designToPixel) {
    if (!IsReady()) return;
    _batch.ResetCounters();
    if (_surfaces.empty()) _surfaces.assign(1, Surface());
    Surface& window = _surfaces[0];
    window.width = int(framePixels.width);
    window.height = int(framePixels.height);
    window.transform = designToPixel;
    window.scissored = false;
    _batch.Flush();
    _ApplySurface(window);
    _batch.Clear(clear);
}

void GLRenderer::_DrawQuads(Texture2D* texture, const Quad* quads, size_t count, EBlendMode mode) {
    if (!IsReady()) return;
    GLuint name = _Bind(texture);
    if (texture && name == 0) return;  // an empty texture draws nothing
    _batch.AddQuadBytes(name, ToGL(mode), quads, count);
}

void GLRenderer::_SetScissor(bool enabled, const Rect& worldRect) {
    if (!IsReady() || _surfaces.empty()) return;
    Surface& s = _surfaces.back();
    s.scissored = enabled;
    s.scissor = worldRect;
    _ApplySurface(s);
}

void GLRenderer::_BeginRenderTarget(Texture2D& target, const Color4F& clear, const AffineTransform& designToTarget) {
    if (!IsReady()) return;
    _batch.Flush();
    Surface s;
    s.width = std::max(1, target.GetPixelsWide());
    s.height = std::max(1, target.GetPixelsHigh());
    // Drawn upside down, so row 0 of the GPU texture is the top row, as uploaded textures have it.
    AffineTransform flip;
    flip.d = -1;
    flip.ty = float(s.height);
    s.transform = flip.Concat(designToTarget);
    // The target draws into its own GPU texture, which later draws of it sample: the image
    // stays on the GPU (ReadRenderTarget fetches it when it must be saved).
    GLuint colour = 0;
    if (target.backendHandle && HandleGeneration(target.backendHandle) == _generation) {
        colour = HandleName(target.backendHandle);
    } else {
        glGenTextures(1, &colour);
        target.backendHandle = MakeHandle(_generation, colour);
        target.uploadedVersion = 0;
        target.uploadedParamsVersion = 0;
    }
    glBindTexture(GL_TEXTURE_2D, colour);
    if (target.uploadedVersion != target.GetVersion() || target.uploadedResampled || target.uploadedTooLarge) {
        // Storage only: the clear below sets every texel.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, s.width, s.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        target.uploadedVersion = target.GetVersion();
        target.uploadedResampled = false;
        target.uploadedTooLarge = false;
        target.uploadedParamsVersion = 0;
    }
    if (target.uploadedParamsVersion == 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glGenFramebuffers(1, &s.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        LogError("gl", "render target %dx%d is not complete", s.width, s.height);
    _surfaces.push_back(s);
    _ApplySurface(_surfaces.back());
    _batch.Clear(clear);
}

void GLRenderer::_EndRenderTarget(Texture2D&) {
    if (!IsReady() || _surfaces.size() < 2) return;
    _batch.Flush();
    Surface s = _surfaces.back();
    _surfaces.pop_back();
    glDeleteFramebuffers(1, &s.framebuffer);
    _ApplySurface(_surfaces.back());
}

void GLRenderer::_ReadRenderTarget(Texture2D& target) {
    if (!IsReady() || !target.backendHandle || HandleGeneration(target.backendHandle) != _generation ||
        target.uploadedVersion != target.GetVersion() || target.IsEmpty())
        return;  // never drawn into here: the pixels are the image
    _batch.Flush();
    const int w = target.GetPixelsWide(), h = target.GetPixelsHigh();
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, HandleName(target.backendHandle), 0);
    // Row 0 is the top row (the target is drawn upside down).
    std::vector<uint8_t> topDown(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, topDown.data());
    glDeleteFramebuffers(1, &framebuffer);
    GL_CHECK("render target read-back");
    // Blending premultiplied quads into a cleared target leaves premultiplied pixels; the GPU
    // already holds them, so the new version needs no upload.
    target.SetPixels(std::move(topDown), w, h, true);
    target.uploadedVersion = target.GetVersion();
    if (_surfaces.empty()) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    else _ApplySurface(_surfaces.back());
}

void GLRenderer::_EndFrame() {
    if (!IsReady()) return;
    _batch.Flush();
    _lastDrawCalls = _batch.DrawCalls();
    _lastQuads = _batch.Quads();
}

}  // namespace engine
