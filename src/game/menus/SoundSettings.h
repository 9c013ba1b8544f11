#pragma once
// The sound dialog: opens and closes, shows the on- or off-button for the stored
// setting, flips it and switches one audio source with it.
#include "platform/render_model.h"

namespace game {

// Stored under "SoundOn": 0 means on, anything else off (the key's name says the opposite).
constexpr const char* kSoundKey = "SoundOn";

class SoundSettings : public eng::Component {
 public:
  eng::ObjectRef SoundSettingDialogue;
  eng::ObjectRef OnButton;
  eng::ObjectRef OffButton;
  eng::Ref<eng::AudioSource> AudioLisner;  // an audio source, whatever the name says

  void start() override;

  void SettingButtonOnClick();
  void DoneButtonOnClick();
  void SoundOnOffButtonOnClick();

  static void describe(eng::TypeBuilder<SoundSettings>& b);

 private:
  void show(bool soundOn);
};

}  // namespace game
