/*
 * Shows a box with a headline and the current goal whenever the level director's count of jobs
 * changes, and hides it once the set time has passed.
 */
#include "game/level/JobBanner.h"

#include "game/core/GameManager.h"
#include "game/level/LevelManager.h"

namespace game {

namespace {

const char* loadName(LoadKind k) {
  switch (k) {
    case LoadKind::Sand: return "sand";
    case LoadKind::Bricks: return "bricks";
    case LoadKind::None: break;
  }
  return "load";
}

}  // namespace

void JobBanner::update() {
  eng::GameObject* d = engine().find("GameManager", director_);
  auto* lm = d ? d->getComponent<LevelManager>() : nullptr;
  eng::GameObject* b = box.get();
  if (!lm || !b) return;
  const double now = engine().time.time();
  // The count is compared, not the job, so any newJob() call brings the banner up, and one
  // arriving while it is open restarts its time.
  if (lm->jobs() != seen_) {
    seen_ = lm->jobs();
    const bool truck = lm->job() == LevelManager::Job::Truck;
    // loadOf() counts parts from 0, so 1 asks for the second part's load.
    const std::string head = truck ? std::string("Now drive the truck")
                                   : std::string("Part 2: back in the excavator for the ") + loadName(GameManager::Instance().Level.loadOf(1));
    if (eng::Text* t = title.get()) t->setText(head);
    if (eng::Text* t = label.get()) t->setText(lm->jobGoal());
    b->setActive(true);
    until_ = now + seconds;
  } else if (b->activeSelf() && now >= until_) {
    b->setActive(false);
  }
}

void JobBanner::describe(eng::TypeBuilder<JobBanner>& b) {
  b.field("box", &JobBanner::box).field("title", &JobBanner::title).field("label", &JobBanner::label).field("seconds", &JobBanner::seconds);
}
EXC_COMPONENT(JobBanner)

}  // namespace game
