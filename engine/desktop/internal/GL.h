#pragma once
#ifndef SPANWISE_ENGINE_INTERNAL
#error "an engine-internal header: only the engine, its backends' tests and its fuzz targets include it"
#endif
// OpenGL 2.1 / GLSL 1.20 entry points on the desktop, OpenGL ES 2 in the browser (WebGL 1) and on the
// phone: the subset used here maps one to one between them.
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
#define SPANWISE_GLES 1
#endif
#ifdef SPANWISE_GLES
#include <GLES2/gl2.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <SDL2/SDL_opengl.h>
#endif

namespace engine {

// Reads the GL error flag and logs each error with where it was seen ("GL error 0x0500 after
// flush"). Called through GL_CHECK, which debug builds compile in after uploads and flushes and
// release builds leave out: reading the flag makes the CPU wait for the driver.
void CheckGLErrors(const char* where);

}  // namespace engine

#ifdef NDEBUG
#define GL_CHECK(where) ((void)0)
#else
#define GL_CHECK(where) ::engine::CheckGLErrors(where)
#endif
