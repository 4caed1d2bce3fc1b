#include "contact_sheet.h"

#include <algorithm>
#include <string>

#include "image_files.h"
#include "pixel_font.h"

namespace dutch::bitmaps {
namespace {

constexpr uint32_t kBackground = 0xD8D8D8;
constexpr uint32_t kFrame = 0xC03030;
constexpr uint32_t kLabel = 0x202060;
// The last screen row and column of every magnified pixel are tinted so
// that pixels can be counted.
constexpr uint32_t kGridOnWhite = 0xE4E4E4;
constexpr uint32_t kGridOnBlack = 0x383838;

constexpr int kMargin = 16;
constexpr int kGap = 16;
constexpr int kFrameWidth = 2;
constexpr int kLabelScale = 2;
constexpr int kTitleScale = 4;
constexpr int kSheetWidth = 1000;

class RgbImage {
 public:
  RgbImage(int width, int height)
      : width_(width), height_(height), bytes_(width * height * 3) {
    Fill(0, 0, width, height, kBackground);
  }

  void Fill(int x, int y, int w, int h, uint32_t rgb) {
    for (int row = std::max(y, 0); row < std::min(y + h, height_); ++row) {
      for (int col = std::max(x, 0); col < std::min(x + w, width_); ++col) {
        uint8_t* p = &bytes_[(row * width_ + col) * 3];
        p[0] = (rgb >> 16) & 0xFF;
        p[1] = (rgb >> 8) & 0xFF;
        p[2] = rgb & 0xFF;
      }
    }
  }

  // `canvas` magnified `scale` times, palette colours as they are.
  void Magnified(const Canvas& canvas, int x, int y, int scale, bool grid) {
    for (int cy = 0; cy < canvas.height(); ++cy) {
      for (int cx = 0; cx < canvas.width(); ++cx) {
        const uint8_t index = canvas.At(cx, cy);
        const int px = x + cx * scale;
        const int py = y + cy * scale;
        Fill(px, py, scale, scale, kStandardPalette[index]);
        if (!grid) continue;
        const uint32_t tint = index == kBlack ? kGridOnBlack : kGridOnWhite;
        Fill(px + scale - 1, py, 1, scale, tint);
        Fill(px, py + scale - 1, scale, 1, tint);
      }
    }
  }

  // Digits in the label colour; ink only, the background stays.
  void Digits(const std::string& text, int x, int y, int scale) {
    Canvas canvas(TextWidth(kDigitFont, text), kDigitFont.x_height);
    DrawText(canvas, kDigitFont, 0, kDigitFont.x_height - 1, text);
    for (int cy = 0; cy < canvas.height(); ++cy) {
      for (int cx = 0; cx < canvas.width(); ++cx) {
        if (canvas.At(cx, cy) == kBlack) {
          Fill(x + cx * scale, y + cy * scale, scale, scale, kLabel);
        }
      }
    }
  }

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  int width_;
  int height_;
  std::vector<uint8_t> bytes_;
};

struct StripLayout {
  int slot_width;   // one framed cell with the gap after it
  int slot_height;  // label, framed cell and the gap below
  int per_row;
  int rows;
};

StripLayout Layout(const Strip& strip, int scale) {
  StripLayout layout;
  layout.slot_width = strip.cell_width * scale + 2 * kFrameWidth + kGap;
  layout.slot_height = kDigitFont.x_height * kLabelScale + 4 +
                       strip.cell_height * scale + 2 * kFrameWidth + kGap;
  layout.per_row =
      std::max(1, (kSheetWidth - 2 * kMargin + kGap) / layout.slot_width);
  const int count = static_cast<int>(strip.cells.size());
  layout.rows = (count + layout.per_row - 1) / layout.per_row;
  return layout;
}

constexpr int kTitleHeight = 5 * kTitleScale + 10;

}  // namespace

SheetPixels ContactSheet(const std::vector<Strip>& strips, int scale) {
  int width = 0;
  int height = kMargin;
  for (const Strip& strip : strips) {
    const StripLayout layout = Layout(strip, scale);
    width = std::max(width,
                     2 * kMargin + layout.per_row * layout.slot_width - kGap);
    height += kTitleHeight + layout.rows * layout.slot_height;
  }
  height += kMargin - kGap;

  RgbImage sheet(width, height);
  int y = kMargin;
  for (const Strip& strip : strips) {
    const StripLayout layout = Layout(strip, scale);
    sheet.Digits(std::to_string(strip.number), kMargin, y, kTitleScale);
    y += kTitleHeight;
    for (size_t i = 0; i < strip.cells.size(); ++i) {
      const int x =
          kMargin + static_cast<int>(i) % layout.per_row * layout.slot_width;
      const int top =
          y + static_cast<int>(i) / layout.per_row * layout.slot_height;
      sheet.Digits(std::to_string(i + 1), x, top, kLabelScale);
      const int frame_top = top + kDigitFont.x_height * kLabelScale + 4;
      sheet.Fill(x, frame_top, strip.cell_width * scale + 2 * kFrameWidth,
                 strip.cell_height * scale + 2 * kFrameWidth, kFrame);
      sheet.Magnified(strip.cells[i], x + kFrameWidth, frame_top + kFrameWidth,
                      scale, scale >= 4);
    }
    y += layout.rows * layout.slot_height;
  }
  return SheetPixels{sheet.width(), sheet.height(), sheet.bytes()};
}

std::vector<uint8_t> ContactSheetPng(const std::vector<Strip>& strips,
                                     int scale) {
  const SheetPixels sheet = ContactSheet(strips, scale);
  return EncodePng(sheet.width, sheet.height, sheet.rgb);
}

}  // namespace dutch::bitmaps
