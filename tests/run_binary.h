#pragma once
// Runs the game's own binary with `args` and returns what it printed (standard output
// and error together); `code` is its exit code, or -1 when it did not exit normally.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testgame {

inline std::string runBinary(const std::string& args, int& code) {
  std::string out;
  code = -1;
  FILE* p = ::popen((std::string(EXC_BINARY) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int st = ::pclose(p);
  code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

}  // namespace testgame
