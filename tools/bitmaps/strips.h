// The three button strips of the formula palette, drawn cell by cell.
#ifndef TOOLS_BITMAPS_STRIPS_H_
#define TOOLS_BITMAPS_STRIPS_H_

#include <string>
#include <vector>

#include "canvas.h"

namespace dutch::bitmaps {

struct Strip {
  int number;  // the bitmap's resource number
  int cell_width;
  int cell_height;
  std::vector<Canvas> cells;  // left to right
};

// Bitmaps 177 (structures, operators, symbols), 178 (functions with their
// argument slot) and 179 (trigonometric functions), in that order.
std::vector<Strip> DrawStrips();

// All cells of `strip` side by side, as the resource stores them.
Canvas Join(const Strip& strip);

// "bitmap177.bmp" and so on.
std::string FileName(const Strip& strip);

}  // namespace dutch::bitmaps

#endif  // TOOLS_BITMAPS_STRIPS_H_
