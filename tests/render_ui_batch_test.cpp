#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/ui_batch.h"

namespace {

using render::UiPiece;

// Panels (kind 0) and labels (kind 1) as a HUD lays them out; each case gives the kinds
// of the draws it must come down to.
struct Case {
  const char* what;
  std::vector<UiPiece> pieces;
  std::vector<int> draws;
};

bool overlap(const UiPiece& a, const UiPiece& b) { return !(a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0); }

// Draws go in group order and a group's pieces in their own order, so piece i is drawn
// before piece j when its group is earlier, or the same and i < j.
TEST(RenderUiBatch, FewDrawsAndEveryOverlapKeepsItsOrder) {
  const std::vector<Case> cases = {
      {"four buttons apart, each a panel under its label", {{0, 0, 10, 10, 0}, {2, 2, 8, 8, 1}, {20, 0, 30, 10, 0}, {22, 2, 28, 8, 1}, {40, 0, 50, 10, 0}, {42, 2, 48, 8, 1}, {60, 0, 70, 10, 0}, {62, 2, 68, 8, 1}}, {0, 1}},
      {"a window over a button: its panel above the button's label", {{0, 0, 10, 10, 0}, {2, 2, 8, 8, 1}, {0, 0, 30, 30, 0}, {5, 5, 25, 25, 1}}, {0, 1, 0, 1}},
      {"a fade over everything comes last", {{0, 0, 10, 10, 0}, {2, 2, 8, 8, 1}, {20, 0, 30, 10, 0}, {22, 2, 28, 8, 1}, {0, 0, 100, 100, 0}}, {0, 1, 0}},
      {"quads that touch at an edge count as overlapping", {{0, 0, 10, 10, 1}, {10, 0, 20, 10, 0}}, {1, 0}},
      {"a label apart from the window joins the first labels", {{0, 0, 10, 10, 0}, {2, 2, 8, 8, 1}, {0, 0, 30, 30, 0}, {50, 50, 60, 60, 1}}, {0, 1, 0}},
      {"the minimap's own kind between a panel and a marker", {{0, 0, 40, 40, 0}, {5, 5, 35, 35, 2}, {10, 10, 12, 12, 0}, {50, 0, 60, 10, 1}}, {0, 2, 0, 1}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> groupOf;
    std::vector<int> kinds;
    render::groupUiPieces(c.pieces, groupOf, kinds);
    ASSERT_EQ(groupOf.size(), c.pieces.size());
    EXPECT_EQ(kinds, c.draws);
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      ASSERT_LT(groupOf[i], kinds.size());
      EXPECT_EQ(kinds[groupOf[i]], c.pieces[i].kind) << "piece " << i;
      for (size_t j = i + 1; j < c.pieces.size(); ++j) {
        if (!overlap(c.pieces[i], c.pieces[j])) continue;
        EXPECT_TRUE(groupOf[i] < groupOf[j] || (groupOf[i] == groupOf[j] && c.pieces[i].kind == c.pieces[j].kind)) << "piece " << i << " must stay under piece " << j;
      }
    }
  }
}

}  // namespace
