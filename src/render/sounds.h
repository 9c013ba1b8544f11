#pragma once
// The game's sounds, synthesised at start-up as 16-bit mono PCM: no sound files ship.
//   music      a looping tune (seamless)
//   engine     a diesel rumble loop; the vehicles' sound component sets its pitch and volume
//   tracks     a loop of track clatter
//   hydraulic  a loop of the arm's hydraulic whine
//   pickdrop   a load scooped or tipped
//   level_complete  level won
//   level_failed    level lost
//   countdown  one tick and the rest of its second (looped while the clock runs out)
//   click      a button
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/jobs.h"

namespace render {

constexpr int kSampleRate = 22050;

struct Clip {
  const char* name;
  std::vector<int16_t> samples;
};

// Every clip above, in that order: the names of eng::soundNames().
std::vector<Clip> synthesiseClips();
// The same as a job; where jobs share the page's one thread, a clip a job.
eng::Job<std::vector<Clip>> startClips();

}  // namespace render
