// Playing in the browser: the page's canvas through WebGL2, sound through WebAudio,
// frames from the browser's animation-frame callback. The page (index.html and
// web_library.js) feeds in touches, the motion sensor, the canvas size and the
// page's visibility.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <memory>
#include <vector>

#include "app/run.h"
#include "app/window_run.h"
#include "device/motion.h"
#include "game/core/GameManager.h"
#include "platform/engine.h"
#include "platform/jobs.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "render/frame_scale.h"
#include "web/web_services.h"

extern "C" {
void exc_web_started();              // the page installs its listeners and shows the canvas
void exc_web_frame_done(int frames); // test hook and the first-frame mark
void exc_web_stopped(int code);
void exc_web_start_step(const char* what, double ms);  // the loading screen's line, the bench's record
}

namespace {

app::WindowRun* gRun = nullptr;
bool gHaveMotion = false;
dev::Acceleration gMotion;
int gTargetRate = 0;
int gEvery = 1;  // animation frames per game frame
render::FrameScale gScale;
double gLastFrameMs = 0;
float gPinnedScale = 0;  // the page's ?scale=, for measuring; 0 follows the frames
bool gContextLost = false;  // between the canvas's webglcontextlost and webglcontextrestored
// The sound device opens after the first tap or key: the browser plays nothing before one,
// and opening it (an AudioContext) is a long moment a phone's start need not wait for.
bool gSoundWanted = false, gSoundOpen = false;

struct Touch {
  int id, phase;
  float x, y;
};
std::vector<Touch> gTouches;

eng::Engine* engine() { return gRun && gRun->session ? &gRun->session->engine() : nullptr; }

void applyPageInput() {
  eng::Engine* e = engine();
  if (!e) return;
  for (const Touch& t : gTouches) e->ui->pointer(t.id, {t.x, t.y}, t.phase);
  gTouches.clear();
  // The sensor, once it has spoken, stands in for the keyboard's tilt stand-in.
  if (gHaveMotion) e->input.setAcceleration({gMotion.x, gMotion.y, gMotion.z});
}

// The world's scale follows the frames: late ones (a slow phone, a big screen) draw it
// smaller under the full-size UI, early ones larger again, between the floor the
// canvas's size sets (exc_web_resize) and the canvas's own size.
void followFrames(double startMs) {
  const double now = emscripten_get_now();
  const double interval = gLastFrameMs > 0 ? startMs - gLastFrameMs : 0;
  gLastFrameMs = startMs;
  const float followed = gScale.frame(interval, now - startMs, 1000.0 / 60.0 * gEvery);
  gRun->renderer.sceneScale = gPinnedScale > 0 ? gPinnedScale : followed;
}

void frame() {
  if (gContextLost) return;  // nothing to draw into: the level waits in its pause menu
  const double startMs = emscripten_get_now();
  if (!gRun->frame()) {
    const int code = gRun->finish();
    emscripten_cancel_main_loop();
    exc_web_stopped(code);
    return;
  }
  // Pace by animation frames: every frame at 60 per second, every second one at 30.
  const int rate = gRun->session->engine().time.targetFrameRate;
  if (rate != gTargetRate) {
    gTargetRate = rate;
    const int every = rate > 0 && rate < 60 ? (60 + rate / 2) / rate : 1;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, every);
    gEvery = every;
  }
  followFrames(startMs);
  exc_web_frame_done(static_cast<int>(gRun->frames));
  if (gSoundWanted && !gSoundOpen) {
    gSoundOpen = true;
    gRun->audio.init(gRun->session->engine().log);
    return;  // its clips come in the frames after
  }
  // Work the first frame did not wait for (the sounds): one job a frame.
  eng::runPendingJob();
}

// The start-up, cut into steps that each end with a return to the browser, so that no
// task is long, the page stays responsive and the loading screen keeps moving: the
// session's settings, each queued job (fonts, textures, the first scene), the window and
// renderer, then the frames. Steps run back to back (no waiting for an animation frame)
// while a task's share is left.
struct StartUp {
  app::Options options;
  std::unique_ptr<dev::Services> services;
  int stage = 0;  // 0 the run (its renderer's jobs queued), 1 load, 2 jobs, 3 window, 4 renderer, 5 programs, 6 the session's start
  int program = 0;
};
StartUp* gStart = nullptr;

