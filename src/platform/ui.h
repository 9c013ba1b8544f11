#pragma once
// The UI model: canvases, rectangles in a reference resolution, labels, images,
// buttons and sliders, and the routing of pointers to the topmost widget.
// Drawing is the renderer's; this layer only decides what is where and what a
// pointer does.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace eng {

struct Rect2 {
  Vec2 min{0.0f}, max{0.0f};
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
};

// A command sent by a widget: {"target": "GameManager", "command": "PauseGame", "arg": 3}.
struct Binding {
  ObjectRef target;
  std::string targetPath;
  std::string command;
  ArgKind argKind = ArgKind::None;
  int i = 0;
  float f = 0;
  std::string s;
  Arg arg() const;
};
template <>
struct Codec<Binding> {
  static void load(Binding& b, const json& j, LoadContext& ctx, const std::string& path);
};
void fire(const std::vector<Binding>& bindings);

class Canvas : public Component {
 public:
  int sortOrder = 0;
  Vec2 referenceResolution{1920, 1080};
  float match = 0.5f;  // 0: scale with width, 1: with height
  static void describe(TypeBuilder<Canvas>& b);
};

// Placement inside the parent rectangle. The object's local position moves the pivot
// away from the anchor point, in reference pixels; its local scale scales the rectangle.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size{100, 100};
  static void describe(TypeBuilder<RectTransform>& b);
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct TextRun {
  std::string text;
  Color color;
  bool key = false;  // inside <key>...</key>: a key hint, shown only once a keyboard is used
};

class Text : public Component {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string_view t);
  Color color;
  float fontSize = 32;
  bool bold = false;
  TextAlign alignment = TextAlign::MiddleCenter;
  // The text split at inline <color=#rrggbbaa>...</color> tags; with the engine's key
  // hints off, without its <key>...</key> parts and the line break or blanks before them.
  const std::vector<TextRun>& runs() const;
  static std::vector<TextRun> parseRuns(std::string_view text, Color base, bool keyHints = true);
  static void describe(TypeBuilder<Text>& b);

 private:
  std::string text_;
  mutable std::vector<TextRun> runs_;
  mutable bool runsDirty_ = true;
  mutable bool runsKeyHints_ = true;
  mutable Color runsColor_;
};

class Image : public Component {
 public:
  std::string sprite;  // a sprite id the renderer knows ("panel", "circle", "icon-pause", ...)
  Color color;
  float cornerRadius = 0;
  static void describe(TypeBuilder<Image>& b);
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<Binding> onClick, onDown, onUp;
  Color normalColor{1, 1, 1, 1}, pressedColor{0.75f, 0.75f, 0.75f, 1}, disabledColor{0.55f, 0.55f, 0.55f, 0.6f};
  bool pressed() const { return pressedBy_ > 0; }
  // Presses that met the button while it was not interactable, so the game can say why.
  int refusedPresses() const { return refused_; }
  // Pointer phases, as a finger or the mouse gives them.
  void pointerDown();
  void pointerUp(bool inside);
  static void describe(TypeBuilder<Button>& b);
  int pressedBy_ = 0;
  int refused_ = 0;
};

class Slider : public Component {
 public:
  float minValue = 0, maxValue = 1;
  bool interactable = true;
  bool wholeNumbers = false;
  float value() const { return value_; }
  void setValue(float v);
  static void describe(TypeBuilder<Slider>& b);
  float value_ = 0;
};

// A window that takes no press for a moment after it shows, so a tap or a key meant for
// what stood there before (a driving button under a result window) presses none of its
// buttons. Unscaled time: the windows that carry it stop game time.
class PressGuard : public Component {
 public:
  float seconds = 0.5f;
  void onEnable() override;
  bool guarding() const;
  static void describe(TypeBuilder<PressGuard>& b);

 private:
  double shownAt_ = -1;
};

