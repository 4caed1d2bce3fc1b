#include "speech/numbers/ordinal.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "speech/numbers/cardinal.h"
#include "speech/numbers/word.h"

namespace dutch::speech {

void ReadOrdinal(std::u16string digits) {
  const std::size_t size = digits.size();
  const std::size_t last_nonzero = digits.find_last_not_of(u'0');
  // Without a place that is not "0" the tail is the whole string and the
  // head, all zeros, is silent.
  std::size_t tail_begin = 0;
  if (last_nonzero != std::u16string::npos) {
    tail_begin = last_nonzero;
    if (last_nonzero + 1 == size && last_nonzero > 0 &&
        digits[last_nonzero - 1] == u'1') {
      --tail_begin;  // 11 to 19 end the number as one word.
    }
  }
  const std::size_t tail_size = size - tail_begin;

  // The tail padded to three places; an empty tail stays empty.
  std::array<char16_t, 3> padded_tail = {u'0', u'0', u'0'};
  std::size_t padded_size = tail_size == 0 ? 0 : 3;
  if (tail_size <= 3) {
    digits.copy(padded_tail.data() + 3 - tail_size, tail_size, tail_begin);
  }

  if (last_nonzero != std::u16string::npos) {
    digits[tail_begin] = u'0';
    digits[last_nonzero] = u'0';
    if (digits.find_first_not_of(u'0') != std::u16string::npos) {
      ReadCardinal(std::move(digits));
    }
  }

  if (tail_size > 3) return;
  const std::u16string_view tail(padded_tail.data(), padded_size);
  // Two is the one ordinal with its own ending.
  numbers_internal::AppendWord(numbers_internal::kOrdinalFolder, tail,
                               tail == u"002" ? u'2' : u'1');
}

}  // namespace dutch::speech
