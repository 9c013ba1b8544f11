/*
 * Turns timed text lines into queued actions and plays them against the engine. Parsing checks
 * times, action names and argument counts against a shared table, so a script with such a mistake
 * is refused before anything runs; object names and argument values are looked at only when their
 * line comes due. Each advance runs the due lines in order until one hands back a condition, then
 * polls it on later calls and moves the remaining lines back by the time it took. The table has to
 * be filled before a script is parsed.
 */
#include "app/script.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/options.h"
#include "device/safe_files.h"
#include "platform/engine.h"
#include "platform/keymap.h"
#include "platform/number_text.h"
#include "platform/packages.h"
#include "platform/ui.h"

namespace app {

using eng::Engine;

namespace {

// Words a limit for an error message: a whole value prints without a fraction, so 16.0 gives "16".
// The 1e15 bound keeps the cast to long long well in range.
std::string text(double v) {
  if (v == std::floor(v) && std::abs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char buf[32];
  return std::string(buf, eng::shortestText(buf, buf + sizeof buf, v));
}

}  // namespace

// `out` can already hold the rejected number when an error comes back, so use it only after "".
// With limits -16 and 16, "20" parses, fails the range test and is quoted in the message.
std::string readNumberArg(const std::string& t, double least, double most, const std::string& what, double& out) {
  if (readDecimal(t.c_str(), out) && out >= least && out <= most) return "";
  return what + " takes a number from " + text(least) + " to " + text(most) + ", not \"" + t + "\"";
}

namespace {

eng::GameObject* named(Engine& e, const std::string& n) { return e.find(n); }

// On failure `out` is null and the result carries an error, so callers test the error before they
// touch the object.
ActionResult needObject(Engine& e, const std::string& n, eng::GameObject*& out) {
  out = named(e, n);
  if (!out) return {"no active object named \"" + n + "\""};
  return {};
}

// The two numbers in each entry are the least and most arguments. Script::parse enforces them,
// which is why the actions index l.args without checking its size; lowering a minimum means adding
// a check in the action.
bool registerBuiltins() {
  auto& a = scriptActions();
  a["press"] = {1, 1, [](Engine& e, const ScriptLine& l) -> ActionResult {
                  eng::GameObject* o;
                  if (auto r = needObject(e, l.args[0], o); !r.error.empty()) return r;
                  if (!o->getComponent<eng::Button>()) return {"\"" + l.args[0] + "\" is not a button"};
                  e.ui->press(*o);
                  return {};
                }};
  // Unlike press, a missing object is no error here, so a button that has disappeared since it was
  // pressed does not fail the run.
  a["release"] = {1, 1, [](Engine& e, const ScriptLine& l) -> ActionResult {
                    eng::GameObject* o = named(e, l.args[0]);
                    if (o) e.ui->release(*o);
                    return {};
                  }};
  a["click"] = {1, 1, [](Engine& e, const ScriptLine& l) -> ActionResult {
                  eng::GameObject* o;
                  if (auto r = needObject(e, l.args[0], o); !r.error.empty()) return r;
                  if (!o->getComponent<eng::Button>()) return {"\"" + l.args[0] + "\" is not a button"};
                  e.ui->click(*o);  // an inactive or non-interactable button ignores it
                  return {};
                }};
  a["slider"] = {2, 2, [](Engine& e, const ScriptLine& l) -> ActionResult {
                   eng::GameObject* o;
                   if (auto r = needObject(e, l.args[0], o); !r.error.empty()) return r;
                   auto* s = o->getComponent<eng::Slider>();
                   if (!s) return {"\"" + l.args[0] + "\" is not a slider"};
                   double v = 0;
                   // The limits are sorted first, so a slider that runs from 10 down to 0 still
                   // accepts 0 to 10.
                   const std::string bad = readNumberArg(l.args[1], std::min(s->minValue, s->maxValue),
                                                         std::max(s->minValue, s->maxValue), "slider \"" + l.args[0] + "\"", v);
                   if (!bad.empty()) return {bad};
                   s->setValue(static_cast<float>(v));
                   return {};
                 }};
  a["key"] = {2, 3, [](Engine& e, const ScriptLine& l) -> ActionResult {
                if (l.args[0] != "down" && l.args[0] != "up") return {"key takes down or up, then a key name"};
                std::string name = l.args[1];
                if (l.args.size() == 3) name += " " + l.args[2];  // "right shift"
                const eng::Key k = eng::keyFromName(name);
                if (k == eng::Key::None) return {"unknown key \"" + name + "\""};
                e.input.setKey(k, l.args[0] == "down");
                return {};
              }};
  a["tilt"] = {3, 3, [](Engine& e, const ScriptLine& l) -> ActionResult {
                 double g[3];
                 // All three values are read before any is applied, so a bad third one leaves the
                 // input untouched.
                 for (int i = 0; i < 3; ++i)
                   if (auto bad = readNumberArg(l.args[i], -kMaxScriptTilt, kMaxScriptTilt, "tilt (x y z, in g)", g[i]); !bad.empty())
                     return {bad};
                 e.input.setAcceleration({static_cast<float>(g[0]), static_cast<float>(g[1]), static_cast<float>(g[2])});
                 return {};
               }};
  a["mouse"] = {3, 3, [](Engine& e, const ScriptLine& l) -> ActionResult {
                  double d[3];
                  for (int i = 0; i < 3; ++i)
                    if (auto bad = readNumberArg(l.args[i], -kMaxScriptMouse, kMaxScriptMouse, "mouse (dx dy wheel)", d[i]); !bad.empty())
                      return {bad};
                  e.input.addMouseDelta(static_cast<float>(d[0]), static_cast<float>(d[1]));
                  e.input.addScroll(static_cast<float>(d[2]));
                  return {};
                }};
  // Drives with the keys towards a marker as a player does from the minimap: only the
  // marker's direction from the vehicle's nose is used. A tracked vehicle turns on the
  // spot until the marker is roughly ahead; wheels roll while they steer. Ends when the
  // label reads the text (or, without one, when the marker is gone or play stops for a
  // dialog), letting go of the keys.
  a["steer-to"] = {1, 64, [](Engine& e, const ScriptLine& l) -> ActionResult {
                     if (!e.find(l.args[0])) return {"no active object named \"" + l.args[0] + "\""};
                     const std::string marker = l.args[0];
                     const std::string label = l.args.size() > 1 ? l.args[1] : "";
                     std::string want;
                     // The script line was split at whitespace, so the wanted text is joined again
                     // with single spaces: "Dig", "here" becomes "Dig here". A label with a line
                     // break or double space in it cannot match.
                     for (size_t i = 2; i < l.args.size(); ++i) want += (i > 2 ? " " : "") + l.args[i];
                     ActionResult r;
                     // The closure is kept by Script and called on later frames, so it holds
                     // copies of the strings; the engine is held by reference and must outlive it.
                     r.waitUntil = [&e, marker, label, want] {
                       auto keys = [&e](bool fwd, bool left, bool right) {
                         e.input.setKey(eng::keyFor(eng::KeyAction::DriveForward), fwd);
                         e.input.setKey(eng::keyFor(eng::KeyAction::SteerLeft), left);
                         e.input.setKey(eng::keyFor(eng::KeyAction::SteerRight), right);
                       };
                       eng::GameObject* t = e.find(marker);
                       // These two conditions end the drive with or without a label; the label
                       // text is a further way to end it.
                       bool done = !t || e.time.timeScale() == 0;
                       if (!label.empty()) {
                         eng::GameObject* o = e.find(label);
                         auto* text = o ? o->getComponent<eng::Text>() : nullptr;
                         done = done || (text && text->text() == want);
                       }
                       auto* v = e.findObjectOfType<eng::VehicleController>();
                       // With no vehicle the keys are let go but the wait goes on, until one
                       // appears, another condition ends it or the timeout passes.
                       if (done || !v) {
                         keys(false, false, false);
                         return done;
                       }
                       eng::Vec3 to = t->position() - v->gameObject().position();
                       // Into the vehicle's own frame, where +z is ahead and +x is right: an
                       // offset of (1, 0, 1) gives a bearing of 45 degrees, (-1, 0, 0) gives -90.
                       to = glm::inverse(v->gameObject().rotation()) * to;
                       const float bearing = glm::degrees(std::atan2(to.x, to.z));  // positive: to the right
                       // Line up on the marker from afar and keep the line for the last metres:
                       // close in, it swings across the view with every metre.
                       const float dead = glm::length(glm::vec2(to.x, to.z)) < 4 ? 20.0f : 3.0f;
                       const bool pivot = v->kind == eng::DriveKind::Tracked && std::abs(bearing) > 20;
                       // For a tracked vehicle far from the marker, a bearing of 45 turns right on
                       // the spot, 10 drives forward while turning right, and 2 drives straight
                       // on.
                       keys(!pivot, bearing < -dead, bearing > dead);
                       return false;
                     };
                     r.timeout = 120;
                     return r;
                   }};
  a["quit"] = {0, 0, [](Engine& e, const ScriptLine&) -> ActionResult {
                 e.quit();
                 return {};
               }};
  return true;
}

}  // namespace

// A function-local static is built on first use, so registration during static initialisation
// works in whatever order the source files are initialised.
std::map<std::string, ActionSpec>& scriptActions() {
  static std::map<std::string, ActionSpec> m;
  static const bool builtins = (m.size(), true);
  (void)builtins;
  return m;
}

static const bool kBuiltins = registerBuiltins();

bool Script::load(const std::string& file, std::string& error) {
  std::string text, why;
  switch (dev::readRegularFile(file, kMaxScriptBytes, text, why)) {
    case dev::ReadStatus::Missing: error = file + ": cannot open the script: it does not exist"; return false;
    case dev::ReadStatus::Refused: error = file + ": cannot open the script: it " + why; return false;
    case dev::ReadStatus::Ok: break;
  }
  return parse(text, file, error);
}

// Lines are appended to lines_, so give each text a fresh Script. Blank and comment lines still
// count towards the line number in messages.
bool Script::parse(const std::string& text, const std::string& name, std::string& error) {
  name_ = name;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  double last = 0;
  while (std::getline(in, line)) {
    ++n;
    const size_t hash = line.find('#');
    // There is no quoting: a # cuts the line even inside an argument.
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream ls(line);
    std::string at;
    if (!(ls >> at)) continue;
    ScriptLine l;
    l.number = n;
    // As long as the longest run the options allow: a later line would never come.
    if (!readDecimal(at.c_str(), l.at) || l.at < 0 || l.at > kMaxSeconds) {
      error = name + ":" + std::to_string(n) + ": expected a time in seconds from 0 to " +
              std::to_string(static_cast<long>(kMaxSeconds)) + ", found \"" + at + "\"";
      return false;
    }
    // Equal times are allowed and run in file order. The rising order lets advance stop at the
    // first line that is not yet due.
    if (l.at < last) {
      error = name + ":" + std::to_string(n) + ": times must not go back (" + at + " after " + std::to_string(last) + ")";
      return false;
    }
    last = l.at;
    if (!(ls >> l.action)) {
      error = name + ":" + std::to_string(n) + ": expected an action after the time";
      return false;
    }
    std::string arg;
    while (ls >> arg) l.args.push_back(arg);
    auto it = scriptActions().find(l.action);
    if (it == scriptActions().end()) {
      std::string known;
      for (auto& [k, v] : scriptActions()) known += (known.empty() ? "" : ", ") + k;
      error = name + ":" + std::to_string(n) + ": unknown action \"" + l.action + "\" (actions: " + known + ")";
      return false;
    }
    const int argc = static_cast<int>(l.args.size());
    if (argc < it->second.minArgs || argc > it->second.maxArgs) {
      error = name + ":" + std::to_string(n) + ": " + l.action + " takes " + std::to_string(it->second.minArgs) +
              (it->second.maxArgs != it->second.minArgs ? " to " + std::to_string(it->second.maxArgs) : "") + " arguments";
      return false;
    }
    lines_.push_back(std::move(l));
  }
  return true;
}

bool Script::advance(Engine& e, std::string& error) {
  const double now = e.time.unscaledTime();
  if (waiting_) {
    // The condition is called on every frame of the wait, which is what keeps steer-to steering.
    // Running out of time is not an error; the script simply goes on.
    if (!waiting_() && now < waitDeadline_) return true;
    waiting_ = nullptr;
    // A line at 5 whose wait ends at 12 sets the shift to 7, so a line at 6 comes due at 13. The
    // shift is replaced, not added to, because `now` already contains earlier waits.
    shift_ = now - waitLineAt_;  // later lines keep their spacing after the wait
  }
  while (next_ < lines_.size() && !waiting_) {
    const ScriptLine& l = lines_[next_];
    const double due = l.at + shift_;
    // The small tolerance keeps a line from slipping a frame when summed frame times land just
    // under its due time.
    if (due > now + 1e-9) break;
    // Moved on before the action runs, so no line runs twice, even one that fails or starts a
    // wait.
    ++next_;
    if (l.action == "quit") quit_ = true;
    ActionResult r = scriptActions().at(l.action).run(e, l);
    if (!r.error.empty()) {
      error = name_ + ":" + std::to_string(l.number) + ": " + l.action + ": " + r.error;
      return false;
    }
    if (r.waitUntil) {
      // Setting this also ends the loop, so lines due at the same moment are held back too.
      waiting_ = std::move(r.waitUntil);
      waitDeadline_ = now + r.timeout;
      waitLineAt_ = l.at;
    }
  }
  return true;
}

}  // namespace app
