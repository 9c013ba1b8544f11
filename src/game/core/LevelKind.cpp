/*
 * Gives the level records their field names and the load and delivery enums their text names.
 */
#include "game/core/LevelKind.h"

#include "platform/codec.h"

namespace game {

namespace {
// The bool exists so that its initialiser runs both registrations at start-up; each number must
// match its enumerator, as 2 does Bricks.
const bool kKindNames = [] {
  eng::registerEnumNames(typeid(LoadKind), {{"none", 0}, {"sand", 1}, {"bricks", 2}});
  eng::registerEnumNames(typeid(DeliveryKind), {{"drop", 0}, {"truck", 1}});
  return true;
}();
}  // namespace

void LevelKind::fields(eng::RecordFields<LevelKind>& f) {
  f.field("load", &LevelKind::load)
      .field("delivery", &LevelKind::delivery)
      .field("parts", &LevelKind::parts)
      .field("secondLoad", &LevelKind::secondLoad);
}

void LevelPrompt::fields(eng::RecordFields<LevelPrompt>& f) {
  f.field("go", &LevelPrompt::go).field("work", &LevelPrompt::work);
}

}  // namespace game
