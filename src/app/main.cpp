/*
 * Parses the options and picks one kind of run, in a fixed order: help, check, headless, then
 * window. A bad option ends with code 2.
 */
#include <cstdio>

#include "app/data_folder.h"
#include "app/options.h"
#include "app/run.h"
#include "app/session.h"

int main(int argc, char** argv) {
  std::string error;
  auto opts = app::parseOptions(argc, argv, error);
  if (!opts) {
    std::fprintf(stderr, "excavator: %s\n", error.c_str());
    return 2;
  }
  if (opts->help) {
    std::fputs(app::usage(), stdout);
    return 0;
  }
  // Comes before the folder choice because a check keeps its settings in memory.
  if (opts->check) return app::runCheck(*opts);
  std::string note;
  const auto temp = app::chooseDataDir(*opts, note);  // removed when main returns
  if (!note.empty()) std::fprintf(stderr, "excavator: %s\n", note.c_str());
  if (opts->headless) return app::runHeadlessMain(*opts);
  return app::runWindowMain(*opts);
}
