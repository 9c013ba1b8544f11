/*
 * Ties command names to the methods of the two recording components and registers both under
 * "test." names, so a command that arrives by name ends up in a log or counter that a test can
 * read.
 */
#include "excavator_fixture.h"

namespace testing_excavator {

void CommandLog::describe(eng::TypeBuilder<CommandLog>& b) {
  // Names differ in case and wording: "levelChecking" and "OnLevelCheck" are separate entries.
  b.command("destinationActivated", &CommandLog::destinationActivated)
      .command("levelChecking", &CommandLog::levelChecking)
      .command("resetAllValues", &CommandLog::resetAllValues)
      .command("alertForPickingSand", &CommandLog::alertForPickingSand)
      .command("callCurrentNotification", &CommandLog::callCurrentNotification)
      .command("OnLevelCheck", &CommandLog::OnLevelCheck)
      .command("OnLevelStatus", &CommandLog::OnLevelStatus);
}
EXC_COMPONENT_NAMED(CommandLog, "test.CommandLog")

void BrakeLog::describe(eng::TypeBuilder<BrakeLog>& b) {
  b.command("brakeEnable", &BrakeLog::brakeEnable).command("brakeDisable", &BrakeLog::brakeDisable);
}
EXC_COMPONENT_NAMED(BrakeLog, "test.BrakeLog")

}  // namespace testing_excavator
