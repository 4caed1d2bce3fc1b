#include "speech/numbers/ordinal.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "speech/element_characters.h"
#include "speech/fragment_list.h"
#include "speech/numbers/joined.h"
#include "speech/numbers/word.h"

namespace dutch::speech {

namespace {

// Where the tail of `digits` begins: at its last character that is not "0",
// or one earlier when that character ends the string after a "1" (11 to 19
// end the number as one word). Without a place that is not "0" the tail is
// the whole string.
template <typename Text>
std::size_t TailBegin(const Text& digits) {
  const std::size_t last_nonzero =
      numbers_internal::FindLastNotOf(digits, u'0');
  if (last_nonzero == std::u16string_view::npos) return 0;
  if (last_nonzero + 1 == digits.size() && last_nonzero > 0 &&
      digits[last_nonzero - 1] == u'1') {
    return last_nonzero - 1;
  }
  return last_nonzero;
}

}  // namespace

namespace numbers_internal {

template <typename Out, typename Text>
void OrdinalWords(Out& out, const Text& digits) {
  const std::size_t size = digits.size();
  const std::size_t tail_begin = TailBegin(digits);
  // The head is the digits before the tail with the tail's places as zeros;
  // CardinalWords counts those zeros instead of writing them. A head of
  // zeros only (all of a string of zeros) is silent.
  const Text before_tail = digits.substr(0, tail_begin);
  if (FindFirstNotOf(before_tail, u'0') != std::u16string_view::npos) {
    CardinalWords(out, before_tail, size - tail_begin);
  }

  const std::size_t tail_size = size - tail_begin;
  if (tail_size > 3) return;
  // The tail padded to three places; an empty tail stays empty.
  std::array<char16_t, 3> padded_tail = {u'0', u'0', u'0'};
  for (std::size_t i = 0; i < tail_size; ++i) {
    padded_tail[3 - tail_size + i] = digits[tail_begin + i];
  }
  const std::u16string_view tail(padded_tail.data(), tail_size == 0 ? 0 : 3);
  // Two is the one ordinal with its own ending.
  out.MakeRoom();
  out.Word(kOrdinalFolder, tail, tail == u"002" ? u'2' : u'1');
}

template void OrdinalWords(WordBatch&, const std::u16string_view&);
template void OrdinalWords(BasicWordBatch<JoinedLength>&,
                           const LineCharacters&);
template void OrdinalWords(BasicWordBatch<JoinedWithin>&,
                           const LineCharacters&);

}  // namespace numbers_internal

void AppendOrdinal(std::u16string_view digits) {
  FragmentList& list = Fragments();
  numbers_internal::ReserveFor(list, digits.size());
  numbers_internal::WordBatch batch(list);
  numbers_internal::OrdinalWords(batch, std::u16string_view(digits));
}

void ReadOrdinal(std::u16string digits) { AppendOrdinal(digits); }

bool HasOrdinalWord(std::u16string_view digits) {
  return digits.size() - TailBegin(digits) <= 3;
}

bool HasOrdinalWord(const LineCharacters& digits) {
  return digits.size() - TailBegin(digits) <= 3;
}

}  // namespace dutch::speech
