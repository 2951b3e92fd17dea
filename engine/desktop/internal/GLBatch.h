#pragma once
#ifndef SPANWISE_ENGINE_INTERNAL
#error "an engine-internal header: only the engine, its backends' tests and its fuzz targets include it"
#endif
// The GPU side of the desktop renderer: one shader pair, one streamed vertex buffer and a shared
// index buffer. Quads accumulate while texture, blend, scissor and target stay the same, so a screen
// of sprites and letters from one atlas is a single draw call.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Types.h"
#include "engine/desktop/internal/GL.h"

namespace engine {

// Same layout as the engine's Vertex (position, straight-alpha colour, texture coordinate), so quads
// are copied into the stream as they come.
struct GLVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

enum class EGLBlend { PREMULTIPLIED, ADDITIVE, OPAQUE_COPY };

class GLBatch {
public:
    // Compiles the shaders and creates the buffers on the current context. False (logged) on failure.
    bool Init();
    void Shutdown();
    bool IsReady() const { return _program != 0; }

    // Sets the target size in pixels and the design-to-pixel transform for the following quads.
    void SetViewport(int pixelWidth, int pixelHeight, const AffineTransform& designToPixel);
    void Clear(const Color4F& colour);

    // Adds `count` quads from bytes laid out as GLVertex (the engine's Quad array: 4 vertices each,
    // in design space). Texture 0 draws the white texture.
    void AddQuadBytes(GLuint texture, EGLBlend blend, const void* quads, size_t count);
    // Scissor in pixels of the current target; width < 0 turns clipping off.
    void SetScissor(int x, int y, int width, int height);
    void Flush();

    GLuint WhiteTexture() const { return _white; }
    int DrawCalls() const { return _drawCalls; }
    int Quads() const { return _quads; }
    void ResetCounters() { _drawCalls = 0; _quads = 0; }

private:
    void _ApplyBlend(EGLBlend blend);

    GLuint _program = 0, _vbo = 0, _ibo = 0, _white = 0;
    GLint _uMatrix = -1, _uTexture = -1;
    GLint _aPosition = -1, _aTexCoord = -1, _aColor = -1;
    std::vector<GLVertex> _vertices;
    GLuint _texture = 0;
    EGLBlend _blend = EGLBlend::PREMULTIPLIED;
    bool _blendApplied = false;
    int _drawCalls = 0, _quads = 0;
    float _matrix[16] = {};
    bool _matrixDirty = true;
    int _scissor[4] = {0, 0, -1, -1};
};

}  // namespace engine