// The run, which lives as long as the page (the browser calls back into it every frame), and its services.
void makeRun() {
  gRun = new app::WindowRun;
  gRun->selfPaced = false;
  gRun->soundAtFirstFrame = false;
  auto services = std::make_unique<web::WebServices>(gStart->options.dataDir.empty() ? std::string("/save") : gStart->options.dataDir);
  services->fillGraphics = [](dev::SystemInfo& info) {
    info.graphicsDeviceName = gRun->renderer.glRenderer;
    info.screenWidth = gRun->window.width();
    info.screenHeight = gRun->window.height();
    info.refreshRate = 60;
  };
  services->capture = [](const std::string& path, int factor) { gRun->requestCapture(path, factor); };
  services->positionAllowed = [] {
    eng::Engine* e = engine();
    return e && e->settings.get("UsePosition", 0) == 1;
  };
  gStart->services = std::move(services);
}
constexpr double kStartTaskMs = 4;

// A start that failed: the page's onExit says so (no context, a scene that cannot load).
void stopStarting(int code) {
  emscripten_cancel_main_loop();
  delete gStart;
  gStart = nullptr;
  emscripten_force_exit(code);
}

void frameOrStartStep(void*) {
  if (!gStart) return frame();
  const double taskStart = emscripten_get_now();
  do {
    const double t0 = emscripten_get_now();
    const char* what = "";
    switch (gStart->stage) {
      case 0:
        makeRun();
        what = "run";
        break;
      case 1:
        gRun->load(gStart->options, std::move(gStart->services));
        // A write to /save is stored for good only once the page has copied it to IndexedDB.
        if (gRun->session) gRun->session->engine().settings.keepChangesUntilStored = true;
        what = "settings";
        break;
      case 2:
        if (eng::runPendingJob(&what)) --gStart->stage;  // the next job, until none waits
        break;
      case 3:
        if (!gRun->openWindow()) return stopStarting(gRun->exitCode);
        what = "window";
        break;
      case 4:
        if (!gRun->startRenderer()) return stopStarting(gRun->exitCode);
        what = "renderer";
        break;
      case 5:
        // One program a step (a failed one is tried again by the frame that needs it, which says why).
        if (gRun->renderer.buildProgramAhead(gStart->program++)) --gStart->stage, what = "program";
        break;
      default:
        if (!gRun->start()) return stopStarting(gRun->exitCode);
        gRun->afterPoll = applyPageInput;
        delete gStart;
        gStart = nullptr;
        exc_web_start_step("session", emscripten_get_now() - t0);
        exc_web_started();
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
        return;  // the first frame in the next animation frame
    }
    ++gStart->stage;
    if (*what) exc_web_start_step(what, emscripten_get_now() - t0);
  } while (emscripten_get_now() - taskStart < kStartTaskMs);
}

}  // namespace

namespace app {

int runWindowMain(const Options& opts) {
  gStart = new StartUp{opts};
  // The start-up's steps as fast as the browser hands out tasks, then animation frames.
  emscripten_set_main_loop_arg(frameOrStartStep, nullptr, 0, false);
  emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
  emscripten_exit_with_live_runtime();
  return 0;
}

}  // namespace app

