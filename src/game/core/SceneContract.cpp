/*
 * Declares what the gameplay scene must contain for the game code to work: objects with their
 * components, tags, and commands sent by name. The names come from the constants in the header, so
 * code and check share one spelling. Three tables are walked in turn, and each row becomes one
 * requirement on the contract passed in.
 */
#include "game/core/SceneContract.h"

#include <string>

#include "platform/contract.h"

namespace game::scene {

namespace {

std::string s(std::string_view v) { return std::string(v); }

// A constant in the header is not checked by itself; it has to be listed in one of the tables
// below as well.
const eng::ContractEntry kGameplay([](eng::Contract& c) {
  constexpr int g = scene::kGameplay;
  struct Named {
    std::string_view name, component, why;
  };
  // Each row holds the object's name, the component expected on it and the reason it is needed. An
  // empty component means that none is named, as for the arm joints, which are needed as objects
  // only.
  const Named objects[] = {
      {obj::GameManager, "LevelManager", "the level director receives every by-name command"},
      {obj::Crane, "VehicleController", "the excavator, held by the level director"},
      {obj::DriveCamera, "FollowCamera", "the excavator's camera, held by the level director"},
      {obj::DriveCanvas, "Canvas", "the driving controls, in use beside the open arm panel too"},
      {obj::MiniMapCircle, "", "hidden while a dialog is open"},
      {obj::MiniMap, "MiniMap", "follows the excavator or the truck"},
      {obj::Alert, "Text", "the one-line prompt"},
      {obj::Exacavator, "Button", "opens and closes the arm panel"},
      {obj::SliderToolBase, "Slider", "arm base"},
      {obj::SliderToolMiddle, "Slider", "arm middle joint"},
      {obj::SliderToolTop, "Slider", "bucket joint"},
      {obj::tooltop, "", "top joint of the arm"},
      {obj::toolMiddle, "", "middle joint of the arm"},
      {obj::ToolBase, "", "base joint of the arm"},
      {obj::level1Mat, "MeshRenderer", "the sand shown in the bucket"},
      {obj::Level1, "", "its first child shrinks when sand is picked"},
      {obj::Level3, "", "its first child shrinks when sand is picked"},
      {obj::Level5, "", "its first child shrinks when sand is picked"},
      {obj::Level8, "", "its first child shrinks when sand is picked"},
      {obj::pickdropmp3, "AudioSource", "the pick and drop sound"},
      {obj::star, "ParticleSystem", "played when a destination marker is reached"},
      {obj::gameScenario, "DriveInput", "the drive input record the driving controls write"},
      {obj::ScreenFade, "ScreenFade", "the fade after a pick"},
  };
  for (auto& o : objects) c.requireObject(g, s(o.name), s(o.component), true, s(o.why));

  const std::string_view tags[] = {tag::Player, tag::destination, tag::sand, tag::bricks,
                                   tag::bounds, tag::TruckLoadingArea, tag::env, tag::brickBar};
  for (auto t : tags) c.requireTag(g, s(t), "tested by the triggers");

  // The timed invocations GameTimer and disable stand beside the commands because they too are
  // required of the GameManager object. brakeEnable and brakeDisable are left out: they go to
  // rigid_bike, which a scene may lack.
  const std::string_view commands[] = {cmd::destinationActivated, cmd::levelChecking, cmd::resetAllValues,
                                       cmd::alertForPickingSand, cmd::callCurrentNotification, cmd::OnLevelCheck,
                                       cmd::OnLevelStatus, invoke::GameTimer, invoke::disable};
  for (auto m : commands) c.requireCommand(g, s(obj::GameManager), s(m), "sent by name");
});

}  // namespace

}  // namespace game::scene
