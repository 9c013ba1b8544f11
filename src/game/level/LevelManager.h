#pragma once
// The gameplay scene's level director: builds the level the game state names,
// walks its chain of destinations and objective steps, shows the prompts, runs
// the countdown, decides the outcome and answers the in-level menu.
#include <string>
#include <string_view>
#include <vector>

#include "game/core/LevelKind.h"
#include "game/level/LevelResult.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/render_model.h"

namespace game {

struct LevelFile;

// One level's authored record.
struct Level_Data {
  eng::ObjectRef LevelObject;
  std::vector<eng::ObjectRef> LevelDestinations;
  eng::ObjectRef SpawnPoint;
  int Objective = 0;
  bool isTimeBased = false;
  float LevelTime = 0;  // whole seconds
  std::string Instruction;
  float ParTime = 0;  // seconds; a win within it earns three stars
  int StartCamera = 0;  // 0: the scene's own view; n: the camera button's n-th view
  // What kind of level it is and what the top bar says at each step.
  LevelKind Kind;
  std::vector<LevelPrompt> Prompts;
  // A level file in the game's levels folder (no extension). When set, its record gives
  // Objective, the clock, ParTime, StartCamera, Instruction, Kind and Prompts.
  std::string File;
  static void fields(eng::RecordFields<Level_Data>& f);
};

// The scene's dialogs and heads-up widgets.
struct Game_Dialogues {
  eng::ObjectRef LevelComplete;
  eng::ObjectRef FinalComplete;
  eng::ObjectRef LevelFailed;
  eng::ObjectRef GameExit;
  eng::ObjectRef Instruction_Panel;
  eng::ObjectRef LoadingScreen;
  eng::ObjectRef Timer;
  eng::Ref<eng::Text> Timer_txt;
  eng::Ref<eng::Text> InstructionText;
  // Optional: the result dialogs' texts (why, time taken) and star rows (children are the stars).
  eng::Ref<eng::Text> LevelCompleteText;
  eng::Ref<eng::Text> FinalCompleteText;
  eng::Ref<eng::Text> LevelFailedText;
  eng::ObjectRef LevelCompleteStars;
  eng::ObjectRef FinalCompleteStars;
  static void fields(eng::RecordFields<Game_Dialogues>& f);
};

// The scene's sound objects.
struct SFX_Objects {
  eng::ObjectRef Background_SFX;
  eng::Ref<eng::AudioSource> FXAudioSource;
  std::string LevelCompleteSFX;
  std::string LevelFailedSFX;
  eng::ObjectRef CoundDownSFX;
  static void fields(eng::RecordFields<SFX_Objects>& f);
};

class LevelManager : public eng::Component {
 public:
  eng::ObjectRef PlayerMain;
  Game_Dialogues Game_Elements;
  SFX_Objects SFX_Elements;
  std::vector<Level_Data> Levels;
  int StartLevel = 1;
  float LevelTime = 0;
  int Objectives = 0;
  int switchCount = 0;
  int DestinationCount = 0;
  std::vector<eng::ObjectRef> bicycles;
  eng::ObjectRef settingsDiag;
  eng::ObjectRef exacavator_controls;
  std::vector<eng::ObjectRef> manualControls;
  std::vector<eng::ObjectRef> cameras;
  std::vector<eng::ObjectRef> levelMaterials;
  eng::ObjectRef truck;
  eng::ObjectRef pauseDiag;

  void awake() override;
  void start() override;

  // Objective progression.
  void levelChecking();
  void destinationActivated() { levelChecking(); }
  void callCurrentNotification() { Notifications(DestinationCount); }
  void resetAllValues();
  void exacavatorControls();

  // Prompts.
  void Notifications(int i);
  void alertForPickingSand();
  void HideInstruction();
  void ShowInstruction();

  // Outcome.
  void OnLevelCheck();
  void NextLevel();
  void RetryLevel();
  void MainMenu();

  // In-level menu.
  void setttingsButton();
  void manual();
  void accelerometer();
  void PauseGame();
  void ResumeGame();
  void help();
  void cameraSwitch();

