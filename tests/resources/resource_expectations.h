// What the module's four resources must be, and checks of their bytes that
// the Windows loader tests and the runtime-layer tests share: both builds
// carry the same bytes, from the same dutch.rc.
#ifndef TESTS_RESOURCES_RESOURCE_EXPECTATIONS_H_
#define TESTS_RESOURCES_RESOURCE_EXPECTATIONS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "runtime/menu_template.h"
#include "runtime/res_image.h"

namespace dutch::resources_testing {

// "type name language", sorted, as the module must hold them and no others.
inline const std::vector<std::string> kResourceKeys = {
    "2 177 1049", "2 178 1049", "2 179 1049", "4 \"MAINMENU\" 0"};

inline std::string ResourceKey(const runtime::ResourceId& type,
                               const runtime::ResourceId& name,
                               uint16_t language) {
  return type.ToString() + " " + name.ToString() + " " +
         std::to_string(language);
}

// The main menu in reading order: depth, flags, identifier, caption.
struct MenuRow {
  int depth;
  uint16_t flags;
  uint16_t id;
  const char16_t* caption;
};

inline constexpr uint16_t kP = runtime::kMenuPopup;
inline constexpr uint16_t kE = runtime::kMenuEnd;
inline constexpr uint16_t kC = runtime::kMenuChecked;

// clang-format off
inline constexpr MenuRow kMainMenu[] = {
    {0, kP, 0, u"Sample"},
    {1, 0, 40010, u"New"},
    {1, 0, 42058, u"Send To Editor"},
    {1, 0, 42018, u"Send To Word..."},
    {1, 0, 0, u""},
    {1, 0, 42046, u"Calculator..."},
    {1, 0, 40126, u"Choose sample..."},
    {1, 0, 42020, u"Make similar sample"},
    {1, 0, 0, u""},
    {1, 0, 40090, u"Print..."},
    {1, 0, 0, u""},
    {1, kE, 40012, u"Exit"},
    {0, kP, 0, u"Edit"},
    {1, 0, 40040, u"Undo"},
    {1, 0, 0, u""},
    {1, 0, 40041, u"Cut"},
    {1, 0, 40042, u"Copy"},
    {1, 0, 40043, u"Paste"},
    {1, 0, 40044, u"Delete"},
    {1, 0, 0, u""},
    {1, kE, 40045, u"Select all"},
    {0, kP, 0, u"Action"},
    {1, 0, 40050, u"Solve"},
    {1, 0, 40051, u"Stop Solving"},
    {1, 0, 0, u""},
    {1, 0, 40133, u"Play"},
    {1, 0, 40134, u"Stop"},
    {1, 0, 40135, u"Pause"},
    {1, kE, 40136, u"Next step"},
    {0, kP, 0, u"Problem type"},
    {1, kC, 40052, u"Auto"},
    {1, kC, 40061, u"Expand"},
    {1, kC, 40054, u"Factor"},
    {1, kC, 40056, u"FactorAll"},
    {1, kC, 40055, u"Simplify"},
    {1, kC, 40057, u"Simplify Arithmetic with Radicals"},
    {1, kC, 40053, u"Equation"},
    {1, kC, 40058, u"Inequation"},
    {1, kC, 40063, u"Derivation"},
    {1, kC, 40059, u"Graph2D"},
    {1, kC, 40060, u"Graph2D Quick"},
    {1, kC, 40062, u"Complex Numbers"},
    {1, kC, 40064, u"Matrix And Determinants"},
    {1, kC, 40065, u"The constraints on the range of variables"},
    {1, kP | kE, 0, u"Trig"},
    {2, 0, 40067, u"Trig Triangle"},
    {2, kE, 40068, u"Trig Count Func"},
    {0, kP, 0, u"Network"},
    {1, 0, 40119, u"Connect"},
    {1, kE, 40120, u"Disconnect"},
    {0, kP, 0, u"Options"},
    {1, 0, 40083, u"Formula Font..."},
    {1, 0, 40084, u"Comments Font..."},
    {1, 0, 0, u""},
    {1, 0, 40088, u"Text Comments"},
    {1, 0, 40089, u"Sound Comments"},
    {1, kP, 0, u"Solve playing mode"},
    {2, 0, 40008, u"Normal"},
    {2, 0, 40005, u"Step-by-step"},
    {2, 0, 40009, u"Show all at once"},
    {2, 0, 0, u""},
    {2, kE, 42022, u"Expand All Comments"},
    {1, 0, 40002, u"Speed Control..."},
    {1, 0, 40003, u"Graph Options..."},
    {1, 0, 42019, u"Solve Options..."},
    {1, kE, 42044, u"Calculator Options..."},
    {0, kP, 0, u"Window"},
    {1, kE, 57650, u"Cascade"},
    {0, kP | kE, 0, u"Help"},
    {1, 0, 40085, u"Topics"},
    {1, 0, 0, u""},
    {1, kE, 40001, u"About"},
};
// clang-format on

inline constexpr size_t kMainMenuSize = 1762;

// The three palette strips: number, size and cell width.
struct Strip {
  uint16_t number;
  int width, height, cell_width;
};

inline constexpr Strip kStrips[] = {
    {177, 448, 16, 16}, {178, 192, 20, 24}, {179, 588, 20, 49}};

// The standard 16-colour palette, 0xRRGGBB in index order.
inline constexpr uint32_t kStandardPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
    0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

inline std::string Ascii(const std::u16string& text) {
  std::string ascii;
  for (char16_t c : text) ascii.push_back(c < 0x80 ? char(c) : '?');
  return ascii;
}

// One parsed item in reading order, without its children.
struct FlatItem {
  int depth;
  const runtime::MenuItem* item;
};

inline void Flatten(const std::vector<runtime::MenuItem>& items, int depth,
                    std::vector<FlatItem>* out) {
  for (const runtime::MenuItem& item : items) {
    out->push_back({depth, &item});
    Flatten(item.items, depth + 1, out);
  }
}

// The template must be the main menu, item by item, and exactly its size.
inline void ExpectMainMenu(const uint8_t* data, size_t size) {
  runtime::MenuTemplate menu;
  std::string error;
  ASSERT_TRUE(runtime::ParseMenuTemplate(data, size, &menu, &error)) << error;
  EXPECT_EQ(size, kMainMenuSize) << "resource size";
  EXPECT_EQ(menu.size, size) << "bytes after the template's last item";
  EXPECT_EQ(data[0] | data[1] << 8, 0) << "header version";
  EXPECT_EQ(data[2] | data[3] << 8, 0) << "header size";

  ASSERT_EQ(menu.items.size(), 8u) << "top-level pop-ups";
  for (const runtime::MenuItem& top : menu.items) {
    EXPECT_TRUE(top.flags & runtime::kMenuPopup) << Ascii(top.caption);
  }
  EXPECT_EQ(menu.items.back().caption, u"Help");
  EXPECT_TRUE(menu.items.back().flags & runtime::kMenuEnd) << "Help";

  std::vector<FlatItem> flat;
  Flatten(menu.items, 0, &flat);
  size_t expected = std::size(kMainMenu);
  EXPECT_EQ(flat.size(), expected) << "items in the whole menu";
  for (size_t i = 0; i < std::min(flat.size(), expected); ++i) {
    const MenuRow& want = kMainMenu[i];
    const runtime::MenuItem& got = *flat[i].item;
    std::string name = "item " + std::to_string(i) + " (\"" +
                       Ascii(want.caption) + "\", " + std::to_string(want.id) +
                       ")";
    EXPECT_EQ(flat[i].depth, want.depth) << name << " depth";
    EXPECT_EQ(got.flags, want.flags) << name << " flags";
    EXPECT_EQ(got.id, want.id) << name << " identifier";
    EXPECT_EQ(got.caption, want.caption)
        << name << " caption \"" << Ascii(got.caption) << "\"";
  }
}

inline uint32_t Dword(const uint8_t* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | uint32_t{at[3]} << 24;
}

// The bitmap resource (a DIB without its file header) must be `strip`: the
// header, palette and pixel rules of the palette strips, and no blank cell.
inline void ExpectPaletteStrip(const uint8_t* data, size_t size,
                               const Strip& strip) {
  SCOPED_TRACE("bitmap " + std::to_string(strip.number));
  const size_t stride = (strip.width * 4 + 31) / 32 * 4;
  const size_t pixels_at = 40 + 16 * 4;
  ASSERT_GE(size, 40u);
  EXPECT_EQ(Dword(data), 40u) << "header size";
  EXPECT_EQ(int32_t(Dword(data + 4)), strip.width) << "width";
  // Positive: bottom-up rows.
  EXPECT_EQ(int32_t(Dword(data + 8)), strip.height) << "height";
  EXPECT_EQ(data[12] | data[13] << 8, 1) << "planes";
  EXPECT_EQ(data[14] | data[15] << 8, 4) << "bits per pixel";
  EXPECT_EQ(Dword(data + 16), 0u) << "compression";
  uint32_t image_size = Dword(data + 20);
  EXPECT_TRUE(image_size == 0 || image_size == stride * strip.height)
      << "image size " << image_size;
  EXPECT_EQ(Dword(data + 24), 0u) << "horizontal resolution";
  EXPECT_EQ(Dword(data + 28), 0u) << "vertical resolution";
  uint32_t colours_used = Dword(data + 32);
  EXPECT_TRUE(colours_used == 0 || colours_used == 16)
      << "colours used " << colours_used;
  ASSERT_EQ(size, pixels_at + stride * strip.height) << "resource size";

  for (int i = 0; i < 16; ++i) {
    const uint8_t* quad = data + 40 + 4 * i;  // blue, green, red, reserved
    uint32_t rgb = quad[2] << 16 | quad[1] << 8 | quad[0];
    EXPECT_EQ(rgb, kStandardPalette[i]) << "palette entry " << i;
    EXPECT_EQ(quad[3], 0) << "palette entry " << i << " reserved byte";
  }

  const int cells = strip.width / strip.cell_width;
  EXPECT_EQ(cells * strip.cell_width, strip.width) << "whole cells";
  std::vector<int> black(cells), white(cells);
  int stray = 0;
  for (int row = 0; row < strip.height; ++row) {
    const uint8_t* line = data + pixels_at + row * stride;
    for (int x = 0; x < strip.width; ++x) {
      int index = x % 2 == 0 ? line[x / 2] >> 4 : line[x / 2] & 15;
      if (index == 0) {
        ++black[x / strip.cell_width];
      } else if (index == 15) {
        ++white[x / strip.cell_width];
      } else {
        ++stray;
      }
    }
  }
  EXPECT_EQ(stray, 0) << "pixels of an index other than 0 and 15";
  for (int cell = 0; cell < cells; ++cell) {
    EXPECT_GT(black[cell], 0) << "cell " << cell + 1 << " is blank";
    EXPECT_GT(white[cell], 0) << "cell " << cell + 1 << " has no white ground";
  }
}

}  // namespace dutch::resources_testing

#endif  // TESTS_RESOURCES_RESOURCE_EXPECTATIONS_H_
