// The floor the game's window start is judged against: a GLFW window with the
// game's OpenGL ES 3.0 context that only clears and swaps. Prints one line at its
// first swap, then runs the given number of frames (120 by default) and exits.
// bench/window_start.py spawns it next to the game.
//
// `window_bare FRAMES PROGRAMS` also builds PROGRAMS small textured programs and draws a
// quad with each every frame: a second floor, for what llvmpipe charges a first frame
// per program it has never drawn with, whatever the program does.
#include <GLES3/gl3.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
GLuint shader(GLenum kind, const std::string& src) {
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  return s;
}

// Each differs in a constant, so none is a copy the driver could share.
GLuint program(int k) {
  const std::string vs = "#version 300 es\nlayout(location=0) in vec2 aPos;\nout vec2 vUv;\nvoid main() { vUv = aPos * 4.0; gl_Position = vec4(aPos * 0.1 + vec2(-0.9 + 0.25 * " +
                         std::to_string(k) + ".0, 0.8), 0.5, 1.0); }\n";
  const std::string fs = "#version 300 es\nprecision mediump float;\nuniform sampler2D uTex;\nin vec2 vUv;\nout vec4 o;\nvoid main() { o = texture(uTex, vUv) * vec4(0.9, 0.8, " +
                         std::to_string(0.1 * k) + ", 1.0); }\n";
  GLuint p = glCreateProgram();
  GLuint v = shader(GL_VERTEX_SHADER, vs), f = shader(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  return ok ? p : 0;
}
}  // namespace

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 120;
  const long programCount = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (programCount < 0 || programCount > 8) {
    std::fprintf(stderr, "window_bare: PROGRAMS is 0 to 8\n");
    return 2;
  }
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
  glfwWindowHint(GLFW_STENCIL_BITS, 0);  // as the game asks
  glfwWindowHint(GLFW_SAMPLES, 0);
  GLFWwindow* w = glfwCreateWindow(1280, 720, "bare", nullptr, nullptr);
  if (!w) {
    std::fprintf(stderr, "window_bare: cannot open an OpenGL ES 3.0 window\n");
    glfwTerminate();
    return 2;
  }
  glfwMakeContextCurrent(w);
  glfwSwapInterval(0);
  std::vector<GLuint> programs;
  if (programCount > 0) {
    static const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLuint vao = 0, vbo = 0, tex = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    std::vector<unsigned char> px(64 * 64 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 37 % 251);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glEnable(GL_DEPTH_TEST);
    for (long k = 0; k < programCount; ++k) {
      const GLuint p = program(static_cast<int>(k));
      if (!p) {
        std::fprintf(stderr, "window_bare: a program did not link\n");
        return 1;
      }
      programs.push_back(p);
    }
  }
  for (long n = 0; n < frames && !glfwWindowShouldClose(w); ++n) {
    glfwPollEvents();
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const GLuint p : programs) {
      glUseProgram(p);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glfwSwapBuffers(w);
    if (n == 0) std::fprintf(stderr, "window_bare: first frame\n");
  }
  glfwDestroyWindow(w);
  glfwTerminate();
  return 0;
}
