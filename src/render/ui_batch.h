#pragma once
// The UI's quads come in painter's order, in pieces of one program (kind) each; drawn as
// they come, a HUD of panels with labels switches programs at every widget. A piece may
// move to an earlier draw of its kind when nothing it overlaps lies between: only
// overlapping quads blend into each other, so the picture stays the same.
#include <cstdint>
#include <vector>

namespace render {

struct UiPiece {
  float x0, y0, x1, y1;  // the bounds of all its quads
  int kind;
};

// groupOf[i]: the draw piece i joins. Draws go in index order, a piece's own in its
// order; each draw holds one kind (kinds[g]). Every piece comes after each earlier
// piece it overlaps: in a later draw, or in the same draw when of the same kind.
void groupUiPieces(const std::vector<UiPiece>& pieces, std::vector<uint32_t>& groupOf, std::vector<int>& kinds);

}  // namespace render
