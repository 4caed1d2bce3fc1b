#include "runtime/menu_template.h"

namespace dutch::runtime {
namespace {

// Deeper nesting than any menu has; it bounds the recursion on bad input.
constexpr int kMaxDepth = 32;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t at() const { return at_; }

  bool Word(uint16_t* value) {
    if (size_ - at_ < 2) return false;
    *value = data_[at_] | (data_[at_ + 1] << 8);
    at_ += 2;
    return true;
  }

  bool Text(std::u16string* text) {
    for (uint16_t c; Word(&c);) {
      if (c == 0) return true;
      text->push_back(c);
    }
    return false;
  }

  // Reads one level's items up to and including the one with the end flag.
  bool Level(std::vector<MenuItem>* items, int depth, std::string* error) {
    if (depth > kMaxDepth) return Fail("pop-ups nested too deep", error);
    for (;;) {
      MenuItem item{0, 0, {}, {}};
      if (!Word(&item.flags)) return Fail("ends before the end flag", error);
      if (!(item.flags & kMenuPopup) && !Word(&item.id)) {
        return Fail("item has no identifier", error);
      }
      if (!Text(&item.caption)) return Fail("caption runs past the end", error);
      if ((item.flags & kMenuPopup) && !Level(&item.items, depth + 1, error)) {
        return false;
      }
      items->push_back(std::move(item));
      if (items->back().flags & kMenuEnd) return true;
    }
  }

 private:
  bool Fail(const char* what, std::string* error) {
    *error = "at byte " + std::to_string(at_) + ": " + what;
    return false;
  }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

bool ParseMenuTemplate(const void* data, size_t size, MenuTemplate* menu,
                       std::string* error) {
  Reader reader(static_cast<const uint8_t*>(data), size);
  uint16_t version, header_size;
  if (!reader.Word(&version) || !reader.Word(&header_size)) {
    *error = "no menu header";
    return false;
  }
  if (version != 0) {
    *error = "menu template version " + std::to_string(version) +
             " (only the standard form, version 0, is read)";
    return false;
  }
  // Standard templates have header size 0; skip whatever a larger one says.
  for (uint16_t skipped, i = 0; i < header_size / 2; ++i) {
    if (!reader.Word(&skipped)) {
      *error = "menu header runs past the end";
      return false;
    }
  }
  menu->items.clear();
  if (!reader.Level(&menu->items, 0, error)) {
    menu->items.clear();
    return false;
  }
  menu->size = reader.at();
  return true;
}

}  // namespace dutch::runtime
