#pragma once
// A small notice at the foot of the screen when progress cannot be saved: plain
// words, once per cause (a full disk, a read-only or forbidden data folder, stored
// data that could not be read), gone after a few seconds. It lives through every
// scene load.
#include "platform/settings.h"
#include "platform/ui.h"

namespace game {

class SaveNotice : public eng::Component {
 public:
  eng::Ref<eng::Canvas> Shown;  // enabled while the notice is up
  eng::Ref<eng::Text> Label;
  float ShowSeconds = 8;

  void update() override;
  // What the player reads for each cause.
  static const char* words(eng::Settings::Failure f);
  // The notice's objects on a canvas of their own, above every game canvas.
  static SaveNotice& install(eng::Engine& e);
  static void describe(eng::TypeBuilder<SaveNotice>& b);

 private:
  unsigned shown_ = 0;  // a bit per cause already told
  double hideAt_ = -1;
};

}  // namespace game
