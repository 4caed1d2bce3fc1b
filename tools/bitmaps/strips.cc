#include "strips.h"

#include <array>
#include <functional>
#include <string_view>

#include "pixel_font.h"

namespace dutch::bitmaps {
namespace {

// Parentheses as tall as top..bottom, 2 or 3 columns wide, their curve made
// of short ends and a straight middle. `opening` is "(", otherwise ")".
void Parenthesis(Canvas& c, int x, int top, int bottom, int width,
                 bool opening) {
  auto column = [&](int offset) {
    return opening ? x + offset : x + width - 1 - offset;
  };
  if (width == 2) {
    c.Line(column(1), top, column(1), top + 1);
    c.Line(column(0), top + 2, column(0), bottom - 2);
    c.Line(column(1), bottom - 1, column(1), bottom);
    return;
  }
  c.Set(column(2), top);
  c.Line(column(1), top + 1, column(1), top + 2);
  c.Line(column(0), top + 3, column(0), bottom - 3);
  c.Line(column(1), bottom - 2, column(1), bottom - 1);
  c.Set(column(2), bottom);
}

// The radical sign of the 16 x 16 cells: a tick on row 10, the check down
// to row 14 and up to the bar, which runs along row 1 to the right edge.
void RootSign(Canvas& c) {
  c.Pattern(0, 1,
            ".......#|.......#|......#.|......#.|......#.|.....#..|.....#..|"
            ".....#..|....#...|##..#...|.#..#...|.##.#...|..###...|...#....");
  c.Line(7, 1, c.width() - 1, 1);
}

// Two strokes meeting at a point, a relation sign open to one side.
void Angle(Canvas& c, int open_x, int point_x, int top, int bottom) {
  const int middle_low = (top + bottom) / 2;
  const int middle_high = (top + bottom + 1) / 2;
  c.Line(open_x, top, point_x, middle_low);
  c.Line(point_x, middle_high, open_x, bottom);
  // A second stroke one pixel inwards makes the sign as heavy as "+".
  const int inwards = point_x < open_x ? 1 : -1;
  c.Line(open_x, top + 1, point_x + inwards, middle_low);
  c.Line(point_x + inwards, middle_high, open_x, bottom - 1);
}

using CellPainter = void (*)(Canvas&);

// Bitmap 177, 16 x 16: one painter a cell, in the strip's order.
constexpr std::array<CellPainter, 28> kStructureCells = {
    // 1: fraction, filled numerator over an empty denominator.
    [](Canvas& c) {
      c.FillBox(4, 1, 11, 5);
      c.FillBox(1, 7, 14, 8);
      c.FrameBox(4, 10, 11, 14);
    },
    // 2: fraction, empty numerator over a filled denominator.
    [](Canvas& c) {
      c.FrameBox(4, 1, 11, 5);
      c.FillBox(1, 7, 14, 8);
      c.FillBox(4, 10, 11, 14);
    },
    // 3: power: empty base, filled exponent raised at its upper right.
    [](Canvas& c) {
      c.FrameBox(1, 6, 9, 14);
      c.FillBox(11, 1, 14, 5);
    },
    // 4: index: empty base, filled index lowered at its lower right.
    [](Canvas& c) {
      c.FrameBox(1, 1, 9, 9);
      c.FillBox(11, 10, 14, 14);
    },
    // 5: square root over a filled box.
    [](Canvas& c) {
      RootSign(c);
      c.FillBox(9, 4, 14, 12);
    },
    // 6: root with a small empty index box in its crook.
    [](Canvas& c) {
      c.FrameBox(0, 2, 3, 5);
      RootSign(c);
      c.FillBox(9, 4, 14, 12);
    },
    // 7: parentheses around a filled box.
    [](Canvas& c) {
      Parenthesis(c, 2, 1, 14, 3, true);
      c.FillBox(6, 4, 9, 11);
      Parenthesis(c, 11, 1, 14, 3, false);
    },
    // 8: absolute value bars around a filled box.
    [](Canvas& c) {
      c.Line(3, 1, 3, 14);
      c.FillBox(6, 4, 9, 11);
      c.Line(12, 1, 12, 14);
    },
    // 9: left curly brace before a filled box (a system).
    [](Canvas& c) {
      c.Pattern(2, 1,
                "..##|.#..|.#..|.#..|.#..|.#..|#...|#...|.#..|.#..|.#..|.#..|"
                ".#..|..##");
      c.FillBox(8, 4, 13, 11);
    },
    // 10: left square bracket before a filled box.
    [](Canvas& c) {
      c.Line(3, 1, 3, 14);
      c.Line(3, 1, 5, 1);
      c.Line(3, 14, 5, 14);
      c.FillBox(8, 4, 13, 11);
    },
    // 11: matrix, parentheses around two rows of two empty boxes.
    [](Canvas& c) {
      Parenthesis(c, 0, 1, 14, 3, true);
      c.FrameBox(4, 3, 6, 6);
      c.FrameBox(9, 3, 11, 6);
      c.FrameBox(4, 9, 6, 12);
      c.FrameBox(9, 9, 11, 12);
      Parenthesis(c, 13, 1, 14, 3, false);
    },
    // 12: three rows of three empty boxes.
    [](Canvas& c) {
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
          const int x = 1 + 5 * column;
          const int y = 1 + 5 * row;
          c.FrameBox(x, y, x + 3, y + 3);
        }
      }
    },
    // 13: wide frame with three filled dots inside.
    [](Canvas& c) {
      c.FrameBox(0, 3, 15, 12);
      c.FillBox(3, 7, 4, 8);
      c.FillBox(7, 7, 8, 8);
      c.FillBox(11, 7, 12, 8);
    },
    // 14: right-angled triangle with its right-angle mark.
    [](Canvas& c) {
      c.Line(2, 2, 2, 13);
      c.Line(2, 13, 13, 13);
      c.Line(2, 2, 13, 13);
      c.Line(3, 10, 5, 10);
      c.Line(5, 10, 5, 12);
    },
    // 15: plus.
    [](Canvas& c) {
      c.FillBox(7, 3, 8, 12);
      c.FillBox(3, 7, 12, 8);
    },
    // 16: minus.
    [](Canvas& c) { c.FillBox(3, 7, 12, 8); },
    // 17: thick centred dot (multiplication).
    [](Canvas& c) { c.Pattern(6, 6, ".##.|####|####|.##."); },
    // 18: colon (division).
    [](Canvas& c) {
      c.FillBox(7, 3, 8, 4);
      c.FillBox(7, 11, 8, 12);
    },
    // 19: equals.
    [](Canvas& c) {
      c.FillBox(3, 5, 12, 6);
      c.FillBox(3, 9, 12, 10);
    },
    // 20: less than.
    [](Canvas& c) { Angle(c, 12, 3, 2, 13); },
    // 21: greater than.
    [](Canvas& c) { Angle(c, 3, 12, 2, 13); },
    // 22: less than or equal.
    [](Canvas& c) {
      Angle(c, 12, 3, 1, 10);
      c.FillBox(3, 13, 12, 14);
    },
    // 23: greater than or equal.
    [](Canvas& c) {
      Angle(c, 3, 12, 1, 10);
      c.FillBox(3, 13, 12, 14);
    },
    // 24: not equal.
    [](Canvas& c) {
      c.FillBox(3, 5, 12, 6);
      c.FillBox(3, 9, 12, 10);
      c.Line(11, 1, 4, 14);
      c.Line(12, 1, 5, 14);
    },
    // 25: degree sign, a small ring at the top.
    [](Canvas& c) {
      c.Pattern(5, 1, "..##..|.#..#.|#....#|#....#|.#..#.|..##..");
    },
    // 26: italic small i.
    [](Canvas& c) {
      c.Pattern(4, 1,
                "......##|......##|........|....###.|.....##.|.....##.|"
                "....##..|....##..|...##...|...##.#.|...###..|...##...");
    },
    // 27: small Greek pi.
    [](Canvas& c) {
      c.Pattern(2, 4,
                ".###########|#..#....#...|...#....#...|...#....#...|"
                "..##....#...|..#.....#...|..#.....#..#|.##.....###.");
    },
    // 28: italic small e.
    [](Canvas& c) {
      c.Pattern(3, 4,
                "....####.|...##..##|..##...##|.##..###.|.#####...|##.......|"
                "##.....#.|.######..");
    },
};

