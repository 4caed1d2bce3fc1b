// Grid numbering, as a GridElement in a formula and as the TableGrid of a
// Table: column positions, row positions and cells in one numbering.
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "host/module.h"
#include "tests/order/scene.h"

namespace dutch {
namespace {

using order_testing::Node;
using order_testing::Scene;
using ::testing::IsEmpty;
namespace m = dutch::model;

constexpr int32_t kNull = -1;  // in `cells`: an empty cell

struct GridCase {
  const char* name;
  int32_t rows, columns;
  std::vector<int32_t> cells;  // row after row: each cell's order, or kNull
  std::vector<int32_t> column_positions, row_positions;
};

const GridCase kGridCases[] = {
    {"2x3", 2, 3, {8, 9, 10, 11, 12, 13}, {1, 2, 3, 4}, {5, 6, 7}},
    {"2x3, (0,1) empty",
     2,
     3,
     {8, kNull, 10, 11, 12, 13},
     {1, 2, 3, 4},
     {5, 6, 7}},
    {"3x2, first and last empty",
     3,
     2,
     {kNull, 9, 10, 11, 12, kNull},
     {1, 2, 3},
     {4, 5, 6, 7}},
    {"2x2, all empty",
     2,
     2,
     {kNull, kNull, kNull, kNull},
     {1, 2, 3},
     {4, 5, 6}},
    {"1x1", 1, 1, {5}, {1, 2}, {3, 4}},
    {"no rows", 0, 3, {}, {1, 2, 3, 4}, {5}},
    {"no columns", 3, 0, {}, {1}, {2, 3, 4, 5}},
    {"no rows, no columns", 0, 0, {}, {1}, {2}},
};

enum class Layout { kGridElement, kTable };

// Builds the case's grid with a probe line in every non-null cell and the
// writes it expects; returns the object to pass to the export.
Node Build(Scene& s, const GridCase& c, Layout layout) {
  std::vector<Node> cells;
  std::vector<m::HostObject*> present;
  std::vector<std::string> names;
  for (std::size_t k = 0; k < c.cells.size(); ++k) {
    if (c.cells[k] == kNull) {
      cells.push_back(nullptr);
      continue;
    }
    names.push_back("cell " + std::to_string(k));
    cells.push_back(s.ProbeLine(names.back()));
    present.push_back(cells.back());
    s.Expect(cells.back(), m::common::kOrder, c.cells[k], names.back());
    // Each cell is entered before the next one gets its order.
    if (present.size() > 1) {
      s.ExpectUntouchedAt(cells.back(), m::common::kOrder,
                          names[names.size() - 2]);
    }
  }
  Node root, grid;
  if (layout == Layout::kGridElement) {
    root = grid = s.Grid(c.rows, c.columns, cells);
    s.ExpectAll(grid, {{m::kGridElement.own_text, 0}});
  } else {
    root = s.Table(c.rows, c.columns, cells);
    grid = s.f.TableGridOf(root);
    s.ExpectAll(root, {{m::table::kOwnText, 0}});
    s.ExpectAll(grid, {{m::common::kOrder, 1}, {m::kTableGrid.own_text, 0}});
  }
  s.ExpectPositions(grid, c.column_positions, c.row_positions);
  return root;
}

TEST(OrderGridTest, PositionsAndCellsShareOneNumbering) {
  for (Layout layout : {Layout::kGridElement, Layout::kTable}) {
    for (const GridCase& c : kGridCases) {
      std::string name = std::string(c.name) +
                         (layout == Layout::kTable ? " (table)" : " (element)");
      Scene s;
      Node root = Build(s, c, layout);
      s.Run([&] {
        if (layout == Layout::kTable) {
          host::SharedModule().OrderTable(root);
        } else {
          host::SharedModule().OrderFormula(root);
        }
      });
      EXPECT_THAT(s.Faults(), IsEmpty()) << name;
      std::vector<std::string> entered;
      for (std::size_t k = 0; k < c.cells.size(); ++k) {
        if (c.cells[k] != kNull) entered.push_back("cell " + std::to_string(k));
      }
      EXPECT_EQ(s.asked(), entered) << name;
    }
  }
}

// Cells are numbered by their own kinds, whatever those are: a character and
// a kind without a rule only get their order, a fraction is entered. The
// fraction comes last, so the earlier cells' orders are in place when its
// lines are reached.
TEST(OrderGridTest, CellsAreNumberedByTheirKinds) {
  Scene s;
  Node numerator = s.ProbeLine("numerator");
  Node denominator = s.ProbeLine("denominator");
  Node fraction = s.f.Fraction(numerator, denominator);
  Node character = s.f.Character(u'x');
  Node other = s.f.Other(26);
  Node table = s.Table(1, 3, {character, other, fraction});
  Node grid = s.f.TableGridOf(table);
  s.ExpectAll(table, {{m::table::kOwnText, 0}});
  s.ExpectAll(grid, {{m::common::kOrder, 1}, {m::kTableGrid.own_text, 0}});
  s.ExpectPositions(grid, {1, 2, 3, 4}, {5, 6});
  s.ExpectAll(character, {{m::common::kOrder, 7}});
  s.ExpectAll(other, {{m::common::kOrder, 8}});
  s.ExpectAll(fraction, {{m::common::kOrder, 9}, {m::fraction::kOwnText, 0}});
  s.ExpectAll(numerator, {{m::common::kOrder, 1}});
  s.ExpectAll(denominator, {{m::common::kOrder, 2}});
  s.Run([&] { host::SharedModule().OrderTable(table); });
  EXPECT_THAT(s.Faults(), IsEmpty());
  EXPECT_EQ(s.asked(), (std::vector<std::string>{"numerator", "denominator"}));
}

}  // namespace
}  // namespace dutch
