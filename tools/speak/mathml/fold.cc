#include "tools/speak/mathml/fold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace dutch::speak {
namespace {

// One folded character: its folded characters are kFoldPool[start ..
// start + length).
struct FoldEntry {
  char32_t from;
  uint16_t start;
  uint8_t length;
};

#include "fold_table.inc"

}  // namespace

std::u16string_view FoldCharacter(char32_t c) {
  const FoldEntry* end = std::end(kFoldEntries);
  const FoldEntry* entry = std::lower_bound(
      std::begin(kFoldEntries), end, c,
      [](const FoldEntry& e, char32_t key) { return e.from < key; });
  if (entry == end || entry->from != c) return {};
  return std::u16string_view(kFoldPool + entry->start, entry->length);
}

}  // namespace dutch::speak
