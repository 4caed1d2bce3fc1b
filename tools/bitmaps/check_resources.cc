// Checks a compiled resource file (.res, as windres -O res writes it) of the
// language module: exactly the menu "MAINMENU" (neutral) and the bitmaps
// 177, 178 and 179 (language 1049), the menu's size and flags, and, given
// the resource folder, that each bitmap is its .bmp file without the file
// header.
//
//   check_resources FILE.res [BITMAP_DIR] [--dump]
//
// --dump prints the menu as an indented outline. Exits 1 on any finding.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "runtime/menu_template.h"
#include "runtime/res_image.h"

namespace {

namespace rt = dutch::runtime;

constexpr uint16_t kNeutral = 0;
constexpr uint16_t kBitmapLanguage = 1049;
constexpr size_t kMenuSize = 1762;

using Bytes = std::vector<uint8_t>;

int failures = 0;

void Fail(const std::string& what) {
  std::fprintf(stderr, "check_resources: %s\n", what.c_str());
  ++failures;
}

std::optional<Bytes> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint32_t LittleEndian(const uint8_t* at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | at[i];
  return v;
}

// Captions are ASCII; anything else shows as "?" in messages.
std::string Narrow(const std::u16string& text) {
  std::string s;
  for (char16_t c : text) s += c < 0x80 ? static_cast<char>(c) : '?';
  return s;
}

struct Resource {
  rt::ResourceId type;
  rt::ResourceId name;
  uint16_t language;
  Bytes data;
};

// The resources of a .res file, read by the runtime layer's own reader.
std::vector<Resource> ReadResources(const Bytes& file) {
  // The reader wants its image DWORD aligned.
  std::vector<uint32_t> aligned((file.size() + 3) / 4);
  std::copy(file.begin(), file.end(),
            reinterpret_cast<uint8_t*>(aligned.data()));
  std::vector<rt::ResourceEntry> entries;
  std::string error;
  if (!rt::ParseResImage(aligned.data(), file.size(), &entries, &error)) {
    Fail("the resource file is malformed: " + error);
    return {};
  }
  std::vector<Resource> resources;
  for (const rt::ResourceEntry& entry : entries) {
    resources.push_back({entry.type, entry.name, entry.language,
                         Bytes(entry.data, entry.data + entry.size)});
  }
  return resources;
}

void Dump(const std::vector<rt::MenuItem>& level, int depth) {
  for (const rt::MenuItem& item : level) {
    std::printf("%*s%04X %5u \"%s\"\n", 2 * depth, "", item.flags, item.id,
                Narrow(item.caption).c_str());
    Dump(item.items, depth + 1);
  }
}

// Flags: pop-up on pop-ups only (as the reader's structure shows), end on
// the last item of each level only, the check mark exactly on the commands
// directly under "Problem type", nothing else; separators are all zero.
void CheckLevel(const std::vector<rt::MenuItem>& level,
                const std::string& where, int& checked) {
  for (size_t i = 0; i < level.size(); ++i) {
    const rt::MenuItem& item = level[i];
    const std::string caption = Narrow(item.caption);
    const std::string name =
        where + "/" + (caption.empty() ? "(separator)" : caption);
    const bool last = i + 1 == level.size();
    if (static_cast<bool>(item.flags & rt::kMenuEnd) != last) {
      Fail(name + ": end flag " +
           (last ? "missing" : "on an item that is not last"));
    }
    const bool popup = item.flags & rt::kMenuPopup;
    const bool want_check = !popup && where == "/Problem type";
    if (static_cast<bool>(item.flags & rt::kMenuChecked) != want_check) {
      Fail(name +
           (want_check ? ": check mark missing" : ": unexpected check mark"));
    }
    if (item.flags & rt::kMenuChecked) ++checked;
    if (item.flags & ~(rt::kMenuChecked | rt::kMenuPopup | rt::kMenuEnd)) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, ": unexpected flags 0x%04X",
                    item.flags);
      Fail(name + buffer);
    }
    if (caption.find('&') != std::string::npos) {
      Fail(name + ": caption has a mnemonic");
    }
    if (caption.find('\t') != std::string::npos) {
      Fail(name + ": caption has accelerator text");
    }
    if (item.caption.empty() &&
        (item.id != 0 || (item.flags & ~rt::kMenuEnd) != 0)) {
      Fail(name + ": a separator must have flags 0 and identifier 0");
    }
    if (popup) {
      if (item.items.empty()) Fail(name + ": empty pop-up");
      CheckLevel(item.items, name, checked);
    }
  }
}

void CheckMenu(const Resource& menu, bool dump) {
  if (menu.data.size() != kMenuSize) {
    Fail("MAINMENU is " + std::to_string(menu.data.size()) + " bytes, not " +
         std::to_string(kMenuSize));
  }
  rt::MenuTemplate parsed;
  std::string error;
  if (!rt::ParseMenuTemplate(menu.data.data(), menu.data.size(), &parsed,
                             &error)) {
    Fail("MAINMENU: " + error);
    return;
  }
  if (parsed.size != menu.data.size()) {
    Fail("MAINMENU has bytes after its last top-level item");
  }
  const std::vector<rt::MenuItem>& top = parsed.items;
  if (dump) Dump(top, 0);
  if (top.size() != 8) {
    Fail("MAINMENU has " + std::to_string(top.size()) +
         " top-level items, not 8");
  }
  for (const rt::MenuItem& item : top) {
    if (!(item.flags & rt::kMenuPopup))
      Fail("top-level item " + Narrow(item.caption) + " is not a pop-up");
  }
  int checked = 0;
  CheckLevel(top, "", checked);
  if (checked != 14) {
    Fail("MAINMENU has " + std::to_string(checked) + " checked items, not 14");
  }
}

