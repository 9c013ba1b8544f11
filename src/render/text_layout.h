#pragma once
// How a label's text breaks into lines and at what size it is drawn. The renderer and
// the layout tests share it, so what the tests find fitting is what is drawn.
#include <cstdint>
#include <vector>

#include "render/atlas.h"

namespace render {

struct TextLine {
  uint32_t begin, end;  // code points [begin, end)
  float width;
};

// Greedy word wrap of `cps` in `font` at size factor `k` (screen pixels per base pixel)
// inside `maxWidth`; '\n' always breaks. Returns false when a word had to be broken.
bool wrapText(const Atlas& atlas, int font, const std::vector<uint32_t>& cps, float k, float maxWidth, std::vector<TextLine>& lines);

// The size factor a label is drawn at inside a `width` x `height` box: `k` when its
// wrapped lines fit (no word broken, all lines within the height), else the largest of a
// few steps down towards `least` that fits, else `least`. The player's larger text sizes
// grow a label as far as its box allows and never below its authored size (`least`).
float fitText(const Atlas& atlas, int font, const std::vector<uint32_t>& cps, float k, float least, float width, float height,
              std::vector<TextLine>& lines);

}  // namespace render
