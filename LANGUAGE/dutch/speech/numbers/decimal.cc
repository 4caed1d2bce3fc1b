#include "speech/numbers/decimal.h"

#include <cstddef>
#include <string_view>

#include "speech/fragment_list.h"
#include "speech/numbers/cardinal.h"
#include "speech/numbers/digit.h"
#include "speech/numbers/word.h"

namespace dutch::speech {
namespace {

// `whole` without its leading zeros, keeping its last character.
std::u16string WithoutLeadingZeros(std::u16string_view whole) {
  std::size_t skip = 0;
  while (skip + 1 < whole.size() && whole[skip] == u'0') ++skip;
  return std::u16string(whole.substr(skip));
}

// Appends the fragments of `number` read as a decimal number.
void AppendDecimal(std::u16string_view number) {
  const std::size_t comma = number.find(u',');
  if (comma == std::u16string_view::npos) {
    ReadCardinal(WithoutLeadingZeros(number));
  } else {
    ReadCardinal(WithoutLeadingZeros(number.substr(0, comma)));
    Fragments().Append(numbers_internal::kCommaWord);
    ReadFractionDigits(std::u16string(number.substr(comma + 1)));
  }
}

}  // namespace

std::u16string ReadDecimal(std::u16string text) {
  AppendDecimal(text);
  // A copy rather than TakeJoined, so that the list keeps its buffer and the
  // next text is not built by growing a new one.
  std::u16string joined = Fragments().Joined();
  Fragments().Clear();
  return joined;
}

void ReadFractionDigits(std::u16string part) {
  const std::size_t end = part.find_last_not_of(u'0') + 1;  // npos + 1 is 0.
  for (std::size_t i = 0; i < end; ++i) {
    numbers_internal::AppendNumberWord(u'0', u'0', part[i], u'p');
  }
}

std::u16string ReadDigitGroups(std::u16string text) {
  std::u16string result;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t begin = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    const std::u16string_view group(text.data() + begin, pos - begin);
    if (pos < text.size()) ++pos;  // The separator, whatever it is.
    // What ReadDecimal returns for the group, without the copy.
    AppendDecimal(group);
    result += Fragments().Joined();
    result += u',';
    Fragments().Clear();
  }
  return result;
}

}  // namespace dutch::speech
