#pragma once
// The one place that includes the OpenGL ES 3 headers.
#include <GLES3/gl3.h>
