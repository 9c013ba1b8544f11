#pragma once
namespace eng {
class Engine;
class GameObject;
}

namespace app {

// --dev-tools: one object that survives every scene load, carrying the frame-rate
// overlay (F1 toggles it) on its own canvas and the screenshot tool (F, P, I, O).
eng::GameObject& installDevTools(eng::Engine& e);

}  // namespace app
