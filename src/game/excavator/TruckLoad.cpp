#include "game/excavator/TruckLoad.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/excavator/sceneLookups.h"
#include "game/excavator/truckController.h"

namespace game {

namespace {
const eng::Color kSand{0.85f, 0.7f, 0.42f, 1}, kBrick{0.71f, 0.27f, 0.18f, 1};
}

void TruckLoad::start() {
  if (eng::GameObject* s = sand.get()) sandScale_ = s->localScale(), sandFoot_ = s->localPosition().y - sandScale_.y / 2;
  if (eng::GameObject* b = bricks.get()) bricksScale_ = b->localScale();
}

bool TruckLoad::showsLoad() const {
  const eng::GameObject* s = shown_.get();
  return s && s->activeSelf();
}

void TruckLoad::show(eng::GameObject* load, float amount) {
  if (!load) return;
  const eng::Vec3 full = load == sand.get() ? sandScale_ : bricksScale_;
  // The heap grows up from the bed floor and spreads as it fills.
  const eng::Vec3 size{full.x * (0.5f + 0.5f * amount), full.y * std::max(amount, 0.05f), full.z * (0.6f + 0.4f * amount)};
  load->setLocalScale(size);
  if (load == sand.get()) {  // a heap mesh stands on its foot on the bed floor
    eng::Vec3 p = load->localPosition();
    p.y = sandFoot_ + size.y / 2;
    load->setLocalPosition(p);
  }
}

void TruckLoad::update() {
  const GameManager& gm = GameManager::Instance();
  // A won level stops game time under its result window; the load tips out all the same.
  const eng::Time& time = engine().time;
  const bool won = gm.GameStatus && !gm.lost();
  const float dt = time.timeScale() == 0 && won ? time.unscaledDeltaTime() : time.deltaTime();
  clock_ += dt;
  const double now = clock_;
  // Components are only ever added after the others: the first stays the first while it lives.
  if (!controller_) controller_ = eng::Ref<truckController>(gameObject().getComponent<truckController>());
  truckController* tc = controller_.get();

  // The drop into the truck counted: what the bucket held pours into the bed, the load
  // of the part being played (the second once the truck has made its first delivery).
  if (gm.donewithDroping && !wasDropped_) {
    const bool bricksNow = gm.Level.loadOf(tc && tc->Goals >= 1 ? 1 : 0) == LoadKind::Bricks;
    eng::GameObject* load = bricksNow ? bricks.get() : sand.get();
    eng::GameObject* other = bricksNow ? sand.get() : bricks.get();
    if (other) other->setActive(false);
    if (load) {
      load->setActive(true);
      shown_ = load;
      fill_ = 0;
      show(load, 0);
    }
    if (eng::ParticleSystem* p = pour.get()) {
      p->color = bricksNow ? kBrick : kSand;
      p->endColor = eng::Color{p->color.r, p->color.g, p->color.b, 0};
      p->play();
    }
  }
  wasDropped_ = gm.donewithDroping;
  if (eng::GameObject* load = shown_.get(); load && load->activeSelf() && fill_ < 1 && state_ == Bed::Down) {
    fill_ = std::min(1.0f, fill_ + dt / std::max(fillSeconds, 0.01f));
    show(load, fill_);
  }

  // Arrived: tip the bed.
  const bool delivered = tc && tc->once;
  if (delivered && !wasDelivered_ && state_ == Bed::Down) state_ = Bed::Raising, since_ = now;
  wasDelivered_ = delivered;

  const float t = static_cast<float>(now - since_);
  float angle = 0;
  switch (state_) {
    case Bed::Down:
      return;
    case Bed::Raising:
      angle = tipAngle * std::min(1.0f, t / tipSeconds);
      if (t >= tipSeconds) {
        state_ = Bed::Emptying, since_ = now;
        if (eng::ParticleSystem* p = tailPour.get(); p && showsLoad()) {
          p->color = shown_.get() == bricks.get() ? kBrick : kSand;
          p->endColor = eng::Color{p->color.r, p->color.g, p->color.b, 0};
          p->play();
        }
      }
      break;
    case Bed::Emptying:
      angle = tipAngle;
      if (eng::GameObject* load = shown_.get(); load && load->activeSelf()) {
        fill_ = std::max(0.0f, 1.0f - t / holdSeconds);
        show(load, fill_);
        if (fill_ <= 0) load->setActive(false);
      }
      if (t >= holdSeconds) state_ = Bed::Lowering, since_ = now;
      break;
    case Bed::Lowering:
      angle = tipAngle * std::max(0.0f, 1.0f - t / tipSeconds);
      if (t >= tipSeconds) state_ = Bed::Down;
      break;
  }
  // The bed's front lifts: a nose-up turn about the tailgate hinge.
  if (eng::GameObject* b = bed.get()) b->setLocalEulerAngles({-angle, 0, 0});
}

void TruckLoad::describe(eng::TypeBuilder<TruckLoad>& b) {
  b.field("sand", &TruckLoad::sand)
      .field("bricks", &TruckLoad::bricks)
      .field("bed", &TruckLoad::bed)
      .field("pour", &TruckLoad::pour)
      .field("tailPour", &TruckLoad::tailPour)
      .field("tipAngle", &TruckLoad::tipAngle)
      .field("fillSeconds", &TruckLoad::fillSeconds)
      .field("tipSeconds", &TruckLoad::tipSeconds)
      .field("holdSeconds", &TruckLoad::holdSeconds);
}
EXC_COMPONENT(TruckLoad)

}  // namespace game
