#pragma once
namespace eng {
class Engine;
class GameObject;
}

namespace app {

// --dev-tools: one object that survives every scene load, carrying the frame-rate
// overlay (F1 toggles it) on its own canvas and the screenshot tool (F, P, F2, F3;
// the keys are in platform/keymap.h).
eng::GameObject& installDevTools(eng::Engine& e);

}  // namespace app
