#pragma once
namespace render {

// Keeps the sound system below OpenAL from printing its own complaints (the
// desktop's ALSA with no sound card); our one message says it better.
void quietSoundSystem();

}  // namespace render
