/*
 * Runs one level from scene load to result dialog. awake() completes the level table from the
 * level files, and start() checks the chosen level, places the player and starts the clock. From
 * then on commands sent by name drive it: levelChecking() finishes a step and opens the next, and
 * the various ends meet in endLevel(), which lets the first one through and shows the result after
 * a short wait. Rules outside talk to it through flags on the shared GameManager. A broken scene
 * leads to fault(), which returns to the main menu and makes most later commands do nothing.
 */
#include "game/level/LevelManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/core/GameManager.h"
#include "game/core/PlayerOptions.h"
#include "game/core/Preferences.h"
#include "game/core/SceneContract.h"
#include "game/level/LevelFile.h"
#include "game/level/LevelSite.h"
#include "game/services/AdsHandler.h"
#include "platform/contract.h"
#include "platform/packages.h"

namespace game {

namespace obj = scene::obj;

namespace {

// Seconds between the end of a level and its dialog.
constexpr float kOutcomeDelay = 0.2f;
// Seconds that SecondPart stays set after resetAllValues() has begun the second load.
constexpr float kDisableDelay = 0.6f;
constexpr float kWarnSeconds = 15;
constexpr eng::Color kWarnColor{1, 0, 0, 1};

// The entry of levelMaterials a level shows: 0 sand, 1 bricks, -1 none.
int materialEntry(const LevelKind& k) {
  switch (k.load) {
    case LoadKind::Sand: return 0;
    case LoadKind::Bricks: return 1;
    default: return -1;
  }
}

// A step's prompt; null leaves the label as it is.
const char* promptAt(const std::vector<LevelPrompt>& prompts, int i, std::string LevelPrompt::*which) {
  // An index outside the list and an empty text both give null, so a step without a prompt keeps
  // the previous one on screen.
  if (i < 0 || i >= static_cast<int>(prompts.size())) return nullptr;
  const std::string& s = prompts[static_cast<size_t>(i)].*which;
  return s.empty() ? nullptr : s.c_str();
}

// Level files read once a run: a retry or the next level does not touch the disk again.
const LevelFile* cachedLevelFile(const std::string& path, std::string& problem) {
  struct Entry {
    LevelFile file;
    std::string problem;
  };
  // Failures are kept as well, with their message, so a bad file is not read again either. The
  // returned pointer leads into this vector and holds until a later call adds an entry;
  // readLevelFiles() copies what it needs straight away.
  static std::vector<std::pair<std::string, Entry>> cache;
  for (auto& [p, e] : cache)
    if (p == path) return problem = e.problem, e.problem.empty() ? &e.file : nullptr;
  Entry e;
  std::vector<eng::LoadError> errors;
  // One line of the menu log is all a level gets, so the first error stands for the rest.
  if (!readLevelFile(path, e.file, errors)) e.problem = errors.front().text();
  cache.emplace_back(path, std::move(e));
  problem = cache.back().second.problem;
  return problem.empty() ? &cache.back().second.file : nullptr;
}

// An index out of range gives an empty reference, so callers handle a short list and an unset
// entry with the same test.
eng::ObjectRef refAt(const std::vector<eng::ObjectRef>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : eng::ObjectRef();
}
eng::GameObject* at(const std::vector<eng::ObjectRef>& v, int i) { return refAt(v, i).get(); }

}  // namespace

// ---- records ---------------------------------------------------------------------------

void Level_Data::fields(eng::RecordFields<Level_Data>& f) {
  f.field("LevelObject", &Level_Data::LevelObject)
      .field("LevelDestinations", &Level_Data::LevelDestinations)
      .field("SpawnPoint", &Level_Data::SpawnPoint)
      .field("Objective", &Level_Data::Objective)
      .field("isTimeBased", &Level_Data::isTimeBased)
      .field("LevelTime", &Level_Data::LevelTime)
      .field("Instruction", &Level_Data::Instruction)
      .field("ParTime", &Level_Data::ParTime)
      .field("StartCamera", &Level_Data::StartCamera)
      .field("Kind", &Level_Data::Kind)
      .field("Prompts", &Level_Data::Prompts)
      .field("File", &Level_Data::File);
}

void Game_Dialogues::fields(eng::RecordFields<Game_Dialogues>& f) {
  f.field("LevelComplete", &Game_Dialogues::LevelComplete)
      .field("FinalComplete", &Game_Dialogues::FinalComplete)
      .field("LevelFailed", &Game_Dialogues::LevelFailed)
      .field("GameExit", &Game_Dialogues::GameExit)
      .field("Instruction_Panel", &Game_Dialogues::Instruction_Panel)
      .field("LoadingScreen", &Game_Dialogues::LoadingScreen)
      .field("Timer", &Game_Dialogues::Timer)
      .field("Timer_txt", &Game_Dialogues::Timer_txt)
      .field("InstructionText", &Game_Dialogues::InstructionText)
      .field("LevelCompleteText", &Game_Dialogues::LevelCompleteText)
      .field("FinalCompleteText", &Game_Dialogues::FinalCompleteText)
      .field("LevelFailedText", &Game_Dialogues::LevelFailedText)
      .field("LevelCompleteStars", &Game_Dialogues::LevelCompleteStars)
      .field("FinalCompleteStars", &Game_Dialogues::FinalCompleteStars);
}

void SFX_Objects::fields(eng::RecordFields<SFX_Objects>& f) {
  f.field("Background_SFX", &SFX_Objects::Background_SFX)
      .field("FXAudioSource", &SFX_Objects::FXAudioSource)
      .field("LevelCompleteSFX", &SFX_Objects::LevelCompleteSFX)
      .field("LevelFailedSFX", &SFX_Objects::LevelFailedSFX)
      .field("CoundDownSFX", &SFX_Objects::CoundDownSFX);
}

// ---- helpers ---------------------------------------------------------------------------

void LevelManager::fault(const std::string& what) {
  if (faulted_) return;
  faulted_ = true;
  engine().log.error("LevelManager: " + what + "; back to the main menu");
  engine().loadScene(scene::kMainMenu);
}

// Once a fault has sent the player to the menu, no later command may load another scene.
void LevelManager::load(int buildIndex) {
  if (!faulted_) engine().loadScene(buildIndex);
}

// Levels are numbered from 1, the table from 0. Asking for a level outside the table is a fault
// here, while playing() below just answers null.
const Level_Data* LevelManager::record() {
  if (Current < 1 || Current > static_cast<int>(Levels.size())) {
    fault("level " + std::to_string(Current) + " is not in the level table (" + std::to_string(Levels.size()) + " levels)");
    return nullptr;
  }
  return &Levels[static_cast<size_t>(Current - 1)];
}

// For the label updates, which can simply be skipped when there is no valid level.
const Level_Data* LevelManager::playing() const {
  return Current >= 1 && Current <= static_cast<int>(Levels.size()) ? &Levels[static_cast<size_t>(Current - 1)] : nullptr;
}

// `report` covers a missing destination alone; a level outside the table is a fault either way,
// through record().
eng::GameObject* LevelManager::destination(int index, bool report) {
  const Level_Data* r = record();
  if (!r) return nullptr;
  eng::GameObject* d = at(r->LevelDestinations, index);
  if (!d && report) fault("level " + std::to_string(Current) + " has no destination entry " + std::to_string(index));
  return d;
}

eng::GameObject* LevelManager::need(std::string_view name) {
  eng::GameObject* o = engine().find(name);
  if (!o) fault("no active object named \"" + std::string(name) + "\"");
  return o;
}

// Null means that a fault has been raised, either for the object or for its component, so callers
// test the pointer and add no message of their own.
template <class C>
C* LevelManager::needComponent(std::string_view name) {
  eng::GameObject* o = need(name);
  if (!o) return nullptr;
  C* c = o->getComponent<C>();
  if (!c) fault("object \"" + std::string(name) + "\" has no " + eng::Registry::get().of<C>().name + " component");
  return c;
}

// For references the level cannot do without. Optional ones are tested where they are used and
// raise no fault.
void LevelManager::setActive(const eng::ObjectRef& o, bool on, const char* what) {
  if (eng::GameObject* g = o.get())
    g->setActive(on);
  else
    fault(std::string(what) + " is not set");
}

void LevelManager::setAlert(std::string_view text) {
  if (auto* t = needComponent<eng::Text>(obj::Alert)) t->setText(text);
}

void LevelManager::setSlider(std::string_view name, float v) {
  if (auto* s = needComponent<eng::Slider>(name)) s->setValue(v);
}

// The circle is hidden with scale 0 and shown with scale 1. The object itself stays active, so
// need() can look it up by name next time.
void LevelManager::setCircle(float scale) {
  if (eng::GameObject* c = need(obj::MiniMapCircle)) c->setLocalScale(eng::Vec3(scale));
}

// ---- level start -----------------------------------------------------------------------

void LevelManager::awake() {
  StartLevel = 1;
  // Has to come before addPlayedLevel(): it sizes fileProblems_ to the table, and the played level
  // then adds one entry to both lists.
  readLevelFiles();
  if (!GameManager::Instance().PlayedLevelFile.empty()) addPlayedLevel();
}

// Copies what the file decides and leaves the scene references alone. Objective becomes the number
// of steps, and a countdown of 0 turns the clock off.
void LevelManager::fillRecord(Level_Data& r, const LevelFile& f) {
  r.Objective = static_cast<int>(f.steps.size());
  r.isTimeBased = f.countdown > 0;
  r.LevelTime = f.countdown;
  r.ParTime = f.par;
  r.StartCamera = f.startCamera;
  r.Instruction = f.instruction;
  r.Kind = f.kind;
  r.Prompts = f.prompts();
}

// A level file from outside the game's table: its site is built now, beside the shipped ones,
// and it becomes the entry after them. A file that cannot be played is reported as the
// level's problem when it starts, as a broken shipped file would be.
void LevelManager::addPlayedLevel() {
  const std::string& file = GameManager::Instance().PlayedLevelFile;
  // Both lists grow together so that one index serves both. With ten levels in the table the new
  // one is number 11 and its site is named "Level-11".
  Levels.emplace_back();
  fileProblems_.emplace_back();
  fileLevel_ = static_cast<int>(Levels.size());
  Level_Data& r = Levels.back();
  LevelFile f;
  eng::json site;
  std::vector<eng::LoadError> errors;
  const std::string name = "Level-" + std::to_string(fileLevel_);
  eng::GameObject* root = nullptr;
  // The root stays null if reading, building or instantiating fails, so the single test below
  // covers all three.
  if (readLevelFile(file, f, errors) && buildLevelSiteFromFile(file, name, site, errors))
    root = eng::instantiateDefinition(engine(), std::move(site), file, nullptr, errors);
  if (!root) {
    // The record stays without its objects. startProblem() looks at this text before it looks at
    // LevelObject, so the player's log names the real cause.
    fileProblems_.back() = errors.empty() ? file + ": cannot be built" : errors.front().text();
    return;
  }
  fillRecord(r, f);
  r.File = file;
  r.LevelObject = eng::ObjectRef(root);
  r.SpawnPoint = eng::ObjectRef(root->findChild("SpawnPoint"));
  // The order of the children is the order of the steps, because destinations are found by
  // DestinationCount.
  if (eng::GameObject* dests = root->findChild("Destinations"))
    for (size_t i = 0; i < dests->childCount(); ++i) r.LevelDestinations.push_back(eng::ObjectRef(dests->child(i)));
}

void LevelManager::readLevelFiles() {
  // One slot per level; an empty text means that the level has no problem.
  fileProblems_.assign(Levels.size(), {});
  for (size_t i = 0; i < Levels.size(); ++i) {
    Level_Data& r = Levels[i];
    // A level without a file keeps the values the scene gave it.
    if (r.File.empty()) continue;
    const std::string path = levelFilePath(engine().assetDir, r.File);
    if (path.empty()) {
      fileProblems_[i] = "level file name \"" + r.File.substr(0, 64) + "\" is not a plain name";
      continue;
    }
    // If the file is bad the record stays as it was and the reason is left in fileProblems_. The
    // game carries on, since it matters only when that level is started.
    if (const LevelFile* f = cachedLevelFile(path, fileProblems_[i])) fillRecord(r, *f);
  }
}

// Everything the start-up routine touches, checked before anything moves, so a
// broken scene goes back to the menu instead of half-building a level. Returns
// what is missing, or nothing.
std::string LevelManager::startProblem() const {
  const std::string level = "level " + std::to_string(Current);
  if (Current < 1 || Current > static_cast<int>(Levels.size()))
    return level + " is not in the level table (" + std::to_string(Levels.size()) + " levels)";
  const Level_Data& r = Levels[static_cast<size_t>(Current - 1)];
  // Comes before the object checks because a file that failed explains why the objects after it
  // are missing.
  if (static_cast<size_t>(Current - 1) < fileProblems_.size() && !fileProblems_[static_cast<size_t>(Current - 1)].empty())
    return level + ": " + fileProblems_[static_cast<size_t>(Current - 1)];
  if (!r.LevelObject) return level + ": LevelObject is not set";
  if (!r.SpawnPoint) return level + ": SpawnPoint is not set";
  // Covers each step's destination, not just the first. With DestinationCount 0 and three
  // objectives the entries 0 to 2 must exist; an Objective of 0 is treated as 1, so one entry is
  // still required.
  const int last = DestinationCount + std::max(r.Objective, 1) - 1;
  for (int i = DestinationCount; i <= last; ++i)
    if (!at(r.LevelDestinations, i)) return level + " has no destination entry " + std::to_string(i);
  if (!PlayerMain) return "PlayerMain is not set";
  if (!Game_Elements.Timer) return "the Timer dialog element is not set";
  if (!Game_Elements.Instruction_Panel) return "the Instruction_Panel dialog element is not set";
  const int material = materialEntry(r.Kind);
  if (material >= 0 && !at(levelMaterials, material)) return "levelMaterials has no entry " + std::to_string(material);
  for (std::string_view n : {obj::Alert, obj::MiniMapCircle, obj::Crane, obj::DriveCamera})
    if (!engine().find(n)) return "no active object named \"" + std::string(n) + "\"";
  return {};
}

void LevelManager::start() {
  GameManager& gm = GameManager::Instance();
  // GameManager is shared and carries CurrentLevel from one scene load to the next, so flags left
  // by the previous level have to be cleared before any rule reads them.
  gm.donewithDroping = false;
  gm.controlNumber = 1;
  gm.isEnableExacavatorControls = false;
  gm.isnotInRange = false;
  gm.SecondPart = false;
  gm.GameStatus.reset();

  if (fileLevel_ > 0) gm.CurrentLevel = fileLevel_;  // a played file is the level, whatever was chosen before
  Current = gm.CurrentLevel;
  if (const std::string why = startProblem(); !why.empty()) return fault(why);
  const Level_Data& r = Levels[static_cast<size_t>(Current - 1)];
  gm.Level = r.Kind;  // what the bucket, truck and feedback rules ask

  startTime_ = engine().time.time();
  isTimerEnabled = r.isTimeBased;
  Game_Elements.Timer->setActive(isTimerEnabled);
  SpawnPlayer();
  ActivateLevel();
  HideInstruction();
  engine().log.debug("objectives total" + std::to_string(Objectives));
  // Started after ActivateLevel(), which fills LevelTime. GameTimer() takes one second off per
  // call, so the interval has to stay 1.
  if (isTimerEnabled) invokeRepeating(scene::invoke::GameTimer, 0, 1);
  Notifications(DestinationCount);
  levelMaterialsActivation();
  // Kept as references because levelChecking() switches both objects off and resetAllValues() has
  // to switch them on again.
  craneObj = engine().find(obj::Crane);
  driveCameraObj = engine().find(obj::DriveCamera);
  // A level may open on another view, as if the camera button had been pressed (after the
  // lookups above: the driving camera may go inactive here).
  if (r.StartCamera > 0) {
    // cameraSwitch() advances before it shows anything, hence one less: StartCamera 2 sets 1 here
    // and the call moves it to 2.
    switchCount = r.StartCamera - 1;
    cameraSwitch();
  }
}

void LevelManager::SpawnPlayer() {
  engine().log.debug("Current" + std::to_string(Current));
  const Level_Data* r = record();
  eng::GameObject* spawn = r ? r->SpawnPoint.get() : nullptr;
  eng::GameObject* player = PlayerMain.get();
  if (!spawn || !player) return;
  player->setPosition(spawn->position());
  player->setRotation(spawn->rotation());
}

void LevelManager::ActivateLevel() {
  const Level_Data* r = record();
  if (!r) return;
  // The level object goes on first and the current step's destination last; the later destinations
  // wait for levelChecking().
  setActive(r->LevelObject, true, "LevelObject");
  // Working copies: both count down during play, while the table's record keeps the original
  // values.
  Objectives = r->Objective;
  LevelTime = r->LevelTime;
  if (eng::GameObject* d = destination(DestinationCount, true)) d->setActive(true);
}

void LevelManager::levelMaterialsActivation() {
  const Level_Data* r = record();
  if (!r) return;
  const int entry = materialEntry(r->Kind);
  if (entry < 0) return;
  if (eng::GameObject* m = at(levelMaterials, entry))
    m->setActive(true);
  else
    fault("levelMaterials has no entry " + std::to_string(entry));
}

// start() uses this as well as the panel's button, so a level begins with time running, the panel
// closed and the map circle shown.
void LevelManager::HideInstruction() {
  engine().setTimeScale(1);
  setActive(Game_Elements.Instruction_Panel, false, "Instruction_Panel");
  setCircle(1);
}

void LevelManager::ShowInstruction() {
  const Level_Data* r = record();
  if (!r) return;
  // The text is set before time stops, so a missing label ends in the fault with the game still
  // running.
  if (eng::Text* t = Game_Elements.InstructionText.get())
    t->setText(r->Instruction);
  else
    return fault("InstructionText is not set");
  setActive(Game_Elements.Instruction_Panel, true, "Instruction_Panel");
  engine().setTimeScale(0);
}

void LevelManager::Notifications(int i) {
  // Remembered for alertForPickingSand(), which shows the second prompt of the same step once the
  // player is there.
  temp = i;
  if (const Level_Data* r = playing())
    if (const char* text = promptAt(r->Prompts, i, &LevelPrompt::go)) setAlert(text);
}

void LevelManager::alertForPickingSand() {
  if (const Level_Data* r = playing())
    if (const char* text = promptAt(r->Prompts, temp, &LevelPrompt::work)) setAlert(text);
}

// ---- objective progression ----------------------------------------------------------------

void LevelManager::levelChecking() {
  if (faulted_) return;
  GameManager& gm = GameManager::Instance();
  // Each finished step takes one off. A level with two objectives goes to 1 and moves to its next
  // destination, then to 0 and is won.
  --Objectives;
  if (Objectives <= 0) {
    gm.GameStatus = "win";
    conclude(LossReason::None);
    return;
  }
  // The next step starts with a drive, so digging is switched off until the player opens the
  // controls again.
  gm.isEnableExacavatorControls = false;
  gm.isnotInRange = false;

  if (cameras.size() < 3 || !cameras[0] || !cameras[1] || !cameras[2])
    return fault("cameras needs three entries, it has " + std::to_string(cameras.size()));
  cameras[0]->setActive(false);
  cameras[1]->setActive(false);
  cameras[2]->setActive(true);

  // exacavatorControls() is a toggle. Setting this first makes sure the call closes the panel even
  // if it was closed already.
  iscontrolsActive = true;
  exacavatorControls();  // closes the panel
  if (auto* b = needComponent<eng::Button>(obj::Exacavator)) b->interactable = false;

  if (eng::GameObject* d = destination(DestinationCount, true)) {
    // Done while the old destination is still active and before DestinationCount moves on, since
    // destination() finds it by that index.
    if (auto* marker = d->getComponent<eng::MinimapMarker>()) marker->remove();
    if (eng::GameObject* first = d->child(0))
      if (auto* ps = first->getComponent<eng::ParticleSystem>()) ps->stop();
    d->setActive(false);
  }
  // One number picks both the destination and its prompts, so the prompt must be updated after
  // this.
  ++DestinationCount;
  Notifications(DestinationCount);
  if (eng::GameObject* d = destination(DestinationCount, true)) d->setActive(true);
  // Several calls above may have raised a fault; handing over to the truck makes no sense once the
  // menu is loading.
  if (faulted_) return;

  // True when the load has been dropped in a truck level. For the second load resetAllValues()
  // clears donewithDroping first, so the excavator keeps the controls then.
  if (gm.Level.truck() && gm.donewithDroping) {
    // The excavator goes first, so the tag search below finds the truck.
    setActive(craneObj, false, "the excavator (Crane)");
    setActive(driveCameraObj, false, "the excavator's camera (DriveCamera)");
    // Replaces the prompt that Notifications() has just set. It must come before newJob(), which
    // copies the label's text as the goal of the new job.
    setAlert("Move Truck to Destination Point");
    newJob(Job::Truck);
    if (auto* map = needComponent<eng::MiniMap>(obj::MiniMap)) {
      if (eng::GameObject* truckNow = engine().findWithTag(scene::tag::Player))
        map->setTarget(truckNow);
      else
        fault("no active object tagged \"Player\" to take over from the excavator");
    }
  }
}

void LevelManager::exacavatorControls() {
  GameManager& gm = GameManager::Instance();
  eng::GameObject* panel = exacavator_controls.get();
  if (!panel) return fault("exacavator_controls is not set");
  auto* canvas = needComponent<eng::Canvas>(obj::DriveCanvas);
  // Left-handed play mirrors the panel to the left edge: its offsets change sign with it.
  const auto* rect = panel->getComponent<eng::RectTransform>();
  // A right anchor below the middle of the parent means that the panel sits on the left, and the x
  // offset changes sign while y and z stay the same.
  const float side = rect && rect->anchorMax.x < 0.5f ? -1.0f : 1.0f;
  if (iscontrolsActive) {
    gm.isEnableExacavatorControls = false;
    // While isnotInRange is set, closing the panel leaves the button as it is, so the player can
    // open the panel again.
    if (!gm.isnotInRange)
      if (auto* b = needComponent<eng::Button>(obj::Exacavator)) b->interactable = false;
    iscontrolsActive = false;
    panel->setLocalPosition({kPanelClosedX * side, kPanelY, kPanelZ});
  } else {
    iscontrolsActive = true;
    gm.isEnableExacavatorControls = true;
    panel->setLocalPosition({kPanelOpenX * side, kPanelY, kPanelZ});
  }
  // The driving buttons stay beside the panel: a player closing in on the pile drives and digs
  // without closing it first.
  if (canvas) canvas->setEnabled(true);
}

void LevelManager::resetAllValues() {
  if (faulted_) return;
  // Undoes the handover to the truck. It works through the stored references, as levelChecking()
  // switched these objects off.
  setActive(craneObj, true, "the excavator (Crane)");
  setActive(driveCameraObj, true, "the excavator's camera (DriveCamera)");
  setSlider(obj::SliderToolBase, 7);
  setSlider(obj::SliderToolTop, -4);
  setSlider(obj::SliderToolMiddle, 25);
  setActive(refAt(levelMaterials, 0), false, "levelMaterials entry 0");
  setActive(refAt(levelMaterials, 1), true, "levelMaterials entry 1");
  // Cleared before levelChecking() runs, or its truck branch would take the excavator away again
  // at once.
  GameManager::Instance().donewithDroping = false;
  engine().log.debug("destination count before level checking" + std::to_string(DestinationCount));
  // Calls disable() by name after 0.6 s, so rules that test SecondPart still see it during the
  // changeover.
  invoke(scene::invoke::disable, kDisableDelay);
  levelChecking();
  if (faulted_) return;
  // levelChecking() may have finished the last objective and ended the level, in which case there
  // is no second job to announce.
  if (!ended_) newJob(Job::SecondLoad);
  const Level_Data* r = record();
  eng::GameObject* crane = craneObj.get();
  // Moves the excavator back to the spawn point but keeps the direction it was facing.
  if (r && crane)
    if (eng::GameObject* spawn = r->SpawnPoint.get()) crane->setPosition(spawn->position());
  if (auto* bucket = needComponent<eng::MeshRenderer>(obj::level1Mat)) bucket->setEnabled(false);
  // levelChecking() had pointed the map at the truck; it follows the excavator again from here.
  if (auto* map = needComponent<eng::MiniMap>(obj::MiniMap)) map->setTarget(crane);
}

// JobBanner watches the counter and reads the goal, so both change together. The goal is whatever
// the Alert label says now, which is why callers set the label first. Without a label the goal is
// empty, and that is no fault.
void LevelManager::newJob(Job j) {
  job_ = j;
  ++jobs_;
  eng::GameObject* alert = engine().find(obj::Alert);
  auto* t = alert ? alert->getComponent<eng::Text>() : nullptr;
  jobGoal_ = t ? t->text() : std::string();
}

void LevelManager::disable() { GameManager::Instance().SecondPart = false; }

// ---- timer and outcome ------------------------------------------------------------------------

void LevelManager::GameTimer() {
  if (faulted_ || ended_) return;
  GameManager& gm = GameManager::Instance();
  // The second comes off before the label is written, so a clock of 90 s first shows 01:29. It
  // stands still once the level is lost or no objectives are left.
  if (LevelTime >= 0 && !gm.lost() && Objectives >= 1) LevelTime -= 1;
  eng::Text* label = Game_Elements.Timer_txt.get();
  if (!label) return fault("Timer_txt is not set");
  const int whole = static_cast<int>(LevelTime);  // toward zero
  // A negative rest is shown as 00:00.
  const int shown = whole < 0 ? 0 : whole;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", shown / 60, shown % 60);
  label->setText(buf);
  // The last 15 seconds, with 0 left out: the label turns red and the countdown sound's object is
  // switched on. Repeating this each second changes nothing further.
  if (LevelTime <= kWarnSeconds && LevelTime > 0) {
    label->color = kWarnColor;
    setActive(SFX_Elements.CoundDownSFX, true, "CoundDownSFX");
  } else if (LevelTime == 0 && !gm.lost() && Objectives >= 1) {
    // Written before conclude(), which asks lost() to tell a loss from a level still in play.
    gm.GameStatus = "Loose";
    setActive(SFX_Elements.CoundDownSFX, false, "CoundDownSFX");
    conclude(LossReason::TimeOut);
  }
}

// A message named "OnLevelCheck" does not arrive here: describe() binds that name to
// hazardCheck(), which gives a pit as the reason.
void LevelManager::OnLevelCheck() { conclude(LossReason::None); }

// Finished objectives are tested first, so a level with none left counts as won even if a loss has
// been noted as well. If neither applies the level goes on.
void LevelManager::conclude(LossReason why) {
  if (faulted_) return;
  setCircle(0);
  if (Objectives <= 0)
    endLevel(true, &SFX_Elements.LevelCompleteSFX, why);
  else if (GameManager::Instance().lost())
    endLevel(false, &SFX_Elements.LevelFailedSFX, why);
}

// Only the hazard sends "OnLevelCheck" by name; a loss it brings is a pit.
void LevelManager::hazardCheck() { conclude(LossReason::Pit); }

// "OnLevelStatus" by name comes from the truck's delivery (a win, with the win's jingle
// as every other win) and the bucket's wrong tip (silent, the dialog says why).
void LevelManager::statusCommand() {
  // Goes by the status alone and ignores Objectives, so the sender must set GameStatus first. The
  // reason passed along matters for a loss only; endLevel() drops it on a win.
  const bool lost = GameManager::Instance().lost();
  endLevel(!lost, lost ? nullptr : &SFX_Elements.LevelCompleteSFX, LossReason::WrongTip);
}

// A level ends once: several rules can report the same end (the truck's delivery and its
// marker in one contact, a wrong tip on every physics step until time stops, a pit the
// truck rolls into after its win), and only the first one counts.
void LevelManager::endLevel(bool won, const std::string* clip, LossReason why) {
  if (ended_) return;
  ended_ = true;
  won_ = won;
  // The reason is kept for showResult(), which turns it into the text of the failed dialog.
  if (!won && lossReason_ == LossReason::None) lossReason_ = why;
  pulse(engine(), kLevelEndPulseMs);
  // Without a clip the background music keeps playing and no jingle is heard.
  if (clip) {
    setActive(SFX_Elements.Background_SFX, false, "Background_SFX");
    if (eng::AudioSource* fx = SFX_Elements.FXAudioSource.get())
      fx->playOneShot(*clip);
    else
      fault("FXAudioSource is not set");
  }
  ++outcomes_;
  startSequence(OnLevelStatus());
}

eng::Task LevelManager::OnLevelStatus() {
  // Stamped before the wait, so the delay ahead of the dialog is not counted as playing time.
  if (endTime_ < 0) endTime_ = engine().time.time();
  co_await eng::waitSeconds(kOutcomeDelay);
  if (faulted_) co_return;  // the menu is loading; no dialog, no frozen time
  // Ends the repeating GameTimer() calls, which would otherwise go on while the dialog is up.
  cancelInvoke();
  setActive(SFX_Elements.CoundDownSFX, false, "CoundDownSFX");
  const eng::ObjectRef* dialog;
  const bool won = won_;
  // What a rule wrote after the end was decided does not change it.
  GameManager& gm = GameManager::Instance();
  // Equal values mean that the two disagree: won while the status says lost, or lost while it does
  // not. The decision in won_ stands and the status is corrected to match.
  if (won == gm.lost()) gm.GameStatus = won ? "win" : "Loose";
  if (!won) {
    dialog = &Game_Elements.LevelFailed;
  } else {
    UpdateLevel();
    // The last entry in the table gets the final dialog. A played file is appended at the end, so
    // a win there counts as the last level too.
    dialog = Current == static_cast<int>(Levels.size()) ? &Game_Elements.FinalComplete : &Game_Elements.LevelComplete;
  }
  // The texts and stars are filled in first, so the dialog opens with its content in place.
  showResult(won);
  setActive(*dialog, true, "the result dialog");
  // A pick's fade runs on game time, which stops here: left alone, a level ended within
  // two seconds of a pick would show its result under a dark or black veil for good.
  if (eng::ScreenFade* fade = eng::ScreenFade::instance(engine())) fade->clear();
  AdsHandler::Instance().ShowInterstitialAds();
  engine().setTimeScale(0);
}

void LevelManager::showResult(bool won) {
  const bool last = Current == static_cast<int>(Levels.size());
  if (!won) {
    // A loss has a reason to show but no time or stars, and nothing is stored for it.
    if (eng::Text* t = Game_Elements.LevelFailedText.get()) t->setText(lossReport(lossReason_));
    return;
  }
  const Level_Data* r = record();
  if (!r) return;
  const double took = elapsed();
  stars_ = starsFor(took, r->ParTime);
  Preferences& p = Preferences::Instance();
  // A level file from outside the table earns no stored stars.
  const int best = Current == fileLevel_ ? 0 : p.BestStars(Current);
  // `best` was read before this write, so winReport() below still compares with the earlier
  // record.
  if (stars_ > best && Current != fileLevel_) p.BestStars(Current, stars_);
  // Passed on in whole milliseconds, rounded: 83.4567 s becomes 83457.
  if (Current != fileLevel_) p.BestTime(Current, static_cast<int>(std::lround(took * 1000)));
  if (eng::Text* t = (last ? Game_Elements.FinalCompleteText : Game_Elements.LevelCompleteText).get())
    t->setText(winReport(took, r->ParTime, stars_, best));
  // The first stars_ children are coloured gold and the others stay faint. With two stars in a row
  // of three, children 0 and 1 light up.
  if (eng::GameObject* row = (last ? Game_Elements.FinalCompleteStars : Game_Elements.LevelCompleteStars).get())
    for (size_t k = 0; k < row->childCount(); ++k)
      if (auto* im = row->child(k)->getComponent<eng::Image>())
        im->color = static_cast<int>(k) < stars_ ? eng::Color{1.0f, 0.83f, 0.28f, 1} : eng::Color{1, 1, 1, 0.18f};
}

void LevelManager::UpdateLevel() {
  Preferences& p = Preferences::Instance();
  // Opens the next level only when the newest open one is won. With level 4 stored, winning 4
  // stores 5, while winning 2 again changes nothing. The last level has no successor, and a played
  // file does not touch the progress.
  if (Current == p.Level() && Current < static_cast<int>(Levels.size()) && Current != fileLevel_) p.Level(p.Level() + 1);
}

void LevelManager::NextLevel() {
  setSlider(obj::SliderToolBase, 4);
  setSlider(obj::SliderToolTop, 40);
  setSlider(obj::SliderToolMiddle, 25);
  // The result dialog stopped time, so it has to run again before the next scene starts.
  engine().setTimeScale(1);
  // After the last level there is nothing to load, so the number must not be raised past the
  // table.
  if (faulted_ || Current == static_cast<int>(Levels.size())) return;
  engine().setTimeScale(1);
  // start() in the freshly loaded scene reads this number, which is how the same gameplay scene
  // turns into another level.
  ++GameManager::Instance().CurrentLevel;
  setActive(Game_Elements.LoadingScreen, true, "LoadingScreen");
  load(scene::kGameplay);
}

// CurrentLevel stays as it is, so reloading the gameplay scene starts the same level from the
// beginning.
void LevelManager::RetryLevel() {
  engine().setTimeScale(1);
  setActive(Game_Elements.LoadingScreen, true, "LoadingScreen");
  load(scene::kGameplay);
}

// Clears the flags that live on the shared GameManager, since they would outlast this scene.
void LevelManager::MainMenu() {
  GameManager& gm = GameManager::Instance();
  gm.donewithDroping = false;
  gm.isEnableExacavatorControls = false;
  gm.isnotInRange = false;
  gm.PlayedLevelFile.clear();  // the level select plays the game's own levels again
  setActive(Game_Elements.LoadingScreen, true, "LoadingScreen");
  load(scene::kMainMenu);
}

// ---- in-level menu -------------------------------------------------------------------------

void LevelManager::setttingsButton() {
  // Time stays stopped until a steering choice is made, because setSteering() is what closes this
  // dialog.
  engine().setTimeScale(0);
  setActive(settingsDiag, true, "settingsDiag");
  setCircle(0);
}

// 1 steers with the buttons and 2 by tilt, the values keyboardControls compares with on each
// frame. A choice therefore takes effect as soon as the dialog closes.
void LevelManager::manual() { setSteering(1); }
void LevelManager::accelerometer() { setSteering(2); }

// Closes the settings dialog with a steering choice; the steering buttons show only for 1.
void LevelManager::setSteering(int controlNumber) {
  engine().setTimeScale(1);
  setCircle(1);
  setActive(settingsDiag, false, "settingsDiag");
  GameManager::Instance().controlNumber = controlNumber;
  for (int i = 0; i < 2; ++i) setActive(refAt(manualControls, i), controlNumber == 1, "a steering button (manualControls)");
}

// ResumeGame() is the counterpart and has to undo the same three things: the time scale, the
// dialog and the map circle.
void LevelManager::PauseGame() {
  engine().setTimeScale(0);
  setActive(pauseDiag, true, "pauseDiag");
  setCircle(0);
  AdsHandler::Instance().ShowInterstitialAds();
}

void LevelManager::ResumeGame() {
  engine().setTimeScale(1);
  setActive(pauseDiag, false, "pauseDiag");
  setCircle(1);
}

// HideInstruction() closes this again and restores both the time and the circle.
void LevelManager::help() {
  ShowInstruction();
  engine().setTimeScale(0);
  setCircle(0);
}

void LevelManager::cameraSwitch() {
  // Goes 1, 2, 3 and back to 1. From 0, when no view has been chosen yet, the first press gives 1.
  switchCount = switchCount < 3 ? switchCount + 1 : 1;
  engine().log.debug("switch count" + std::to_string(switchCount));
  // k counts from 1 as switchCount does, so the camera for view 1 is cameras[0]. Unset entries are
  // passed over without a fault.
  for (size_t k = 1; k < cameras.size(); ++k)
    if (eng::GameObject* c = cameras[k - 1].get()) c->setActive(static_cast<int>(k) == switchCount);
}

// ---- registration ----------------------------------------------------------------------------

void LevelManager::describe(eng::TypeBuilder<LevelManager>& b) {
  // These strings are how scene data, invoke() and messages from other objects find the members,
  // so a rename has to be made on both sides. Two commands lead to methods with another name:
  // "OnLevelCheck" to hazardCheck() and "OnLevelStatus" to statusCommand().
  b.field("PlayerMain", &LevelManager::PlayerMain)
      .field("Game_Elements", &LevelManager::Game_Elements)
      .field("SFX_Elements", &LevelManager::SFX_Elements)
      .field("Levels", &LevelManager::Levels)
      .field("StartLevel", &LevelManager::StartLevel)
      .field("switchCount", &LevelManager::switchCount)
      .field("DestinationCount", &LevelManager::DestinationCount)
      .field("bicycles", &LevelManager::bicycles)
      .field("settingsDiag", &LevelManager::settingsDiag)
      .field("exacavator_controls", &LevelManager::exacavator_controls)
      .field("manualControls", &LevelManager::manualControls)
      .field("cameras", &LevelManager::cameras)
      .field("levelMaterials", &LevelManager::levelMaterials)
      .field("truck", &LevelManager::truck)
      .field("pauseDiag", &LevelManager::pauseDiag)
      .command("levelChecking", &LevelManager::levelChecking)
      .command("destinationActivated", &LevelManager::destinationActivated)
      .command("callCurrentNotification", &LevelManager::callCurrentNotification)
      .command("resetAllValues", &LevelManager::resetAllValues)
      .command("exacavatorControls", &LevelManager::exacavatorControls)
      .command("disable", &LevelManager::disable)
      .command("alertForPickingSand", &LevelManager::alertForPickingSand)
      .command("OnLevelCheck", &LevelManager::hazardCheck)
      .command("OnLevelStatus", &LevelManager::statusCommand)
      .command("GameTimer", &LevelManager::GameTimer)
      .command("NextLevel", &LevelManager::NextLevel)
      .command("RetryLevel", &LevelManager::RetryLevel)
      .command("MainMenu", &LevelManager::MainMenu)
      .command("HideInstruction", &LevelManager::HideInstruction)
      .command("ShowInstruction", &LevelManager::ShowInstruction)
      .command("Notifications", &LevelManager::Notifications)
      .command("setttingsButton", &LevelManager::setttingsButton)
      .command("manual", &LevelManager::manual)
      .command("accelerometer", &LevelManager::accelerometer)
      .command("PauseGame", &LevelManager::PauseGame)
      .command("ResumeGame", &LevelManager::ResumeGame)
      .command("help", &LevelManager::help)
      .command("cameraSwitch", &LevelManager::cameraSwitch);
}
EXC_COMPONENT(LevelManager)

namespace {
// The result jingles are named in the director's record and played long after the scene loads.
const eng::ContractEntry kResultSounds([](eng::Contract& c) {
  // Called with components of any type; the cast lets the director through and skips the others.
  c.readSoundNames([](const eng::Component& comp, std::vector<std::string>& names) {
    if (auto* lm = dynamic_cast<const LevelManager*>(&comp)) {
      names.push_back(lm->SFX_Elements.LevelCompleteSFX);
      names.push_back(lm->SFX_Elements.LevelFailedSFX);
    }
  });
});
}  // namespace

}  // namespace game
