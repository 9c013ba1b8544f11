/*
 * Runs a session without a window: the before hook comes first, then start, then either the hook
 * that replaces the loop or the plain loop, whose result is the exit code.
 */
#include <cstdio>
#include "app/run.h"
#include "app/session.h"

namespace app {

SessionSetup& sessionSetup() {
  static SessionSetup s;
  return s;
}

int runHeadlessMain(const Options& o) {
  Session s(o);
  if (auto f = sessionSetup().before) f(s);
  if (!s.start()) return 1;
  if (auto r = sessionSetup().run) return r(s);
  return s.runHeadless();
}

#ifndef EXC_HAVE_WINDOW
int runWindowMain(const Options&) {
  std::fprintf(stderr, "excavator: this build has no window support; use --headless\n");
  return 2;
}
#endif

}  // namespace app
