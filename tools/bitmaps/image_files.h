// File encodings: the strips as 4-bit device-independent bitmaps, the
// contact sheet as PNG.
#ifndef TOOLS_BITMAPS_IMAGE_FILES_H_
#define TOOLS_BITMAPS_IMAGE_FILES_H_

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "canvas.h"

namespace dutch::bitmaps {

// The standard 16-colour palette as 0xRRGGBB, in index order.
inline constexpr std::array<uint32_t, 16> kStandardPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
    0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// A .bmp file: file header, 40-byte info header, the palette, then the
// rows bottom-up, uncompressed, 4 bits a pixel (left pixel in the high
// nibble), each row padded to 4 bytes. No resolution is given.
std::vector<uint8_t> EncodeBmp(const Canvas& canvas);

// A truecolour PNG (8 bits a channel, no alpha) of `rgb`, three bytes a
// pixel, rows top-down; the image data is stored uncompressed.
std::vector<uint8_t> EncodePng(int width, int height,
                               std::span<const uint8_t> rgb);

// The checksums PNG needs: the CRC-32 of ISO 3309 and zlib's Adler-32.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
uint32_t Adler32(std::span<const uint8_t> bytes);

}  // namespace dutch::bitmaps

#endif  // TOOLS_BITMAPS_IMAGE_FILES_H_
