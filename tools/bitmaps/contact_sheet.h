// An enlarged overview of all strips for a person to review: every cell
// magnified, framed and numbered, one strip after another.
#ifndef TOOLS_BITMAPS_CONTACT_SHEET_H_
#define TOOLS_BITMAPS_CONTACT_SHEET_H_

#include <cstdint>
#include <vector>

#include "strips.h"

namespace dutch::bitmaps {

// The sheet as PNG bytes; `scale` screen pixels a bitmap pixel.
std::vector<uint8_t> ContactSheetPng(const std::vector<Strip>& strips,
                                     int scale);

}  // namespace dutch::bitmaps

#endif  // TOOLS_BITMAPS_CONTACT_SHEET_H_
