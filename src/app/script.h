#pragma once
// Timed input scripts for headless and window runs: one action a line,
// "<seconds> <action> <args>", seconds of unscaled time since start.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace app {

struct ScriptLine {
  int number = 0;
  double at = 0;
  std::string action;
  std::vector<std::string> args;
};

// An action runs once; it may return a condition that holds back the next line
// until it is true (or `timeout` seconds passed), such as driving to a place.
struct ActionResult {
  std::string error;                 // non-empty: the run fails with this message
  std::function<bool()> waitUntil = {};  // optional
  double timeout = 60;
};
using ActionFn = std::function<ActionResult(eng::Engine&, const ScriptLine&)>;

struct ActionSpec {
  int minArgs = 0, maxArgs = 0;
  ActionFn run;
};
std::map<std::string, ActionSpec>& scriptActions();

// A number an action is given, read the way the options are read: finite, within
// least..most. "" when it is one, else what `what` takes.
std::string readNumberArg(const std::string& text, double least, double most, const std::string& what, double& out);

// The largest tilt a script may give, in g, and the largest mouse move or wheel turn.
inline constexpr double kMaxScriptTilt = 16, kMaxScriptMouse = 100000;

// Scripts are a few hundred lines; anything far larger is not one.
inline constexpr size_t kMaxScriptBytes = 1u << 20;

class Script {
 public:
  // Parses the file; on failure returns false with a message naming the line.
  bool load(const std::string& file, std::string& error);
  bool parse(const std::string& text, const std::string& name, std::string& error);
  // Runs every line that is due. Returns false (with `error`) when an action fails.
  bool advance(eng::Engine& e, std::string& error);
  bool finished() const { return next_ >= lines_.size() && !waiting_; }
  bool quitRequested() const { return quit_; }

 private:
  std::vector<ScriptLine> lines_;
  std::string name_;
  size_t next_ = 0;
  std::function<bool()> waiting_;
  double waitDeadline_ = 0;
  double shift_ = 0;  // time spent waiting moves the later lines back
  double waitLineAt_ = 0;
  bool quit_ = false;
};

}  // namespace app
