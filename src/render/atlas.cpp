/*
 * Builds one square 8-bit texture of distance fields, holding the glyphs of two fonts and icons
 * drawn from formulas, and answers lookups into it. start() reads the fonts into a shared Parts,
 * launches jobs that render runs of glyphs and icons, and returns a last job in which pack() joins
 * the runs in order and places them in pixels_. build() is the blocking form of the same path.
 * glyph() and icon() read the tables pack() fills, so that job must have ended with an empty
 * string first. nextCodepoint() turns UTF-8 text into the code points glyph() takes.
 */
#include "render/atlas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "platform/jobs.h"

namespace render {

namespace {
// The index is the font number used throughout: 0 regular, 1 bold.
constexpr const char* kFontFiles[2] = {EXC_FONT_DIR "/DejaVuSans.ttf", EXC_FONT_DIR "/DejaVuSans-Bold.ttf"};
constexpr int kPad = kFieldPad;
// Value change per pixel of distance. With the edge at 128, the field falls to 0 exactly kPad
// pixels outside the shape, which is where the padding ends.
constexpr float kDistScale = 128.0f / kPad;    // stb's pixel_dist_scale
// Code points past the Latin range; they are 256 or more, so pack() files them in extra_ and not
// in latin_.
constexpr uint32_t kExtraGlyphs[] = {0x2022, 0x2026, 0x2013, 0x2014, 0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2713, 0x2715, 0x20AC, 0x2122};
constexpr int kIconPx = 64;                    // icon cell, distance field included

// ---- icon shapes: signed distance in icon units, the icon spans [-1, 1] with y up ----
struct V2 {
  float x, y;
};
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float len(V2 a) { return std::sqrt(dot(a, a)); }

// Like the shapes below, negative inside, zero on the edge and positive outside.
float circle(V2 p, V2 c, float r) { return len(p - c) - r; }
// hx and hy are half extents with the corner radius r already included, so rounding never makes
// the box larger. A centre x of -0.32 with hx 0.16 spans -0.48 to -0.16.
float box(V2 p, V2 c, float hx, float hy, float r = 0) {
  const float qx = std::fabs(p.x - c.x) - hx + r, qy = std::fabs(p.y - c.y) - hy + r;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
// A line with round ends; w is half its thickness. The ends a and b must differ, or the projection
// divides by zero.
float segment(V2 p, V2 a, V2 b, float w) {
  const V2 pa = p - a, ba = b - a;
  const float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
  return len({pa.x - ba.x * h, pa.y - ba.y * h}) - w;
}
// Convex or concave polygon (even-odd), vertices in order.
float polygon(V2 p, std::initializer_list<V2> pts) {
  const V2* v = pts.begin();
  const size_t n = pts.size();
  // Squared distance until the last line, so one square root serves the whole outline.
  // Neighbouring points must differ, since each edge's squared length is a divisor.
  float d = dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    const V2 e = v[j] - v[i], w = p - v[i];
    const float h = std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
    const V2 b{w.x - e.x * h, w.y - e.y * h};
    d = std::min(d, dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    // The sign flips each time an edge crosses the level of p on one side of it. Both directions
    // of crossing are tested, so the points may run clockwise or anticlockwise.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
// Turns the point clockwise (y up): {1, 0} by 90 gives {0, -1}. Sampling a shape at the turned
// point therefore shows the shape turned anticlockwise.
V2 rot(V2 p, float deg) {
  const float a = deg * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
  return {c * p.x + s * p.y, -s * p.x + c * p.y};
}
// r is the radius of the middle line and w half the band's width: 0.7 and 0.12 cover radii 0.58 to
// 0.82.
float ring(V2 p, V2 c, float r, float w) { return std::fabs(len(p - c) - r) - w; }
float unite(float a, float b) { return std::min(a, b); }
// a without b. The sign is right, but after a cut or a union the size of the distance can fall
// short of the true one, so the field near joints is approximate.
float cut(float a, float b) { return std::max(a, -b); }

float gear(V2 p) {
  float d = circle(p, {0, 0}, 0.62f);
  // One tooth, drawn at the top and repeated every 45 degrees by turning the point. It spans y
  // 0.52 to 0.92, so its foot overlaps the disc of radius 0.62 and leaves no gap.
  for (int k = 0; k < 8; ++k) d = unite(d, box(rot(p, static_cast<float>(k) * 45), {0, 0.72f}, 0.14f, 0.2f, 0.04f));
  return cut(d, circle(p, {0, 0}, 0.26f));
}
float speaker(V2 p) { return unite(box(p, {-0.6f, 0}, 0.18f, 0.22f), polygon(p, {{-0.5f, 0.22f}, {-0.1f, 0.6f}, {-0.1f, -0.6f}, {-0.5f, -0.22f}})); }
float arcs(V2 p) {
  // The box takes away the side of the ring towards the speaker, leaving the arc that opens to the
  // right.
  const float a = cut(ring(p, {-0.1f, 0}, 0.35f, 0.06f), box(p, {-0.4f, 0}, 0.4f, 1));
  const float b = cut(ring(p, {-0.1f, 0}, 0.65f, 0.06f), box(p, {-0.4f, 0}, 0.4f, 1));
  return unite(a, b);
}
float star(V2 p) {
  V2 pts[10];
  for (int k = 0; k < 10; ++k) {
    const float a = (90 + 36 * static_cast<float>(k)) * 3.14159265f / 180;
    // Tips and notches alternate, beginning with a tip at 90 degrees, straight up.
    const float r = k % 2 ? 0.4f : 0.95f;
    // The shift balances the star in its cell: the top tip goes from 0.95 to 0.90 and the lowest
    // ones from about -0.77 to -0.82.
    pts[k] = {std::cos(a) * r, std::sin(a) * r - 0.05f};
  }
  return polygon(p, {pts[0], pts[1], pts[2], pts[3], pts[4], pts[5], pts[6], pts[7], pts[8], pts[9]});
}
float spinner(V2 p, int k) {
  const float arc = ring(p, {0, 0}, 0.7f, 0.12f);
  const V2 q = rot(p, 45.0f * static_cast<float>(k));
  // The gap is a wedge from the centre, about 74 degrees wide and reaching past the ring. Frame 0
  // has it at the top, and each frame moves it 45 degrees anticlockwise.
  return cut(arc, polygon(q, {{0, 0}, {-0.9f, 1.2f}, {0.9f, 1.2f}}));
}

// The loading screen's flipbook: eight dots round a wheel, the lit one largest and the
// ones behind it shrinking, one step further round per frame.
float loadingWheel(V2 p, int k) {
  float d = 1e9f;
  for (int i = 0; i < 8; ++i) {
    const float a = 45.0f * static_cast<float>(i) * 3.14159265f / 180;
    // Steps since dot i was the lit one; the + 8 keeps the remainder from going negative. For k =
    // 2, dot 2 gives 0 (radius 0.2), dot 1 gives 1 (0.182) and dot 3 gives 7 (0.074).
    const int behind = (k - i + 8) % 8;
    // Sine for x and cosine for y put dot 0 at the top and count clockwise.
    d = unite(d, circle(p, {0.68f * std::sin(a), 0.68f * std::cos(a)}, 0.2f - 0.018f * static_cast<float>(behind)));
  }
  return d;
}

// The name is a bare pointer, so it must be a string literal. The shape is a std::function because
// the flipbook frames capture their number.
struct IconDef {
  const char* name;
  std::function<float(V2)> sdf;
};

// The icon table, in packing order. Shapes should stay within [-1, 1], as the quad pack() records
// covers just that square.
std::vector<IconDef> iconDefs() {
  std::vector<IconDef> defs = {
      {"icon-pause", [](V2 p) { return unite(box(p, {-0.32f, 0}, 0.16f, 0.65f, 0.05f), box(p, {0.32f, 0}, 0.16f, 0.65f, 0.05f)); }},
      {"icon-play", [](V2 p) { return polygon(p, {{-0.5f, 0.7f}, {0.7f, 0}, {-0.5f, -0.7f}}); }},
      {"icon-next", [](V2 p) { return unite(polygon(p, {{-0.6f, 0.65f}, {0.4f, 0}, {-0.6f, -0.65f}}), box(p, {0.55f, 0}, 0.1f, 0.65f)); }},
      {"icon-left", [](V2 p) { return polygon(p, {{0.5f, 0.75f}, {-0.7f, 0}, {0.5f, -0.75f}}); }},
      {"icon-right", [](V2 p) { return polygon(p, {{-0.5f, 0.75f}, {0.7f, 0}, {-0.5f, -0.75f}}); }},
      {"icon-up", [](V2 p) { return polygon(p, {{-0.75f, -0.5f}, {0, 0.7f}, {0.75f, -0.5f}}); }},
      {"icon-down", [](V2 p) { return polygon(p, {{-0.75f, 0.5f}, {0.75f, 0.5f}, {0, -0.7f}}); }},
      {"icon-back", [](V2 p) { return unite(polygon(p, {{-0.8f, 0}, {-0.15f, 0.6f}, {-0.15f, -0.6f}}), box(p, {0.3f, 0}, 0.5f, 0.16f)); }},
      {"icon-settings", gear},
      {"icon-home", [](V2 p) {
         const float roof = polygon(p, {{-0.85f, 0.05f}, {0, 0.8f}, {0.85f, 0.05f}});
         // The door reaches to y -0.78, just below the wall's foot at -0.77, so it is open at the
         // bottom with no thin line under it.
         return cut(unite(roof, box(p, {0, -0.35f}, 0.55f, 0.42f)), box(p, {0, -0.5f}, 0.15f, 0.28f));
       }},
      {"icon-retry", [](V2 p) {
         // The wedge clears the upper right of the ring to make room for the arrow head, whose
         // middle lies at the ring's radius, 0.58.
         const float arc = cut(ring(p, {0, 0}, 0.58f, 0.13f), polygon(p, {{0, 0}, {0.2f, 1}, {1, 1}, {1, 0.1f}}));
         return unite(arc, polygon(p, {{0.05f, 0.95f}, {0.5f, 0.58f}, {0.05f, 0.2f}}));
       }},
      {"icon-lock", [](V2 p) {
         // A padlock: shackle over a body with a keyhole cut through it.
         const float body = box(p, {0, -0.3f}, 0.6f, 0.45f, 0.08f);
         // The box covers y -0.8 to 0.2 and leaves the upper half of the ring.
         const float shackle = cut(ring(p, {0, 0.2f}, 0.38f, 0.11f), box(p, {0, -0.3f}, 1, 0.5f));
         const float keyhole = unite(circle(p, {0, -0.2f}, 0.12f), polygon(p, {{-0.06f, -0.25f}, {0.06f, -0.25f}, {0.1f, -0.55f}, {-0.1f, -0.55f}}));
         // The keyhole is cut from the body before the union, so it cannot bite into the shackle.
         return unite(cut(body, keyhole), shackle);
       }},
      {"icon-star", star},
      {"icon-sound", [](V2 p) { return unite(speaker(p), arcs(p)); }},
      {"icon-mute", [](V2 p) { return unite(speaker(p), unite(segment(p, {0.2f, 0.35f}, {0.8f, -0.35f}, 0.09f), segment(p, {0.2f, -0.35f}, {0.8f, 0.35f}, 0.09f))); }},
      {"icon-camera", [](V2 p) {
         const float body = unite(box(p, {0, -0.1f}, 0.85f, 0.5f, 0.12f), box(p, {-0.2f, 0.45f}, 0.28f, 0.15f, 0.05f));
         // Cutting a ring and not a disc leaves a solid lens of radius 0.21 inside a groove.
         return cut(body, ring(p, {0, -0.1f}, 0.28f, 0.07f));
       }},
      {"icon-close", [](V2 p) { return unite(segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.13f), segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.13f)); }},
      {"icon-check", [](V2 p) { return unite(segment(p, {-0.7f, 0}, {-0.2f, -0.5f}, 0.14f), segment(p, {-0.2f, -0.5f}, {0.75f, 0.55f}, 0.14f)); }},
      {"icon-menu", [](V2 p) { return unite(box(p, {0, 0.5f}, 0.75f, 0.1f, 0.05f), unite(box(p, {0, 0}, 0.75f, 0.1f, 0.05f), box(p, {0, -0.5f}, 0.75f, 0.1f, 0.05f))); }},
      {"icon-help", [](V2 p) {
         // Removes the lower left of the ring, leaving the question mark's hook; the segment and
         // the dot below finish it.
         const float hook = cut(ring(p, {0, 0.3f}, 0.38f, 0.12f), polygon(p, {{0, 0.3f}, {-1, 0.1f}, {-1, -1}, {0.1f, -1}}));
         return unite(unite(hook, segment(p, {0.1f, -0.05f}, {0, -0.3f}, 0.12f)), circle(p, {0, -0.68f}, 0.14f));
       }},
      {"icon-excavator", [](V2 p) {
         float d = box(p, {-0.2f, -0.55f}, 0.7f, 0.16f, 0.14f);                 // tracks
         d = unite(d, box(p, {-0.3f, -0.12f}, 0.45f, 0.22f, 0.04f));           // body
         d = unite(d, box(p, {-0.45f, 0.22f}, 0.2f, 0.2f, 0.04f));             // cab
         d = unite(d, segment(p, {0.05f, 0.0f}, {0.45f, 0.6f}, 0.07f));         // boom
         d = unite(d, segment(p, {0.45f, 0.6f}, {0.75f, 0.05f}, 0.06f));        // stick
         return unite(d, polygon(p, {{0.6f, 0.1f}, {0.95f, 0.05f}, {0.8f, -0.3f}}));  // bucket
       }},
      {"icon-truck", [](V2 p) {
         float d = box(p, {-0.25f, 0.05f}, 0.55f, 0.35f, 0.04f);
         d = unite(d, box(p, {0.55f, -0.05f}, 0.25f, 0.25f, 0.06f));
         d = unite(d, circle(p, {-0.45f, -0.45f}, 0.18f));
         return unite(d, circle(p, {0.5f, -0.45f}, 0.18f));
       }},
      {"icon-pedal", [](V2 p) { return cut(box(p, {0, 0}, 0.45f, 0.8f, 0.15f), unite(box(p, {0, 0.35f}, 0.3f, 0.05f), unite(box(p, {0, 0}, 0.3f, 0.05f), box(p, {0, -0.35f}, 0.3f, 0.05f)))); }},
      {"icon-brake", [](V2 p) { return cut(box(p, {0, 0}, 0.7f, 0.5f, 0.15f), unite(box(p, {0, 0.2f}, 0.5f, 0.06f), box(p, {0, -0.2f}, 0.5f, 0.06f))); }},
      {"icon-reverse", [](V2 p) {
         const float r = polygon(p, {{-0.55f, 0.75f}, {0.15f, 0.75f}, {0.5f, 0.45f}, {0.5f, 0.15f}, {0.2f, -0.05f}, {0.6f, -0.75f}, {0.25f, -0.75f}, {-0.1f, -0.1f}, {-0.25f, -0.1f}, {-0.25f, -0.75f}, {-0.55f, -0.75f}});
         // The hole in the letter's bowl.
         return cut(r, box(p, {0, 0.35f}, 0.25f, 0.18f, 0.05f));
       }},
      {"icon-location", [](V2 p) { return cut(unite(circle(p, {0, 0.25f}, 0.5f), polygon(p, {{-0.43f, 0.0f}, {0, -0.85f}, {0.43f, 0.0f}})), circle(p, {0, 0.25f}, 0.2f)); }},
  };
  for (int k = 0; k < 8; ++k) {
    static const char* names[8] = {"icon-spinner-0", "icon-spinner-1", "icon-spinner-2", "icon-spinner-3", "icon-spinner-4", "icon-spinner-5", "icon-spinner-6", "icon-spinner-7"};
    // k is captured by value, so each entry keeps its own frame after the loop has moved on.
    defs.push_back({names[k], [k](V2 p) { return spinner(p, k); }});
  }
  for (int k = 0; k < 8; ++k) {
    static const char* names[8] = {"loading-0", "loading-1", "loading-2", "loading-3", "loading-4", "loading-5", "loading-6", "loading-7"};
    defs.push_back({names[k], [k](V2 p) { return loadingWheel(p, k); }});
  }
  return defs;
}
}  // namespace

// Decodes the UTF-8 character at i and moves i past it. i must be below s.size(), as the first
// byte is read unchecked; i advances on every call, so a loop over a string ends even on broken
// text.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = b(i);
  // True when n continuation bytes (10xxxxxx) follow. The end of the string counts as a failure,
  // so a character cut short is not read past the end.
  auto cont = [&](size_t n) {
    for (size_t k = 1; k <= n; ++k)
      if (i + k >= s.size() || (b(i + k) & 0xC0) != 0x80) return false;
    return true;
  };
  if (c < 0x80) return ++i, c;
  if ((c & 0xE0) == 0xC0 && cont(1)) {
    const uint32_t cp = ((c & 0x1Fu) << 6) | (b(i + 1) & 0x3Fu);
    i += 2;
    return cp;
  }
  if ((c & 0xF0) == 0xE0 && cont(2)) {
    // Four bits from the lead byte, then six from each of the other two: E2 80 A2 gives 0x2000 + 0
    // + 0x22 = 0x2022, the bullet.
    const uint32_t cp = ((c & 0x0Fu) << 12) | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
    i += 3;
    return cp;
  }
  if ((c & 0xF8) == 0xF0 && cont(3)) {
    const uint32_t cp = ((c & 0x07u) << 18) | ((b(i + 1) & 0x3Fu) << 12) | ((b(i + 2) & 0x3Fu) << 6) | (b(i + 3) & 0x3Fu);
    i += 4;
    return cp;
  }
  // A stray or malformed byte is skipped alone, so decoding picks up again at the next good
  // character. The atlas has no glyph for U+FFFD, and glyph() shows it as '?'.
  ++i;
  return 0xFFFD;
}

// Fills the texture in rows, left to right. One pixel is left free after each item and between
// rows, so filtering at an edge does not pick up a neighbour. False means no height is left, and x
// and y are then untouched.
bool Atlas::place(int w, int h, int& x, int& y) {
  // The new row starts below the tallest item of the last one, so items of mixed height never
  // overlap.
  if (penX_ + w + 1 > kSize) penX_ = 1, penY_ += rowH_ + 1, rowH_ = 0;
  if (penY_ + h + 1 > kSize) return false;
  x = penX_, y = penY_;
  penX_ += w + 1;
  rowH_ = std::max(rowH_, h);
  return true;
}

namespace {
// A rendered glyph waiting for its place. w and h are 0 for a blank one; r has its advance and
// quad in pixels at kFontBasePx, while its texture coordinates come from pack().
struct GlyphBitmap {
  uint32_t cp;
  AtlasRect r;
  int w = 0, h = 0;
  std::vector<uint8_t> px;
};
struct FontGlyphs {
  std::string error;
  float ascent = 0, lineHeight = 0;
  std::vector<GlyphBitmap> glyphs;
};

// The code points every font carries, in packing order.
std::vector<uint32_t> atlasCodepoints() {
  std::vector<uint32_t> cps;
  // Leaves out the control codes 127 to 159. That makes 95 + 96 code points, 204 with the 13 extra
  // ones.
  for (uint32_t cp = 32; cp < 256; ++cp)
    if (cp < 127 || cp >= 160) cps.push_back(cp);
  cps.insert(cps.end(), std::begin(kExtraGlyphs), std::end(kExtraGlyphs));
  return cps;
}

// The distance fields of a run of one font's glyphs; no packing yet, so the runs can
// be made in parallel (stb's distance fields are most of the start's CPU time).
FontGlyphs renderGlyphs(int f, const std::vector<unsigned char>& ttf, const uint32_t* cps, size_t count) {
  FontGlyphs out;
  // Each run parses the font for itself, so jobs share just the read-only file bytes.
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    out.error = std::string("cannot parse the font ") + kFontFiles[f];
    return out;
  }
  const float scale = stbtt_ScaleForPixelHeight(&info, kFontBasePx);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  out.ascent = static_cast<float>(asc) * scale;
  // The descent is negative in font units, so subtracting it adds the depth below the baseline.
  out.lineHeight = static_cast<float>(asc - desc + gap) * scale;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t cp = cps[i];
    const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    // Glyph 0 is the font's "missing" box. Such code points are left out, so glyph() falls back to
    // '?'; the space is kept whatever its index, for its advance.
    if (g == 0 && cp != ' ') continue;
    GlyphBitmap gb{cp, {}, 0, 0, {}};
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, g, &adv, &lsb);
    gb.r.advance = static_cast<float>(adv) * scale;
    gb.r.valid = true;
    int xo = 0, yo = 0;
    if (unsigned char* sdf = stbtt_GetGlyphSDF(&info, scale, g, kPad, 128, kDistScale, &gb.w, &gb.h, &xo, &yo)) {
      gb.px.assign(sdf, sdf + static_cast<size_t>(gb.w) * static_cast<size_t>(gb.h));
      // Offsets from the pen position on the baseline, y down, with the padding included: the top
      // of a tall letter has a negative y0.
      gb.r.x0 = static_cast<float>(xo), gb.r.y0 = static_cast<float>(yo);
      gb.r.x1 = static_cast<float>(xo + gb.w), gb.r.y1 = static_cast<float>(yo + gb.h);
      stbtt_FreeSDF(sdf, nullptr);
    } else {
      gb.w = gb.h = 0;  // blank glyph (space): advance only
    }
    out.glyphs.push_back(std::move(gb));
  }
  return out;
}

