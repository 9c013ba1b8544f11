#pragma once
// Sound output: an OpenAL source for every active audio source of the scene,
// playing clips synthesised at start-up. Without a device it runs muted.
#include <cstdint>
#include <memory>

namespace eng {
class Engine;
class Log;
}  // namespace eng

namespace render {

class Audio {
 public:
  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;
  // Opens the default device; false (and one message) when there is none.
  bool init(eng::Log& log);
  // Tests: a device that renders the mix into memory (stereo 16-bit at `rate`) instead of
  // playing it; false when OpenAL has no loopback.
  bool initLoopback(eng::Log& log, int rate);
  // Loopback only: the next `frames` frames of what a listener would hear.
  void renderInto(int16_t* stereo, int frames);
  // Follows the scene's audio sources: starts, restarts, stops, one-shots, volume, pitch.
  void update(eng::Engine& e);
  void shutdown();
  bool muted() const;
  // Tests: blocks until the synthesised clips are loaded; counts the voices now sounding.
  void waitUntilReady();
  int soundingVoices() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace render