// A window that hides what would poke out round it (an open panel, its button): the listed
// widgets are scaled to nothing, so they are neither drawn nor taken by a pointer, while the
// window shows, and get their own scale back when it closes. They stay active, so lookups
// by name still find them.
class HideWhileShown : public Component {
 public:
  std::vector<ObjectRef> hide;
  void onEnable() override;
  void onDisable() override;
  static void describe(TypeBuilder<HideWhileShown>& b);

 private:
  std::vector<std::pair<ObjectRef, Vec3>> kept_;
};

// A slider's thumb: a square as tall as the track, centred on the value's place.
Rect2 sliderThumb(const Slider& s, const Rect2& track);
// Where a pointer takes a slider: its track, and its thumb wherever the value puts it
// (at either end the thumb reaches half its width past the track).
Rect2 sliderTouchRect(const Rect2& track);

// Routes pointers (mouse, touches) to widgets, and lays widgets out for drawing.
class Ui {
 public:
  explicit Ui(Engine& e) : e_(e) {}
  Vec2 screenSize{1280, 720};
  // Key hints in texts ("W / Up" on GO): the browser turns them off until a key is used.
  bool keyHints = true;
  // Screen edges the layout keeps clear of (a phone's notch, rounded corners), in screen
  // pixels: canvases lay their widgets out, and scale, inside what is left.
  struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
  } insets;
  // The player's text size (1, 1.25, 1.5): labels grow by it as far as their boxes allow.
  float textScale = 1;

  // Device side: queued, handled at the start of the next frame.
  void pointer(int id, Vec2 screenPos, int phase);  // phase 0 down, 1 move, 2 up
  void dispatchPointers();

  // Script side: act on a widget by object name, as a finger would.
  bool click(GameObject& o);
  bool press(GameObject& o);
  bool release(GameObject& o);

  // Visits every visible widget in draw order with its screen rectangle (y down, pixels).
  struct Visit {
    GameObject* object;
    Rect2 rect;
    float scale;  // screen pixels per reference pixel
    float alpha;
  };
  void forEachVisible(const std::function<void(const Visit&)>& fn);
  // Every press of a button, by pointer, script or key (the audio output clicks on each).
  uint32_t presses() const { return presses_; }
  void notePress() { ++presses_; }
  // Topmost widget accepting pointers at a screen position.
  GameObject* hit(Vec2 screenPos);
  // A pointer at the widget's centre would reach it: shown, on screen and not covered.
  // Keys that stand in for a widget ask this first, so they are blocked as pointers are.
  bool reachable(GameObject& o);
  Rect2 screenRect(GameObject& o);
  // True while `o` or a window around it has just shown (`PressGuard`): presses are refused.
  static bool guarded(const GameObject& o);

  // Keyboard focus for menus and windows: one button a pointer could reach, drawn with
  // a frame. A pointer press drops it.
  GameObject* focused() const { return focus_.get(); }
  void setFocus(GameObject* o) { focus_ = o ? ObjectRef(o) : ObjectRef(); }
  // Buttons a pointer could press now, in reading order (rows top to bottom, then left to right).
  const std::vector<GameObject*>& focusable();
  // The focus moved to the nearest focusable button that way (screen axes, y down);
  // false, and no move, when there is none.
  bool moveFocus(Vec2 dir);
  // The focus stepped through reading order, wrapping round.
  bool stepFocus(int step);

 private:
  struct PointerEvent {
    int id;
    Vec2 pos;
    int phase;
  };
  struct Held {
    int id;
    ObjectRef widget;
    float grabDx = 0;  // thumb centre less the pointer, held while a slider is dragged
  };
  void visit(GameObject& o, const Rect2& parentRect, float scale, const std::function<void(const Visit&)>& fn);
  Engine& e_;
  uint32_t presses_ = 0;
  std::vector<PointerEvent> events_;
  std::vector<Held> held_;
  std::vector<std::pair<int, GameObject*>> canvases_;
  std::vector<Canvas*> canvasScratch_;  // kept, so laying out a frame allocates nothing
  ObjectRef focus_;
  std::vector<GameObject*> focusable_;
};

}  // namespace eng
