#include "game/menus/SoundSettings.h"

namespace game {

namespace {
void setActive(const eng::ObjectRef& o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

void SoundSettings::show(bool soundOn) {
  setActive(OnButton, soundOn);
  setActive(OffButton, !soundOn);
  engine().soundOn = soundOn;
  if (AudioLisner) AudioLisner->setEnabled(soundOn);
}

void SoundSettings::start() {
  setActive(SoundSettingDialogue, false);
  show(engine().settings.get(kSoundKey, 0) == 0);
}

void SoundSettings::SettingButtonOnClick() { setActive(SoundSettingDialogue, true); }
void SoundSettings::DoneButtonOnClick() { setActive(SoundSettingDialogue, false); }

// Decides from the stored value, not from the button showing. The engine saves
// changed settings at the end of the frame; no flush is asked for here.
void SoundSettings::SoundOnOffButtonOnClick() {
  auto& s = engine().settings;
  const bool wasOff = s.get(kSoundKey, 0) != 0;
  setActive(OnButton, wasOff);
  setActive(OffButton, !wasOff);
  s.set(kSoundKey, wasOff ? 0 : 1);
  engine().soundOn = wasOff;
  if (AudioLisner) AudioLisner->setEnabled(wasOff);
}

void SoundSettings::describe(eng::TypeBuilder<SoundSettings>& b) {
  b.field("SoundSettingDialogue", &SoundSettings::SoundSettingDialogue)
      .field("OnButton", &SoundSettings::OnButton)
      .field("OffButton", &SoundSettings::OffButton)
      .field("AudioLisner", &SoundSettings::AudioLisner)
      .command("SettingButtonOnClick", &SoundSettings::SettingButtonOnClick)
      .command("DoneButtonOnClick", &SoundSettings::DoneButtonOnClick)
      .command("SoundOnOffButtonOnClick", &SoundSettings::SoundOnOffButtonOnClick);
}
EXC_COMPONENT(SoundSettings)

}  // namespace game
