#pragma once
// Draws what the engine's scene holds: the shown camera's view with sun,
// shadows, fog and sky, the particles, the minimap and the UI with the fade
// on top. It only reads the scene; particle motion is its own state.
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace render {

struct FrameStats {
  int drawCalls = 0;
  int meshInstances = 0;
  int particles = 0;
  int uiVertices = 0;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Needs a current OpenGL ES 3 context. Returns false with a message.
  bool init(std::string& error);
  // Builds the n-th of the programs that frames otherwise build as they first need them,
  // for a start-up that spreads them over steps before the first frame (the browser's: a
  // program's compile and link is a long moment of a phone's first frame). False past the last.
  bool buildProgramAhead(int n);
  // After the GL context was lost and given back (a browser's WebGL context loss, a GPU
  // reset): every name of the old context died with it, so they are forgotten, not
  // deleted, and all GPU resources are made again in the current context (programs as
  // frames need them, as at the start). Returns false with a message.
  bool recreateGpu(std::string& error);
  // One frame into the bound framebuffer of `width` x `height` pixels.
  void draw(eng::Engine& e, int width, int height);
  // Draws the frame again offscreen at `factor` times the size and writes a PNG.
  bool capture(eng::Engine& e, int width, int height, int factor, const std::string& path, std::string& error);
  // Reads the bound framebuffer (rows top first, RGBA).
  static void readPixels(int width, int height, std::vector<unsigned char>& rgba);
  static bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba, std::string& error);

  FrameStats stats;
  std::string glRenderer;  // the GL_RENDERER string
  // The world can be drawn at a fraction of the frame's size and stretched under a
  // sharp UI. On llvmpipe the stretch costs about what it saves, so the game keeps 1.
  float sceneScale = 1.0f;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace render
