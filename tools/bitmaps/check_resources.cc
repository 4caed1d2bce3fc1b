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

namespace {

constexpr uint16_t kBitmapType = 2;
constexpr uint16_t kMenuType = 4;
constexpr uint16_t kNeutral = 0;
constexpr uint16_t kBitmapLanguage = 1049;
constexpr size_t kMenuSize = 1762;

constexpr uint16_t kChecked = 0x08;
constexpr uint16_t kPopup = 0x10;
constexpr uint16_t kEnd = 0x80;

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

// Little-endian reads that report, rather than overrun, a short buffer.
class Reader {
 public:
  Reader(const Bytes& bytes, size_t at = 0) : bytes_(bytes), at_(at) {}
  bool ok() const { return ok_; }
  size_t at() const { return at_; }
  void Seek(size_t at) { at_ = at; }
  bool AtEnd() const { return at_ >= bytes_.size(); }

  uint32_t Take(int size) {
    if (at_ + size > bytes_.size()) {
      ok_ = false;
      at_ = bytes_.size();
      return 0;
    }
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | bytes_[at_ + i];
    at_ += size;
    return v;
  }
  uint16_t Word() { return static_cast<uint16_t>(Take(2)); }
  uint32_t Dword() { return Take(4); }

  // A zero-terminated UTF-16 string, kept as long as it is ASCII.
  std::string WideString() {
    std::string s;
    while (ok_) {
      const uint16_t c = Word();
      if (c == 0) break;
      s += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return s;
  }

 private:
  const Bytes& bytes_;
  size_t at_;
  bool ok_ = true;
};

// A type or name field: a number (after 0xFFFF) or a string.
struct NameOrId {
  bool is_id;
  uint16_t id;
  std::string name;
  std::string Text() const { return is_id ? std::to_string(id) : name; }
};

NameOrId ReadNameOrId(Reader& r) {
  const size_t start = r.at();
  if (r.Word() == 0xFFFF) return {true, r.Word(), ""};
  r.Seek(start);
  return {false, 0, r.WideString()};
}

struct Resource {
  NameOrId type;
  NameOrId name;
  uint16_t language;
  Bytes data;
};

std::vector<Resource> ReadResources(const Bytes& file) {
  std::vector<Resource> resources;
  Reader r(file);
  while (!r.AtEnd()) {
    const size_t start = r.at();
    const uint32_t data_size = r.Dword();
    const uint32_t header_size = r.Dword();
    Resource res;
    res.type = ReadNameOrId(r);
    res.name = ReadNameOrId(r);
    r.Seek((r.at() + 3) & ~size_t{3});
    r.Dword();  // data version
    r.Word();   // memory flags
    res.language = r.Word();
    const size_t data_at = start + header_size;
    if (!r.ok() || data_at + data_size > file.size()) {
      Fail("the resource file is truncated");
      break;
    }
    res.data.assign(file.begin() + data_at, file.begin() + data_at + data_size);
    // The file starts with an empty entry that only marks the format.
    if (!(res.type.is_id && res.type.id == 0 && data_size == 0)) {
      resources.push_back(res);
    }
    r.Seek((data_at + data_size + 3) & ~size_t{3});
  }
  return resources;
}

struct MenuItem {
  uint16_t flags;
  uint16_t id;  // 0 for pop-ups
  std::string caption;
  std::vector<MenuItem> items;  // of a pop-up
};

// Reads one level, up to and including the item with the end flag.
std::vector<MenuItem> ReadMenuLevel(Reader& r, const std::string& where) {
  std::vector<MenuItem> level;
  while (r.ok() && !r.AtEnd()) {
    MenuItem item;
    item.flags = r.Word();
    item.id = item.flags & kPopup ? 0 : r.Word();
    item.caption = r.WideString();
    if (item.flags & kPopup) {
      item.items = ReadMenuLevel(r, where + "/" + item.caption);
    }
    const bool end = item.flags & kEnd;
    level.push_back(std::move(item));
    if (end) return level;
  }
  Fail("menu level " + where + " has no item with the end flag");
  return level;
}

void Dump(const std::vector<MenuItem>& level, int depth) {
  for (const MenuItem& item : level) {
    std::printf("%*s%04X %5u \"%s\"\n", 2 * depth, "", item.flags, item.id,
                item.caption.c_str());
    Dump(item.items, depth + 1);
  }
}

// Flags: pop-up on pop-ups only (as the reader's structure shows), end on
// the last item of each level only, the check mark exactly on the commands
// directly under "Problem type", nothing else; separators are all zero.
void CheckLevel(const std::vector<MenuItem>& level, const std::string& where,
                int& checked) {
  for (size_t i = 0; i < level.size(); ++i) {
    const MenuItem& item = level[i];
    const std::string name =
        where + "/" + (item.caption.empty() ? "(separator)" : item.caption);
    const bool last = i + 1 == level.size();
    if (static_cast<bool>(item.flags & kEnd) != last) {
      Fail(name + ": end flag " +
           (last ? "missing" : "on an item that is not last"));
    }
    const bool popup = item.flags & kPopup;
    const bool want_check = !popup && where == "/Problem type";
    if (static_cast<bool>(item.flags & kChecked) != want_check) {
      Fail(name +
           (want_check ? ": check mark missing" : ": unexpected check mark"));
    }
    if (item.flags & kChecked) ++checked;
    if (item.flags & ~(kChecked | kPopup | kEnd)) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, ": unexpected flags 0x%04X",
                    item.flags);
      Fail(name + buffer);
    }
    if (item.caption.find('&') != std::string::npos) {
      Fail(name + ": caption has a mnemonic");
    }
    if (item.caption.find('\t') != std::string::npos) {
      Fail(name + ": caption has accelerator text");
    }
    if (item.caption.empty() && (item.id != 0 || (item.flags & ~kEnd) != 0)) {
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
  Reader r(menu.data);
  const uint16_t version = r.Word();
  const uint16_t header_size = r.Word();
  if (version != 0 || header_size != 0) {
    Fail("MAINMENU is not a standard menu template (version 0, header 0)");
    return;
  }
  const std::vector<MenuItem> top = ReadMenuLevel(r, "");
  if (!r.ok()) Fail("MAINMENU is truncated");
  if (!r.AtEnd()) Fail("MAINMENU has bytes after its last top-level item");
  if (dump) Dump(top, 0);
  if (top.size() != 8) {
    Fail("MAINMENU has " + std::to_string(top.size()) +
         " top-level items, not 8");
  }
  for (const MenuItem& item : top) {
    if (!(item.flags & kPopup))
      Fail("top-level item " + item.caption + " is not a pop-up");
  }
  int checked = 0;
  CheckLevel(top, "", checked);
  if (checked != 14) {
    Fail("MAINMENU has " + std::to_string(checked) + " checked items, not 14");
  }
}

void CheckBitmap(const Resource& bitmap, int width, int height,
                 const std::optional<std::string>& dir) {
  const std::string name = "bitmap " + bitmap.name.Text();
  Reader r(bitmap.data);
  const uint32_t header_size = r.Dword();
  const int32_t w = static_cast<int32_t>(r.Dword());
  const int32_t h = static_cast<int32_t>(r.Dword());
  const uint16_t planes = r.Word();
  const uint16_t bits = r.Word();
  const uint32_t compression = r.Dword();
  r.Dword();  // image size
  const uint32_t x_resolution = r.Dword();
  const uint32_t y_resolution = r.Dword();
  const uint32_t colours_used = r.Dword();
  r.Dword();  // important colours
  if (!r.ok() || header_size != 40 || w != width || h != height ||
      planes != 1 || bits != 4 || compression != 0 || x_resolution != 0 ||
      y_resolution != 0 || (colours_used != 0 && colours_used != 16)) {
    Fail(name + ": not a bottom-up, uncompressed 4-bit " +
         std::to_string(width) + " x " + std::to_string(height) +
         " bitmap with a 40-byte header and no resolution");
    return;
  }
  constexpr uint32_t kPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000,
                                     0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                     0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                     0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (uint32_t rgb : kPalette) {
    const uint32_t quad = r.Dword();  // blue, green, red, 0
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
    const std::string path = *dir + "/bitmap" + bitmap.name.Text() + ".bmp";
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
    std::string name;
    uint16_t language;
    int width;
    int height;
  };
  const Expected expected[] = {
      {kMenuType, "MAINMENU", kNeutral, 0, 0},
      {kBitmapType, "177", kBitmapLanguage, 448, 16},
      {kBitmapType, "178", kBitmapLanguage, 192, 20},
      {kBitmapType, "179", kBitmapLanguage, 588, 20},
  };
  const std::vector<Resource> resources = ReadResources(*file);
  if (resources.size() != std::size(expected)) {
    Fail("the file holds " + std::to_string(resources.size()) +
         " resources, not 4");
  }
  for (const Resource& res : resources) {
    bool known = false;
    for (const Expected& e : expected) {
      if (res.type.is_id && res.type.id == e.type &&
          res.name.Text() == e.name) {
        known = true;
      }
    }
    if (!known) {
      Fail("unexpected resource: type " + res.type.Text() + ", name " +
           res.name.Text());
    }
  }
  for (const Expected& e : expected) {
    const Resource* found = nullptr;
    for (const Resource& res : resources) {
      if (res.type.is_id && res.type.id == e.type &&
          res.name.Text() == e.name &&
          res.name.is_id == (e.type == kBitmapType)) {
        found = &res;
      }
    }
    if (!found) {
      Fail("missing resource " + e.name);
      continue;
    }
    if (found->language != e.language) {
      Fail(e.name + " has language " + std::to_string(found->language) +
           ", not " + std::to_string(e.language));
    }
    if (e.type == kMenuType) {
      CheckMenu(*found, dump);
    } else {
      CheckBitmap(*found, e.width, e.height, bitmap_dir);
    }
  }
  if (failures == 0)
    std::printf("check_resources: %s is as expected\n", res_path->c_str());
  return failures == 0 ? 0 : 1;
}
