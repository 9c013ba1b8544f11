#pragma once
#include "platform/engine.h"

namespace game {

// Poses the arm's three joints from the panel's sliders and tells the game state
// whether the driven vehicle is moving (the tracks scroll while it is).
class craneControls : public eng::Component {
 public:
  float RotationA = 0;  // top slider
  float RotationB = 0;  // middle slider
  float RotationC = 0;  // base slider
  eng::ObjectRef myObject1;  // "tooltop"
  eng::ObjectRef myObject2;  // "toolMiddle"
  eng::ObjectRef myObject3;  // "ToolBase"

  void start() override;
  void update() override;
  static void describe(eng::TypeBuilder<craneControls>& b);

 private:
  eng::Engine::FindCache sliders_[3];
  // What each joint was last posed from: the same angle on an untouched joint is no move.
  struct Posed {
    eng::ObjectId joint;
    float angle = 0;
    uint32_t version = 0;
  };
  Posed posed_[3];
  void pose(int i, const eng::ObjectRef& joint, float x, float y, float z, float angle);
};

}  // namespace game
