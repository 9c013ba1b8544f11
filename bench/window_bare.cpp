// The floor the game's window start is judged against: a GLFW window with the
// game's OpenGL ES 3.0 context that only clears and swaps. Prints one line at its
// first swap, then runs the given number of frames (120 by default) and exits.
// bench/window_start.py spawns it next to the game.
#include <GLES3/gl3.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 120;
  if (!glfwInit()) {
    std::fprintf(stderr, "window_bare: no window system\n");
    return 2;
  }
  // The same hints as the game's window.
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_SAMPLES, 0);
  GLFWwindow* w = glfwCreateWindow(1280, 720, "bare", nullptr, nullptr);
  if (!w) {
    std::fprintf(stderr, "window_bare: cannot open an OpenGL ES 3.0 window\n");
    glfwTerminate();
    return 2;
  }
  glfwMakeContextCurrent(w);
  glfwSwapInterval(0);
  for (long n = 0; n < frames && !glfwWindowShouldClose(w); ++n) {
    glfwPollEvents();
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfwSwapBuffers(w);
    if (n == 0) std::fprintf(stderr, "window_bare: first frame\n");
  }
  glfwDestroyWindow(w);
  glfwTerminate();
  return 0;
}
