/*
 * Drives the bucket's look from the tip slider and the load's visibility. Each frame it first
 * decides whether to start the pour, using the load remembered from the frame before, then eases
 * the shell towards its curled or open angle.
 */
#include "game/excavator/BucketMotion.h"

#include <cmath>

#include "game/excavator/bucketRules.h"
#include "game/excavator/sceneLookups.h"

namespace game {

namespace {
const eng::Color kSand{0.85f, 0.7f, 0.42f, 1}, kBrick{0.71f, 0.27f, 0.18f, 1};
}  // namespace

bool BucketMotion::loaded() const {
  const eng::MeshRenderer* s = sand.get();
  const eng::GameObject* b = bricks.get();
  return (s && s->enabled()) || (b && b->activeSelf());
}

void BucketMotion::start() { top_ = componentOn<eng::Slider>(engine(), "SliderToolTop"); }

void BucketMotion::update() {
  const eng::Slider* slider = top_.get();
  const float top = slider ? slider->value() : 0.0f;
  const bool tipping = top > kTipAbove;
  const bool now = loaded();
  // Updated only while loaded, so the kind of load is still known once it has been hidden.
  if (now) wasSand_ = sand.get() && sand->enabled();
  // The rule hides the load in the step the tip counts, before this runs: what was in
  // the bucket a frame ago is what pours out.
  if (tipping && (now || wasLoaded_) && !poured_) {
    poured_ = true;
    if (eng::ParticleSystem* p = pour.get()) {
      p->color = wasSand_ ? kSand : kBrick;
      p->endColor = eng::Color{p->color.r, p->color.g, p->color.b, 0};
      p->play();
    }
  }
  // One pour per tip: the slider must come back to the mark or below before another can start.
  if (!tipping) poured_ = false;
  wasLoaded_ = now;

  const float want = now && !tipping ? curl : 0.0f;
  if (std::abs(want - shown_) < 1e-3f) return;
  // The exponential keeps the easing independent of frame rate. At rate 5 and a 0.02 s frame it
  // covers about 9.5% of the gap: from 0 towards -28, roughly 2.7 degrees.
  shown_ += (want - shown_) * (1.0f - std::exp(-curlRate * engine().time.deltaTime()));
  if (eng::GameObject* s = shell.get()) s->setLocalEulerAngles({shown_, 0, 0});
}

void BucketMotion::describe(eng::TypeBuilder<BucketMotion>& b) {
  b.field("shell", &BucketMotion::shell)
      .field("sand", &BucketMotion::sand)
      .field("bricks", &BucketMotion::bricks)
      .field("pour", &BucketMotion::pour)
      .field("curl", &BucketMotion::curl)
      .field("curlRate", &BucketMotion::curlRate);
}
EXC_COMPONENT(BucketMotion)

}  // namespace game
