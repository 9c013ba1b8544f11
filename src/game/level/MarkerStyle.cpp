#include "game/level/MarkerStyle.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/packages.h"
#include "platform/render_model.h"

namespace game {

namespace {
bool sameRgb(const eng::Color& a, const eng::Color& b) {
  return std::fabs(a.r - b.r) < 0.004f && std::fabs(a.g - b.g) < 0.004f && std::fabs(a.b - b.b) < 0.004f;
}
// Swaps the colour for its counterpart of the other palette, keeping its alpha.
void recolour(eng::Color& c, const MarkerPalette& to) {
  for (const MarkerPalette* from : {&kStandardMarkers, &kColourVisionMarkers}) {
    const eng::Color* pairs[][2] = {{&from->dig, &to.dig}, {&from->delivery, &to.delivery}, {&from->tip, &to.tip}};
    for (auto& p : pairs)
      if (sameRgb(c, *p[0])) {
        const float a = c.a;
        c = *p[1];
        c.a = a;
        return;
      }
  }
}
void restyle(eng::GameObject& o, const MarkerPalette& to) {
  if (auto* m = o.getComponent<eng::MeshRenderer>()) recolour(m->material.color, to);
  if (auto* p = o.getComponent<eng::ParticleSystem>()) recolour(p->color, to);
  for (size_t i = 0; i < o.childCount(); ++i)
    if (eng::GameObject* c = o.child(i)) restyle(*c, to);
}
void visit(eng::GameObject& o, const MarkerPalette& to) {
  if (auto* m = o.getComponent<eng::MinimapMarker>()) {
    // A dig spot is where the arm works (its stop mark); every other destination is a delivery.
    m->icon = o.findChild("StopMark") ? kDigIcon : kDeliveryIcon;
    recolour(m->color, to);
    restyle(o, to);
    return;
  }
  for (size_t i = 0; i < o.childCount(); ++i)
    if (eng::GameObject* c = o.child(i)) visit(*c, to);
}
}  // namespace

void styleMarkers(eng::Engine& e, bool colourVision) {
  const MarkerPalette& to = colourVision ? kColourVisionMarkers : kStandardMarkers;
  for (size_t i = 0; eng::GameObject* r = e.rootObject(i); ++i) visit(*r, to);
}

}  // namespace game
