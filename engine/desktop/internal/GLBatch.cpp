/*
 * Gathers textured quads in a CPU-side vector and sends them to OpenGL in as few draws as it can.
 * Init must succeed first, with a context current. Quads then collect in _vertices under one
 * texture, blend, matrix and scissor, and a change to any of these calls Flush before the new
 * value takes hold, so pending quads are drawn with the state they were added under. Flush uploads
 * the vector, draws it through the shared index buffer and empties it.
 */
#include "engine/desktop/internal/GLBatch.h"

#include <cstring>
#include <string>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Largest batch before a forced flush; indices are 16-bit so ES 2 can draw them unchanged.
constexpr size_t MAX_QUADS = 8192;

// GLSL 1.20 on the desktop, GLSL ES 1.00 in the browser: the bodies are shared, only the header differs.
#ifdef SPANWISE_GLES
#define SHADER_HEADER "#version 100\nprecision mediump float;\n"
#else
#define SHADER_HEADER "#version 120\n"
#endif

// Adjacent literals join, so the #version line comes first in the source, as GLSL requires.
const char* VERTEX_SHADER = SHADER_HEADER R"(
uniform mat4 u_matrix;
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = u_matrix * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

const char* FRAGMENT_SHADER = SHADER_HEADER R"(
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    // Textures hold premultiplied alpha, vertex colours straight alpha.
    gl_FragColor = texture2D(u_texture, v_texCoord) * vec4(v_color.rgb * v_color.a, v_color.a);
}
)";

// Returns 0 on failure, which is never a valid shader name, so the caller can test the result
// directly.
GLuint CompileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the terminating zero. At least one byte is kept so that
        // &text[0] is writable even when the driver has no log.
        std::string text(length > 0 ? size_t(length) : 1, '\0');
        glGetShaderInfoLog(shader, GLsizei(text.size()), nullptr, &text[0]);
        LogError("gl", "shader compile failed: %s", text.c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

void CheckGLErrors(const char* where) {
    // Without a context glGetError can keep answering; a handful of errors says enough.
    for (int i = 0; i < 8; ++i) {
        // Each call returns one recorded error and clears it, so several may be waiting.
        GLenum error = glGetError();
        if (error == GL_NO_ERROR) return;
        LogError("gl", "GL error 0x%04x after %s", unsigned(error), where);
    }
}

bool GLBatch::Init() {
    GLuint vs = CompileShader(GL_VERTEX_SHADER, VERTEX_SHADER);
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    // Both shaders are compiled before this test, so one run logs the errors of both; whichever
    // succeeded is freed here.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Fixed locations keep attribute 0 enabled, which some drivers need.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glBindAttribLocation(program, 2, "a_color");
    glLinkProgram(program);
    // An attached shader is only marked for deletion and goes when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetProgramInfoLog(program, sizeof text - 1, nullptr, text);
        LogError("gl", "shader link failed: %s", text);
        glDeleteProgram(program);
        return false;
    }
    // Set only after a good link, so IsReady stays false when a first Init fails.
    _program = program;
    _uMatrix = glGetUniformLocation(program, "u_matrix");
    _uTexture = glGetUniformLocation(program, "u_texture");
    _aPosition = 0;
    _aTexCoord = 1;
    _aColor = 2;

    // The pattern never changes, so it is built once. Quad 1 has base 4 and gives triangles 4,5,6
    // and 6,5,7, sharing the edge 5-6. The last quad has base 8191 * 4 = 32764 and highest index
    // 32767, which fits 16 bits.
    std::vector<uint16_t> indices(MAX_QUADS * 6);
    for (size_t q = 0; q < MAX_QUADS; ++q) {
        uint16_t base = uint16_t(q * 4);
        uint16_t* i = &indices[q * 6];
        i[0] = base; i[1] = uint16_t(base + 1); i[2] = uint16_t(base + 2);
        i[3] = uint16_t(base + 2); i[4] = uint16_t(base + 1); i[5] = uint16_t(base + 3);
    }
    glGenBuffers(1, &_ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(MAX_QUADS * 4 * sizeof(GLVertex)), nullptr, GL_STREAM_DRAW);

    // Sampling white multiplies by one, so untextured quads show their vertex colour through the
    // same shader.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    // The default minifying filter expects mipmaps; without this the single-level texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    GL_CHECK("creating the batch");

    _vertices.reserve(MAX_QUADS * 4);
    _blendApplied = false;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    return true;
}

// Needs the context that made the objects. Pending quads are dropped, not drawn, and the zeroed
// names make a second call harmless.
void GLBatch::Shutdown() {
    if (_program) glDeleteProgram(_program);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_ibo) glDeleteBuffers(1, &_ibo);
    if (_white) glDeleteTextures(1, &_white);
    _program = _vbo = _ibo = _white = 0;
    _vertices.clear();
}

