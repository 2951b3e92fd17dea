#pragma once
// OpenGL 2.1 / GLSL 1.20 entry points on the desktop, OpenGL ES 2 (WebGL 1) in the browser: the subset
// used here maps one to one between them.
#ifdef __EMSCRIPTEN__
#include <GLES2/gl2.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <SDL2/SDL_opengl.h>
#endif
