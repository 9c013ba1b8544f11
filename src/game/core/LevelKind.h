#pragma once
// What kind of level is being played: what the bucket carries, where it goes, and
// whether a second load follows the first. The level director publishes it (in
// GameManager) when a level starts; the bucket, truck and feedback rules ask it.
#include <string>

namespace eng {
template <class R>
class RecordFields;
}

namespace game {

enum class LoadKind { None, Sand, Bricks };
enum class DeliveryKind { DropArea, Truck };

struct LevelKind {
  LoadKind load = LoadKind::Sand;
  DeliveryKind delivery = DeliveryKind::DropArea;
  int parts = 1;  // two: a second load goes into the truck where it waits at the delivery point
  LoadKind secondLoad = LoadKind::None;

  bool truck() const { return delivery == DeliveryKind::Truck; }
  bool twoPart() const { return parts == 2; }
  // What the bucket carries in part 0 or 1.
  LoadKind loadOf(int part) const { return part >= 1 && twoPart() ? secondLoad : load; }
  // True when some part of the level carries `l`.
  bool carries(LoadKind l) const { return load == l || (twoPart() && secondLoad == l); }

  static void fields(eng::RecordFields<LevelKind>& f);
};

// What the top bar says on the way to a step's destination, and once there.
// Empty leaves the bar as it is.
struct LevelPrompt {
  std::string go;
  std::string work;
  static void fields(eng::RecordFields<LevelPrompt>& f);
};

}  // namespace game