void GLBatch::SetViewport(int pixelWidth, int pixelHeight, const AffineTransform& t) {
    Flush();
    glViewport(0, 0, pixelWidth, pixelHeight);
    // Column-major: NDC = ortho(pixels) * designToPixel.
    float sx = pixelWidth > 0 ? 2.0f / float(pixelWidth) : 0.0f;
    float sy = pixelHeight > 0 ? 2.0f / float(pixelHeight) : 0.0f;
    std::memset(_matrix, 0, sizeof _matrix);
    // Scales pixels to a span of 2, then shifts by -1. With width 800 and an identity transform, x
    // = 400 gives 400 * 0.0025 - 1 = 0, and x = 800 gives 1.
    _matrix[0] = t.a * sx;
    _matrix[1] = t.b * sy;
    _matrix[4] = t.c * sx;
    _matrix[5] = t.d * sy;
    _matrix[10] = 1.0f;
    _matrix[12] = t.tx * sx - 1.0f;
    _matrix[13] = t.ty * sy - 1.0f;
    _matrix[15] = 1.0f;
    _matrixDirty = true;
}

void GLBatch::Clear(const Color4F& c) {
    Flush();
    // glClear obeys the scissor, so it is lifted to clear the whole target and restored afterwards
    // if clipping was on.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    if (_scissor[2] >= 0) glEnable(GL_SCISSOR_TEST);
}

void GLBatch::SetScissor(int x, int y, int width, int height) {
    // Repeating the current rectangle must not split the batch.
    if (_scissor[0] == x && _scissor[1] == y && _scissor[2] == width && _scissor[3] == height) return;
    Flush();
    _scissor[0] = x;
    _scissor[1] = y;
    _scissor[2] = width;
    _scissor[3] = height;
    if (width < 0) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, width, height < 0 ? 0 : height);
    }
}

void GLBatch::AddQuadBytes(GLuint texture, EGLBlend blend, const void* quads, size_t count) {
    if (texture == 0) texture = _white;
    if (texture != _texture || blend != _blend) {
        Flush();
        _texture = texture;
        _blend = blend;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(quads);
    while (count > 0) {
        size_t used = _vertices.size();
        // Room is counted in quads. With 8190 pending and 5 arriving, 2 are copied, the full batch
        // is flushed, and the other 3 start the next one. Flush always empties the vector, so the
        // loop moves on.
        size_t room = MAX_QUADS - used / 4;
        if (room == 0) {
            Flush();
            continue;
        }
        size_t n = count < room ? count : room;
        _vertices.resize(used + n * 4);
        std::memcpy(&_vertices[used], bytes, n * 4 * sizeof(GLVertex));
        bytes += n * 4 * sizeof(GLVertex);
        count -= n;
    }
}

void GLBatch::_ApplyBlend(EGLBlend blend) {
    switch (blend) {
        // The shader's output is already multiplied by alpha, so the source factor is one;
        // GL_SRC_ALPHA would apply alpha twice.
        case EGLBlend::PREMULTIPLIED: glEnable(GL_BLEND); glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case EGLBlend::ADDITIVE: glEnable(GL_BLEND); glBlendFunc(GL_ONE, GL_ONE); break;
        case EGLBlend::OPAQUE_COPY: glDisable(GL_BLEND); break;
    }
}

void GLBatch::Flush() {
    // Without a program the quads are discarded, so they cannot pile up.
    if (_vertices.empty() || !_program) {
        _vertices.clear();
        return;
    }
    glUseProgram(_program);
    // Uniforms live in the program, so they are resent only after SetViewport changes the matrix.
    if (_matrixDirty) {
        glUniformMatrix4fv(_uMatrix, 1, GL_FALSE, _matrix);
        glUniform1i(_uTexture, 0);
        _matrixDirty = false;
    }
    _ApplyBlend(_blend);
    glActiveTexture(GL_TEXTURE0);
    // Bound on every flush, because texture uploads between flushes change the binding.
    glBindTexture(GL_TEXTURE_2D, _texture);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // A fresh store of just the batch's size: the driver need not wait for the previous draw to finish
    // reading the old one, and a software driver does not clear a full-size store on every flush.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_vertices.size() * sizeof(GLVertex)), _vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glEnableVertexAttribArray(GLuint(_aPosition));
    glEnableVertexAttribArray(GLuint(_aTexCoord));
    glEnableVertexAttribArray(GLuint(_aColor));
    // The pointers are byte offsets into the buffer bound to GL_ARRAY_BUFFER at this moment, so
    // _vbo must be bound first.
    glVertexAttribPointer(GLuint(_aPosition), 2, GL_FLOAT, GL_FALSE, sizeof(GLVertex),
                          reinterpret_cast<const void*>(offsetof(GLVertex, x)));
    glVertexAttribPointer(GLuint(_aTexCoord), 2, GL_FLOAT, GL_FALSE, sizeof(GLVertex),
                          reinterpret_cast<const void*>(offsetof(GLVertex, u)));
    // GL_TRUE normalises the bytes: 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLuint(_aColor), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GLVertex),
                          reinterpret_cast<const void*>(offsetof(GLVertex, r)));
    size_t quads = _vertices.size() / 4;
    glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_SHORT, nullptr);
    ++_drawCalls;
    _quads += int(quads);
    _vertices.clear();
    GL_CHECK("flush");
}

}  // namespace engine
