/*
 * Derives the vertical texture offset from total game time, not by accumulation, so changing
 * scrollSpeed while running makes the texture jump.
 */
#include "game/excavator/TexturePan.h"

namespace game {

void TexturePan::start() { rend = gameObject().getComponent<eng::MeshRenderer>(); }

void TexturePan::update() {
  if (eng::MeshRenderer* r = rend.get())
    r->material.setTextureOffset("_MainTex", eng::Vec2(0, static_cast<float>(engine().time.time()) * scrollSpeed));
}

void TexturePan::describe(eng::TypeBuilder<TexturePan>& b) { b.field("scrollSpeed", &TexturePan::scrollSpeed); }
EXC_COMPONENT(TexturePan)

}  // namespace game
