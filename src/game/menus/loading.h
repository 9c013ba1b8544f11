#pragma once
// A loading screen's flipbook: cycles the sprite of the image on the same object.
#include <string>
#include <vector>

#include "platform/ui.h"

namespace game {

class loading : public eng::Component {
 public:
  std::vector<std::string> spr;  // sprite ids, the frames
  // Optional colour per frame, set with its sprite: frames the renderer draws as plain
  // panels still read as motion. Used only when it has one entry per frame.
  std::vector<eng::Color> tints;

  void start() override;
  int frame() const { return count; }

  static void describe(eng::TypeBuilder<loading>& b);

 private:
  void run();
  eng::Task flip();
  void step();
  int count = 0;
};

}  // namespace game
