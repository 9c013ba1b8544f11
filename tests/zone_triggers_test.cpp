/*
 * Sends trigger events by hand to the dig zone, marker, hazard and truck components, then checks
 * the messages, flags and button state they leave behind. The first object passed to sendTrigger
 * carries the component under test and the second is what touched it. Messages are collected in
 * the director's list, so comparing the whole list also proves that nothing extra was sent. No
 * physics overlap is needed, so a test can repeat or reorder the phases freely.
 */
#include "shipped_levels.h"
#include "excavator_fixture.h"
#include "game/excavator/checkingStatus.h"
#include "game/excavator/dropPlayer.h"
#include "game/excavator/playerCOl.h"
#include "game/excavator/truckController.h"

namespace testing_excavator {
namespace {

using Phase = eng::Engine::TriggerPhase;

// Gives each test one zone and one excavator, tagged and equipped so that the zone takes it for
// the player. The pointers are borrowed from the engine's objects, and nothing here deletes them.
class Zones : public World {
 protected:
  Zones() {
    auto& v = tagged("Crane", "Player");
    vehicle = v.addComponent<eng::VehicleController>();
    body = v.addComponent<eng::Rigidbody>();
    // Starts off moving, so that a zero velocity later can only mean the zone stopped it.
    body->setVelocity({3, 0, 4});
    zone = &e.createObject("Zone");
    zone->addComponent<game::checkingStatus>();
  }
  eng::VehicleController* vehicle;
  eng::Rigidbody* body;
  eng::GameObject* zone;
};

TEST_F(Zones, EnteringADigZoneStopsThePlayerAndOffersTheArm) {
  e.sendTrigger(*zone, vehicle->gameObject(), Phase::Enter);
  EXPECT_EQ(director->got, std::vector<std::string>{"alertForPickingSand"});
  EXPECT_TRUE(armButton->interactable);
  EXPECT_EQ(body->velocity(), eng::Vec3(0.0f));
}

// Prompting and stopping depend on who entered, but the range flag does not: a rock's Stay sets
// it. The rock's Exit doesn't clear it, unlike the player's in the panel test below.
TEST_F(Zones, OtherObjectsNeitherPromptNorStopButStillCountAsInRange) {
  auto& rock = tagged("Rock", "Untagged");
  e.sendTrigger(*zone, rock, Phase::Enter);
  EXPECT_TRUE(director->got.empty());
  EXPECT_FALSE(armButton->interactable);
  EXPECT_EQ(body->velocity(), eng::Vec3(3, 0, 4));
  e.sendTrigger(*zone, rock, Phase::Stay);
  // Reads opposite to its name: true means something is in range.
  EXPECT_TRUE(gm().isnotInRange);
  e.sendTrigger(*zone, rock, Phase::Exit);
  EXPECT_TRUE(gm().isnotInRange);
}

// Both vehicles carry the tag "Player"; only the driven one is the player. A part of a
// vehicle (the probe on the excavator's swing centre) counts as its vehicle.
TEST_F(Zones, OnlyTheDrivenVehicleOrAPartOfItPrompts) {
  auto& truck = tagged("Truck", "Player");
  truck.addComponent<eng::VehicleController>();
  auto& truckPart = e.createObject("TruckBody", &truck);
  auto& cranePart = e.createObject("Probe", &vehicle->gameObject());
  struct Case {
    const char* name;
    eng::GameObject* other;
    bool craneDriven;  // else the excavator is put away and the truck is driven
    bool prompts;
  };
  const Case cases[] = {
      {"the parked truck", &truck, true, false},
      {"a part of the parked truck", &truckPart, true, false},
      {"a part of the driven excavator", &cranePart, true, true},
      {"the truck once it is driven", &truck, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    director->got.clear();
    armButton->interactable = false;
    // The truck stays active in every row; switching the excavator off is what makes the truck the
    // driven one.
    vehicle->gameObject().setActive(c.craneDriven);
    e.sendTrigger(*zone, *c.other, Phase::Enter);
    EXPECT_EQ(director->count("alertForPickingSand"), c.prompts ? 1 : 0);
    EXPECT_EQ(armButton->interactable, c.prompts);
    // Leaving mirrors entering: an object that raised no prompt must not restore the current
    // notification either.
    e.sendTrigger(*zone, *c.other, Phase::Exit);
    EXPECT_EQ(director->count("callCurrentNotification"), c.prompts ? 1 : 0);
  }
}

TEST_F(Zones, LeavingWithThePanelOpenKeepsTheButtonUsable) {
  for (bool panelOpen : {false, true}) {
    SCOPED_TRACE(panelOpen ? "panel open" : "panel closed");
    e.sendTrigger(*zone, vehicle->gameObject(), Phase::Enter);
    e.sendTrigger(*zone, vehicle->gameObject(), Phase::Stay);
    EXPECT_TRUE(gm().isnotInRange);
    // Set after Enter and Stay, so only the Exit handling sees the open panel. Closed, leaving
    // disables the button; open, it stays usable.
    gm().isEnableExacavatorControls = panelOpen;
    e.sendTrigger(*zone, vehicle->gameObject(), Phase::Exit);
    EXPECT_FALSE(gm().isnotInRange);
    EXPECT_EQ(armButton->interactable, panelOpen);
    // Only the last message is compared, because the list keeps growing over both passes.
    EXPECT_EQ(director->got.back(), "callCurrentNotification");
  }
}

TEST_F(Zones, DestinationMarkerIsReportedOnceAndDestroyed) {
  auto* star = e.createObject("star").addComponent<eng::ParticleSystem>();
  vehicle->gameObject().addComponent<game::playerCOl>();
  auto& marker = tagged("Marker", "destination");
  // Begins with the losing status, so the "Win" seen with the message must come from the trigger.
  gm().GameStatus = "Loose";
  e.sendTrigger(vehicle->gameObject(), marker, Phase::Enter);
  EXPECT_EQ(director->got, std::vector<std::string>{"levelChecking"});
  EXPECT_EQ(director->statusAt[0], "Win");
  EXPECT_TRUE(star->isPlaying());
  EXPECT_TRUE(marker.pendingDestroy());
  // Destruction is deferred: the marker is only flagged at first, and is gone after a frame.
  frames(1);
  EXPECT_EQ(e.find("Marker"), nullptr);
}

// The second Enter finds isOnce already set and sends nothing, so one message remains.
TEST_F(Zones, HazardIsReportedOnce) {
  auto* drop = vehicle->gameObject().addComponent<game::dropPlayer>();
  auto& pit = tagged("Pit", "env");
  e.sendTrigger(vehicle->gameObject(), pit, Phase::Enter);
  e.sendTrigger(vehicle->gameObject(), pit, Phase::Enter);
  EXPECT_TRUE(drop->isOnce);
  EXPECT_EQ(director->got, std::vector<std::string>{"OnLevelCheck"});
  EXPECT_EQ(director->statusAt[0], "Loose");
}

// Levels 1 and 2 send nothing, 3, 4, 6 and 7 report the level status, and 5 and 8 reset for a
// second part and count one goal, unless that part had already begun. The once flag is set in
// every row, even where nothing is sent.
TEST_F(Zones, TruckReactsOnlyToItsFirstDelivery) {
  struct Case {
    int level;
    bool secondPartBefore;
    std::vector<std::string> commands;
    int goals;
  } cases[] = {
      {1, false, {}, 0},
      {2, false, {}, 0},
      {3, false, {"OnLevelStatus"}, 0},
      {4, false, {"OnLevelStatus"}, 0},
      {6, false, {"OnLevelStatus"}, 0},
      {7, false, {"OnLevelStatus"}, 0},
      {5, false, {"resetAllValues"}, 1},
      {5, true, {}, 0},
      {8, false, {"resetAllValues"}, 1},
      {8, true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    director->got.clear();
    // The reset comes first, since the level and SecondPart set next belong to this row alone.
    game::GameManager::resetForTests();
    shipped::play(c.level);
    gm().SecondPart = c.secondPartBefore;
    auto& t = tagged("Truck", "Player");
    auto* truck = t.addComponent<game::truckController>();
    auto& d1 = tagged("Delivery", "destination");
    auto& d2 = tagged("Delivery2", "destination");
    e.sendTrigger(t, d1, Phase::Enter);
    e.sendTrigger(t, d1, Phase::Enter);
    // A different marker is ignored too, so the latch belongs to the truck and not to the marker.
    e.sendTrigger(t, d2, Phase::Enter);
    EXPECT_TRUE(truck->once);
    EXPECT_EQ(director->got, c.commands);
    EXPECT_EQ(truck->Goals, c.goals);
    if (!c.commands.empty() && c.commands[0] == "OnLevelStatus") {
      EXPECT_EQ(director->statusAt[0], "win");
    }
    if (c.level == 5 || c.level == 8) {
      EXPECT_TRUE(gm().SecondPart);
    }
    // Removed at once, so the next row's truck and markers don't share the world with these.
    e.destroyImmediate(t), e.destroyImmediate(d1), e.destroyImmediate(d2);
  }
}

}  // namespace
}  // namespace testing_excavator