// The distance fields of icons [begin, end).
std::vector<std::vector<uint8_t>> iconFields(const std::vector<IconDef>& defs, size_t begin, size_t end) {
  std::vector<std::vector<uint8_t>> out(end - begin, std::vector<uint8_t>(static_cast<size_t>(kIconPx) * kIconPx));
  // The 2 units of the icon square are spread over the cell less its padding, so the field has
  // kPad pixels on each side to fade out in.
  const float unitsPerPx = 2.0f / static_cast<float>(kIconPx - 2 * kPad);
  for (size_t i = begin; i < end; ++i)
    for (int py = 0; py < kIconPx; ++py)
      for (int px = 0; px < kIconPx; ++px) {
        // Samples at pixel centres and flips y, because rows run down while shapes have y up.
        // Columns 31 and 32 fall half a pixel left and right of x = 0.
        const V2 p{(static_cast<float>(px) + 0.5f - kIconPx * 0.5f) * unitsPerPx, (kIconPx * 0.5f - static_cast<float>(py) - 0.5f) * unitsPerPx};
        const float dpx = defs[i].sdf(p) / unitsPerPx;  // positive outside, in pixels
        // The same encoding as the glyphs: 128 on the edge, 0 from kPad pixels outside, and capped
        // at 255 deep inside.
        const float v = 128.0f - dpx * kDistScale;
        out[i - begin][static_cast<size_t>(py) * kIconPx + static_cast<size_t>(px)] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
  return out;
}
}  // namespace

