// The UI half of the renderer: every visible widget into one vertex batch.
#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/packages.h"
#include "platform/ui.h"
#include "render/renderer_impl.h"
#include "render/text_layout.h"

#include <glm/gtc/type_ptr.hpp>

namespace render {

namespace {
// Clamps first, since casting a float outside the byte's range is undefined, then adds a half to
// round: 0.5 gives 127.5 + 0.5 = 128.
uint8_t unorm(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
eng::Color mul(const eng::Color& a, const eng::Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Stored as floats because the mode travels in each vertex; quad() casts it back to the int kind
// that drawUi uses as program index and bit shift.
constexpr float kModeRect = 0, kModeField = 1, kModeMinimap = 2;
}  // namespace

// Appends one rectangle as two triangles to `ui` and counts it in the current run. Nearly
// transparent, empty or inverted rectangles return before touching any state, so a pending
// uiPieceEnds waits for the next quad that is really added.
void Renderer::Impl::quad(float x0, float y0, float x1, float y1, const eng::Color& c, float radius, float mode, float u0, float v0, float u1, float v1) {
  if (c.a <= 0.001f || x1 <= x0 || y1 <= y0) return;
  const float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
  const uint8_t r = unorm(c.r), g = unorm(c.g), b = unorm(c.b), a = unorm(c.a);
  const int kind = static_cast<int>(mode);
  // The run's first vertex is the size of `ui` before this quad's vertices go in, so this has to
  // come ahead of the vert() calls.
  if (uiRuns.empty() || uiRuns.back().kind != kind || uiPieceEnds) uiRuns.push_back({static_cast<uint32_t>(ui.size()), 0, kind, x0, y0, x1, y1});
  uiPieceEnds = false;
  UiRun& run = uiRuns.back();
  run.count += 6;
  // groupUiPieces decides from these bounds whether a run may move to an earlier draw; bounds that
  // missed a quad would let it slip under something it should cover.
  run.x0 = std::min(run.x0, x0), run.y0 = std::min(run.y0, y0), run.x1 = std::max(run.x1, x1), run.y1 = std::max(run.y1, y1);
  auto vert = [&](float x, float y, float u, float v, float lx, float ly) { ui.push_back({x, y, u, v, r, g, b, a, lx, ly, hx, hy, radius, mode}); };
  vert(x0, y0, u0, v0, -hx, -hy);
  vert(x1, y0, u1, v0, hx, -hy);
  vert(x1, y1, u1, v1, hx, hy);
  vert(x0, y0, u0, v0, -hx, -hy);
  vert(x1, y1, u1, v1, hx, hy);
  vert(x0, y1, u0, v1, -hx, hy);
}

// Flattens the coloured runs into one list of code points with a parallel list of run indices, so
// a line can wrap across a colour change and each glyph still finds its colour.
void Renderer::Impl::layoutText(const eng::Text& t, const eng::Rect2& r, float scale) {
  const auto& runs = t.runs();
  textCps.clear();
  textColors.clear();
  for (size_t ri = 0; ri < runs.size(); ++ri) {
    const std::string& s = runs[ri].text;
    for (size_t i = 0; i < s.size();) {
      // nextCodepoint moves `i` on past the bytes it reads; the loop has no step of its own.
      textCps.push_back(nextCodepoint(s, i));
      textColors.push_back(static_cast<uint32_t>(ri));
    }
  }
  if (textCps.empty()) return;
  const int font = t.bold ? 1 : 0;
  const float authored = std::max(t.fontSize, 1.0f) * scale / kFontBasePx;
  // buildUi keeps textScale between 1 and 2, so the wanted size is never below the authored one
  // passed as the least.
  const float k = fitText(atlas, font, textCps, authored * textScale, authored, r.size().x, r.size().y, lines);
  const float lineH = atlas.lineHeight(font) * k;
  // Past the ink's soft edge the field only says "outside": a glyph's quad keeps that
  // edge and a pixel and a half beyond, and gives the rest of the padding up.
  const float in = std::max(0.0f, static_cast<float>(kFieldPad) - 1.5f / k);
  // The same inset in texture coordinates. Position and texture must shrink together or the glyph
  // would be stretched. The pixel and a half kept is in screen pixels, hence the 1.5 / k: at k =
  // 0.5 it is 3 base pixels.
  const float du = in / static_cast<float>(Atlas::kSize);

  // Alignment counts row by row, three columns to a row: 5 gives column 2 and row 1, which is
  // right-aligned and vertically centred.
  const int a = static_cast<int>(t.alignment);
  const int col = a % 3, row = a / 3;
  const float total = lineH * static_cast<float>(lines.size());
  float y = row == 0 ? r.min.y : row == 1 ? r.center().y - total * 0.5f : r.max.y - total;
  for (const TextLine& ln : lines) {
    // Trailing spaces do not count for alignment.
    float w = ln.width;
    for (uint32_t j = ln.end; j > ln.begin && textCps[j - 1] == ' '; --j) w -= atlas.glyph(font, ' ').advance * k;
    float x = col == 0 ? r.min.x : col == 1 ? r.center().x - w * 0.5f : r.max.x - w;
    const float baseline = y + atlas.ascent(font) * k;
    for (uint32_t j = ln.begin; j < ln.end; ++j) {
      const AtlasRect& g = atlas.glyph(font, textCps[j]);
      // A glyph without an image, such as a space, adds no quad but still advances the pen below.
      if (g.u1 > g.u0) {
        const eng::Color& c = runs[textColors[j]].color;
        quad(x + (g.x0 + in) * k, baseline + (g.y0 + in) * k, x + (g.x1 - in) * k, baseline + (g.y1 - in) * k, c, 0, kModeField,
             g.u0 + du, g.v0 + du, g.u1 - du, g.v1 - du);
      }
      x += g.advance * k;
    }
    y += lineH;
  }
}

// Paints back to front: the track, the filled part, the knob's dark edge, then the knob. All are
// of one kind, so they share a run and keep this order.
void Renderer::Impl::drawSlider(const eng::Slider& s, const eng::Rect2& r, float scale) {
  const float h = r.size().y;
  const float cy = r.center().y;
  const float th = std::clamp(h * 0.3f, 4.0f * scale, h);
  // Drawn a little inside the thumb a pointer takes, so all of what shows can be grabbed.
  const eng::Rect2 thumb = eng::sliderThumb(s, r);
  const float knob = thumb.size().y * 0.8f;
  const float x0 = r.min.x, x1 = r.max.x;
  const float hx = thumb.center().x;
  const bool on = s.interactable && s.enabled();
  // The track reaches half its thickness past both ends, which centres its round caps on the ends
  // of the slider's range.
  quad(x0 - th * 0.5f, cy - th * 0.5f, x1 + th * 0.5f, cy + th * 0.5f, {0.1f, 0.1f, 0.12f, 0.55f}, th * 0.5f, kModeRect);
  const eng::Color fill = on ? eng::Color{1.0f, 0.68f, 0.12f, 1} : eng::Color{0.6f, 0.6f, 0.6f, 0.8f};
  quad(x0 - th * 0.5f, cy - th * 0.5f, hx + th * 0.5f, cy + th * 0.5f, fill, th * 0.5f, kModeRect);
  quad(hx - knob * 0.5f, cy - knob * 0.5f, hx + knob * 0.5f, cy + knob * 0.5f, {0.15f, 0.15f, 0.15f, 0.35f}, knob, kModeRect);
  // Leaves 8% of the knob as a dark ring on each side: a knob of 50 pixels gets an inner disc of
  // 42 and a ring of 4.
  const float inner = knob * 0.84f;
  quad(hx - inner * 0.5f, cy - inner * 0.5f, hx + inner * 0.5f, cy + inner * 0.5f, on ? eng::Color{1, 1, 1, 1} : eng::Color{0.8f, 0.8f, 0.8f, 1}, inner, kModeRect);
}

// The keyboard's choice: a white frame with a dark rim just outside the button, seen on
// light and dark buttons alike.
void Renderer::Impl::drawFocus(const eng::Rect2& r, float scale) {
  const float w = std::max(6.0f * scale, 2.0f), gap = std::max(4.0f * scale, 1.0f);
  // The side strips fit between the top and bottom ones. Overlapping corners would blend twice and
  // show darker in the translucent rim.
  auto frame = [&](float out, float width, eng::Color c) {
    const float x0 = r.min.x - out - width, y0 = r.min.y - out - width, x1 = r.max.x + out + width, y1 = r.max.y + out + width;
    quad(x0, y0, x1, y0 + width, c, 0, kModeRect);
    quad(x0, y1 - width, x1, y1, c, 0, kModeRect);
    quad(x0, y0 + width, x0 + width, y1 - width, c, 0, kModeRect);
    quad(x1 - width, y0 + width, x1, y1 - width, c, 0, kModeRect);
  };
  // At scale 1 the gap is 4 and the width 6: white covers 4 to 10 pixels outside the button, and
  // the rim 10 to 13.
  frame(gap + w, w * 0.5f, {0.06f, 0.08f, 0.1f, 0.9f});
  frame(gap, w, {1, 1, 1, 1});
}

void Renderer::Impl::drawMinimapWidget(const eng::Rect2& r, float scale) {
  const float d = std::min(r.size().x, r.size().y);
  const eng::Vec2 c = r.center();
  const float x0 = c.x - d * 0.5f, y0 = c.y - d * 0.5f, x1 = c.x + d * 0.5f, y1 = c.y + d * 0.5f;
  // The texture's first row is the bottom of the view.
  quad(x0, y0, x1, y1, {1, 1, 1, 1}, std::max(3.0f * scale, 1.5f), kModeMinimap, 0, 1, 1, 0);
  engine->findObjectsOfType<eng::MinimapMarker>(markers);
  const float dot = std::max(d * 0.07f, 6.0f);
  for (eng::MinimapMarker* m : markers) {
    if (m->removed || !m->enabled()) continue;
    // Only x and y are used, with no division by w, so minimapViewProj has to be an orthographic
    // projection.
    const eng::Vec4 p = minimapViewProj * eng::Vec4(m->gameObject().position(), 1.0f);
    eng::Vec2 ndc(p.x, p.y);
    // Markers beyond the circle sit on its rim, pointing the way.
    const float lim = 1.0f - dot / d;
    // With d = 200 the dot is 14 and the limit 0.93, so a far marker's centre stops 93 pixels from
    // the middle, half a dot inside the rim.
    if (glm::length(ndc) > lim) ndc = glm::normalize(ndc) * lim;
    // Clip space has y upwards and the screen has it downwards, hence the minus.
    const float mx = c.x + ndc.x * d * 0.5f, my = c.y - ndc.y * d * 0.5f;
    if (const AtlasRect* ic = m->icon.empty() ? nullptr : atlas.icon(m->icon)) {
      // A shape on a white disc: the kind reads without its colour.
      const float s = dot * 0.95f, si = dot * 0.7f;
      quad(mx - s, my - s, mx + s, my + s, {1, 1, 1, 1}, s, kModeRect);
      quad(mx - si, my - si, mx + si, my + si, m->color, 0, kModeField, ic->u0, ic->v0, ic->u1, ic->v1);
      continue;
    }
    // Reached with no icon name or one the atlas lacks: a white disc under a smaller coloured one
    // leaves a white ring.
    quad(mx - dot * 0.6f, my - dot * 0.6f, mx + dot * 0.6f, my + dot * 0.6f, {1, 1, 1, 1}, dot, kModeRect);
    quad(mx - dot * 0.45f, my - dot * 0.45f, mx + dot * 0.45f, my + dot * 0.45f, m->color, dot, kModeRect);
  }
  // The target itself: an arrow in the middle, heading up.
  if (const AtlasRect* a = atlas.icon("icon-up")) {
    const float s = dot * 1.2f;
    quad(c.x - s, c.y - s, c.x + s, c.y + s, {0.1f, 0.1f, 0.1f, 0.6f}, 0, kModeField, a->u0, a->v0, a->u1, a->v1);
    const float s2 = s * 0.8f;
    quad(c.x - s2, c.y - s2, c.x + s2, c.y + s2, {1.0f, 0.85f, 0.2f, 1}, 0, kModeField, a->u0, a->v0, a->u1, a->v1);
  }
}

// Draws one widget's parts in painter's order: image, slider, focus frame, minimap, then text on
// top of them all.
void Renderer::Impl::visitWidget(const eng::Ui::Visit& v) {
  eng::GameObject& o = *v.object;
  const eng::Rect2& r = v.rect;
  // Starts a new run even when the kind stays the same. Merged widgets would share one large
  // bounding box, which would overlap more and block regrouping.
  uiPieceEnds = true;
  // The minimap covers its circle's own image, which need not be blended underneath.
  const bool minimapHere = minimapShown && o.name() == "MiniMapCircle";
  if (auto* im = o.getComponent<eng::Image>(); im && im->enabled() && !minimapHere) {
    eng::Color c = im->color;
    // The disabled tint wins over the pressed one, and that over the normal one; each multiplies
    // the image's own colour.
    if (auto* b = o.getComponent<eng::Button>(); b && b->enabled())
      c = mul(c, !b->interactable ? b->disabledColor : b->pressed() ? b->pressedColor : b->normalColor);
    c.a *= v.alpha;
    const std::string& sp = im->sprite;
    const float minSide = std::min(r.size().x, r.size().y);
    if (sp.empty() || sp == "panel" || sp == "none") {
      quad(r.min.x, r.min.y, r.max.x, r.max.y, c, im->cornerRadius * v.scale, kModeRect);
    } else if (sp == "round" || sp == "circle") {
      // A radius of half the shorter side makes a circle of a square and a pill of anything
      // longer: 200 x 80 gets round ends of radius 40.
      quad(r.min.x, r.min.y, r.max.x, r.max.y, c, minSide * 0.5f, kModeRect);
    } else if (const AtlasRect* a = atlas.icon(sp)) {
      const eng::Vec2 m = r.center();
      // Icons keep a square shape, centred and sized by the shorter side, instead of stretching to
      // the widget.
      const float h = minSide * 0.5f;
      quad(m.x - h, m.y - h, m.x + h, m.y + h, c, 0, kModeField, a->u0, a->v0, a->u1, a->v1);
    } else {
      warnOnce(*engine, "no sprite \"" + sp + "\" (drawn as a panel)");
      quad(r.min.x, r.min.y, r.max.x, r.max.y, c, im->cornerRadius * v.scale, kModeRect);
    }
  }
  if (auto* s = o.getComponent<eng::Slider>(); s && s->enabled()) drawSlider(*s, r, v.scale);
  if (&o == focused) drawFocus(r, v.scale);
  if (minimapHere) drawMinimapWidget(r, v.scale);
  if (auto* t = o.getComponent<eng::Text>(); t && t->enabled() && !t->text().empty()) layoutText(*t, r, v.scale);
}

// Rebuilds the vertices and runs from nothing for the frame; drawUi then reads them. The members
// set before the walk are what visitWidget and its helpers rely on.
void Renderer::Impl::buildUi(eng::Engine& e, int w, int h) {
  ui.clear();
  uiRuns.clear();
  engine = &e;
  e.ui->screenSize = eng::Vec2(static_cast<float>(w), static_cast<float>(h));
  focused = e.ui->focused();
  // A NaN would pass through clamp unchanged and spoil every text size, so any non-finite value
  // counts as 1.
  textScale = std::isfinite(e.ui->textScale) ? std::clamp(e.ui->textScale, 1.0f, 2.0f) : 1.0f;
  e.ui->forEachVisible([this](const eng::Ui::Visit& v) { visitWidget(v); });
  // Not while game time stands still: a pick's fade waits on game time, and over a
  // pause, help or settings window it would hide that window until play went on.
  if (eng::ScreenFade* f = eng::ScreenFade::instance(e); f && f->enabled() && f->opacity() > 0 && e.time.timeScale() > 0) {
    eng::Color c = f->color;
    c.a *= std::clamp(f->opacity(), 0.0f, 1.0f);
    // Added after all widgets as a piece of its own. Its bounds overlap everything on screen, so
    // grouping cannot move it beneath a widget.
    uiPieceEnds = true;
    quad(0, 0, static_cast<float>(w), static_cast<float>(h), c, 0, kModeRect);
  }
}

// Sorts the vertices by draw with a counting sort, uploads them once, and issues one draw call per
// group.
void Renderer::Impl::drawUi(int w, int h, FrameStats& st) {
  st.uiVertices = static_cast<int>(ui.size());
  if (ui.empty()) return;
  // Few draws, not one per widget: each run joins the earliest draw of its kind that
  // keeps it above everything it overlaps.
  uiPieces.clear();
  for (const UiRun& run : uiRuns) uiPieces.push_back({run.x0, run.y0, run.x1, run.y1, run.kind});
  groupUiPieces(uiPieces, uiGroupOf, uiGroupKinds);
  // Counts go one slot up so that the running sum yields starts. Groups of 12 and 6 vertices give
  // 0, 12, 6, then 0, 12, 18; after copying, the slots read 12, 18, 18.
  uiGroupStart.assign(uiGroupKinds.size() + 1, 0);
  for (size_t i = 0; i < uiRuns.size(); ++i) uiGroupStart[uiGroupOf[i] + 1] += uiRuns[i].count;
  for (size_t g = 1; g < uiGroupStart.size(); ++g) uiGroupStart[g] += uiGroupStart[g - 1];
  uiSorted.resize(ui.size());
  // Runs are copied in their original order, which keeps painter's order inside each group.
  for (size_t i = 0; i < uiRuns.size(); ++i) {
    const UiRun& run = uiRuns[i];
    uint32_t& at = uiGroupStart[uiGroupOf[i]];
    std::copy_n(ui.begin() + run.first, run.count, uiSorted.begin() + at);
    at += run.count;
  }
  // Each start has moved to its group's end: the previous group's end is its start.
  glViewport(0, 0, w, h);
  glBindBuffer(GL_ARRAY_BUFFER, gl.uiVbo);
  const size_t bytes = uiSorted.size() * sizeof(UiVertex);
  if (bytes > gl.uiCapacity) {
    // At least doubles, so a UI that grows little by little does not reallocate the buffer every
    // frame.
    gl.uiCapacity = std::max(bytes, gl.uiCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl.uiCapacity), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), uiSorted.data());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor of one, so opaque stays opaque: 0.5 over 1 gives 0.5 + 0.5 =
  // 1, where the colour factor would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, gl.minimapTex);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, gl.atlas);
  glBindVertexArray(gl.uiVao);
  unsigned kinds = 0;
  for (const int k : uiGroupKinds) kinds |= kUiProgram << k;
  ready(kinds);
  // Uniforms belong to a program, so the screen size is set in each one this frame uses.
  for (int k = 0; k < Gpu::kUiKinds; ++k) {
    if (!gl.uiProg[k] || !(kinds & (kUiProgram << k))) continue;
    glUseProgram(gl.uiProg[k]);
    glUniform2f(gl.uScreen[k], static_cast<float>(w), static_cast<float>(h));
  }
  int current = -1;
  for (size_t g = 0; g < uiGroupKinds.size(); ++g) {
    const int k = uiGroupKinds[g];
    const uint32_t first = g == 0 ? 0 : uiGroupStart[g - 1], end = uiGroupStart[g];
    // A kind whose program is still zero is skipped, and the other groups draw without it.
    if (!gl.uiProg[k] || end == first) continue;
    if (k != current) glUseProgram(gl.uiProg[k]), current = k;
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
    ++st.drawCalls;
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace render
