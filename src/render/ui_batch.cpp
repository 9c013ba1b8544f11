#include "render/ui_batch.h"

#include <algorithm>

namespace render {

void groupUiPieces(const std::vector<UiPiece>& pieces, std::vector<uint32_t>& groupOf, std::vector<int>& kinds) {
  groupOf.clear();
  kinds.clear();
  for (size_t i = 0; i < pieces.size(); ++i) {
    const UiPiece& q = pieces[i];
    uint32_t first = 0;  // the earliest draw it may join
    for (size_t j = 0; j < i; ++j) {
      const UiPiece& p = pieces[j];
      // Touching counts as overlapping: which of two quads owns a pixel centre on their
      // shared edge is the rasteriser's choice.
      if (p.x1 < q.x0 || q.x1 < p.x0 || p.y1 < q.y0 || q.y1 < p.y0) continue;
      first = std::max(first, groupOf[j] + (p.kind == q.kind ? 0u : 1u));
    }
    uint32_t g = first;
    while (g < kinds.size() && kinds[g] != q.kind) ++g;
    if (g == kinds.size()) kinds.push_back(q.kind);
    groupOf.push_back(g);
  }
}

}  // namespace render