  // Read-only views of the private state (tests, tools).
  int current() const { return Current; }
  bool timerEnabled() const { return isTimerEnabled; }
  bool controlsActive() const { return iscontrolsActive; }
  int lastPromptIndex() const { return temp; }
  eng::GameObject* crane() const { return craneObj.get(); }
  eng::GameObject* driveCamera() const { return driveCameraObj.get(); }
  // Why the level was lost (None while it is not), the game time it took, the stars a win earned.
  LossReason lossReason() const { return lossReason_; }
  double elapsed() const { return (endTime_ >= 0 ? endTime_ : engine().time.time()) - startTime_; }
  int stars() const { return stars_; }
  // Outcome sequences started in this level: one once it has ended.
  int outcomes() const { return outcomes_; }
  // True once a fault sent the player back to the main menu.
  bool faulted() const { return faulted_; }
  // The job at hand changes mid-level when the truck takes over and when the excavator comes
  // back for the second load: `jobs()` counts the changes, `job()` names the latest and
  // `jobGoal()` is the prompt the bar showed for it then.
  enum class Job { First, Truck, SecondLoad };
  int jobs() const { return jobs_; }
  Job job() const { return job_; }
  const std::string& jobGoal() const { return jobGoal_; }

  // Panel positions of the arm controls, in the canvas's units from its lower right corner:
  // open, it stands above the right-hand driving buttons, which stay in use; closed, off screen.
  static constexpr float kPanelOpenX = -30;
  static constexpr float kPanelClosedX = 1000;
  static constexpr float kPanelY = 300;
  static constexpr float kPanelZ = 0.9920137f;

  static void describe(eng::TypeBuilder<LevelManager>& b);

 private:
  void GameTimer();
  eng::Task OnLevelStatus();
  // The by-name entry points of the hazard and the bucket: they note why before the outcome.
  void hazardCheck();
  void statusCommand();
  // Ends the level when it is won or lost; `why` is the loss's reason unless one is noted.
  void conclude(LossReason why);
  void endLevel(bool won, const std::string* clip, LossReason why);
  void showResult(bool won);
  void UpdateLevel();
  void disable();
  void SpawnPlayer();
  void ActivateLevel();
  void levelMaterialsActivation();

  // The record of the level being played, or null (after a fault is raised).
  const Level_Data* record();
  // The same, or null without a fault (before the start, or a level outside the table).
  const Level_Data* playing() const;
  // Fills the entries that name a level file from it; a file that cannot be used is noted
  // for its level's start.
  void readLevelFiles();
  eng::GameObject* destination(int index, bool report);
  // Looks an active object up by name; raises a fault naming it when it is missing.
  eng::GameObject* need(std::string_view name);
  template <class C>
  C* needComponent(std::string_view name);
  void setAlert(std::string_view text);
  void setSlider(std::string_view name, float v);
  void setCircle(float scale);
  void setSteering(int controlNumber);
  void setActive(const eng::ObjectRef& o, bool on, const char* what);
  std::string startProblem() const;
  void addPlayedLevel();
  void fillRecord(Level_Data& r, const LevelFile& f);
  // An authoring fault: one error naming what is missing, then back to the main menu.
  void fault(const std::string& what);
  void load(int buildIndex);

  int Current = 0;
  bool isTimerEnabled = false;
  bool iscontrolsActive = false;
  int temp = 0;
  eng::ObjectRef craneObj;
  eng::ObjectRef driveCameraObj;
  bool faulted_ = false;
  std::vector<std::string> fileProblems_;  // per entry of Levels: why its level file cannot be used
  int fileLevel_ = 0;  // the entry a played level file took (1-based), 0 for none
  LossReason lossReason_ = LossReason::None;
  double startTime_ = 0, endTime_ = -1;
  int stars_ = 0;
  bool ended_ = false, won_ = false;
  int outcomes_ = 0;
  int jobs_ = 0;
  Job job_ = Job::First;
  std::string jobGoal_;
  void newJob(Job j);
};

}  // namespace game
