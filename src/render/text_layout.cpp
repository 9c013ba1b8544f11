/*
 * Breaks text into lines at a given width and looks for the largest scale at which they also fit a
 * height. fitText calls wrapText afresh for each scale it tries, so `lines` ends up matching the
 * scale returned.
 */
#include "render/text_layout.h"

#include <algorithm>

namespace render {

// Lines are half-open index ranges into `cps`; empty text gives one empty line. False means a word
// was split.
bool wrapText(const Atlas& atlas, int font, const std::vector<uint32_t>& cps, float k, float maxW, std::vector<TextLine>& lines) {
  lines.clear();
  bool whole = true;
  uint32_t start = 0, lastSpace = UINT32_MAX;
  float width = 0, widthAtSpace = 0;
  const uint32_t n = static_cast<uint32_t>(cps.size());
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t cp = cps[i];
    if (cp == '\n') {
      lines.push_back({start, i, width});
      start = i + 1, width = 0, lastSpace = UINT32_MAX;
      continue;
    }
    const float adv = atlas.glyph(font, cp).advance * k;
    if (cp == ' ') lastSpace = i, widthAtSpace = width;
    // Spaces may hang past the edge; `i > start` stops an overwide glyph leaving an empty line
    // before it.
    if (width + adv > maxW + 0.5f && i > start && cp != ' ') {
      if (lastSpace != UINT32_MAX && lastSpace > start) {
        lines.push_back({start, lastSpace, widthAtSpace});
        start = lastSpace + 1;
        width = 0;
        // The part of the word already passed moves down, so its width is measured again.
        for (uint32_t j = start; j < i; ++j) width += atlas.glyph(font, cps[j]).advance * k;
      } else {
        lines.push_back({start, i, width});
        start = i, width = 0;
        whole = false;
      }
      lastSpace = UINT32_MAX;
    }
    width += adv;
  }
  lines.push_back({start, n, width});
  return whole;
}

float fitText(const Atlas& atlas, int font, const std::vector<uint32_t>& cps, float k, float least, float width, float height,
              std::vector<TextLine>& lines) {
  least = std::min(least, k);
  const float lineH = atlas.lineHeight(font);
  constexpr int kSteps = 8;
  for (int s = 0; s <= kSteps; ++s) {
    // From k = 1 to least = 0.6 the scale drops by 0.05 a step.
    const float f = k - (k - least) * static_cast<float>(s) / kSteps;
    const bool whole = wrapText(atlas, font, cps, f, width, lines);
    // A split word rejects the scale even if the height fits.
    if (whole && lineH * f * static_cast<float>(lines.size()) <= height + 0.5f) return f;
    if (k <= least) break;
  }
  return least;  // the last step wrapped the lines at it
}

}  // namespace render
