#pragma once
// The settings window the main menu and the pause window open: the three volumes, tilt
// steering's set-up, the text size, the hand the driving controls are laid out for and
// vibration. Stored
// options are applied when the scene builds; a change applies at once and is stored.
#include <vector>

#include "game/core/PlayerOptions.h"
#include "platform/ui.h"

namespace game {

class OptionsWindow : public eng::Component {
 public:
  eng::ObjectRef Window;  // authored inactive
  eng::Ref<eng::Slider> MusicSlider, MachineSlider, InterfaceSlider;  // 0..100
  eng::Ref<eng::Text> MusicLabel, MachineLabel, InterfaceLabel;
  eng::Ref<eng::Slider> TiltSensitivitySlider, TiltDeadZoneSlider;  // 25..250, 0..50
  eng::Ref<eng::Text> TiltSensitivityLabel, TiltDeadZoneLabel;
  eng::Ref<eng::Text> TextSizeLabel, HandLabel, VibrationLabel, ColourVisionLabel;
  // Left-handed play mirrors these widgets across the screen (the driving buttons,
  // the arm panel and its button); the steering pair then trade places, so the left
  // arrow stays on the left.
  std::vector<eng::ObjectRef> Mirrored;
  eng::ObjectRef SteerLeft, SteerRight;

  void awake() override;
  void start() override;
  void update() override;

  void Open();
  void Close();
  void TextSize();
  void Hand();
  void Vibration();
  void ColourVision();
  // Takes the way the device is held now as straight ahead.
  void SetStraight();

  const PlayerOptions& options() const { return options_; }
  bool mirrored() const { return mirrored_; }

  static void describe(eng::TypeBuilder<OptionsWindow>& b);

 private:
  void show();
  void apply();
  void layOutHands();
  PlayerOptions options_;
  PlayerOptions stored_;  // as the settings hold them
  bool mirrored_ = false;
  bool styled_ = false;  // the markers carry the colour-vision palette
};

// Mirrors a widget across its parent: anchors, pivot and offset.
void mirrorRect(eng::GameObject& o);

}  // namespace game
