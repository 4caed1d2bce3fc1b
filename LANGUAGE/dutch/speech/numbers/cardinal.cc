#include "speech/numbers/cardinal.h"

#include <array>

#include "speech/numbers/word.h"

namespace dutch::speech {
namespace {

using numbers_internal::AppendNumberWord;
using numbers_internal::AppendWord;
using numbers_internal::kMaxBody;
using numbers_internal::kScaleFolder;

// Appends the scale word of a triad with `k` triads after it: its number is
// k + 1 as decimal text, without any upper bound.
void AppendScaleWord(std::size_t k, char16_t end_form) {
  std::array<char16_t, kMaxBody> text;
  std::size_t begin = text.size();
  std::size_t value = k + 1;
  do {
    text[--begin] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  AppendWord(kScaleFolder,
             std::u16string_view(text.data() + begin, text.size() - begin),
             end_form);
}

}  // namespace

void ReadCardinal(std::u16string digits) {
  if (std::size_t rest = digits.size() % 3; rest != 0) {
    digits.insert(0, 3 - rest, u'0');
  }
  const std::size_t last_nonzero = digits.find_last_not_of(u'0');
  const std::u16string_view padded = digits;
  for (std::size_t start = 0; start < padded.size(); start += 3) {
    // Zero triads are silent, scale word included; only the number zero
    // itself is spoken.
    if (padded.size() != 3 && padded.substr(start, 3) == u"000") continue;
    ReadTriad(padded, start, last_nonzero);
  }
}

void ReadTriad(std::u16string_view padded, std::size_t start,
               std::size_t last_nonzero) {
  const char16_t h = padded[start];
  const char16_t t = padded[start + 1];
  const char16_t u = padded[start + 2];
  const std::size_t k = (padded.size() - start) / 3 - 1;
  // "_p" when something that is not "0" follows the triad.
  const char16_t end_form =
      last_nonzero != std::u16string_view::npos && last_nonzero >= start + 3
          ? u'p'
          : u'b';

  // A word takes "_b" when another word of its own triad follows it.
  if (h != u'0') {
    AppendNumberWord(h, u'0', u'0', t == u'0' && u == u'0' ? u'p' : u'b');
  }
  if (t == u'1') {
    AppendNumberWord(u'0', u'1', u, u'p');
  } else if (t != u'0') {
    AppendNumberWord(u'0', t, u'0', u == u'0' ? u'p' : u'b');
  }
  if (t != u'1' && u != u'0') AppendNumberWord(u'0', u'0', u, u'p');
  if (k >= 1) AppendScaleWord(k, end_form);
  if (padded == u"000") AppendNumberWord(u'0', u'0', u'0', end_form);
}

}  // namespace dutch::speech
