#pragma once
// Applies the stored sound setting to one audio source when its scene loads.
#include "platform/render_model.h"

namespace game {

class SoundControllerInWholeGame : public eng::Component {
 public:
  eng::Ref<eng::AudioSource> AudioLisner;
  void awake() override;
  static void describe(eng::TypeBuilder<SoundControllerInWholeGame>& b);
};

}  // namespace game
