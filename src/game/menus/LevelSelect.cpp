/*
 * Runs the level menu: it locks the buttons of levels not reached, shows best times and stars, and
 * starts the chosen level. Stored progress comes from Preferences and is drawn in start, then
 * again whenever the settings' revision moves. A chosen level travels through GameManager, which
 * PlayLevel fills before the delayed scene load.
 */
#include "game/menus/LevelSelect.h"

#include "game/core/GameManager.h"
#include "game/core/Preferences.h"
#include "game/level/LevelResult.h"

namespace game {

void LevelSelect::start() {
  if (FillBar) FillBar->setValue(0);
  // Noted before the first drawing, so update redraws only for changes made after this point.
  seenRevision_ = engine().settings.revision();
  lockLevels();
  showProgress();
  auto& gm = GameManager::Instance();
  gm.donewithDroping = false;
  gm.isEnableExacavatorControls = false;
  gm.isnotInRange = false;
}

// Locks the levels not reached yet; the buttons of reached levels keep their authored
// state, and a level reached later opens only if this screen locked it.
void LevelSelect::lockLevels() {
  lockedHere_.resize(LevelButtons.size(), false);
  const int unlocked = Preferences::Instance().Level();
  for (size_t i = 0; i < LevelButtons.size(); ++i) {
    eng::Button* b = LevelButtons[i].get();
    if (!b) continue;
    // The index counts from 0, the stored level from 1: with level 3 reached, indices 0 to 2 stay
    // open and index 3, level 4, is locked.
    if (static_cast<long>(i) >= unlocked && Locked) {
      // Only a button that was still usable is marked, so one authored as disabled is never opened
      // by the branch below. The mark also survives repeated calls, when the button is already
      // off.
      if (b->interactable) lockedHere_[i] = true;
      b->interactable = false;
    } else if (lockedHere_[i]) {
      b->interactable = true;
      lockedHere_[i] = false;
    }
  }
}

void LevelSelect::update() {
  const unsigned revision = engine().settings.revision();
  if (revision == seenRevision_) return;
  seenRevision_ = revision;
  lockLevels();
  showProgress();
}

void LevelSelect::showProgress() {
  Preferences& p = Preferences::Instance();
  for (size_t i = 0; i < LevelButtons.size(); ++i) {
    eng::Button* b = LevelButtons[i].get();
    if (!b) continue;
    eng::GameObject& o = b->gameObject();
    const int level = static_cast<int>(i) + 1;
    const bool locked = Locked && level > p.Level();
    // The Lock, Label, Best and Stars children are each optional; a button lacking one still shows
    // the rest.
    if (eng::GameObject* lock = o.findChild("Lock")) lock->setActive(locked);
    if (eng::GameObject* label = o.findChild("Label")) label->setActive(!locked);
    if (eng::GameObject* best = o.findChild("Best")) {
      // A locked level counts as having no time, and zero hides the line.
      const int ms = locked ? 0 : p.BestTime(level);
      best->setActive(ms > 0);
      if (auto* t = best->getComponent<eng::Text>(); t && ms > 0) t->setText("best " + clockText(ms / 1000.0));
    }
    eng::GameObject* stars = o.findChild("Stars");
    if (!stars) continue;
    stars->setActive(!locked);
    const int best = locked ? 0 : p.BestStars(level);
    // Stars light up in child order: with a best of 2, children 0 and 1 take StarOn and the others
    // StarOff.
    for (size_t k = 0; k < stars->childCount(); ++k)
      if (auto* im = stars->child(k)->getComponent<eng::Image>()) im->color = static_cast<int>(k) < best ? StarOn : StarOff;
  }
}

// No check against stored progress here: locking is the buttons' business.
void LevelSelect::PlayLevel(int level) {
  auto& gm = GameManager::Instance();
  // Set before the sequence starts, so the choice is in place when the scene loads half a second
  // later; the load screen covers the wait.
  gm.CurrentLevel = level;
  gm.SessionStatus = 1;
  if (Load_Screen) Load_Screen->setActive(true);
  startSequence(LevelStart());
}

eng::Task LevelSelect::LevelStart() {
  co_await eng::waitSeconds(0.5f);  // game time: a frozen clock holds the load back
  engine().loadScene(2);
}

void LevelSelect::BackBtn() { engine().loadScene(0); }
void LevelSelect::GameQuit() { engine().quit(); }

void LevelSelect::describe(eng::TypeBuilder<LevelSelect>& b) {
  b.field("Load_Screen", &LevelSelect::Load_Screen)
      .field("Locked", &LevelSelect::Locked)
      .field("LevelButtons", &LevelSelect::LevelButtons)
      .field("FillBar", &LevelSelect::FillBar)
      .field("StarOn", &LevelSelect::StarOn)
      .field("StarOff", &LevelSelect::StarOff)
      .command("PlayLevel", &LevelSelect::PlayLevel)
      .command("BackBtn", &LevelSelect::BackBtn)
      .command("GameQuit", &LevelSelect::GameQuit);
}
EXC_COMPONENT(LevelSelect)

}  // namespace game
