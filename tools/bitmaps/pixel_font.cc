#include "pixel_font.h"

#include <cstdio>
#include <cstdlib>

namespace dutch::bitmaps {
namespace {

constexpr Glyph kSmallGlyphs[] = {
    {'a', 0, "##.|..#|.##|#.#|.##"},
    {'c', 0, ".##|#..|#..|#..|.##"},
    {'g', 2, ".##|#.#|#.#|#.#|.##|..#|##."},
    {'i', 0, "#|.|#|#|#|#|#"},
    {'l', 0, "#|#|#|#|#|#|#"},
    {'n', 0, "##.|#.#|#.#|#.#|#.#"},
    {'o', 0, ".#.|#.#|#.#|#.#|.#."},
    {'s', 0, ".##|#..|.#.|..#|##."},
    {'t', 0, ".#.|.#.|###|.#.|.#.|.#.|..#"},
};

constexpr Glyph kLargeGlyphs[] = {
    {'a', 0, ".###.|....#|.####|#...#|#...#|#..##|.##.#"},
    {'c', 0, ".###.|#...#|#....|#....|#....|#...#|.###."},
    {'e', 0, ".###.|#...#|#...#|#####|#....|#...#|.###."},
    {'i', 0, "#|.|#|#|#|#|#|#|#"},
    {'n', 0, "#.##.|##..#|#...#|#...#|#...#|#...#|#...#"},
    {'o', 0, ".###.|#...#|#...#|#...#|#...#|#...#|.###."},
    {'r', 0, "#.##|##..|#...|#...|#...|#...|#..."},
    {'s', 0, ".####|#....|#....|.###.|....#|....#|####."},
    {'t', 0, ".#..|.#..|####|.#..|.#..|.#..|.#..|.#..|..##"},
};

constexpr Glyph kDigitGlyphs[] = {
    {'0', 0, "###|#.#|#.#|#.#|###"}, {'1', 0, ".#.|##.|.#.|.#.|###"},
    {'2', 0, "###|..#|###|#..|###"}, {'3', 0, "###|..#|.##|..#|###"},
    {'4', 0, "#.#|#.#|###|..#|..#"}, {'5', 0, "###|#..|###|..#|###"},
    {'6', 0, "###|#..|###|#.#|###"}, {'7', 0, "###|..#|.#.|.#.|.#."},
    {'8', 0, "###|#.#|###|#.#|###"}, {'9', 0, "###|#.#|###|..#|###"},
};

int ExtraGap(std::span<const int> extra_gaps, size_t index) {
  return index < extra_gaps.size() ? extra_gaps[index] : 0;
}

}  // namespace

const PixelFont kSmallFont{kSmallGlyphs, 5, 1};
const PixelFont kLargeFont{kLargeGlyphs, 7, 1};
const PixelFont kDigitFont{kDigitGlyphs, 5, 1};

const Glyph& FindGlyph(const PixelFont& font, char c) {
  for (const Glyph& glyph : font.glyphs) {
    if (glyph.character == c) return glyph;
  }
  std::fprintf(stderr, "make_bitmaps: no glyph for '%c'\n", c);
  std::abort();
}

int TextWidth(const PixelFont& font, std::string_view text,
              std::span<const int> extra_gaps) {
  int width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0) width += font.letter_gap + ExtraGap(extra_gaps, i - 1);
    width += PatternWidth(FindGlyph(font, text[i]).art);
  }
  return width;
}

int DrawText(Canvas& canvas, const PixelFont& font, int x, int baseline,
             std::string_view text, std::span<const int> extra_gaps,
             uint8_t colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0) x += font.letter_gap + ExtraGap(extra_gaps, i - 1);
    const Glyph& glyph = FindGlyph(font, text[i]);
    const int top = baseline - (PatternHeight(glyph.art) - 1 - glyph.descent);
    canvas.Pattern(x, top, glyph.art, colour);
    x += PatternWidth(glyph.art);
  }
  return x;
}

}  // namespace dutch::bitmaps