// How the function cells of one strip lay out a name and its bracketed
// argument slot.
struct SlotStyle {
  const PixelFont* font;
  int baseline;
  int gap_before_slot;
  int paren_width;
  int paren_top;
  int paren_bottom;
  int box_width;
  int box_top;
  int box_bottom;
};

constexpr int SlotWidth(const SlotStyle& s) {
  return 2 * s.paren_width + s.box_width + 2;
}

// Draws `name` from column x and then the slot, "(", a filled box
// `widen` columns wider than the style's and ")".
void NameAndSlot(Canvas& c, const SlotStyle& s, int x, std::string_view name,
                 int widen = 0) {
  x = DrawText(c, *s.font, x, s.baseline, name) + s.gap_before_slot;
  Parenthesis(c, x, s.paren_top, s.paren_bottom, s.paren_width, true);
  x += s.paren_width + 1;
  c.FillBox(x, s.box_top, x + s.box_width + widen - 1, s.box_bottom);
  x += s.box_width + widen + 1;
  Parenthesis(c, x, s.paren_top, s.paren_bottom, s.paren_width, false);
}

// A function cell with the name and slot centred, or, when `fill` is set,
// starting at the left edge with the box widened to reach the right edge:
// the letters keep their spacing and only the box grows.
Canvas FunctionCell(int width, int height, const SlotStyle& s,
                    std::string_view name, bool fill) {
  Canvas c(width, height);
  const int natural =
      TextWidth(*s.font, name) + s.gap_before_slot + SlotWidth(s);
  if (fill) {
    NameAndSlot(c, s, 0, name, width - natural);
  } else {
    NameAndSlot(c, s, (width - natural) / 2, name);
  }
  return c;
}

