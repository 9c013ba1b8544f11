// What the menu code expects of the main-menu and selection scenes.
#include "platform/contract.h"

namespace game {
namespace {

// The first argument of each call is the scene's index, 0 for the main menu and 1 for the
// selection scene, matching the numbers the menus pass to loadScene. Object, component and command
// names are plain strings the compiler cannot check, so a renamed class has to be renamed here
// too, odd spellings included.
const eng::ContractEntry kMenuContract([](eng::Contract& c) {
  c.requireObject(0, "MainMenu", "MainMenu", true, "frame-rate target, time scale and the menu's buttons");
  c.requireCommand(0, "MainMenu", "PlayBtn", "the play button");
  c.requireObject(0, "SoundSettings", "SoundSettings", true, "the sound dialog");
  c.requireObject(0, "Music", "SoundControllerInWholeGame", true, "the stored sound setting applied on load");
  c.requireObject(0, "Music", "AudioSource", true, "background music");

  c.requireObject(1, "LevelSelect", "LevelSelect", true, "the level list");
  c.requireObject(1, "VehicleSelect", "bicycleSeelction", true, "the vehicle carousel");
  c.requireObject(1, "BackHandler", "SelectionScreenBackHandler", true, "the device back key");
  c.requireObject(1, "Music", "SoundControllerInWholeGame", true, "the stored sound setting applied on load");
  c.requireObject(1, "Music", "AudioSource", true, "background music");
});

}  // namespace
}  // namespace game
