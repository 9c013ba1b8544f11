#pragma once
// Developer camera aid: numbered screenshots (F), timed capture runs that freeze
// game time around each shot (F2 starts, F3 stops), a pause key (P) and, when
// allowed, a free-flying camera (w/s/a/d, mouse look, wheel zoom).
#include <string>

#include "platform/engine.h"

namespace game {

enum class RotationAxes : int { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

class ScreenShotScript : public eng::Component {
 public:
  std::string ImagePrefix = "Image ";
  int resolutionX = 4;
  float CurrentTime = 0;
  bool TakingScreenShots = false;
  float VideoRecordingFPS = 12;
  bool AllowMovement = false;
  RotationAxes axes = RotationAxes::MouseXAndY;
  float sensitivityX = 15;
  float sensitivityY = 15;
  float MoveSpeed = 20;
  float ZoomAmount = 0;
  float MaxZoom = 1e8f;
  float ZoomSpeed = 10;
  bool LockCurser = false;

  void start() override;
  void fixedUpdate() override;
  void update() override;

  void TakeScreenShot();

  int lastImageNumber() const { return imageName; }
  float pitch() const { return rotationY; }
  bool isPaused() const { return paused; }

  static void describe(eng::TypeBuilder<ScreenShotScript>& b);

 private:
  void freeCamera();
  void logNumber(const char* prefix, double v);

  int imageName = 0;
  bool StartRecording = false;
  bool inScreenShot = false;
  bool paused = false;
  float minimumY = -60, maximumY = 60;
  float rotationY = 0;
  std::string fileName_;  // reused for every shot
};

}  // namespace game
