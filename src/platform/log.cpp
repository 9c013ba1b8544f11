/*
 * Sends each message to the listeners, then to the console.
 */
#include "platform/log.h"

#include <cstdio>

namespace eng {

void Log::write(LogKind kind, std::string_view msg) {
  // Listeners come before the quiet checks, so they also receive muted lines.
  for (auto& l : listeners_) l(kind, msg);
  if (quiet || (quietDebug && kind == LogKind::Debug)) return;
  FILE* out = kind == LogKind::Debug ? stdout : stderr;
  const char* prefix = kind == LogKind::Debug ? "" : kind == LogKind::Warning ? "warning: " : "error: ";
  std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(msg.size()), msg.data());
}

}  // namespace eng
