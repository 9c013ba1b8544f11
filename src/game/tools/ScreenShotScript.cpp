/*
 * Takes numbered screenshots on a key or at a steady interval, and can fly the camera. The physics
 * step turns the start and stop keys into the TakingScreenShots state; the frame update reads that
 * state, accumulates game time and schedules a shot when the interval has passed. A timed shot
 * freezes time first, and the inScreenShot flag raised by the shot tells the frame update to set
 * time running again.
 */
#include "game/tools/ScreenShotScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/keymap.h"
#include "platform/number_text.h"

namespace game {

namespace {
// Registered during static initialisation, so the names are known before a scene file gives axes
// as text.
const bool kAxesNames = [] {
  eng::registerEnumNames(typeid(RotationAxes), {{"MouseXAndY", 0}, {"MouseX", 1}, {"MouseY", 2}});
  return true;
}();
}  // namespace

// The prefix is copied without a length check, so it must leave room in the 96 characters for the
// number.
void ScreenShotScript::logNumber(const char* prefix, double v) {
  // Formatted on the stack: these lines come every frame while a run or the free camera is on.
  char buf[96];
  const size_t n = std::strlen(prefix);
  std::memcpy(buf, prefix, n);
  char* end = eng::shortestText(buf + n, buf + sizeof buf, static_cast<float>(v));
  engine().log.debug(std::string_view(buf, static_cast<size_t>(end - buf)));
}

// Numbering continues from the stored value; with nothing stored the first shot is number 1.
void ScreenShotScript::start() { imageName = engine().settings.get("ImageName", 0); }

void ScreenShotScript::fixedUpdate() {
  eng::Input& in = engine().input;
  in.cursorLocked = LockCurser;
  // Its keys come from the one keymap, away from every game key (the arm works on I and O).
  // The shot key is handled in update() only: key edges last a whole frame, so every
  // physics step of that frame would see the same release and take another full-size shot.
  if (in.getKeyUp(eng::keyFor(eng::KeyAction::TimedShotsStart))) StartRecording = true;
  // Stopping also drops a shot that is scheduled but not yet taken.
  if (in.getKeyUp(eng::keyFor(eng::KeyAction::TimedShotsStop))) {
    StartRecording = false;
    cancelInvoke("TakeScreenShot");
  }
  // TakingScreenShots is derived again on each physics step, so a value authored for it does not
  // last. Outside a run the time scale is also put back to 1 here, overriding other scales.
  if (StartRecording) {
    TakingScreenShots = true;
  } else {
    TakingScreenShots = false;
    engine().setTimeScale(1);
  }
}

void ScreenShotScript::update() {
  eng::Engine& e = engine();
  if (AllowMovement) freeCamera();
  if (e.input.getKeyUp(eng::keyFor(eng::KeyAction::Screenshot))) TakeScreenShot();
  if (e.input.getKeyUp(eng::keyFor(eng::KeyAction::FreezeTime))) {
    if (paused) {
      paused = false;
      e.setTimeScale(1);
      e.log.debug("Resume");
    } else {
      e.log.debug("Pause");
      paused = true;
      e.setTimeScale(0);
    }
  }
  if (TakingScreenShots) {
    CurrentTime += e.time.deltaTime();
    logNumber("Current time", CurrentTime);
    // At 12 shots a second the interval is about 0.083 s. With 0.02 s frames the fifth frame
    // reaches 0.10 and triggers; the excess is dropped, so spacing rounds up to whole frames. A
    // rate of 0 makes the interval infinite and no shot is due.
    if (1.0 / static_cast<double>(VideoRecordingFPS) < static_cast<double>(CurrentTime)) {
      CurrentTime = 0;
      e.setTimeScale(0);
      // Scheduled by name, which has to match the name used in cancelInvoke and the command
      // registered in describe.
      invoke("TakeScreenShot", 0);
    }
  }
  // A key shot raised the flag earlier in this same update; a scheduled one is noticed the next
  // time this point is reached after it ran.
  if (inScreenShot) {
    e.log.debug("Out of Screen Shot");
    inScreenShot = false;
    e.setTimeScale(1);
  }
}

void ScreenShotScript::TakeScreenShot() {
  eng::Engine& e = engine();
  inScreenShot = true;
  e.log.debug("Taking Screen Shot");
  ++imageName;
  // Stored before the capture, so a failed capture skips a number rather than reusing it. From 7,
  // the next file is "Image 8.png" with the default prefix.
  e.settings.set("ImageName", imageName);
  e.log.debug("Capturing Screen Shot");
  fileName_ = ImagePrefix;
  char buf[16];
  fileName_.append(buf, std::to_chars(buf, buf + sizeof buf, imageName).ptr);
  fileName_ += ".png";
  e.services.captureScreenshot(fileName_, resolutionX);
  e.log.debug("Done Screen Shot Capture");
}

void ScreenShotScript::freeCamera() {
  eng::Engine& e = engine();
  eng::GameObject& o = gameObject();
  // Movement scales with game time: speed 20 and a 0.02 s frame give 0.4 units, and frozen time
  // gives none. Mouse look and zoom below do not use the frame time.
  const float step = MoveSpeed * e.time.deltaTime();
  if (e.input.getKey("w")) o.translate(eng::Vec3(0, 0, 1) * step);
  if (e.input.getKey("s")) o.translate(eng::Vec3(0, 0, -1) * step);
  if (e.input.getKey("a")) o.translate(eng::Vec3(-1, 0, 0) * step);
  if (e.input.getKey("d")) o.translate(eng::Vec3(1, 0, 0) * step);

  const float mx = e.input.getAxis("Mouse X");
  if (axes == RotationAxes::MouseX) {
    o.rotate(eng::Vec3(0, 1, 0), mx * sensitivityX);
  } else {
    const float my = e.input.getAxis("Mouse Y");
    float yaw = o.localEulerAngles().y;
    if (axes == RotationAxes::MouseXAndY) yaw += mx * sensitivityX;
    // Pitch is a running total kept in rotationY, so the limits apply to a signed angle: 55 plus a
    // mouse step of 1 at sensitivity 15 would be 70 and becomes 60. It is negated when applied,
    // and roll is reset to 0.
    rotationY = std::clamp(rotationY + my * sensitivityY, minimumY, maximumY);
    o.setLocalEulerAngles(eng::Vec3(-rotationY, yaw, 0));
  }

  logNumber("Zoom Value ", e.input.getAxis("Mouse ScrollWheel"));
  const float a = e.input.getAxis("Mouse ScrollWheel");
  if (a == 0) return;
  // MaxZoom must not be negative, or the clamp bounds would be reversed.
  ZoomAmount = std::clamp(ZoomAmount + a, -MaxZoom, MaxZoom);
  // The room left is measured after the wheel step was added. With MaxZoom 10, going from 5 by 0.1
  // leaves 4.9, so the full 0.1 is used and ZoomSpeed 10 moves 1 unit. A step that lands on the
  // limit leaves no room and moves nothing.
  const float distance = std::min(std::abs(a), MaxZoom - std::abs(ZoomAmount));
  o.translate(eng::Vec3(0, 0, 1) * (distance * ZoomSpeed * (a > 0 ? 1.0f : -1.0f)));
}

void ScreenShotScript::describe(eng::TypeBuilder<ScreenShotScript>& b) {
  b.field("ImagePrefix", &ScreenShotScript::ImagePrefix)
      .field("resolutionX", &ScreenShotScript::resolutionX)
      .field("CurrentTime", &ScreenShotScript::CurrentTime)
      .field("TakingScreenShots", &ScreenShotScript::TakingScreenShots)
      .field("VideoRecordingFPS", &ScreenShotScript::VideoRecordingFPS)
      .field("AllowMovement", &ScreenShotScript::AllowMovement)
      .field("axes", &ScreenShotScript::axes)
      .field("sensitivityX", &ScreenShotScript::sensitivityX)
      .field("sensitivityY", &ScreenShotScript::sensitivityY)
      .field("MoveSpeed", &ScreenShotScript::MoveSpeed)
      .field("ZoomAmount", &ScreenShotScript::ZoomAmount)
      .field("MaxZoom", &ScreenShotScript::MaxZoom)
      .field("ZoomSpeed", &ScreenShotScript::ZoomSpeed)
      .field("LockCurser", &ScreenShotScript::LockCurser)
      .command("TakeScreenShot", &ScreenShotScript::TakeScreenShot);
}

EXC_COMPONENT(ScreenShotScript)

}  // namespace game