// ---- called by the page ----
extern "C" {

EMSCRIPTEN_KEEPALIVE void exc_web_resize(int width, int height) {
  if (!gRun || width <= 0 || height <= 0) return;
  emscripten_set_canvas_element_size("#canvas", width, height);
  gRun->window.resizedOutside(width, height);
  // The world's floor: about three quarters of a pixel per CSS pixel (asked here, not
  // each frame: the page's layout is not free to read).
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const float perCss = cssW > 0 ? static_cast<float>(width / cssW) : 1.0f;
  gScale.setLimits({std::clamp(0.75f / perCss, 0.35f, 1.0f), 1.0f});
}

// The page saw a tap or key: sound may play now.
EMSCRIPTEN_KEEPALIVE void exc_web_sound_allowed() { gSoundWanted = true; }

// Key hints in texts: off in the browser until the page has seen a key.
EMSCRIPTEN_KEEPALIVE void exc_web_key_hints(int shown) {
  if (eng::Engine* e = engine()) e->ui->keyHints = shown != 0;
}

// The text an object ("Name" or "Name/Child") shows now, key hints left out while they are off.
EMSCRIPTEN_KEEPALIVE const char* exc_web_text(const char* name) {
  static std::string shown;
  shown.clear();
  eng::Engine* e = engine();
  eng::Engine::FindCache cache;
  eng::GameObject* o = e ? e->findPath(name, cache) : nullptr;
  if (const eng::Text* t = o ? o->getComponent<eng::Text>() : nullptr)
    for (const eng::TextRun& r : t->runs()) shown += r.text;
  return shown.c_str();
}

// The screen's safe area (notch, rounded corners) as insets in canvas pixels.
EMSCRIPTEN_KEEPALIVE void exc_web_safe_area(float left, float top, float right, float bottom) {
  eng::Engine* e = engine();
  if (!e) return;
  const auto clean = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
  e->ui->insets = {clean(left), clean(top), clean(right), clean(bottom)};
}

// phase 0 down, 1 move, 2 up; canvas pixels. Touch ids start at 1 (0 is the mouse).
EMSCRIPTEN_KEEPALIVE void exc_web_touch(int id, int phase, float x, float y) { gTouches.push_back({id, phase, x, y}); }

EMSCRIPTEN_KEEPALIVE void exc_web_motion(double ax, double ay, double az, int screenAngle) {
  gMotion = dev::accelerationFromMotion(ax, ay, az, screenAngle);
  gHaveMotion = true;
}

// Whether a tap at this canvas position lands on the tilt-steering choice (the page
// then asks for motion permission inside the same gesture, as iOS demands).
EMSCRIPTEN_KEEPALIVE int exc_web_is_tilt_choice(float x, float y) {
  eng::Engine* e = engine();
  if (!e) return 0;
  for (eng::GameObject* o = e->ui->hit({x, y}); o; o = o->parent())
    if (o->name() == "TiltButton") return 1;
  return 0;
}

// No motion sensor (or no permission): back to button steering where tilt was chosen.
EMSCRIPTEN_KEEPALIVE void exc_web_no_motion() {
  eng::Engine* e = engine();
  if (!e || game::GameManager::Instance().controlNumber != 2) return;
  // Not while a dialog or the pause menu holds the game: choosing closes dialogs.
  if (e->time.timeScale() > 0 && e->find("GameManager")) e->sendMessage("GameManager", "manual");
}

// The page was hidden: pause a running level through its own pause button.
EMSCRIPTEN_KEEPALIVE void exc_web_hidden() {
  eng::Engine* e = engine();
  if (!e) return;
  e->settings.flush();
  if (e->time.timeScale() <= 0) return;  // already paused or in a dialog
  if (eng::GameObject* b = e->find("PauseButton")) e->ui->click(*b);
}

// The device's back key or gesture: what Escape does on the desktop (pauses a level or
// closes its window, leaves level select). Pressed and released between two frames,
// which the input still sees as one press.
EMSCRIPTEN_KEEPALIVE void exc_web_back() {
  eng::Engine* e = engine();
  if (!e) return;
  e->input.setKey(eng::Key::Escape, true);
  e->input.setKey(eng::Key::Escape, false);
}

// The page's side of saving: before copying /save to IndexedDB it asks how far the
// changes in the settings file go (a change made since is not in that copy), and says
// when that copy is stored.
EMSCRIPTEN_KEEPALIVE unsigned exc_web_settings_serial() {
  eng::Engine* e = engine();
  return e ? e->settings.changeSerial() : 0;
}

EMSCRIPTEN_KEEPALIVE void exc_web_settings_stored(unsigned serial) {
  if (eng::Engine* e = engine()) e->settings.storedUpTo(serial);
}

// The page put what IndexedDB holds now (another tab's save) into /save/settings.json:
// take it in, and write back what this tab holds beyond it, to be stored next.
EMSCRIPTEN_KEEPALIVE void exc_web_settings_reload() {
  eng::Engine* e = engine();
  if (!e) return;
  e->settings.reload();
  if (e->settings.aheadOfFile()) {
    e->settings.saveAgain();
    e->settings.flush();
  }
}

// The WebGL context was lost (an app switch, a GPU reset): a running level pauses and
// frames stop until the browser gives the context back.
EMSCRIPTEN_KEEPALIVE void exc_web_context_lost() {
  gContextLost = true;
  exc_web_hidden();
}

// The context is back, empty: the renderer makes its GL objects again. 0 when it cannot.
EMSCRIPTEN_KEEPALIVE int exc_web_context_restored() {
  if (!gRun) return 0;
  std::string error;
  if (!gRun->renderer.recreateGpu(error)) {
    std::fprintf(stderr, "excavator: renderer after the graphics context came back: %s\n", error.c_str());
    return 0;
  }
  gContextLost = false;
  gLastFrameMs = 0;  // the frames that were not drawn say nothing of the frame rate
  return 1;
}

// The page is going away: what the QUIT button's way out does (the quit callbacks, a
// flush), once. A page brought back from the browser's cache plays on.
EMSCRIPTEN_KEEPALIVE void exc_web_leaving() {
  if (eng::Engine* e = engine()) e->shutdown();
}

EMSCRIPTEN_KEEPALIVE int exc_web_scene() {
  eng::Engine* e = engine();
  return e ? e->activeSceneIndex() : -1;
}

}  // extern "C"

