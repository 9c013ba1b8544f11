#include <dlfcn.h>

#include "render/sound_system.h"

namespace render {

namespace {
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

// Its error handler is set through the loaded library, so no build dependency on ALSA comes with it.
void quietSoundSystem() {
  void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"))) set(quietAlsa);
  // Kept loaded: OpenAL uses the same library and the handler lives in it.
}

}  // namespace render