// Bitmap 178, 24 x 20.
constexpr SlotStyle kSmallSlot{&kSmallFont, 12, 1, 2, 5, 15, 4, 7, 12};

std::vector<Canvas> FunctionCells() {
  std::vector<Canvas> cells;
  {
    // "log" with a small empty base box raised in front of it.
    Canvas c(24, 20);
    c.FrameBox(0, 5, 2, 7);
    NameAndSlot(c, kSmallSlot, 4, "log");
    cells.push_back(c);
  }
  for (std::string_view name : {"log", "ln", "sin", "cos", "tan", "cot"}) {
    cells.push_back(FunctionCell(24, 20, kSmallSlot, name, false));
  }
  {
    Canvas c(24, 20);
    for (int x : {5, 11, 17}) c.FillBox(x, 9, x + 1, 10);
    cells.push_back(c);
  }
  return cells;
}

// Bitmap 179, 49 x 20.
constexpr SlotStyle kLargeSlot{&kLargeFont, 13, 1, 3, 3, 16, 6, 7, 13};

constexpr std::string_view kTrigonometricNames[] = {
    "sin",    "cos",    "arcsin", "arccos", "tan",    "cot",
    "arctan", "arccot", "sec",    "csc",    "arcsec", "arccsc"};

std::vector<Canvas> TrigonometricCells() {
  std::vector<Canvas> cells;
  for (std::string_view name : kTrigonometricNames) {
    cells.push_back(
        FunctionCell(49, 20, kLargeSlot, name, name.starts_with("arc")));
  }
  return cells;
}

}  // namespace

std::vector<Strip> DrawStrips() {
  std::vector<Strip> strips;
  Strip structures{177, 16, 16, {}};
  for (CellPainter paint : kStructureCells) {
    Canvas c(16, 16);
    paint(c);
    structures.cells.push_back(c);
  }
  strips.push_back(structures);
  strips.push_back({178, 24, 20, FunctionCells()});
  strips.push_back({179, 49, 20, TrigonometricCells()});
  return strips;
}

Canvas Join(const Strip& strip) {
  Canvas joined(strip.cell_width * static_cast<int>(strip.cells.size()),
                strip.cell_height);
  for (size_t i = 0; i < strip.cells.size(); ++i) {
    joined.Paste(strip.cells[i], strip.cell_width * static_cast<int>(i), 0);
  }
  return joined;
}

std::string FileName(const Strip& strip) {
  return "bitmap" + std::to_string(strip.number) + ".bmp";
}

}  // namespace dutch::bitmaps
