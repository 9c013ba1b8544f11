// Frame read-back and PNG files (screenshots, tests).
#include <algorithm>
#include <cstring>

#include "platform/engine.h"
#include "render/renderer.h"
#include "render/renderer_impl.h"

#include "device/png.h"

namespace render {

// Reads from whichever framebuffer is bound, so the caller binds its target first. Returns tightly
// packed RGBA with the top row first.
void Renderer::readPixels(int w, int h, std::vector<unsigned char>& rgba) {
  rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's first row is the bottom one.
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<unsigned char> tmp(row);
  // Swaps rows from both ends towards the middle. With h = 5 it swaps rows 0 and 4, then 1 and 3,
  // and row 2 stays where it is.
  for (int y = 0; y < h / 2; ++y) {
    unsigned char* a = &rgba[static_cast<size_t>(y) * row];
    unsigned char* b = &rgba[static_cast<size_t>(h - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // Blending leaves arbitrary alpha in the target, which would show as holes in the PNG.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

bool Renderer::writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba, std::string& error) {
  // The size is tested first, so the encoder cannot read past the end of a short buffer.
  if (rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4 || !dev::writePng(path, w, h, rgba.data())) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool Renderer::capture(eng::Engine& e, int width, int height, int factor, const std::string& path, std::string& error) {
  factor = std::max(factor, 1);
  GLint maxSize = 0;
  // The factor drops until both sides fit: with a limit of 4096, a width of 1920 at factor 4 falls
  // to 2 (3840). If factor 1 is still too large, the completeness test below reports it.
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  while (factor > 1 && (width * factor > maxSize || height * factor > maxSize)) --factor;
  const int w = width * factor, h = height * factor;
  GLint prev = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
  GLuint fbo = 0, color = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &color);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  // draw() takes the bound framebuffer as its target, so this has to stay bound until the pixels
  // are read.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok) {
    // The same frame again: particles must not move twice.
    const bool sim = d_->simulate;
    d_->simulate = false;
    // draw() resets the counters; putting them back keeps them describing the last ordinary frame.
    const FrameStats keep = stats;
    draw(e, w, h);
    stats = keep;
    d_->simulate = sim;
    std::vector<unsigned char> px;
    readPixels(w, h, px);
    ok = writePng(path, w, h, px, error);
  } else {
    error = "cannot make a " + std::to_string(w) + "x" + std::to_string(h) + " offscreen frame";
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &color);
  glDeleteRenderbuffers(1, &depth);
  // The UI layout must follow the window again, not the capture.
  e.ui->screenSize = eng::Vec2(static_cast<float>(width), static_cast<float>(height));
  return ok;
}

}  // namespace render
