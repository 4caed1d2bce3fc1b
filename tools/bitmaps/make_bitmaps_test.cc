#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"
#include "image_files.h"
#include "pixel_font.h"
#include "strips.h"

namespace dutch::bitmaps {
namespace {

std::span<const uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 |
         b[at + 3];
}

TEST(ChecksumTest, KnownValues) {
  struct Case {
    const char* name;
    uint32_t actual;
    uint32_t expected;
  };
  const Case cases[] = {
      {"crc of nothing", Crc32(AsBytes("")), 0},
      {"crc check value", Crc32(AsBytes("123456789")), 0xCBF43926},
      {"crc continued", Crc32(AsBytes("56789"), Crc32(AsBytes("1234"))),
       0xCBF43926},
      {"adler of nothing", Adler32(AsBytes("")), 1},
      {"adler of Wikipedia", Adler32(AsBytes("Wikipedia")), 0x11E60398},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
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

// Walks the PNG's chunks and the stored blocks of its zlib stream, and
// gives back the filtered rows.
std::vector<uint8_t> StoredImageData(const std::vector<uint8_t>& png,
                                     int* width, int* height) {
  std::vector<uint8_t> zlib;
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t length = Be32(png, at);
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    const std::span<const uint8_t> typed(png.data() + at + 4, length + 4);
    EXPECT_EQ(Be32(png, at + 8 + length), Crc32(typed)) << type << " CRC";
    if (type == "IHDR") {
      *width = static_cast<int>(Be32(png, at + 8));
      *height = static_cast<int>(Be32(png, at + 12));
    }
    if (type == "IDAT") {
      zlib.insert(zlib.end(), png.begin() + at + 8,
                  png.begin() + at + 8 + length);
    }
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size());
  std::vector<uint8_t> raw;
  size_t z = 2;
  bool last = false;
  while (!last && z + 5 <= zlib.size()) {
    last = zlib[z] & 1;
    const uint16_t length = Le16(zlib, z + 1);
    EXPECT_EQ(static_cast<uint16_t>(~Le16(zlib, z + 3)), length);
    raw.insert(raw.end(), zlib.begin() + z + 5, zlib.begin() + z + 5 + length);
    z += 5 + length;
  }
  EXPECT_TRUE(last);
  EXPECT_EQ(Be32(zlib, z), Adler32(raw));
  return raw;
}

TEST(PngTest, StoredBlocksCarryEveryRow) {
  // More than one stored block's worth (65535 bytes) of image data.
  constexpr int kWidth = 200;
  constexpr int kHeight = 120;
  std::vector<uint8_t> rgb(kWidth * kHeight * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> png = EncodePng(kWidth, kHeight, rgb);
  ASSERT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  int width = 0;
  int height = 0;
  const std::vector<uint8_t> raw = StoredImageData(png, &width, &height);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  ASSERT_EQ(raw.size(), static_cast<size_t>(kHeight) * (kWidth * 3 + 1));
  for (int y = 0; y < kHeight; ++y) {
    const auto row = raw.begin() + y * (kWidth * 3 + 1);
    ASSERT_EQ(row[0], 0) << "filter of row " << y;
    ASSERT_TRUE(
        std::equal(row + 1, row + 1 + kWidth * 3, rgb.begin() + y * kWidth * 3))
        << "row " << y;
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
