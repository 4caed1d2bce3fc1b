// Pixel fonts for the function names of the palette strips, and digits for
// the labels of the contact sheet.
#ifndef TOOLS_BITMAPS_PIXEL_FONT_H_
#define TOOLS_BITMAPS_PIXEL_FONT_H_

#include <span>
#include <string_view>

#include "canvas.h"

namespace dutch::bitmaps {

// One character as Canvas::Pattern art; `descent` is the number of its rows
// that hang below the baseline.
struct Glyph {
  char character;
  int descent;
  std::string_view art;
};

struct PixelFont {
  std::span<const Glyph> glyphs;
  int x_height;
  int letter_gap;  // blank columns between two letters
};

// Lower case with a 5-row x-height, 3 columns wide: the 24 x 20 cells.
extern const PixelFont kSmallFont;
// Lower case with a 7-row x-height, 5 columns wide: the 49 x 20 cells.
extern const PixelFont kLargeFont;
// The digits 0 to 9, 3 x 5: the labels of the contact sheet.
extern const PixelFont kDigitFont;

// The glyph of `c`; a character the font lacks is a programming error and
// aborts.
const Glyph& FindGlyph(const PixelFont& font, char c);

// Width of `text` with `extra_gaps[i]` more blank columns after letter i
// (missing entries count as 0).
int TextWidth(const PixelFont& font, std::string_view text,
              std::span<const int> extra_gaps = {});

// Draws `text` from column `x` with the bottom of its x-height on row
// `baseline`; returns the column after the last letter.
int DrawText(Canvas& canvas, const PixelFont& font, int x, int baseline,
             std::string_view text, std::span<const int> extra_gaps = {},
             uint8_t colour = kBlack);

}  // namespace dutch::bitmaps

#endif  // TOOLS_BITMAPS_PIXEL_FONT_H_
