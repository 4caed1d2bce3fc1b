#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"
#include "contact_sheet.h"
#include "image_files.h"
#include "pixel_font.h"
#include "strips.h"

namespace dutch::bitmaps {
namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(BmpTest, HeaderPaletteAndBottomUpNibbles) {
  // 3 x 2: black at the top left and the bottom right.
  Canvas canvas(3, 2);
  canvas.Set(0, 0);
  canvas.Set(2, 1);
  const std::vector<uint8_t> bmp = EncodeBmp(canvas);
  ASSERT_EQ(bmp.size(), 14u + 40 + 64 + 2 * 4);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Le32(bmp, 2), bmp.size());
  EXPECT_EQ(Le32(bmp, 10), 118u);
  EXPECT_EQ(Le32(bmp, 14), 40u);
  EXPECT_EQ(Le32(bmp, 18), 3u);
  EXPECT_EQ(Le32(bmp, 22), 2u);  // positive height: bottom-up
  EXPECT_EQ(Le16(bmp, 26), 1);
  EXPECT_EQ(Le16(bmp, 28), 4);
  EXPECT_EQ(Le32(bmp, 30), 0u);
  EXPECT_EQ(Le32(bmp, 34), 8u);
  EXPECT_EQ(Le32(bmp, 38), 0u);
  EXPECT_EQ(Le32(bmp, 42), 0u);
  // RGBQUADs: blue, green, red, 0.
  EXPECT_EQ(Le32(bmp, 54 + 4 * 1), 0x00800000u) << "dark red";
  EXPECT_EQ(Le32(bmp, 54 + 4 * 4), 0x00000080u) << "dark blue";
  EXPECT_EQ(Le32(bmp, 54 + 4 * 9), 0x00FF0000u) << "red";
  EXPECT_EQ(Le32(bmp, 54 + 4 * 15), 0x00FFFFFFu) << "white";
  // The bottom row comes first; the left pixel is the high nibble.
  const std::vector<uint8_t> rows(bmp.begin() + 118, bmp.end());
  EXPECT_EQ(rows, (std::vector<uint8_t>{0xFF, 0x00, 0, 0, 0x0F, 0xF0, 0, 0}));
}

// The PNG decoded by libpng as 8-bit RGB; an empty image when libpng
// refuses it.
SheetPixels DecodePng(const std::vector<uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    ADD_FAILURE() << image.message;
    return {};
  }
  image.format = PNG_FORMAT_RGB;
  SheetPixels pixels;
  pixels.width = static_cast<int>(image.width);
  pixels.height = static_cast<int>(image.height);
  pixels.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << image.message;
    return {};
  }
  return pixels;
}

TEST(PngTest, DecodesToTheEncodedPixels) {
  struct Case {
    int width;
    int height;
  };
  // One pixel, a width whose rows are not a multiple of four bytes, and
  // more pixels than one deflate window holds.
  for (const Case& c : {Case{1, 1}, Case{3, 2}, Case{200, 120}}) {
    std::vector<uint8_t> rgb(c.width * c.height * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
      rgb[i] = static_cast<uint8_t>(i * 7 + i / 3);
    }
    const SheetPixels decoded = DecodePng(EncodePng(c.width, c.height, rgb));
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_TRUE(decoded.rgb == rgb) << c.width << " x " << c.height;
  }
}

TEST(PngTest, RefusesPixelsThatDoNotFillTheImage) {
  const std::vector<uint8_t> rgb(2 * 2 * 3 - 1);
  EXPECT_THROW(EncodePng(2, 2, rgb), std::runtime_error);
}

TEST(ContactSheetTest, DecodesToTheDrawnSheetAndIsCompressed) {
  const std::vector<Strip> strips = DrawStrips();
  for (int scale : {1, 6}) {
    const SheetPixels drawn = ContactSheet(strips, scale);
    const std::vector<uint8_t> png = ContactSheetPng(strips, scale);
    const SheetPixels decoded = DecodePng(png);
    EXPECT_EQ(decoded.width, drawn.width) << "scale " << scale;
    EXPECT_EQ(decoded.height, drawn.height) << "scale " << scale;
    EXPECT_TRUE(decoded.rgb == drawn.rgb) << "scale " << scale;
    // Large flat areas: the file is a small part of the raw pixels.
    EXPECT_LT(png.size() * 10, drawn.rgb.size()) << "scale " << scale;
  }
}

