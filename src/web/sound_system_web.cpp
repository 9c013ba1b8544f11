// WebAudio under the browser's OpenAL has nothing to quieten.
#include "render/sound_system.h"

namespace render {

void quietSoundSystem() {}

}  // namespace render
