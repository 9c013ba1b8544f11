#pragma once
// What the result dialogs say: why a level was lost, and for a win the time taken
// and the stars it earns against the level's par time.
#include <string>

namespace game {

enum class LossReason { None, TimeOut, Pit, WrongTip };

// Three stars at or under par, two up to half as long again, one for any other win.
// A level without a par time gives three.
int starsFor(double seconds, float par);
// The time a level of `par` seconds must beat for `stars` stars (2 or 3).
double starLimit(float par, int stars);
// Whole seconds as m:ss.
std::string clockText(double seconds);
std::string winReport(double seconds, float par, int stars, int best);
const char* lossReport(LossReason why);

}  // namespace game