TEST(FontTest, GlyphsAreRectangularAndReachTheXHeight) {
  struct Case {
    const char* name;
    const PixelFont* font;
  };
  for (const Case& c : {Case{"small", &kSmallFont}, Case{"large", &kLargeFont},
                        Case{"digits", &kDigitFont}}) {
    for (const Glyph& glyph : c.font->glyphs) {
      const int width = PatternWidth(glyph.art);
      size_t start = 0;
      while (start <= glyph.art.size()) {
        size_t end = glyph.art.find('|', start);
        if (end == std::string_view::npos) end = glyph.art.size();
        EXPECT_EQ(static_cast<int>(end - start), width)
            << c.name << " '" << glyph.character << "' has a ragged row";
        start = end + 1;
      }
      EXPECT_GE(PatternHeight(glyph.art) - glyph.descent, c.font->x_height)
          << c.name << " '" << glyph.character << "'";
    }
  }
}

TEST(StripsTest, SizesColoursAndDistinctCells) {
  struct Expected {
    int number;
    int cells;
    int cell_width;
    int cell_height;
  };
  const Expected expected[] = {
      {177, 28, 16, 16}, {178, 8, 24, 20}, {179, 12, 49, 20}};
  const std::vector<Strip> strips = DrawStrips();
  ASSERT_EQ(strips.size(), std::size(expected));
  for (size_t s = 0; s < strips.size(); ++s) {
    const Strip& strip = strips[s];
    const Expected& e = expected[s];
    const std::string name = "bitmap " + std::to_string(e.number);
    EXPECT_EQ(strip.number, e.number) << name;
    EXPECT_EQ(FileName(strip), "bitmap" + std::to_string(e.number) + ".bmp");
    ASSERT_EQ(static_cast<int>(strip.cells.size()), e.cells) << name;
    std::set<std::vector<uint8_t>> seen;
    for (size_t i = 0; i < strip.cells.size(); ++i) {
      const Canvas& cell = strip.cells[i];
      const std::string where = name + " cell " + std::to_string(i + 1);
      ASSERT_EQ(cell.width(), e.cell_width) << where;
      ASSERT_EQ(cell.height(), e.cell_height) << where;
      std::vector<uint8_t> pixels;
      for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
          const uint8_t p = cell.At(x, y);
          EXPECT_TRUE(p == kBlack || p == kWhite) << where;
          pixels.push_back(p);
        }
      }
      EXPECT_NE(cell.FirstInkColumn(), -1) << where << " is blank";
      EXPECT_TRUE(seen.insert(pixels).second) << where << " repeats a cell";
    }
    const Canvas joined = Join(strip);
    EXPECT_EQ(joined.width(), e.cells * e.cell_width) << name;
    EXPECT_EQ(joined.height(), e.cell_height) << name;
  }
}

TEST(StripsTest, TrigonometricNamesFillOrCentre) {
  const Strip strip = DrawStrips()[2];
  const char* const names[] = {"sin", "cos", "arcsin", "arccos",
                               "tan", "cot", "arctan", "arccot",
                               "sec", "csc", "arcsec", "arccsc"};
  for (size_t i = 0; i < strip.cells.size(); ++i) {
    const Canvas& cell = strip.cells[i];
    const int left = cell.FirstInkColumn();
    const int right = cell.width() - 1 - cell.LastInkColumn();
    if (std::string_view(names[i]).starts_with("arc")) {
      EXPECT_EQ(left, 0) << names[i];
      EXPECT_EQ(right, 0) << names[i];
    } else {
      EXPECT_LE(std::abs(left - right), 1) << names[i] << " is off centre";
    }
  }
}

}  // namespace
}  // namespace dutch::bitmaps
