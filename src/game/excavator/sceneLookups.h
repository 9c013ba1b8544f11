#pragma once
// Small lookups of the gameplay scene's named objects shared by the excavator
// components. A missing object is an authoring error; these skip it rather than
// crash, so a half-built test scene still runs.
#include <string_view>

#include "game/core/PlayerOptions.h"
#include "platform/engine.h"
#include "platform/packages.h"
#include "platform/render_model.h"
#include "platform/ui.h"

namespace game {

template <class T>
T* componentOn(eng::Engine& e, std::string_view objectName) {
  eng::GameObject* o = e.find(objectName);
  return o ? o->getComponent<T>() : nullptr;
}

inline float sliderValue(eng::Engine& e, std::string_view name) {
  auto* s = componentOn<eng::Slider>(e, name);
  return s ? s->value() : 0.0f;
}
// The same, for a component that reads the slider every frame.
inline float sliderValue(eng::Engine& e, std::string_view name, eng::Engine::FindCache& cache) {
  eng::GameObject* o = e.find(name, cache);
  auto* s = o ? o->getComponent<eng::Slider>() : nullptr;
  return s ? s->value() : 0.0f;
}

inline void setSlider(eng::Engine& e, std::string_view name, float v) {
  if (auto* s = componentOn<eng::Slider>(e, name)) s->setValue(v);
}

// The carrying pose the arm snaps to after a pick (and at the second-part reset).
inline void armToCarryPose(eng::Engine& e) {
  setSlider(e, "SliderToolBase", 7);
  setSlider(e, "SliderToolTop", -4);
  setSlider(e, "SliderToolMiddle", 25);
}

// A pick or a tip: its sound, and a buzz in the hand.
inline void playPickDrop(eng::Engine& e) {
  if (auto* a = componentOn<eng::AudioSource>(e, "pickdropmp3")) a->play();
  pulse(e, kPickPulseMs);
}

inline void setRendererEnabled(eng::Engine& e, std::string_view name, bool on) {
  if (auto* r = componentOn<eng::MeshRenderer>(e, name)) r->setEnabled(on);
}

inline void tellDirector(eng::Engine& e, std::string_view command) { e.sendMessage("GameManager", command); }

// The driven vehicle: the first active vehicle controller the scene finds.
inline eng::VehicleController* drivenVehicle(eng::Engine& e) { return e.findObjectOfType<eng::VehicleController>(); }
inline eng::Rigidbody* drivenBody(eng::Engine& e) {
  auto* v = drivenVehicle(e);
  return v ? v->gameObject().getComponent<eng::Rigidbody>() : nullptr;
}

}  // namespace game