// What the atlas's jobs share: read before they start, only read by them.
struct Atlas::Parts {
  // The jobs point into these vectors, so they must be filled before the first job starts and not
  // resized after.
  std::vector<unsigned char> ttf[2];
  std::string error;
  std::vector<uint32_t> cps;
  std::vector<IconDef> defs;
  std::vector<eng::Job<FontGlyphs>> runs[2];
  std::vector<eng::Job<std::vector<std::vector<uint8_t>>>> icons;
};

// Blocks until the atlas is packed; an empty error string is the sign of success.
bool Atlas::build(std::string& error) {
  error = start().get();
  return error.empty();
}

// Returns at once after reading the files, with the rest left to jobs. The Atlas must stay where
// it is until the returned job ends, since pack() writes into it. A font that cannot be read is
// reported through that job too.
eng::Job<std::string> Atlas::start() {
  auto parts = std::make_shared<Parts>();
  for (int f = 0; f < 2; ++f) {
    std::ifstream in(kFontFiles[f], std::ios::binary);
    if (!in) {
      parts->error = std::string("cannot read the font ") + kFontFiles[f] + " (install fonts-dejavu-core)";
      break;
    }
    // Read whole: byte by byte it was a long moment of a phone's start.
    in.seekg(0, std::ios::end);
    // tellg() gives -1 on failure, which becomes an empty buffer and not a huge size.
    parts->ttf[f].resize(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(parts->ttf[f].data()), static_cast<std::streamsize>(parts->ttf[f].size()));
  }
  parts->cps = atlasCodepoints();
  parts->defs = iconDefs();
  // With threads, a few runs side by side (stb's distance fields are most of the start's
  // CPU time). On the page's one thread, runs of a few glyphs or icons: one browser
  // task each, none of them long. The runs join in order, so the atlas comes out the
  // same however they are cut or scheduled.
  const bool oneThread = !eng::jobsHaveThreads();
  const size_t cpCount = parts->cps.size(), iconCount = parts->defs.size();
  // Rounded up, so threads get at most six runs a font: 204 code points make 6 runs of 34. On one
  // thread they make 26 runs, the last of 4.
  const size_t glyphRun = oneThread ? 8 : (cpCount + 5) / 6, iconRun = oneThread ? 2 : iconCount;
  if (parts->error.empty())
    for (int f = 0; f < 2; ++f)
      for (size_t begin = 0; begin < cpCount; begin += glyphRun) {
        const size_t count = std::min(glyphRun, cpCount - begin);
        // The run holds a plain pointer to parts. The final job owns a share of parts and waits
        // for each run, which keeps the pointer valid.
        parts->runs[f].push_back(eng::startJob([p = parts.get(), f, begin, count] { return renderGlyphs(f, p->ttf[f], p->cps.data() + begin, count); }, "fonts"));
      }
  for (size_t begin = 0; begin < iconCount; begin += iconRun)
    parts->icons.push_back(eng::startJob([p = parts.get(), begin, end = std::min(iconCount, begin + iconRun)] { return iconFields(p->defs, begin, end); }, "fonts"));
  // Started last, because it waits for the runs stored in parts.
  return eng::startJob([this, parts] { return pack(*parts); }, "fonts");
}

