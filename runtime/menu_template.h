// Reader of standard menu templates (the form a MENU resource takes, not the
// extended one): a header of version 0, then the items of each level, a
// pop-up's items right after it, the last item of a level flagged as such.
#ifndef RUNTIME_MENU_TEMPLATE_H_
#define RUNTIME_MENU_TEMPLATE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dutch::runtime {

// Item flags as the template stores them.
inline constexpr uint16_t kMenuChecked = 0x08;
inline constexpr uint16_t kMenuPopup = 0x10;
inline constexpr uint16_t kMenuEnd = 0x80;

struct MenuItem {
  uint16_t flags;
  uint16_t id;  // 0 for a pop-up, which has none in the template
  std::u16string caption;
  std::vector<MenuItem> items;  // a pop-up's own items
};

struct MenuTemplate {
  std::vector<MenuItem> items;  // the top level
  size_t size;                  // bytes the template takes, header included
};

// Reads the template at the start of `data`; bytes after its last item are
// left alone (`size` tells where it ended). On a malformed or extended
// template returns false and sets `error` to a one-line reason.
bool ParseMenuTemplate(const void* data, size_t size, MenuTemplate* menu,
                       std::string* error);

}  // namespace dutch::runtime

#endif  // RUNTIME_MENU_TEMPLATE_H_
