// A tiny drawing kit for palette pictures: a grid of 16-colour palette
// indices with clipped pixel, box, line and pattern drawing.
#ifndef TOOLS_BITMAPS_CANVAS_H_
#define TOOLS_BITMAPS_CANVAS_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace dutch::bitmaps {

// Palette indices of the standard 16-colour palette that the strips use.
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kWhite = 15;

// Pixels addressed as (x, y), x to the right and y downwards from the top
// left. Drawing outside the canvas is clipped silently.
class Canvas {
 public:
  Canvas(int width, int height, uint8_t ground = kWhite);

  int width() const { return width_; }
  int height() const { return height_; }
  uint8_t At(int x, int y) const { return pixels_[y * width_ + x]; }

  void Set(int x, int y, uint8_t colour = kBlack);
  // Boxes take two opposite corners, both inclusive.
  void FillBox(int x0, int y0, int x1, int y1, uint8_t colour = kBlack);
  void FrameBox(int x0, int y0, int x1, int y1, uint8_t colour = kBlack);
  // A straight line between two points, both ends included.
  void Line(int x0, int y0, int x1, int y1, uint8_t colour = kBlack);
  // Rows of '#' (ink) and anything else (left alone), top row first, drawn
  // with its top left corner at (x, y); rows are separated by '|'.
  void Pattern(int x, int y, std::string_view art, uint8_t colour = kBlack);
  // Copies all of `source` with its top left corner at (x, y).
  void Paste(const Canvas& source, int x, int y);

  // Inked columns: the first and last x holding a pixel other than the
  // ground, or -1 for both when there is none.
  int FirstInkColumn(uint8_t ground = kWhite) const;
  int LastInkColumn(uint8_t ground = kWhite) const;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
};

// Width and height of an art string as Canvas::Pattern reads it.
int PatternWidth(std::string_view art);
int PatternHeight(std::string_view art);

}  // namespace dutch::bitmaps

#endif  // TOOLS_BITMAPS_CANVAS_H_
