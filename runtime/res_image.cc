#include "runtime/res_image.h"

#include <cstring>

namespace dutch::runtime {
namespace {

uint16_t Word(const uint8_t* at) { return at[0] | (at[1] << 8); }
uint32_t Dword(const uint8_t* at) {
  return Word(at) | (static_cast<uint32_t>(Word(at + 2)) << 16);
}
size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; }

// A type or name field: 0xFFFF and a number, or a zero-terminated UTF-16
// string. Reads from `*at` up to `end`; false if the field runs past it.
bool ReadId(const uint8_t* header, size_t* at, size_t end, ResourceId* id) {
  if (*at + 2 > end) return false;
  if (Word(header + *at) == 0xFFFF) {
    if (*at + 4 > end) return false;
    *id = ResourceId::Number(Word(header + *at + 2));
    *at += 4;
    return true;
  }
  std::u16string name;
  for (;;) {
    if (*at + 2 > end) return false;
    char16_t c = Word(header + *at);
    *at += 2;
    if (c == 0) break;
    name.push_back(c);
  }
  *id = ResourceId::Name(std::move(name));
  return true;
}

}  // namespace

bool ResourceId::Matches(const ResourceId& other) const {
  if (is_number != other.is_number) return false;
  if (is_number) return number == other.number;
  if (name.size() != other.name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (AsciiUpper(name[i]) != AsciiUpper(other.name[i])) return false;
  }
  return true;
}

std::string ResourceId::ToString() const {
  if (is_number) return std::to_string(number);
  std::string text = "\"";
  for (char16_t c : name) text.push_back(c < 0x80 ? char(c) : '?');
  return text + "\"";
}

bool ParseResImage(const void* image, size_t size,
                   std::vector<ResourceEntry>* entries, std::string* error) {
  const uint8_t* bytes = static_cast<const uint8_t*>(image);
  entries->clear();
  auto fail = [&](size_t at, const char* what) {
    *error = "record at " + std::to_string(at) + ": " + what;
    entries->clear();
    return false;
  };
  if (reinterpret_cast<uintptr_t>(image) % 4 != 0) {
    *error = "image is not DWORD aligned";
    return false;
  }
  size_t at = 0;
  while (at < size) {
    // DataSize, HeaderSize, TYPE, NAME, padding, DataVersion, MemoryFlags,
    // LanguageId, Version, Characteristics.
    if (size - at < 8) return fail(at, "header runs past the end");
    const uint8_t* header = bytes + at;
    uint32_t data_size = Dword(header);
    uint32_t header_size = Dword(header + 4);
    if (header_size < 32 || header_size % 4 != 0 || header_size > size - at) {
      return fail(at, "bad header size");
    }
    if (data_size > size - at - header_size) {
      return fail(at, "data runs past the end");
    }
    ResourceEntry entry{ResourceId::Number(0), ResourceId::Number(0), 0,
                        nullptr, data_size};
    size_t field = 8;
    size_t fixed = header_size - 16;  // where DataVersion begins at the latest
    if (!ReadId(header, &field, fixed, &entry.type) ||
        !ReadId(header, &field, fixed, &entry.name)) {
      return fail(at, "type or name runs into the fixed fields");
    }
    if (Align4(field) != header_size - 16) {
      return fail(at, "header size does not match its fields");
    }
    entry.language = Word(header + header_size - 10);
    entry.data = header + header_size;
    bool opening = entry.type.is_number && entry.type.number == 0;
    if (!opening) entries->push_back(std::move(entry));
    at = Align4(at + header_size + data_size);
  }
  return true;
}

}  // namespace dutch::runtime
