#pragma once
// OpenGL 2.1 / GLSL 1.20 entry points: the subset used here maps one to one onto OpenGL ES 2.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL2/SDL_opengl.h>
