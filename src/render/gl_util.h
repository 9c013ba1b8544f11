#pragma once
#include <string>

#include "render/gl.h"

namespace render {

// Compiles and links a program; on failure returns 0 and sets `error`.
GLuint buildProgram(const char* vs, const char* fs, const char* name, std::string& error);

}  // namespace render
