#pragma once
#include "app/options.h"

namespace app {

// Headless: no window and no sound; deterministic.
int runHeadlessMain(const Options& o);
// In a window (GLFW + OpenGL ES 3 + OpenAL).
int runWindowMain(const Options& o);

// Later layers extend a session before it starts (autoplay, dev tools, level start).
struct SessionSetup {
  void (*before)(class Session&) = nullptr;   // after the engine exists, before the first scene
  int (*run)(class Session&) = nullptr;       // replaces the plain headless loop (autoplay)
};
SessionSetup& sessionSetup();

}  // namespace app
