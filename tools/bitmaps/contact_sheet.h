// An enlarged overview of all strips for a person to review: every cell
// magnified, framed and numbered, one strip after another.
#ifndef TOOLS_BITMAPS_CONTACT_SHEET_H_
#define TOOLS_BITMAPS_CONTACT_SHEET_H_

#include <cstdint>
#include <vector>

#include "strips.h"

namespace dutch::bitmaps {

// The sheet's pixels: three bytes (red, green, blue) a pixel, rows
// top-down.
struct SheetPixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// The sheet drawn with `scale` screen pixels a bitmap pixel.
SheetPixels ContactSheet(const std::vector<Strip>& strips, int scale);

// The same sheet as PNG bytes (see EncodePng).
std::vector<uint8_t> ContactSheetPng(const std::vector<Strip>& strips,
                                     int scale);

}  // namespace dutch::bitmaps

#endif  // TOOLS_BITMAPS_CONTACT_SHEET_H_
