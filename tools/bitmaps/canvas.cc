#include "canvas.h"

#include <algorithm>
#include <cstdlib>

namespace dutch::bitmaps {

Canvas::Canvas(int width, int height, uint8_t ground)
    : width_(width), height_(height), pixels_(width * height, ground) {}

void Canvas::Set(int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[y * width_ + x] = colour;
}

void Canvas::FillBox(int x0, int y0, int x1, int y1, uint8_t colour) {
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
      Set(x, y, colour);
    }
  }
}

void Canvas::FrameBox(int x0, int y0, int x1, int y1, uint8_t colour) {
  Line(x0, y0, x1, y0, colour);
  Line(x0, y1, x1, y1, colour);
  Line(x0, y0, x0, y1, colour);
  Line(x1, y0, x1, y1, colour);
}

void Canvas::Line(int x0, int y0, int x1, int y1, uint8_t colour) {
  // Bresenham's walk, exact in integers so that the pictures never depend
  // on the compiler's floating point.
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int step_x = x0 < x1 ? 1 : -1;
  const int step_y = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    Set(x0, y0, colour);
    if (x0 == x1 && y0 == y1) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += step_x;
    }
    if (twice <= dx) {
      error += dx;
      y0 += step_y;
    }
  }
}

void Canvas::Pattern(int x, int y, std::string_view art, uint8_t colour) {
  int column = 0;
  int row = 0;
  for (char c : art) {
    if (c == '|') {
      ++row;
      column = 0;
      continue;
    }
    if (c == '#') Set(x + column, y + row, colour);
    ++column;
  }
}

void Canvas::Paste(const Canvas& source, int x, int y) {
  for (int sy = 0; sy < source.height(); ++sy) {
    for (int sx = 0; sx < source.width(); ++sx) {
      Set(x + sx, y + sy, source.At(sx, sy));
    }
  }
}

int Canvas::FirstInkColumn(uint8_t ground) const {
  for (int x = 0; x < width_; ++x) {
    for (int y = 0; y < height_; ++y) {
      if (At(x, y) != ground) return x;
    }
  }
  return -1;
}

int Canvas::LastInkColumn(uint8_t ground) const {
  for (int x = width_ - 1; x >= 0; --x) {
    for (int y = 0; y < height_; ++y) {
      if (At(x, y) != ground) return x;
    }
  }
  return -1;
}

int PatternWidth(std::string_view art) {
  int widest = 0;
  int column = 0;
  for (char c : art) {
    column = c == '|' ? 0 : column + 1;
    widest = std::max(widest, column);
  }
  return widest;
}

int PatternHeight(std::string_view art) {
  return art.empty()
             ? 0
             : 1 + static_cast<int>(std::count(art.begin(), art.end(), '|'));
}

}  // namespace dutch::bitmaps
