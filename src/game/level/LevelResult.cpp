/*
 * Turns a finished level's time into stars and into the text of the win and loss dialogs. starsFor
 * and winReport both take their thresholds from starLimit, so the rating and the advice about the
 * next star agree. winReport uses the star count it is given and does not work it out again from
 * the time.
 */
#include "game/level/LevelResult.h"

#include <cmath>
#include <cstdio>

namespace game {

namespace {
constexpr double kTwoStarFactor = 1.5;
}

// For a par of 40 the limit is 40 for three stars and 60 for two.
double starLimit(float par, int stars) { return stars >= 3 ? par : par * kTwoStarFactor; }

int starsFor(double seconds, float par) {
  // Written as a negation so that a NaN par also ends here, like zero or a negative one.
  if (!(par > 0)) return 3;
  if (seconds <= starLimit(par, 3)) return 3;
  if (seconds <= starLimit(par, 2)) return 2;
  return 1;
}

std::string clockText(double seconds) {
  // Rounded up, so a time shown at or under par always earned its stars.
  const long s = seconds > 0 ? static_cast<long>(std::ceil(seconds - 1e-6)) : 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

std::string winReport(double seconds, float par, int stars, int best) {
  std::string out = "Time " + clockText(seconds);
  if (par > 0) out += "   (par " + clockText(par) + ")";
  out += "\n";
  if (stars >= 3)
    out += "Three stars!";
  else
    out += std::string(stars == 2 ? "Two stars." : "One star.") + " Finish within " +
           clockText(starLimit(par, stars + 1)) + " for " + (stars == 2 ? "three." : "two.");
  if (best > stars) out += "\nYour best: " + std::to_string(best) + (best == 1 ? " star" : " stars");
  return out;
}

const char* lossReport(LossReason why) {
  switch (why) {
    case LossReason::TimeOut: return "Time ran out before the job was done.";
    case LossReason::Pit: return "You drove into a pit. Keep to the road and steer clear of the striped pits.";
    case LossReason::WrongTip: return "The load was tipped outside the truck's bed. Tip only with the bucket over the truck.";
    case LossReason::None: break;
  }
  return "That did not go to plan. Give it another try!";
}

}  // namespace game
