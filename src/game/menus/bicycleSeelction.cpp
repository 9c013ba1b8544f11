#include "game/menus/bicycleSeelction.h"

#include <string>

#include "game/core/GameManager.h"

namespace game {

// The choice paints the excavator the player drives, so the carousel opens on it: stored
// with the settings, it outlives BACK (which reloads this scene) and a restart. Without a
// stored choice, or with one the carousel has no model for, the authored model stands.
void bicycleSeelction::start() {
  if (FillBar) FillBar->setValue(0);
  const int n = static_cast<int>(bicycles.size());
  const int stored = engine().settings.get(kLiveryKey, count);
  if (stored >= 0 && stored < n) count = stored;
  if (count < 0 || count >= n) count = 0;
  GameManager::Instance().selectedBicycle = count;
  show();
}

void bicycleSeelction::show() {
  for (auto& b : bicycles)
    if (b) b->setActive(false);
  if (count < static_cast<int>(bicycles.size()) && bicycles[static_cast<size_t>(count)])
    bicycles[static_cast<size_t>(count)]->setActive(true);
}

void bicycleSeelction::update() {
  if (!async_ || !FillBar) return;
  const float p = async_->progress();
  FillBar->setValue(p);
  // The last stretch of a load is quick: show it full from 0.4 on.
  if (p >= 0.4f) FillBar->setValue(1);
}

void bicycleSeelction::bicycleNavigation(std::string_view str) {
  const int n = static_cast<int>(bicycles.size());
  if (str == "prev") {
    if (count == 0) count = n;
    --count;
  }
  if (str == "next") {
    if (count < n - 1)
      ++count;
    else
      count = 0;
  }
  // An index outside the carousel (authored so, or an empty one) falls back to the first model.
  if (count < 0 || count >= n) count = 0;
  auto& gm = GameManager::Instance();
  gm.selectedBicycle = count;
  engine().settings.set(kLiveryKey, count);
  engine().log.debug("selected bicycle" + std::to_string(gm.selectedBicycle));
  show();
}

void bicycleSeelction::selectBicycle() {
  if (Load_Screen) Load_Screen->setActive(true);  // up from the frame of the press
  startSequence(LevelStart());
}

void bicycleSeelction::back() {
  if (Load_Screen) Load_Screen->setActive(true);
  startSequence(Levelback());
}

eng::Task bicycleSeelction::LevelStart() { return loadInBackground(2); }
// Reloading the selection scene returns every screen of it to its start.
eng::Task bicycleSeelction::Levelback() { return loadInBackground(1); }

eng::Task bicycleSeelction::loadInBackground(int buildIndex) {
  async_ = engine().loadSceneAsync(buildIndex);
  if (Load_Screen) Load_Screen->setActive(true);
  eng::WaitLoad done{async_};  // named: g++ 12 destroys a co_await temporary twice
  co_await done;
}

void bicycleSeelction::describe(eng::TypeBuilder<bicycleSeelction>& b) {
  b.field("count", &bicycleSeelction::count)
      .field("bicycles", &bicycleSeelction::bicycles)
      .field("FillBar", &bicycleSeelction::FillBar)
      .field("Load_Screen", &bicycleSeelction::Load_Screen)
      .command("bicycleNavigation", &bicycleSeelction::bicycleNavigation)
      .command("selectBicycle", &bicycleSeelction::selectBicycle)
      .command("back", &bicycleSeelction::back);
}
EXC_COMPONENT(bicycleSeelction)

}  // namespace game
