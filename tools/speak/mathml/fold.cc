#include "tools/speak/mathml/fold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "tools/speak/mathml/characters.h"

namespace dutch::speak {
namespace {

// One folded character: its folded characters are kFoldPool[start ..
// start + length).
struct FoldEntry {
  char32_t from;
  uint16_t start;
  uint8_t length;
};

// A relation and its negation.
struct Negation {
  char16_t base;
  char16_t negated;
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

char32_t NegationOf(char32_t c) {
  const Negation* end = std::end(kNegations);
  const Negation* entry = std::lower_bound(
      std::begin(kNegations), end, c,
      [](const Negation& n, char32_t key) { return n.base < key; });
  return entry != end && entry->base == c ? entry->negated : 0;
}

std::u32string FoldText(std::u32string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    std::u16string_view folded = FoldCharacter(c);
    if (folded.size() == 1) c = folded[0];
    if (folded.size() <= 1) {
      if (i + 1 < text.size() && text[i + 1] == 0x0338) {
        if (char32_t negated = NegationOf(c); negated != 0) {
          c = negated;
          ++i;
        }
      }
      out.push_back(LookAlikeOf(c));
    } else {
      for (char16_t unit : folded) out.push_back(LookAlikeOf(unit));
    }
  }
  return out;
}

}  // namespace dutch::speak
