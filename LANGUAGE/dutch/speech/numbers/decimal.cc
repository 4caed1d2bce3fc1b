#include "speech/numbers/decimal.h"

#include <cstddef>
#include <string_view>
#include <utility>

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

}  // namespace

std::u16string ReadDecimal(std::u16string text) {
  const std::u16string_view number = text;
  const std::size_t comma = number.find(u',');
  if (comma == std::u16string_view::npos) {
    ReadCardinal(WithoutLeadingZeros(number));
  } else {
    ReadCardinal(WithoutLeadingZeros(number.substr(0, comma)));
    Fragments().Append(numbers_internal::kCommaWord);
    ReadFractionDigits(std::u16string(number.substr(comma + 1)));
  }
  return Fragments().TakeJoined();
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
    std::u16string group = text.substr(begin, pos - begin);
    if (pos < text.size()) ++pos;  // The separator, whatever it is.
    result += ReadDecimal(std::move(group));
    result += u',';
  }
  return result;
}

}  // namespace dutch::speech
