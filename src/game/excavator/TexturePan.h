#pragma once
#include "platform/render_model.h"

namespace game {

// Scrolls a scenery surface's texture all the time (water, conveyor belts...).
class TexturePan : public eng::Component {
 public:
  float scrollSpeed = 1;
  eng::Ref<eng::MeshRenderer> rend;

  void start() override;
  void update() override;
  static void describe(eng::TypeBuilder<TexturePan>& b);
};

}  // namespace game