// ---- what the browser tests read (through Module.ccall) ----
namespace {
std::string gAnswer;
const char* answer(const char* fmt, double a, double b, double c, double d) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
  gAnswer = buf;
  return gAnswer.c_str();
}
}  // namespace

extern "C" {

// The rectangle of a widget drawn on screen (not slid off it), in canvas pixels; "" when none is.
EMSCRIPTEN_KEEPALIVE const char* exc_web_rect(const char* name) {
  eng::Engine* e = engine();
  if (!e) return "";
  bool found = false;
  eng::Rect2 r;
  const std::string_view want(name);
  e->ui->forEachVisible([&](const eng::Ui::Visit& v) {
    const eng::Vec2 screen = e->ui->screenSize;
    const bool onScreen = v.rect.max.x > 0 && v.rect.max.y > 0 && v.rect.min.x < screen.x && v.rect.min.y < screen.y;
    if (!found && v.object->name() == want && v.rect.size().x > 0 && v.rect.size().y > 0 && onScreen) found = true, r = v.rect;
  });
  if (!found) return "";
  return answer("{\"x0\":%.1f,\"y0\":%.1f,\"x1\":%.1f,\"y1\":%.1f}", r.min.x, r.min.y, r.max.x, r.max.y);
}

// Every button and slider drawn on screen (not slid off it): [{"name":..., "x0":...}, ...] in canvas pixels.
EMSCRIPTEN_KEEPALIVE const char* exc_web_widgets() {
  eng::Engine* e = engine();
  gAnswer = "[";
  if (e) {
    e->ui->forEachVisible([&](const eng::Ui::Visit& v) {
      if (!v.object->getComponent<eng::Button>() && !v.object->getComponent<eng::Slider>()) return;
      const eng::Vec2 screen = e->ui->screenSize;
      const bool onScreen = v.rect.max.x > 0 && v.rect.max.y > 0 && v.rect.min.x < screen.x && v.rect.min.y < screen.y;
      if (v.rect.size().x <= 0 || v.rect.size().y <= 0 || !onScreen) return;  // a panel slid away
      if (v.object->name().find_first_of("\"\\") != std::string::npos) return;  // never in the game's scenes
      char buf[200];
      std::snprintf(buf, sizeof buf, "%s{\"name\":\"%.60s\",\"x0\":%.1f,\"y0\":%.1f,\"x1\":%.1f,\"y1\":%.1f}",
                    gAnswer.size() > 1 ? "," : "", v.object->name().c_str(), v.rect.min.x, v.rect.min.y, v.rect.max.x, v.rect.max.y);
      gAnswer += buf;
    });
  }
  gAnswer += "]";
  return gAnswer.c_str();
}

// Where the vehicle the player drives is, and where it faces (degrees about y); "" when none.
EMSCRIPTEN_KEEPALIVE const char* exc_web_player() {
  eng::Engine* e = engine();
  eng::GameObject* o = e ? e->findWithTag("Player") : nullptr;
  if (!o) return "";
  const eng::Vec3 p = o->position(), f = o->forward();
  return answer("{\"x\":%.3f,\"y\":%.3f,\"z\":%.3f,\"yaw\":%.2f}", p.x, p.y, p.z, std::atan2(f.x, f.z) * 57.29577951308232);
}

EMSCRIPTEN_KEEPALIVE int exc_web_setting(const char* key) {
  eng::Engine* e = engine();
  return e ? e->settings.get(key, -1) : -1;
}

// Holds the world's scale (the page's ?scale=, for measuring); 0 or nonsense lets it follow the frames.
EMSCRIPTEN_KEEPALIVE void exc_web_pin_scale(double scale) {
  gPinnedScale = scale >= 0.25 && scale <= 1.0 ? static_cast<float>(scale) : 0.0f;
}

// The world's drawing scale now (1: the canvas's size).
EMSCRIPTEN_KEEPALIVE double exc_web_scene_scale() { return gRun ? gRun->renderer.sceneScale : 1; }

// Test hook: a setting changed as the game would change it (and saved at the frame's end).
EMSCRIPTEN_KEEPALIVE void exc_web_set_setting(const char* key, int value) {
  if (eng::Engine* e = engine()) e->settings.set(key, value);
}

EMSCRIPTEN_KEEPALIVE double exc_web_time_scale() {
  eng::Engine* e = engine();
  return e ? e->time.timeScale() : -1;
}

}  // extern "C"
