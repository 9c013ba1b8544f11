/*
 * Answers the game's requests to the machine with what a Linux desktop offers: /proc files, the
 * interface list, xdg-open and files in the data folder. Text coming from the game is checked or
 * reduced before it reaches a process or a path, and is made printable before it is logged. The
 * per-frame tick drives the rest: it supplies the clock that ages the cached network state,
 * advances the location service and collects ended child processes. Analytics depend on that
 * network state, and native answers wait in a queue until they are taken.
 */
#include "device/desktop_services.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "device/country.h"
#include "device/safe_files.h"

// POSIX leaves this declaration to the program; it is passed on so that the opener inherits the
// game's environment.
extern char** environ;

namespace dev {

namespace fs = std::filesystem;

// ---- pure helpers ------------------------------------------------------------------

std::vector<std::string> defaultRouteInterfaces(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (header) {  // "Iface Destination Gateway Flags RefCnt Use Metric Mask ..."
      header = false;
      continue;
    }
    std::istringstream f(line);
    std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
    // A line with fewer than eight fields is skipped.
    if (!(f >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
    const unsigned long fl = std::strtoul(flags.c_str(), nullptr, 16);
    const bool up = fl & 0x1;  // RTF_UP
    // The fields are hexadecimal. "wlan0 00000000 0102A8C0 0003 0 0 600 00000000" has bit 1 set in
    // its flags and zero destination and mask, so wlan0 is added. The mask must be tested too:
    // destination 0 with a non-zero mask covers only part of the address space.
    if (up && std::strtoul(dest.c_str(), nullptr, 16) == 0 && std::strtoul(mask.c_str(), nullptr, 16) == 0)
      out.push_back(iface);
  }
  return out;
}

bool isCarrierInterface(std::string_view n) {
  return n.rfind("wwan", 0) == 0 || n.rfind("ppp", 0) == 0 || n.rfind("rmnet", 0) == 0 || n.rfind("ccmni", 0) == 0;
}

bool urlAllowed(std::string_view url) {
  if (url.empty() || url.size() > 4096) return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  const size_t sep = url.find("://");
  if (sep == std::string_view::npos || sep + 3 >= url.size()) return false;
  std::string scheme(url.substr(0, sep));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https" || scheme == "market";
}

std::string sanitizeFileName(std::string_view name) {
  std::string s;
  s.reserve(name.size());
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) continue;
    s.push_back(c);
  }
  // Runs after the separators are gone, because dropping them can join dots: "../../x.png" becomes
  // "....x.png", then "..x.png", then "x.png". The search restarts after each removal for the same
  // reason. A lone "." can remain, as from "...", and is cleared below.
  for (size_t p; (p = s.find("..")) != std::string::npos;) s.erase(p, 2);
  if (s == ".") s.clear();
  return s;
}

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string valueOf(const std::string& text, std::string_view key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The key is matched as a prefix and the first such line with a colon wins; "MemTotal:
    // 16314820 kB" gives "16314820 kB".
    if (line.rfind(key, 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    size_t b = colon + 1;
    while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b]))) ++b;
    size_t e = line.size();
    while (e > b && std::isspace(static_cast<unsigned char>(line[e - 1]))) --e;
    return line.substr(b, e - b);
  }
  return {};
}

bool usableInterface(const std::string& name) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool ok = false;
  // The list can hold several entries for one name, one per address, so one good entry is enough.
  // A name not found counts as unusable.
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name || name != a->ifa_name) continue;
    const unsigned f = a->ifa_flags;
    // Up with a carrier (IFF_RUNNING); a loopback default route reaches nothing.
    if ((f & IFF_UP) && (f & IFF_RUNNING) && !(f & IFF_LOOPBACK)) ok = true;
  }
  freeifaddrs(list);
  return ok;
}

