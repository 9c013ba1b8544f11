/*
 * Keeps the player's options in step between the stored settings, the engine and the window's
 * widgets. The working copy is options_: awake reads it from the settings, update polls the
 * sliders into it, and the button commands change it directly. A change then goes through apply,
 * which stores it, hands it to the engine and rearranges or restyles what depends on it. Widgets
 * are filled from options_ by show, so the labels and sliders follow the data and not the other
 * way round.
 */
#include "game/menus/OptionsWindow.h"

#include <cmath>
#include <string>

#include "game/level/MarkerStyle.h"

namespace game {

namespace {
void setText(const eng::Ref<eng::Text>& t, const std::string& s) {
  if (eng::Text* x = t.get()) x->setText(s);
}
void setSlider(const eng::Ref<eng::Slider>& s, int v) {
  if (eng::Slider* x = s.get()) x->setValue(static_cast<float>(v));
}
// A number keeps its unit on its line.
constexpr const char* kPercent = "\u00a0%";
// A slider's whole value within lo..hi; one that is missing keeps the value it had.
int wholeOf(const eng::Ref<eng::Slider>& s, int had, int lo = 0, int hi = 100) {
  const eng::Slider* x = s.get();
  // The finite test has to come before the clamp: fmax drops a NaN and returns the other argument,
  // so a NaN slider would otherwise read as lo. Clamping precedes rounding: 47.6 gives 48, and 130
  // with the default range gives 100.
  if (!x || !std::isfinite(x->value())) return had;
  return static_cast<int>(std::lround(std::fmin(std::fmax(x->value(), static_cast<float>(lo)), static_cast<float>(hi))));
}
}  // namespace

// Reflecting the anchors also exchanges them, which keeps min at or below max: 0.1..0.3 becomes
// 0.7..0.9. Mirroring twice gives back the starting layout, so a caller must track which state the
// widget is in.
void mirrorRect(eng::GameObject& o) {
  if (auto* r = o.getComponent<eng::RectTransform>()) {
    const float lo = r->anchorMin.x, hi = r->anchorMax.x;
    r->anchorMin.x = 1 - hi;
    r->anchorMax.x = 1 - lo;
    r->pivot.x = 1 - r->pivot.x;
  }
  eng::Vec3 p = o.localPosition();
  p.x = -p.x;
  o.setLocalPosition(p);
}

void OptionsWindow::awake() {
  // Both copies start equal, so the first apply compares against what the settings already held.
  options_ = stored_ = PlayerOptions::read(engine().settings);
  apply();
  show();
}

// After every awake, so destinations a level builds when it loads are styled too.
void OptionsWindow::start() { styleMarkers(engine(), styled_ = options_.colourVision); }

void OptionsWindow::update() {
  const eng::GameObject* w = Window.get();
  // Sliders count only while the window is visible; a hidden window cannot change an option.
  if (!w || !w->activeInHierarchy()) return;
  PlayerOptions o = options_;
  o.musicVolume = wholeOf(MusicSlider, o.musicVolume);
  o.machineVolume = wholeOf(MachineSlider, o.machineVolume);
  o.interfaceVolume = wholeOf(InterfaceSlider, o.interfaceVolume);
  o.tilt.sensitivity = wholeOf(TiltSensitivitySlider, o.tilt.sensitivity, 25, 250);
  o.tilt.deadZone = wholeOf(TiltDeadZoneSlider, o.tilt.deadZone, 0, 50);
  // Only the slider-backed values are compared, since the other options change through commands
  // that call apply themselves. Without this return the options would be applied again each frame.
  if (o.musicVolume == options_.musicVolume && o.machineVolume == options_.machineVolume && o.interfaceVolume == options_.interfaceVolume &&
      o.tilt.sensitivity == options_.tilt.sensitivity && o.tilt.deadZone == options_.tilt.deadZone)
    return;
  options_ = o;
  apply();
  // Writes the rounded value back, so a slider left at 47.6 moves to 48 and the next frame finds
  // nothing changed.
  show();
}

void OptionsWindow::Open() {
  if (eng::GameObject* w = Window.get()) w->setActive(true);
  show();
}

void OptionsWindow::Close() {
  // Nothing is saved here because each change went through apply when it was made.
  if (eng::GameObject* w = Window.get()) w->setActive(false);
}

void OptionsWindow::TextSize() {
  options_.textSize = PlayerOptions::nextTextSize(options_.textSize);
  apply();
  show();
}

void OptionsWindow::Hand() {
  // Only the flag flips here; the widgets move when apply reaches layOutHands.
  options_.leftHanded = !options_.leftHanded;
  apply();
  show();
}

void OptionsWindow::ColourVision() {
  options_.colourVision = !options_.colourVision;
  apply();
  show();
}

void OptionsWindow::Vibration() {
  options_.vibration = !options_.vibration;
  apply();
  show();
}

void OptionsWindow::SetStraight() {
  const eng::Vec3 a = engine().input.acceleration();
  const float len = glm::length(a);
  // NaN fails both range comparisons, so it needs the separate finite test. A reading of (0, -0.6,
  // -0.8) has length 1 and is kept; an all-zero one is refused and the earlier neutral stays.
  if (!std::isfinite(len) || len < 0.2f || len > 2.0f) return;  // no sensor reading worth keeping
  options_.tilt.neutral = a;
  apply();
}

// Stored as it changes; the engine writes changed settings at the end of the frame.
void OptionsWindow::apply() {
  // stored_ must still hold the previous values during this call, so it is updated only
  // afterwards.
  options_.store(engine().settings, stored_);
  stored_ = options_;
  options_.applyToEngine(engine());
  layOutHands();
  // The assignment inside the argument records the new palette, so later calls skip the restyling
  // until the option flips again.
  if (options_.colourVision != styled_) styleMarkers(engine(), styled_ = options_.colourVision);
}

void OptionsWindow::layOutHands() {
  // mirrorRect is a toggle, so running it again for an unchanged hand would undo the layout.
  if (options_.leftHanded == mirrored_) return;
  mirrored_ = options_.leftHanded;
  for (const eng::ObjectRef& r : Mirrored)
    if (eng::GameObject* o = r.get()) mirrorRect(*o);
  eng::GameObject *l = SteerLeft.get(), *r = SteerRight.get();
  // With the pair at x -300 and -100, mirroring gives 300 and 100, and the swap then puts left at
  // 100 and right at 300. Only x trades places; if either widget is missing, neither moves.
  if (l && r) {
    eng::Vec3 pl = l->localPosition(), pr = r->localPosition();
    std::swap(pl.x, pr.x);
    l->setLocalPosition(pl);
    r->setLocalPosition(pr);
  }
}

void OptionsWindow::show() {
  setSlider(MusicSlider, options_.musicVolume);
  setSlider(MachineSlider, options_.machineVolume);
  setSlider(InterfaceSlider, options_.interfaceVolume);
  setText(MusicLabel, "Music " + std::to_string(options_.musicVolume) + kPercent);
  setText(MachineLabel, "Machines " + std::to_string(options_.machineVolume) + kPercent);
  setText(InterfaceLabel, "Buttons and signals " + std::to_string(options_.interfaceVolume) + kPercent);
  setSlider(TiltSensitivitySlider, options_.tilt.sensitivity);
  setSlider(TiltDeadZoneSlider, options_.tilt.deadZone);
  setText(TiltSensitivityLabel, "Tilt sensitivity " + std::to_string(options_.tilt.sensitivity) + kPercent);
  setText(TiltDeadZoneLabel, "Tilt dead zone " + std::to_string(options_.tilt.deadZone) + kPercent);
  setText(TextSizeLabel, "Text size: " + std::to_string(options_.textSize) + kPercent);
  setText(HandLabel, options_.leftHanded ? "Layout: left hand" : "Layout: right hand");
  setText(VibrationLabel, options_.vibration ? "Vibration: on" : "Vibration: off");
  setText(ColourVisionLabel, options_.colourVision ? "Marker colours: red-green safe" : "Marker colours: standard");
}

void OptionsWindow::describe(eng::TypeBuilder<OptionsWindow>& b) {
  b.field("Window", &OptionsWindow::Window)
      .field("MusicSlider", &OptionsWindow::MusicSlider)
      .field("MachineSlider", &OptionsWindow::MachineSlider)
      .field("InterfaceSlider", &OptionsWindow::InterfaceSlider)
      .field("MusicLabel", &OptionsWindow::MusicLabel)
      .field("MachineLabel", &OptionsWindow::MachineLabel)
      .field("InterfaceLabel", &OptionsWindow::InterfaceLabel)
      .field("TiltSensitivitySlider", &OptionsWindow::TiltSensitivitySlider)
      .field("TiltDeadZoneSlider", &OptionsWindow::TiltDeadZoneSlider)
      .field("TiltSensitivityLabel", &OptionsWindow::TiltSensitivityLabel)
      .field("TiltDeadZoneLabel", &OptionsWindow::TiltDeadZoneLabel)
      .field("TextSizeLabel", &OptionsWindow::TextSizeLabel)
      .field("HandLabel", &OptionsWindow::HandLabel)
      .field("VibrationLabel", &OptionsWindow::VibrationLabel)
      .field("ColourVisionLabel", &OptionsWindow::ColourVisionLabel)
      .field("Mirrored", &OptionsWindow::Mirrored)
      .field("SteerLeft", &OptionsWindow::SteerLeft)
      .field("SteerRight", &OptionsWindow::SteerRight)
      .command("Open", &OptionsWindow::Open)
      .command("Close", &OptionsWindow::Close)
      .command("TextSize", &OptionsWindow::TextSize)
      .command("Hand", &OptionsWindow::Hand)
      .command("Vibration", &OptionsWindow::Vibration)
      .command("ColourVision", &OptionsWindow::ColourVision)
      .command("SetStraight", &OptionsWindow::SetStraight);
}
EXC_COMPONENT(OptionsWindow)

}  // namespace game
