#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogKind { Debug, Warning, Error };

// Debug and error log. Goes to the console unless a sink takes it (tests, trace).
class Log {
 public:
  using Sink = std::function<void(LogKind, std::string_view)>;

  void debug(std::string_view msg) { write(LogKind::Debug, msg); }
  void warning(std::string_view msg) { write(LogKind::Warning, msg); }
  void error(std::string_view msg) { write(LogKind::Error, msg); }
  void write(LogKind kind, std::string_view msg);

  // Extra listeners (trace); they see every line.
  void addListener(Sink s) { listeners_.push_back(std::move(s)); }
  void clearListeners() { listeners_.clear(); }
  // When set, lines are not printed to the console.
  bool quiet = false;
  // When set, debug lines are not printed (errors and warnings still are).
  bool quietDebug = false;

 private:
  std::vector<Sink> listeners_;
};

}  // namespace eng
