#pragma once
// The names that tie the game code to the authored scenes: build indexes,
// object names, tags, by-name commands and timed-invocation names. Scenes are
// checked against them by `excavator --check`.
#include <string_view>

namespace game::scene {

// Build indexes.
inline constexpr int kMainMenu = 0;
inline constexpr int kSelection = 1;
inline constexpr int kGameplay = 2;
inline constexpr std::string_view kMainMenuName = "MainMenu";

// Objects of the gameplay scene, found by exact name.
namespace obj {
inline constexpr std::string_view GameManager = "GameManager";
inline constexpr std::string_view Crane = "Crane";
inline constexpr std::string_view DriveCamera = "DriveCamera";
inline constexpr std::string_view DriveCanvas = "DriveCanvas";
inline constexpr std::string_view MiniMapCircle = "MiniMapCircle";
inline constexpr std::string_view MiniMap = "MiniMap";
inline constexpr std::string_view Alert = "Alert";
inline constexpr std::string_view Exacavator = "Exacavator";
inline constexpr std::string_view SliderToolBase = "SliderToolBase";
inline constexpr std::string_view SliderToolMiddle = "SliderToolMiddle";
inline constexpr std::string_view SliderToolTop = "SliderToolTop";
inline constexpr std::string_view tooltop = "tooltop";
inline constexpr std::string_view toolMiddle = "toolMiddle";
inline constexpr std::string_view ToolBase = "ToolBase";
inline constexpr std::string_view level1Mat = "level1Mat";
inline constexpr std::string_view Level1 = "Level-1";
inline constexpr std::string_view Level3 = "Level-3";
inline constexpr std::string_view Level5 = "Level-5";
inline constexpr std::string_view Level8 = "Level-8";
inline constexpr std::string_view pickdropmp3 = "pickdropmp3";
inline constexpr std::string_view star = "star";
inline constexpr std::string_view gameScenario = "gameScenario";
inline constexpr std::string_view rigid_bike = "rigid_bike";  // may be absent
inline constexpr std::string_view ScreenFade = "ScreenFade";
}  // namespace obj

// Tags tested on the other object of a trigger, or searched for.
namespace tag {
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view destination = "destination";
inline constexpr std::string_view sand = "sand";
inline constexpr std::string_view bricks = "bricks";
inline constexpr std::string_view bounds = "bounds";
inline constexpr std::string_view TruckLoadingArea = "TruckLoadingArea";
inline constexpr std::string_view env = "env";
inline constexpr std::string_view brickBar = "brickBar";
}  // namespace tag

// By-name commands to "GameManager" (answered by LevelManager), and to "rigid_bike".
namespace cmd {
inline constexpr std::string_view destinationActivated = "destinationActivated";
inline constexpr std::string_view levelChecking = "levelChecking";
inline constexpr std::string_view resetAllValues = "resetAllValues";
inline constexpr std::string_view alertForPickingSand = "alertForPickingSand";
inline constexpr std::string_view callCurrentNotification = "callCurrentNotification";
inline constexpr std::string_view OnLevelCheck = "OnLevelCheck";
inline constexpr std::string_view OnLevelStatus = "OnLevelStatus";
inline constexpr std::string_view brakeEnable = "brakeEnable";
inline constexpr std::string_view brakeDisable = "brakeDisable";
}  // namespace cmd

// Timed invocations, by method name.
namespace invoke {
inline constexpr std::string_view GameTimer = "GameTimer";
inline constexpr std::string_view disable = "disable";
inline constexpr std::string_view TakeScreenShot = "TakeScreenShot";
}  // namespace invoke

}  // namespace game::scene
