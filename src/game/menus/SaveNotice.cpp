/*
 * Watches the engine's settings for a save or read failure and tells the player about it on a
 * canvas that install builds. Each frame update turns the current failure into a bit, shows the
 * matching words if that bit is new, and later hides the canvas by the clock.
 */
#include "game/menus/SaveNotice.h"

namespace game {

const char* SaveNotice::words(eng::Settings::Failure f) {
  using F = eng::Settings::Failure;
  switch (f) {
    case F::DiskFull: return "Progress cannot be saved: the disk is full. Play on; it is saved once there is room.";
    case F::ReadOnly: return "Progress cannot be saved: the game's data folder is read-only. Play on; progress lasts until the game closes.";
    case F::Permission: return "Progress cannot be saved: the game may not write to its data folder. Play on; progress lasts until the game closes.";
    case F::Unreadable: return "Saved progress could not be read, so it is left as it is. Play on; progress lasts until the game closes.";
    case F::Other: return "Progress cannot be saved right now. Play on; the game keeps trying.";
    case F::None: break;
  }
  // Reached for None, and for a value outside the enumerators.
  return "";
}

void SaveNotice::update() {
  eng::Engine& e = engine();
  // Unscaled time lets the notice expire even while the game's time scale is 0.
  const double now = e.time.unscaledTime();
  const eng::Settings::Failure f = e.settings.failure();
  // A cause numbered 3 gets bit 8. Bits are never cleared, so a cause that returns stays silent
  // for this component's lifetime.
  const unsigned bit = 1u << static_cast<unsigned>(f);
  if (f != eng::Settings::Failure::None && !(shown_ & bit)) {
    shown_ |= bit;
    if (eng::Text* t = Label.get()) t->setText(words(f));
    if (eng::Canvas* c = Shown.get()) c->setEnabled(true);
    // A new cause replaces the text and restarts the countdown: shown at 12 with the default 8
    // seconds, it goes at 20.
    hideAt_ = now + ShowSeconds;
  }
  // A negative hideAt_ means no hiding is pending.
  if (hideAt_ >= 0 && now >= hideAt_) {
    hideAt_ = -1;
    if (eng::Canvas* c = Shown.get()) c->setEnabled(false);
  }
}

// Call once per engine, as each call builds another set of objects.
SaveNotice& SaveNotice::install(eng::Engine& e) {
  eng::GameObject& root = e.createObject("SaveNotice");
  auto* canvas = root.addComponent<eng::Canvas>();
  canvas->sortOrder = 900;  // above the game's canvases, below the developer overlay

  eng::GameObject& panel = e.createObject("SaveNoticePanel", &root);
  auto* rect = panel.addComponent<eng::RectTransform>();
  rect->anchorMin = rect->anchorMax = rect->pivot = eng::Vec2(0.5f, 0);  // bottom centre
  rect->size = eng::Vec2(1400, 96);
  panel.setLocalPosition(eng::Vec3(0, 40, 0));
  auto* back = panel.addComponent<eng::Image>();
  back->sprite = "panel";
  back->color = eng::Color{0.08f, 0.10f, 0.14f, 0.92f};
  back->cornerRadius = 16;

  eng::GameObject& label = e.createObject("SaveNoticeText", &panel);
  auto* lr = label.addComponent<eng::RectTransform>();
  lr->anchorMin = eng::Vec2(0, 0);
  lr->anchorMax = eng::Vec2(1, 1);
  // With anchors stretched to the panel, size is a difference from it: 1400 by 96 leaves 1352 by
  // 80 for the text.
  lr->size = eng::Vec2(-48, -16);
  auto* text = label.addComponent<eng::Text>();
  text->fontSize = 30;
  text->color = eng::Color{1, 1, 1, 1};

  // Sits on the root, which stays active while the canvas is off, so update can keep watching.
  auto* notice = root.addComponent<SaveNotice>();
  // Hidden by its canvas, not by deactivating objects: traces of runs that never fail stay as they were.
  canvas->setEnabled(false);
  notice->Shown = eng::Ref<eng::Canvas>(canvas);
  notice->Label = eng::Ref<eng::Text>(text);
  e.markPersistent(root);
  return *notice;
}

void SaveNotice::describe(eng::TypeBuilder<SaveNotice>& b) {
  b.field("Shown", &SaveNotice::Shown).field("Label", &SaveNotice::Label).field("ShowSeconds", &SaveNotice::ShowSeconds);
}
EXC_COMPONENT(SaveNotice)

}  // namespace game