// Joins the runs and fills the texture and lookup tables. It appends to icons_ and extra_ and goes
// on from the current pen, so it expects an Atlas that has not been packed yet.
std::string Atlas::pack(Parts& parts) {
  // Every run is waited for, even after an error: none may outlive what it reads.
  FontGlyphs fonts[2];
  for (int f = 0; f < 2; ++f)
    for (auto& run : parts.runs[f]) {
      FontGlyphs part = run.get();
      if (!part.error.empty()) parts.error = part.error;
      // Runs of one font compute the same metrics, so overwriting them changes nothing.
      fonts[f].ascent = part.ascent, fonts[f].lineHeight = part.lineHeight;
      std::move(part.glyphs.begin(), part.glyphs.end(), std::back_inserter(fonts[f].glyphs));
    }
  // Joined in run order, so iconPx[i] belongs to defs[i].
  std::vector<std::vector<uint8_t>> iconPx;
  for (auto& run : parts.icons) {
    auto part = run.get();
    std::move(part.begin(), part.end(), std::back_inserter(iconPx));
  }
  // Nothing in the Atlas has been written up to here, so a failed start leaves it as it was.
  if (!parts.error.empty()) return parts.error;
  pixels_.assign(static_cast<size_t>(kSize) * kSize, 0);
  const float inv = 1.0f / static_cast<float>(kSize);
  const std::vector<IconDef>& defs = parts.defs;
  for (int f = 0; f < 2; ++f) {
    ascent_[f] = fonts[f].ascent;
    lineHeight_[f] = fonts[f].lineHeight;
    for (GlyphBitmap& g : fonts[f].glyphs) {
      AtlasRect r = g.r;
      int x = 0, y = 0;
      // Blank glyphs take no room in the texture but are still recorded below, for their advance.
      if (g.w > 0 && place(g.w, g.h, x, y)) {
        for (int row = 0; row < g.h; ++row)
          std::copy_n(&g.px[static_cast<size_t>(row) * static_cast<size_t>(g.w)], g.w, &pixels_[static_cast<size_t>(y + row) * kSize + static_cast<size_t>(x)]);
        r.u0 = static_cast<float>(x) * inv, r.v0 = static_cast<float>(y) * inv;
        r.u1 = static_cast<float>(x + g.w) * inv, r.v1 = static_cast<float>(y + g.h) * inv;
      }
      // Latin is indexed directly by code point; the few others are searched for in a list.
      if (g.cp < 256) latin_[f][g.cp] = r;
      else extra_[f].push_back({g.cp, r});
    }
  }
  // Icons: distance fields from the shapes above, same encoding as the glyphs.
  for (size_t i = 0; i < defs.size(); ++i) {
    int x = 0, y = 0;
    // Icons are all one size, so when one finds no room the later ones would not either. icon()
    // returns null for them.
    if (!place(kIconPx, kIconPx, x, y)) break;
    for (int row = 0; row < kIconPx; ++row)
      std::copy_n(&iconPx[i][static_cast<size_t>(row) * kIconPx], kIconPx, &pixels_[static_cast<size_t>(y + row) * kSize + static_cast<size_t>(x)]);
    AtlasRect r;
    r.valid = true;
    // Inset by the padding so the icon's [-1, 1] square fills the quad.
    r.u0 = static_cast<float>(x + kPad) * inv, r.v0 = static_cast<float>(y + kPad) * inv;
    r.u1 = static_cast<float>(x + kIconPx - kPad) * inv, r.v1 = static_cast<float>(y + kIconPx - kPad) * inv;
    icons_.push_back({defs[i].name, r});
  }
  return std::string();
}

// Never fails: a code point the font lacks gets the entry of '?'. The mask keeps the font number
// at 0 or 1.
const AtlasRect& Atlas::glyph(int font, uint32_t cp) const {
  const auto& l = latin_[font & 1];
  if (cp < 256 && l[cp].valid) return l[cp];
  for (auto& e : extra_[font & 1])
    if (e.cp == cp) return e.r;
  return l['?'];
}

// Null for an unknown name. The pointer leads into icons_, so it holds only while that vector is
// unchanged.
const AtlasRect* Atlas::icon(std::string_view name) const {
  for (auto& [n, r] : icons_)
    if (n == name) return &r;
  return nullptr;
}

// Taken from the shape table and not from icons_, so the list is complete even before a build.
std::vector<std::string> Atlas::iconNames() {
  std::vector<std::string> out;
  for (auto& d : iconDefs()) out.push_back(d.name);
  return out;
}

}  // namespace render
