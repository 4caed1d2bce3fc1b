#include "image_files.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace dutch::bitmaps {
namespace {

void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const Canvas& canvas) {
  constexpr uint32_t kFileHeaderSize = 14;
  constexpr uint32_t kInfoHeaderSize = 40;
  constexpr uint32_t kPaletteSize = 16 * 4;
  const uint32_t stride = (canvas.width() * 4 + 31) / 32 * 4;
  const uint32_t image_size = stride * canvas.height();
  const uint32_t bits_at = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;

  std::vector<uint8_t> out;
  out.reserve(bits_at + image_size);
  out.push_back('B');
  out.push_back('M');
  PutLe32(out, bits_at + image_size);
  PutLe32(out, 0);  // two reserved words
  PutLe32(out, bits_at);

  PutLe32(out, kInfoHeaderSize);
  PutLe32(out, canvas.width());
  PutLe32(out, canvas.height());  // positive: bottom-up
  PutLe16(out, 1);                // planes
  PutLe16(out, 4);                // bits a pixel
  PutLe32(out, 0);                // uncompressed
  PutLe32(out, image_size);
  PutLe32(out, 0);  // horizontal resolution
  PutLe32(out, 0);  // vertical resolution
  PutLe32(out, 0);  // colours used: all 16
  PutLe32(out, 0);  // important colours: all

  for (uint32_t rgb : kStandardPalette) {
    out.push_back(rgb & 0xFF);
    out.push_back((rgb >> 8) & 0xFF);
    out.push_back((rgb >> 16) & 0xFF);
    out.push_back(0);
  }

  for (int y = canvas.height() - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < canvas.width(); ++x) {
      row[x / 2] |= x % 2 == 0 ? canvas.At(x, y) << 4 : canvas.At(x, y);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::vector<uint8_t> EncodePng(int width, int height,
                               std::span<const uint8_t> rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  if (rgb.size() != static_cast<size_t>(width) * height * 3) {
    throw std::runtime_error("PNG: the pixels do not fill the image");
  }
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0,
                                 nullptr)) {
    throw std::runtime_error(std::string("PNG: ") + image.message);
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0,
                                 nullptr)) {
    throw std::runtime_error(std::string("PNG: ") + image.message);
  }
  out.resize(size);
  return out;
}

}  // namespace dutch::bitmaps
