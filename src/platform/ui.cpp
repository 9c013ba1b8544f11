/*
 * Lays the widget tree out into screen rectangles and sends pointer events and keyboard focus to
 * buttons and sliders. Hit tests, screen rectangles and the focus list all come from one walk,
 * forEachVisible(), repeated for each query, so they agree on layout and on what is drawn on top.
 * pointer() only queues events; dispatchPointers() replays them in order, and a press stores its
 * widget in held_ so that later events of that id go to the same widget wherever the pointer has
 * moved. Button commands leave through fire() as messages to the bound objects.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

namespace eng {

// ---- bindings ----------------------------------------------------------------------------

Arg Binding::arg() const {
  switch (argKind) {
    case ArgKind::None: return Arg::none();
    case ArgKind::Int: return Arg::of(i);
    case ArgKind::Float: return Arg::of(f);
    case ArgKind::Text: return Arg::of(std::string_view(s));
  }
  return Arg::none();
}

// An unknown key is reported and loading goes on, while a missing command or target ends it there,
// leaving the later fields as they were.
void Codec<Binding>::load(Binding& b, const json& j, LoadContext& ctx, const std::string& path) {
  if (!j.is_object()) return ctx.error(path, "expected a binding {\"target\": path, \"command\": name, \"arg\": value}");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "command" && it.key() != "arg")
      ctx.error(path + "/" + it.key(), "unknown key \"" + it.key() + "\" of a binding (target, command, arg)");
  if (!j.contains("command") || !j["command"].is_string()) return ctx.error(path + "/command", "a binding needs a command name");
  b.command = j["command"].get<std::string>();
  if (!j.contains("target")) return ctx.error(path + "/target", "a binding needs a target object path");
  // Kept as text for fire()'s message when the target no longer resolves; the reference itself is
  // loaded by the ObjectRef codec below.
  b.targetPath = j["target"].is_string() ? j["target"].get<std::string>() : "";
  Codec<ObjectRef>::load(b.target, j["target"], ctx, path + "/target");
  if (j.contains("arg")) {
    const json& a = j["arg"];
    // 3 becomes Int with f also set to 3.0, and 3.5 becomes Float. An integer that fails jsonIsInt
    // is kept out of the float branch too, so it ends as an error instead of being rounded.
    if (a.is_number_integer() && jsonIsInt(a)) b.argKind = ArgKind::Int, b.i = static_cast<int>(a.get<long long>()), b.f = static_cast<float>(b.i);
    else if (jsonIsFloat(a) && !a.is_number_integer()) b.argKind = ArgKind::Float, b.f = static_cast<float>(a.get<double>());
    else if (a.is_string()) b.argKind = ArgKind::Text, b.s = a.get<std::string>();
    else ctx.error(path + "/arg", "expected an integer, a number or a text");
  }
}

// Sends the commands in list order. A target that is gone is logged and skipped, so the remaining
// bindings still run.
void fire(const std::vector<Binding>& bindings) {
  for (auto& b : bindings) {
    GameObject* t = b.target.get();
    if (!t) {
      if (Engine* e = Engine::currentOrNull()) e->log.error("button command " + b.command + ": target " + b.targetPath + " is gone");
      continue;
    }
    t->engine().sendMessage(*t, b.command, b.arg());
  }
}

// ---- widgets -------------------------------------------------------------------------------

void Canvas::describe(TypeBuilder<Canvas>& b) {
  b.field("sortOrder", &Canvas::sortOrder).field("referenceResolution", &Canvas::referenceResolution).field("match", &Canvas::match);
}
EXC_COMPONENT(Canvas)

void RectTransform::describe(TypeBuilder<RectTransform>& b) {
  b.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("size", &RectTransform::size);
}
EXC_COMPONENT_NAMED(RectTransform, "Rect")

void Text::setText(std::string_view t) {
  // Writing the same text again costs one comparison: no new parse and no notification.
  if (t == text_) return;
  text_ = t;
  runsDirty_ = true;
  gameObject().engine().notifyText(gameObject(), text_);
}

// Parses lazily and caches the runs. The colour and the key hint setting can change without
// passing through setText(), so they are compared with the values of the last parse instead of
// setting runsDirty_. The returned reference shows the new runs after a later rebuild.
const std::vector<TextRun>& Text::runs() const {
  const Ui* ui = gameObject().engine().ui.get();
  const bool hints = !ui || ui->keyHints;
  if (runsDirty_ || !(runsColor_ == color) || runsKeyHints_ != hints) {
    runs_ = parseRuns(text_, color, hints);
    runsColor_ = color;
    runsKeyHints_ = hints;
    runsDirty_ = false;
  }
  return runs_;
}

// Splits marked-up text into runs of one colour and one key state. With hints, "Press
// <key>W</key>" gives "Press " and a key run "W"; without them it gives just "Press". A tag that
// does not fit, such as a closing tag with nothing open, falls through to the last branch and is
// treated as ordinary characters.
std::vector<TextRun> Text::parseRuns(std::string_view t, Color base, bool keyHints) {
  std::vector<TextRun> out;
  std::vector<Color> stack{base};
  std::string cur;
  int keyDepth = 0;
  // Must run before the colour stack or keyDepth changes, because it stamps the collected
  // characters with their current values.
  auto flush = [&] {
    if (!cur.empty()) out.push_back({cur, stack.back(), keyDepth > 0}), cur.clear();
  };
  size_t i = 0;
  while (i < t.size()) {
    if (t.compare(i, 5, "<key>") == 0) {
      flush();
      if (!keyHints && keyDepth == 0) {
        // "GO\n<key>W</key>" reads "GO", not "GO" over an empty line.
        while (!out.empty()) {
          std::string& last = out.back().text;
          while (!last.empty() && (last.back() == '\n' || last.back() == ' ')) last.pop_back();
          // A run trimmed to nothing is removed and the one before it trimmed in turn, so blank
          // space split over several colours goes as well.
          if (!last.empty()) break;
          out.pop_back();
        }
      }
      ++keyDepth;
      i += 5;
      continue;
    }
    if (t.compare(i, 6, "</key>") == 0 && keyDepth > 0) {
      flush();
      --keyDepth;
      i += 6;
      continue;
    }
    if (t.compare(i, 7, "<color=") == 0) {
      const size_t close = t.find('>', i);
      if (close != std::string_view::npos) {
        std::string_view v = t.substr(i + 7, close - i - 7);
        // The length counts the '#': 7 is #RRGGBB, drawn opaque, and 9 adds two digits of alpha.
        // "#FF8000" gives 1, 128/255 (about 0.5) and 0.
        if (!v.empty() && v[0] == '#' && (v.size() == 7 || v.size() == 9)) {
          auto hex = [&](size_t k) { return static_cast<float>(std::strtol(std::string(v.substr(k, 2)).c_str(), nullptr, 16)) / 255.0f; };
          flush();
          stack.push_back({hex(1), hex(3), hex(5), v.size() == 9 ? hex(7) : 1.0f});
          i = close + 1;
          continue;
        }
      }
    }
    // The base colour stays at the bottom of the stack, so flush() can read stack.back() at any
    // time.
    if (t.compare(i, 8, "</color>") == 0 && stack.size() > 1) {
      flush();
      stack.pop_back();
      i += 8;
      continue;
    }
    // Hidden key text is skipped one character at a time, so tags inside it are still parsed and
    // the depth and colour stack stay balanced.
    if (keyDepth > 0 && !keyHints) ++i;
    else cur += t[i++];
  }
  flush();
  return out;
}

void Text::describe(TypeBuilder<Text>& b) {
  b.field("text", &Text::text_).field("color", &Text::color).field("fontSize", &Text::fontSize).field("bold", &Text::bold).field("alignment", &Text::alignment);
}
EXC_COMPONENT(Text)

static const bool kAlignNames = [] {
  // Runs as part of static initialisation; the bool exists to trigger it. The numbers are row * 3
  // + column: MiddleRight is 1 * 3 + 2 = 5.
  registerEnumNames(typeid(TextAlign), {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
                                        {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});
  return true;
}();

void Image::describe(TypeBuilder<Image>& b) {
  b.field("sprite", &Image::sprite).field("color", &Image::color).field("cornerRadius", &Image::cornerRadius);
}
EXC_COMPONENT(Image)

void Button::pointerDown() {
  // A refused press does not raise pressedBy_, so its release finds nothing to undo in
  // pointerUp().
  if (!interactable) {
    ++refused_;
    return;
  }
  // A count, not a flag: two fingers on one button each fire onDown and each get their own onUp.
  ++pressedBy_;
  if (engine().ui) engine().ui->notePress();
  fire(onDown);
}
void Button::pointerUp(bool inside) {
  // A release without an accepted press does nothing. After an accepted one onUp fires even if the
  // button was disabled or the pointer left it meanwhile; onClick needs the pointer inside and the
  // button still interactable.
  if (pressedBy_ == 0) return;
  --pressedBy_;
  fire(onUp);
  if (inside && interactable) fire(onClick);
}
void Button::describe(TypeBuilder<Button>& b) {
  b.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("onDown", &Button::onDown)
      .field("onUp", &Button::onUp)
      .field("normalColor", &Button::normalColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor);
}
EXC_COMPONENT(Button)

void Slider::setValue(float v) {
  // Every arm joint and camera the sliders drive reads this value: a NaN would reach their transforms.
  if (!std::isfinite(v)) return;
  // minValue may be the larger of the two, for a reversed slider; std::clamp needs its bounds in
  // order.
  v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) v = std::round(v);
  value_ = v;
}
void Slider::describe(TypeBuilder<Slider>& b) {
  b.field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("value", &Slider::value_)
      .field("interactable", &Slider::interactable)
      .field("wholeNumbers", &Slider::wholeNumbers);
}
EXC_COMPONENT(Slider)

void PressGuard::onEnable() { shownAt_ = engine().time.unscaledTime(); }
// Measured in unscaled time, so the guard lasts as long when game time is slowed. A negative
// shownAt_ means there is no showing to guard.
bool PressGuard::guarding() const { return shownAt_ >= 0 && engine().time.unscaledTime() - shownAt_ < seconds; }
void PressGuard::describe(TypeBuilder<PressGuard>& b) { b.field("seconds", &PressGuard::seconds); }
EXC_COMPONENT(PressGuard)

void HideWhileShown::onEnable() {
  for (const ObjectRef& r : hide)
    if (GameObject* o = r.get()) {
      // The scale is saved before it is zeroed. Ui::visit() skips an object of zero scale with its
      // children, which hides them while they stay active.
      kept_.emplace_back(r, o->localScale());
      o->setLocalScale(Vec3(0));
    }
}
void HideWhileShown::onDisable() {
  // Puts back the scale found at enabling, so a scale set on the object in between is overwritten.
  // Objects gone since are skipped.
  for (auto& [r, scale] : kept_)
    if (GameObject* o = r.get()) o->setLocalScale(scale);
  kept_.clear();
}
void HideWhileShown::describe(TypeBuilder<HideWhileShown>& b) { b.field("hide", &HideWhileShown::hide); }
EXC_COMPONENT(HideWhileShown)

bool Ui::guarded(const GameObject& o) {
  // A guard on the object itself or on any ancestor counts, so one on a window covers every button
  // in it.
  for (const GameObject* a = &o; a; a = a->parent())
    if (auto* g = a->getComponent<PressGuard>(); g && g->enabled() && g->guarding()) return true;
  return false;
}

// The thumb is a square as high as the track, and its centre runs from one end to the other. On a
// track 200 wide and 20 high, a quarter of the range puts the centre at 50 and the thumb from 40
// to 60. An empty range puts it at the start.
Rect2 sliderThumb(const Slider& s, const Rect2& track) {
  const float range = s.maxValue - s.minValue;
  const float t = range != 0 ? std::clamp((s.value() - s.minValue) / range, 0.0f, 1.0f) : 0.0f;
  const float half = track.size().y * 0.5f;
  const Vec2 c(track.min.x + track.size().x * t, track.center().y);
  return {c - Vec2(half), c + Vec2(half)};
}

// At either end the thumb sticks out by half its width, so the touch area grows by that much: a
// track from 0 to 200, 20 high, takes presses from -10 to 210.
Rect2 sliderTouchRect(const Rect2& track) {
  const float half = track.size().y * 0.5f;
  return {track.min - Vec2(half, 0), track.max + Vec2(half, 0)};
}

// ---- layout and pointers ---------------------------------------------------------------------

void Ui::visit(GameObject& o, const Rect2& parentRect, float scale, const std::function<void(const Visit&)>& fn) {
  if (!o.activeInHierarchy()) return;
  Rect2 r = parentRect;
  if (auto* rt = o.getComponent<RectTransform>()) {
    // Screen space is y down; layout is done y up like the reference canvas, then flipped.
    const Vec2 psize = parentRect.size();
    // Anchors are fractions of the parent measured upwards, so the top edge comes from
    // anchorMax.y: 1 there gives 0, the parent's top.
    const Vec2 amin = parentRect.min + Vec2(rt->anchorMin.x, 1 - rt->anchorMax.y) * psize;
    const Vec2 amax = parentRect.min + Vec2(rt->anchorMax.x, 1 - rt->anchorMin.y) * psize;
    const Vec3 s = o.localScale();
    // `size` is added to the span between the anchors. With a parent from 0 to 1000, both anchors
    // and the pivot at 0.5, size 200 and scale 0.5, the span is 0, the width 100 and the rectangle
    // 450 to 550. The object's localScale changes its own rectangle; `scale` passes to the
    // children unchanged.
    const Vec2 size = ((amax - amin) + rt->size * scale) * Vec2(s.x, s.y);
    const Vec2 pivotUp(rt->pivot.x, 1 - rt->pivot.y);
    const Vec2 anchorPt = amin + (amax - amin) * pivotUp;
    const Vec2 pivotPos = anchorPt + Vec2(o.localPosition().x, -o.localPosition().y) * scale;
    r.min = pivotPos - size * pivotUp;
    r.max = r.min + size;
    if (s.x == 0 || s.y == 0) return;  // scaled to nothing: hidden with its children
  }
  // Parents are reported before children and siblings in child order, so a later call is drawn
  // over an earlier one. hit() depends on this.
  fn({&o, r, scale, 1.0f});
  for (size_t i = 0; i < o.childCount(); ++i)
    if (GameObject* c = o.child(i)) visit(*c, r, scale, fn);
}

void Ui::forEachVisible(const std::function<void(const Visit&)>& fn) {
  // The canvas lists are members reused between walks, so `fn` must not start another walk: that
  // would clear the list being iterated.
  canvases_.clear();
  e_.findObjectsOfType<Canvas>(canvasScratch_);
  for (Canvas* c : canvasScratch_) {
    if (!c->enabled()) continue;
    // Nested canvases are drawn with their parent canvas.
    bool nested = false;
    for (GameObject* p = c->gameObject().parent(); p && !nested; p = p->parent()) nested = p->getComponent<Canvas>() != nullptr;
    if (!nested) canvases_.push_back({c->sortOrder, &c->gameObject()});
  }
  // Insertion sort: stable like std::stable_sort, without its temporary buffer (few canvases).
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && canvases_[j].first < canvases_[j - 1].first; --j) std::swap(canvases_[j], canvases_[j - 1]);
  for (auto& [order, go] : canvases_) {
    Canvas* c = go->getComponent<Canvas>();
    const Rect2 screen{{0, 0}, screenSize};
    // Insets larger than the screen leave at least a pixel, never a negative size.
    const Vec2 safeMin{std::clamp(insets.left, 0.0f, screenSize.x - 1), std::clamp(insets.top, 0.0f, screenSize.y - 1)};
    const Vec2 safeMax{std::max(safeMin.x + 1, screenSize.x - std::max(insets.right, 0.0f)),
                       std::max(safeMin.y + 1, screenSize.y - std::max(insets.bottom, 0.0f))};
    const Rect2 safe{safeMin, safeMax};
    const float sw = safe.size().x / c->referenceResolution.x, sh = safe.size().y / c->referenceResolution.y;
    // Matched between width and height, but never larger than fits: on screens wider
    // or narrower than the reference (19.5:9 phones, 4:3 tablets) the whole reference
    // layout stays on screen instead of running off an edge.
    const float matched = std::exp(std::log(sw) * (1 - c->match) + std::log(sh) * c->match);
    // With a 1920x1080 reference on a 2400x1080 safe area, sw is 1.25 and sh is 1; match 0.5 gives
    // about 1.12, which is cut to 1 so the height still fits.
    const float scale = std::min(matched, std::min(sw, sh));
    // The canvas object itself gets the whole screen, while its children are laid out inside the
    // safe area.
    fn({go, screen, scale, 1.0f});
    for (size_t i = 0; i < go->childCount(); ++i)
      if (GameObject* ch = go->child(i)) visit(*ch, safe, scale, fn);
  }
}

// Finds the widget on top at `p`: visits come in drawing order, so the last match wins. A button
// that is enabled but not interactable still matches, which lets its press be counted as refused.
GameObject* Ui::hit(Vec2 p) {
  GameObject* top = nullptr;
  forEachVisible([&](const Visit& v) {
    auto* s = v.object->getComponent<Slider>();
    // Tested before the plain rectangle check, because the touch area reaches beyond the slider's
    // own rectangle.
    if (s && s->enabled() && sliderTouchRect(v.rect).contains(p)) {
      top = v.object;
      return;
    }
    if (!v.rect.contains(p)) return;
    if (auto* b = v.object->getComponent<Button>(); b && b->enabled()) top = v.object;
    else if (auto* im = v.object->getComponent<Image>(); im && im->enabled() && im->color.a > 0.05f && top) {
      // An opaque panel drawn over a widget takes the pointer; the widget's own parts
      // (a button's icon, a slider's handle) do not.
      bool part = false;
      for (GameObject* a = v.object->parent(); a && !part; a = a->parent()) part = a == top;
      if (!part) top = nullptr;
    }
  });
  return top;
}

// True when the object is shown, its centre is on the screen and a press there would land on it.
// The centre alone decides, so a partly covered button can still be reachable.
bool Ui::reachable(GameObject& o) {
  // One captured reference keeps the std::function off the heap.
  struct {
    GameObject* o;
    bool shown = false;
    Rect2 r;
  } q{&o};
  forEachVisible([&q](const Visit& v) {
    if (v.object == q.o) q.shown = true, q.r = v.rect;
  });
  const Vec2 c = q.r.center();
  if (!q.shown || c.x < 0 || c.y < 0 || c.x > screenSize.x || c.y > screenSize.y) return false;
  return hit(c) == &o;
}

Rect2 Ui::screenRect(GameObject& o) {
  // Stays a default Rect2 when the object is not visited, for example because it is inactive or
  // scaled to zero.
  Rect2 out;
  forEachVisible([&](const Visit& v) {
    if (v.object == &o) out = v.rect;
  });
  return out;
}

// Phase 0 is a press and 2 a release; dispatchPointers() treats any other value as a move.
void Ui::pointer(int id, Vec2 pos, int phase) { events_.push_back({id, pos, phase}); }

// The value under the thumb's centre: `x` is where the pointer holds it.
static void dragSlider(Slider& s, const Rect2& r, float x) {
  if (!s.interactable || r.size().x <= 0) return;
  // On a track from 100 to 300 with values 0 to 10, x = 150 gives t = 0.25 and the value 2.5.
  // Beyond the ends t stays at 0 or 1.
  const float t = std::clamp((x - r.min.x) / r.size().x, 0.0f, 1.0f);
  s.setValue(s.minValue + t * (s.maxValue - s.minValue));
}

void Ui::dispatchPointers() {
  if (events_.empty()) return;
  for (const PointerEvent& ev : events_) {
    if (ev.phase == 0) {
      // Each press ends keyboard focus, even one that hits no widget.
      focus_ = ObjectRef();
      GameObject* w = hit(ev.pos);
      // A press on a window that has just shown is dropped whole: its release presses nothing.
      if (!w || guarded(*w)) continue;
      held_.push_back({ev.id, ObjectRef(w)});
      if (auto* b = w->getComponent<Button>()) b->pointerDown();
      if (auto* s = w->getComponent<Slider>()) {
        // A thumb taken anywhere keeps its value and follows the finger from there; a press
        // elsewhere on the track brings the thumb under the finger.
        const Rect2 r = screenRect(*w), thumb = sliderThumb(*s, r);
        // With the thumb centred at 50 and a press at 55, grabDx is -5, so a move to 75 puts the
        // centre at 70 rather than jumping to the finger.
        if (thumb.contains(ev.pos))
          held_.back().grabDx = thumb.center().x - ev.pos.x;
        else
          dragSlider(*s, r, ev.pos.x);
      }
    } else {
      for (size_t k = 0; k < held_.size(); ++k) {
        if (held_[k].id != ev.id) continue;
        GameObject* w = held_[k].widget.get();
        if (w) {
          // Runs for the release too, so the slider ends where the finger left it.
          if (auto* s = w->getComponent<Slider>()) dragSlider(*s, screenRect(*w), ev.pos.x + held_[k].grabDx);
          if (ev.phase == 2)
            if (auto* b = w->getComponent<Button>()) b->pointerUp(screenRect(*w).contains(ev.pos));
        }
        // The entry goes even when its widget no longer exists, so the id is free for the next
        // press.
        if (ev.phase == 2) held_.erase(held_.begin() + static_cast<long>(k));
        break;
      }
    }
  }
  events_.clear();
}

// ---- keyboard focus ------------------------------------------------------------------------

const std::vector<GameObject*>& Ui::focusable() {
  // Collects first and filters by reachable() afterwards, since that starts walks of its own. The
  // returned list is a member, overwritten by the next call.
  focusable_.clear();
  forEachVisible([this](const Visit& v) {
    auto* b = v.object->getComponent<Button>();
    if (b && b->enabled() && b->interactable) focusable_.push_back(v.object);
  });
  size_t n = 0;
  for (GameObject* o : focusable_)
    if (reachable(*o)) focusable_[n++] = o;
  focusable_.resize(n);
  // Rows first: centres closer in height than half the smaller button count as one row.
  struct Key {
    Vec2 c, size;
  };
  auto keyOf = [this](GameObject* o) {
    const Rect2 r = screenRect(*o);
    return Key{r.center(), r.size()};
  };
  for (size_t i = 1; i < focusable_.size(); ++i)
    for (size_t j = i; j > 0; --j) {
      const Key a = keyOf(focusable_[j - 1]), b = keyOf(focusable_[j]);
      // With buttons 40 high, centres at 100 and 115 are one row and go left to right; at 100 and
      // 125 the upper one comes first. This relation can differ along a chain of slightly offset
      // buttons, so it is no valid ordering for std::sort; comparing neighbours copes with it.
      const bool sameRow = std::fabs(a.c.y - b.c.y) < 0.5f * std::min(a.size.y, b.size.y);
      const bool before = sameRow ? b.c.x < a.c.x : b.c.y < a.c.y;
      if (!before) break;
      std::swap(focusable_[j - 1], focusable_[j]);
    }
  return focusable_;
}

bool Ui::moveFocus(Vec2 dir) {
  GameObject* cur = focus_.get();
  const auto& all = focusable();
  // Without a current focus that is still reachable there is no starting point, and focus_ is left
  // as it was.
  if (!cur || std::find(all.begin(), all.end(), cur) == all.end()) return false;
  const Vec2 from = screenRect(*cur).center();
  GameObject* best = nullptr;
  float bestScore = 0;
  for (GameObject* o : all) {
    if (o == cur) continue;
    const Vec2 d = screenRect(*o).center() - from;
    const float along = d.x * dir.x + d.y * dir.y;
    if (along <= 0.5f) continue;
    // Straight ahead wins over nearer but off to the side.
    const float score = along + 2.0f * std::fabs(d.x * dir.y - d.y * dir.x);
    if (!best || score < bestScore) best = o, bestScore = score;
  }
  if (!best) return false;
  focus_ = ObjectRef(best);
  return true;
}

bool Ui::stepFocus(int step) {
  const auto& all = focusable();
  if (all.empty()) return false;
  const long n = static_cast<long>(all.size());
  const auto at = std::find(all.begin(), all.end(), focus_.get());
  // With nothing focused, a step of 1 starts from -1 and lands on the first button, and a step of
  // -1 starts from 0 and wraps to the last.
  const long i = at == all.end() ? (step > 0 ? -1 : 0) : at - all.begin();
  // The remainder of a negative number is negative in C++, hence the added n: with 3 buttons,
  // index 0 and step -1 give (-1 + 3) % 3 = 2.
  focus_ = ObjectRef(all[static_cast<size_t>(((i + step) % n + n) % n)]);
  return true;
}

bool Ui::click(GameObject& o) {
  auto* b = o.getComponent<Button>();
  // Checks activity and guards, not whether something covers the button; reachable() tells that.
  if (!b || !o.activeInHierarchy() || guarded(o)) return false;
  if (!b->interactable) {
    b->pointerDown();  // counted as refused
    return false;
  }
  b->pointerDown();
  b->pointerUp(true);
  return true;
}
// The press half of a click, to be paired with release(). Unlike click(), it does not count a
// refusal when the button is not interactable.
bool Ui::press(GameObject& o) {
  auto* b = o.getComponent<Button>();
  if (!b || !o.activeInHierarchy() || !b->interactable || guarded(o)) return false;
  b->pointerDown();
  return true;
}
bool Ui::release(GameObject& o) {
  auto* b = o.getComponent<Button>();
  if (!b || b->pressedBy_ == 0) return false;
  // Passing false fires onUp without onClick, so press() and release() hold a button without
  // clicking it.
  b->pointerUp(false);
  return true;
}

}  // namespace eng
