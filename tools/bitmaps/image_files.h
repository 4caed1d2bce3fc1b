// File encodings: the strips as 4-bit device-independent bitmaps, written
// byte by byte to the module's rules; the contact sheet as PNG, through
// libpng.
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
// pixel, rows top-down, compressed by libpng. Throws std::runtime_error
// with libpng's message when it cannot encode.
std::vector<uint8_t> EncodePng(int width, int height,
                               std::span<const uint8_t> rgb);

}  // namespace dutch::bitmaps

#endif  // TOOLS_BITMAPS_IMAGE_FILES_H_