std::string printable(std::string_view s) {
  // Cut to 200 bytes, with control characters replaced, so that outside text cannot break up or
  // flood the log.
  std::string out(s.substr(0, 200));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace

// ---- DesktopServices ---------------------------------------------------------------------

DesktopServices::DesktopServices(Config c) : config_(std::move(c)) {
  location_.configure(config_.location);
  // Set here as a default, so that a test can replace it after construction.
  interfaceUsable = usableInterface;
  const std::string cpu = readFile("/proc/cpuinfo");
  base_.processorType = valueOf(cpu, "model name");
  if (base_.processorType.empty()) base_.processorType = valueOf(cpu, "Hardware");
  if (base_.processorType.empty()) base_.processorType = "Unknown CPU";
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  base_.processorCount = n > 0 ? static_cast<int>(n) : 1;
  const std::string mem = valueOf(readFile("/proc/meminfo"), "MemTotal");  // "16314820 kB"
  // kB to MB, rounded down: 16314820 / 1024 gives 15932. An unreadable file gives an empty text
  // and so 0.
  base_.systemMemoryMB = static_cast<int>(std::strtoll(mem.c_str(), nullptr, 10) / 1024);
  base_.graphicsDeviceName = "Unknown GPU";
  base_.qualityLevels = {"Low", "Medium", "High"};
  base_.qualityLevel = 2;
}

DesktopServices::~DesktopServices() { reapChildren(); }

void DesktopServices::report(std::string_view line) {
  if (logLine)
    logLine(line);
  else
    std::fprintf(stderr, "excavator: %.*s\n", static_cast<int>(line.size()), line.data());
}

bool DesktopServices::openUrl(std::string_view url) {
  // The check comes before the hook, so a replaced launch also sees allowed addresses only.
  if (!urlAllowed(url)) {
    report("refused to open \"" + printable(url) + "\": only http, https and market links are opened");
    return false;
  }
  const std::string u(url);
  return launch ? launch(u) : spawnOpener(u);
}

bool DesktopServices::spawnOpener(const std::string& url) {
  // argv, not a command line: the address never meets a shell.
  std::string prog = "xdg-open";
  // The argument array needs writable characters, hence the local copies.
  std::string arg = url;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (rc != 0) {
    report("could not start xdg-open for \"" + printable(url) + "\"");
    return false;
  }
  // True means only that the opener was started. Its id is kept so that it can be reaped later;
  // otherwise it would stay a zombie after it exits.
  children_.push_back(pid);
  return true;
}

void DesktopServices::reapChildren() {
  for (size_t i = 0; i < children_.size();) {
    int status = 0;
    // WNOHANG returns 0 for a child still running, so neither a frame nor the destructor waits for
    // it. On an error there is nothing left to wait for, and the entry is dropped too.
    const pid_t r = waitpid(children_[i], &status, WNOHANG);
    if (r == children_[i] || r < 0) {
      // The last entry fills the gap, and i stays put so that the moved entry is checked next.
      children_[i] = children_.back();
      children_.pop_back();
    } else {
      ++i;
    }
  }
}

Reachability DesktopServices::reachability() {
  // The routing table changes rarely; read it at most once a second.
  if (reachCheckedAt_ >= 0 && now_ - reachCheckedAt_ < 1.0) return reach_;
  reachCheckedAt_ = now_;
  reach_ = Reachability::NotReachable;
  for (const std::string& iface : defaultRouteInterfaces(readFile(routeFile))) {
    if (!interfaceUsable || !interfaceUsable(iface)) continue;
    if (isCarrierInterface(iface)) {
      reach_ = Reachability::ViaCarrierData;
      continue;  // a local-area route, if there is one too, is preferred
    }
    reach_ = Reachability::ViaLocalArea;
    break;
  }
  return reach_;
}

SystemInfo DesktopServices::systemInfo() {
  SystemInfo info = base_;
  // Runs on a copy, so what the hook fills in never changes the stored base values.
  if (fillGraphics) fillGraphics(info);
  return info;
}

std::string DesktopServices::captureScreenshot(std::string_view fileName, int factor) {
  const std::string name = sanitizeFileName(fileName);
  if (name.empty()) {
    report("screenshot refused: \"" + printable(fileName) + "\" is not a usable file name");
    return {};
  }
  const fs::path dir = fs::path(config_.dataDir) / "screenshots";
  // Checked before the folder is created or used, so that captures are not written through a link
  // to some other place.
  if (isLink(dir.string())) {
    report("screenshot refused: " + dir.string() + " is a symbolic link the game did not make");
    return {};
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    report("screenshot: cannot create " + dir.string() + ": " + ec.message());
    return {};
  }
  const std::string path = (dir / name).string();
  if (!capture) {
    report("screenshot: no window to capture (" + path + ")");
    return {};
  }
  // The hook takes the next drawn frame, so the file may not exist yet when the path is returned.
  capture(path, factor < 1 ? 1 : factor);
  return path;
}

bool appendAnalyticsLine(const std::string& dataDir, std::string_view name, const AnalyticsTable& table,
                         std::string& why) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  nlohmann::json j;
  j["time"] = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  j["event"] = std::string(name);
  if (!table.empty()) {
    nlohmann::json t = nlohmann::json::object();
    // If a key occurs twice, its last value is kept.
    for (auto& [k, v] : table) t[k] = v;
    j["table"] = std::move(t);
  }
  const std::string file = (fs::path(dataDir) / "analytics.jsonl").string();
  // Two generations at most: the file in use and the one before it.
  struct stat st {};
  // Renaming replaces an older ".1" file, which keeps the count at two. The append below then
  // creates a new file.
  if (::lstat(file.c_str(), &st) == 0 && static_cast<unsigned long long>(st.st_size) >= kAnalyticsFileBytes)
    ::rename(file.c_str(), (file + ".1").c_str());
  // Compact output keeps each event on one line. The replace handler substitutes invalid UTF-8,
  // which would otherwise make dump throw.
  if (appendToFile(file, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", 0600, why))
    return true;
  why = "cannot append to " + file + ": it " + why;
  return false;
}

void DesktopServices::analyticsEvent(std::string_view name, const AnalyticsTable& table) {
  // Never queued: an event recorded while offline is dropped here too.
  if (reachability() == Reachability::NotReachable) return;
  std::string why;
  if (!appendAnalyticsLine(config_.dataDir, name, table, why)) report("analytics: " + why);
}

void DesktopServices::nativeCall(std::string_view className, std::string_view method, const std::vector<std::string>& args) {
  if (method != "getCountry" || args.size() != 3) {
    report("native call " + printable(className) + "." + printable(method) + " is not available on the desktop");
    return;
  }
  std::string country;
  const auto lat = parseCoordinate(args[1]), lon = parseCoordinate(args[2]);
  // The arguments are the receiving object's name, latitude and longitude. Text that does not
  // parse, or a position in no listed country, falls back to the locale; the answer is queued even
  // if that is empty too.
  if (lat && lon) country = countryAt(*lat, *lon);
  if (country.empty()) country = localeTerritory();
  pending_.push_back({args[0], "CallTermsAndCondition", country});
}

std::vector<NativeMessage> DesktopServices::takeNativeMessages() {
  std::vector<NativeMessage> out;
  // The swap empties the queue, so each message is handed out once.
  out.swap(pending_);
  return out;
}

void DesktopServices::tick(double unscaledTime) {
  // Reachability measures the age of its answer against this time, so without ticks the first
  // answer would stay.
  now_ = unscaledTime;
  location_.tick(unscaledTime);
  if (!children_.empty()) reapChildren();
}

}  // namespace dev
