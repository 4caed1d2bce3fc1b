#include "image_files.h"

#include <algorithm>
#include <string_view>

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

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back((v >> shift) & 0xFF);
}

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// Appends a PNG chunk: length, type, data and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, std::string_view type,
              std::span<const uint8_t> data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  const size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  PutBe32(out, Crc32(std::span(out).subspan(type_at)));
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
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  std::vector<uint8_t> header;
  PutBe32(header, width);
  PutBe32(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  PutChunk(out, "IHDR", header);

  // Each row starts with filter type 0 (none).
  std::vector<uint8_t> raw;
  const size_t row_bytes = static_cast<size_t>(width) * 3;
  raw.reserve((row_bytes + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const auto row = rgb.subspan(y * row_bytes, row_bytes);
    raw.insert(raw.end(), row.begin(), row.end());
  }

  // A zlib stream of stored deflate blocks: each has a final-block bit, its
  // length and that length's complement, then the bytes as they are.
  std::vector<uint8_t> zlib = {0x78, 0x01};
  constexpr size_t kMaxStored = 65535;
  size_t at = 0;
  do {
    const size_t length = std::min(kMaxStored, raw.size() - at);
    const bool last = at + length == raw.size();
    zlib.push_back(last ? 1 : 0);
    PutLe16(zlib, static_cast<uint32_t>(length));
    PutLe16(zlib, static_cast<uint32_t>(~length & 0xFFFF));
    zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + length);
    at += length;
  } while (at < raw.size());
  PutBe32(zlib, Adler32(raw));
  PutChunk(out, "IDAT", zlib);

  PutChunk(out, "IEND", {});
  return out;
}

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  crc = ~crc;
  for (uint8_t b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t Adler32(std::span<const uint8_t> bytes) {
  constexpr uint32_t kModulus = 65521;
  uint32_t a = 1;
  uint32_t b = 0;
  for (uint8_t byte : bytes) {
    a = (a + byte) % kModulus;
    b = (b + a) % kModulus;
  }
  return (b << 16) | a;
}

}  // namespace dutch::bitmaps
