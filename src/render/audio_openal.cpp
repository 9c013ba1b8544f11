#include "render/audio_openal.h"

#include "platform/engine.h"

namespace render {
struct Audio::Impl {};
Audio::Audio() : d_(std::make_unique<Impl>()) {}
Audio::~Audio() = default;
bool Audio::init(eng::Log&) { return false; }
void Audio::update(eng::Engine&) {}
void Audio::shutdown() {}
bool Audio::muted() const { return true; }
}  // namespace render
