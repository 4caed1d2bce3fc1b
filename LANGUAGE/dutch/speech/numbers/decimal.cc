#include "speech/numbers/decimal.h"

#include <cstddef>
#include <string_view>

#include "speech/fragment_list.h"
#include "speech/numbers/digit.h"
#include "speech/numbers/word.h"

namespace dutch::speech {
namespace {

using numbers_internal::AppendCardinal;
using numbers_internal::kCommaWord;
using numbers_internal::ReserveFor;
using numbers_internal::WithoutLeadingZeros;

void AppendFractionDigits(FragmentList& list, std::u16string_view part) {
  const std::size_t end = part.find_last_not_of(u'0') + 1;  // npos + 1 is 0.
  numbers_internal::WordBatch batch(list);
  for (std::size_t i = 0; i < end; ++i) {
    batch.MakeRoom();
    batch.NumberWord(u'0', u'0', part[i], u'p');
  }
}

// Appends the fragments of `number` read as a decimal number.
void AppendDecimal(FragmentList& list, std::u16string_view number) {
  ReserveFor(list, number.size());
  const std::size_t comma = number.find(u',');
  if (comma == std::u16string_view::npos) {
    AppendCardinal(list, WithoutLeadingZeros(number));
  } else {
    AppendCardinal(list, WithoutLeadingZeros(number.substr(0, comma)));
    list.Append(kCommaWord);
    AppendFractionDigits(list, number.substr(comma + 1));
  }
}

}  // namespace

void AppendDecimal(std::u16string_view text) {
  AppendDecimal(Fragments(), text);
}

std::u16string ReadDecimal(std::u16string text) {
  FragmentList& list = Fragments();
  AppendDecimal(list, text);
  return numbers_internal::TakeText(list);
}

void ReadFractionDigits(std::u16string part) {
  FragmentList& list = Fragments();
  ReserveFor(list, part.size());
  AppendFractionDigits(list, part);
}

void AppendDigitGroups(std::u16string_view text) {
  if (text.empty()) return;
  FragmentList& list = Fragments();
  ReserveFor(list, text.size());
  // Each group's text followed by "," is the list joined on: every group
  // adds at least one entry (an empty one when it speaks nothing), and an
  // empty entry at the end puts the "," after the last group. The first
  // group's entries include those already in the list.
  std::size_t entries_before = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t begin = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    const std::u16string_view group = text.substr(begin, pos - begin);
    if (pos < text.size()) ++pos;  // The separator, whatever it is.
    // A group holds digits only, so it reads as a whole number.
    AppendCardinal(list, WithoutLeadingZeros(group));
    if (list.size() == entries_before) list.Append(std::u16string_view());
    entries_before = list.size();
  }
  list.Append(std::u16string_view());
}

std::u16string ReadDigitGroups(std::u16string text) {
  if (text.empty()) return std::u16string();
  FragmentList& list = Fragments();
  AppendDigitGroups(text);
  return numbers_internal::TakeText(list);
}

}  // namespace dutch::speech
