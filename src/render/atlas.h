#pragma once
// One single-channel texture holding distance fields of the UI font's glyphs
// (regular and bold) and of the procedural icons. Built once at start-up.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/jobs.h"

namespace render {

struct AtlasRect {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen, in base pixels (y down)
  float advance = 0;
  bool valid = false;
};

constexpr float kFontBasePx = 40;  // glyph size the distance fields are made at
constexpr int kFieldPad = 5;        // how far a distance field reaches past the ink, in base pixels

class Atlas {
 public:
  static constexpr int kSize = 1024;
  // Loads the fonts and draws every glyph and icon. Returns false with a message.
  bool build(std::string& error);
  // build() as jobs (see start()'s comment); the job returned packs the atlas and
  // answers "" or what failed. The atlas must outlive it.
  eng::Job<std::string> start();
  // A glyph of font 0 (regular) or 1 (bold); an unknown code point gives '?'.
  const AtlasRect& glyph(int font, uint32_t codepoint) const;
  // An icon by sprite id ("icon-pause"...); nullptr when unknown.
  const AtlasRect* icon(std::string_view name) const;
  float ascent(int font) const { return ascent_[font]; }
  float lineHeight(int font) const { return lineHeight_[font]; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Once the texture holds them, the pixels are not needed again: gives their megabyte back.
  void releasePixels() { std::vector<uint8_t>().swap(pixels_); }
  // The icon names, for documentation and tests.
  static std::vector<std::string> iconNames();

 private:
  struct Extra {
    uint32_t cp;
    AtlasRect r;
  };
  struct Parts;
  std::string pack(Parts& parts);
  bool place(int w, int h, int& x, int& y);
  std::vector<uint8_t> pixels_;
  std::array<std::array<AtlasRect, 256>, 2> latin_{};
  std::vector<Extra> extra_[2];
  std::vector<std::pair<std::string, AtlasRect>> icons_;
  float ascent_[2] = {0, 0}, lineHeight_[2] = {0, 0};
  int penX_ = 1, penY_ = 1, rowH_ = 0;
};

// UTF-8 decoding for text layout: reads one code point at `i` and advances it.
uint32_t nextCodepoint(std::string_view s, size_t& i);

}  // namespace render
