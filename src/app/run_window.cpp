#include <cstdio>

#include "app/run.h"

#ifdef EXC_HAVE_WINDOW
namespace app {
int runWindowMain(const Options&) {
  std::fprintf(stderr, "excavator: the window is not built yet; use --headless\n");
  return 2;
}
}  // namespace app
#endif
