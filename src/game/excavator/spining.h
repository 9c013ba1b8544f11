#pragma once
#include "platform/render_model.h"

namespace game {

// Scrolls a track's texture while the driven vehicle moves; the sign follows the gear.
class spining : public eng::Component {
 public:
  float scrollSpeed = 0.3f;
  eng::Ref<eng::MeshRenderer> rend;

  void start() override;
  void update() override;
  static void describe(eng::TypeBuilder<spining>& b);
};

}  // namespace game