void CheckBitmap(const Resource& bitmap, int width, int height,
                 const std::optional<std::string>& dir) {
  const std::string name = "bitmap " + bitmap.name.ToString();
  const uint8_t* d = bitmap.data.data();
  if (bitmap.data.size() < 40 + 64) {
    Fail(name + ": shorter than a header and a palette");
    return;
  }
  const uint32_t header_size = LittleEndian(d, 4);
  const int32_t w = static_cast<int32_t>(LittleEndian(d + 4, 4));
  const int32_t h = static_cast<int32_t>(LittleEndian(d + 8, 4));
  const uint16_t planes = static_cast<uint16_t>(LittleEndian(d + 12, 2));
  const uint16_t bits = static_cast<uint16_t>(LittleEndian(d + 14, 2));
  const uint32_t compression = LittleEndian(d + 16, 4);
  const uint32_t x_resolution = LittleEndian(d + 24, 4);
  const uint32_t y_resolution = LittleEndian(d + 28, 4);
  const uint32_t colours_used = LittleEndian(d + 32, 4);
  if (header_size != 40 || w != width || h != height || planes != 1 ||
      bits != 4 || compression != 0 || x_resolution != 0 || y_resolution != 0 ||
      (colours_used != 0 && colours_used != 16)) {
    Fail(name + ": not a bottom-up, uncompressed 4-bit " +
         std::to_string(width) + " x " + std::to_string(height) +
         " bitmap with a 40-byte header and no resolution");
    return;
  }
  constexpr uint32_t kPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000,
                                     0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                     0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                     0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = kPalette[i];
    const uint32_t quad =
        LittleEndian(d + 40 + 4 * i, 4);  // blue, green, red, 0
    if (quad != rgb) Fail(name + ": not the standard 16-colour palette");
    if (quad != rgb) break;
  }
  const size_t stride = (width * 4 + 31) / 32 * 4;
  const size_t bits_at = 40 + 64;
  if (bitmap.data.size() != bits_at + stride * height) {
    Fail(name + ": pixel data has the wrong size");
    return;
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t byte = bitmap.data[bits_at + y * stride + x / 2];
      const int index = x % 2 == 0 ? byte >> 4 : byte & 0xF;
      if (index != 0 && index != 15) {
        Fail(name + ": uses a colour other than black and white");
        y = height;
        break;
      }
    }
  }
  if (dir) {
    const std::string path = *dir + "/bitmap" + bitmap.name.ToString() + ".bmp";
    const auto file = ReadFile(path);
    if (!file || file->size() < 14 ||
        !std::equal(file->begin() + 14, file->end(), bitmap.data.begin(),
                    bitmap.data.end())) {
      Fail(name + ": differs from " + path + " without its file header");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> res_path;
  std::optional<std::string> bitmap_dir;
  bool dump = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dump") {
      dump = true;
    } else if (!res_path) {
      res_path = arg;
    } else if (!bitmap_dir) {
      bitmap_dir = arg;
    } else {
      res_path.reset();
      break;
    }
  }
  if (!res_path) {
    std::fprintf(stderr,
                 "usage: check_resources FILE.res [BITMAP_DIR] [--dump]\n");
    return 2;
  }
  const auto file = ReadFile(*res_path);
  if (!file) {
    Fail("cannot read " + *res_path);
    return 1;
  }

  struct Expected {
    uint16_t type;
    rt::ResourceId name;
    uint16_t language;
    int width;
    int height;
  };
  const Expected expected[] = {
      {rt::kMenuType, rt::ResourceId::Name(u"MAINMENU"), kNeutral, 0, 0},
      {rt::kBitmapType, rt::ResourceId::Number(177), kBitmapLanguage, 448, 16},
      {rt::kBitmapType, rt::ResourceId::Number(178), kBitmapLanguage, 192, 20},
      {rt::kBitmapType, rt::ResourceId::Number(179), kBitmapLanguage, 588, 20},
  };
  const std::vector<Resource> resources = ReadResources(*file);
  if (resources.size() != std::size(expected)) {
    Fail("the file holds " + std::to_string(resources.size()) +
         " resources, not 4");
  }
  for (const Resource& res : resources) {
    bool known = false;
    for (const Expected& e : expected) {
      if (res.type.is_number && res.type.number == e.type &&
          res.name.Matches(e.name)) {
        known = true;
      }
    }
    if (!known) {
      Fail("unexpected resource: type " + res.type.ToString() + ", name " +
           res.name.ToString());
    }
  }
  for (const Expected& e : expected) {
    const Resource* found = nullptr;
    for (const Resource& res : resources) {
      if (res.type.is_number && res.type.number == e.type &&
          res.name.Matches(e.name)) {
        found = &res;
      }
    }
    if (!found) {
      Fail("missing resource " + e.name.ToString());
      continue;
    }
    if (found->language != e.language) {
      Fail(e.name.ToString() + " has language " +
           std::to_string(found->language) + ", not " +
           std::to_string(e.language));
    }
    if (e.type == rt::kMenuType) {
      CheckMenu(*found, dump);
    } else {
      CheckBitmap(*found, e.width, e.height, bitmap_dir);
    }
  }
  if (failures == 0)
    std::printf("check_resources: %s is as expected\n", res_path->c_str());
  return failures == 0 ? 0 : 1;
}
