// Resource identifiers and the reader of .res images: the file format that
// windres -O res writes, one record a resource, as the Linux build of a
// module carries its resources.
#ifndef RUNTIME_RES_IMAGE_H_
#define RUNTIME_RES_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dutch::runtime {

// Standard resource types.
inline constexpr uint16_t kBitmapType = 2;
inline constexpr uint16_t kMenuType = 4;

// A resource type or name: a number, or a string.
struct ResourceId {
  static ResourceId Number(uint16_t number) { return {true, number, {}}; }
  static ResourceId Name(std::u16string name) {
    return {false, 0, std::move(name)};
  }

  // Numbers match numbers; names match names, ignoring ASCII case, as the
  // platform's resource lookups do.
  bool Matches(const ResourceId& other) const;
  // "177" or "\"MAINMENU\"", for messages.
  std::string ToString() const;

  bool is_number;
  uint16_t number;
  std::u16string name;
};

// One resource as a module holds it; `data` points into the module.
struct ResourceEntry {
  ResourceId type;
  ResourceId name;
  uint16_t language;
  const uint8_t* data;
  uint32_t size;
};

// Reads the records of a .res image of `size` bytes at `image`, which must be
// DWORD aligned. Leaves out the empty record of type 0 that opens the file.
// On a malformed image returns false and sets `error` to a one-line reason.
bool ParseResImage(const void* image, size_t size,
                   std::vector<ResourceEntry>* entries, std::string* error);

}  // namespace dutch::runtime

#endif  // RUNTIME_RES_IMAGE_H_
