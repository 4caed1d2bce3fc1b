#include "speech/numbers/cardinal.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "speech/element_characters.h"
#include "speech/fragment_list.h"
#include "speech/numbers/digit.h"
#include "speech/numbers/in_place.h"
#include "speech/numbers/joined.h"
#include "speech/numbers/word.h"

namespace dutch::speech {
namespace numbers_internal {
namespace {

// Up to N / 13 number words, each with its "," in front.
template <std::size_t N>
struct Words {
  std::array<char16_t, N> text{};
  std::size_t length = 0;
  std::size_t count = 0;

  constexpr void Add(char16_t a, char16_t b, char16_t c, char16_t suffix) {
    for (std::size_t i = 0; i < kNumberWord.size(); ++i) {
      text[length + i] = kNumberWord[i];
    }
    text[length + kBodyAt] = a;
    text[length + kBodyAt + 1] = b;
    text[length + kBodyAt + 2] = c;
    text[length + kSuffixAt] = suffix;
    length += kNumberWord.size();
    ++count;
  }
};

inline constexpr std::array<Words<13>, 20> kHundreds =
    MakeHundredsTable<Words<13>>();
inline constexpr std::array<Words<26>, 100> kTensAndUnits =
    MakeTensAndUnitsTable<Words<26>>();

// A scale word of a one-digit number, its number and end form filled in.
inline constexpr std::array<char16_t, 11> kScaleWord = {
    u',', u'M', u'_', u'G', u'N', u'_', u'P', u'\\', u'2', u'_', u'b'};
inline constexpr std::size_t kScaleNumberAt = 8;
inline constexpr std::size_t kScaleEndAt = 10;

// The decimal text of a scale number, counted down one at a time as the
// reader moves from triad to triad, so that no triad pays a division.
class ScaleNumber {
 public:
  explicit ScaleNumber(std::size_t value) {
    do {
      text_[--begin_] = static_cast<char16_t>(u'0' + value % 10);
      value /= 10;
    } while (value != 0);
  }

  std::u16string_view view() const {
    return std::u16string_view(text_.data() + begin_, text_.size() - begin_);
  }
  bool OneDigit() const { return begin_ + 1 == text_.size(); }
  char16_t last() const { return text_.back(); }

  // Value minus one; the value must be at least 1.
  void Decrement() {
    std::size_t at = text_.size() - 1;
    while (text_[at] == u'0') text_[at--] = u'9';
    --text_[at];
    if (at == begin_ && text_[at] == u'0' && !OneDigit()) ++begin_;
  }

 private:
  std::array<char16_t, kMaxBody> text_;
  std::size_t begin_ = kMaxBody;
};

// Adds, when `keep` holds, the scale word "M_GN_P\" + number + "_" +
// end_form, its number without any upper bound.
template <typename Out>
inline void ScaleWord(Out& out, const ScaleNumber& number, char16_t end_form,
                      bool keep) {
  if (number.OneDigit()) {
    char16_t* at = out.Put(kScaleWord, keep ? kScaleWord.size() : 0, keep);
    at[kScaleNumberAt] = number.last();
    at[kScaleEndAt] = end_form;
    return;
  }
  if (keep) out.Word(kScaleFolder, number.view(), end_form);
}

// Adds the words of the triad h t u: hundreds, tens or teen, units, then
// the scale word `scale` with `end_form` when `scale` is at least 2 and
// `zero_scale` or the triad is not "000". Triads of digits take their
// words from the tables, whole and without a branch on the digits, which
// are what a branch predictor cannot guess.
template <typename Out>
inline void Triad(Out& out, char16_t h, char16_t t, char16_t u,
                  const ScaleNumber& scale, char16_t end_form,
                  bool zero_scale) {
  out.MakeRoom();
  if (IsDigit(h) && IsDigit(t) && IsDigit(u)) {
    const Words<13>& hundreds =
        kHundreds[2 * (h - u'0') + (t == u'0' && u == u'0')];
    out.Put(hundreds.text, hundreds.length, hundreds.count);
    const Words<26>& rest = kTensAndUnits[10 * (t - u'0') + (u - u'0')];
    out.Put(rest.text, rest.length, rest.count);
  } else {
    const auto add = [&out](char16_t a, char16_t b, char16_t c,
                            char16_t suffix) {
      out.NumberWord(a, b, c, suffix);
    };
    HundredsWord(h, t, u, add);
    TensAndUnitsWords(t, u, add);
  }
  const bool scaled = !(scale.OneDigit() && scale.last() == u'1');
  ScaleWord(out, scale, end_form,
            scaled && (zero_scale || h != u'0' || t != u'0' || u != u'0'));
}

// Calls visit(hundreds, rest, last) for each triad of `digits` ("0" to "9"
// only) from the first to the last that holds a digit other than "0", which
// is `found` - 1 (so `found` is at least 1): its hundreds digit 0 to 9, the
// value 0 to 99 of its tens and units, and whether it is that last triad.
// The triads after it are silent.
template <typename Text, typename Visit>
inline void EachTriad(const Text& digits, std::size_t found, Visit visit) {
  const auto digit = [&digits](std::size_t at) {
    return static_cast<std::uint32_t>(digits[at] - u'0');
  };
  const std::size_t head = digits.size() % 3;  // digits of a short first triad
  const std::size_t pad = (3 - head) % 3;
  std::size_t left = (pad + found - 1) / 3 + 1;
  std::size_t at = 0;
  // The digits are read in order, each once, in statements of their own:
  // a text may be read as the host's elements are walked (RunWalk).
  if (head != 0) {
    std::uint32_t rest = digit(0);
    if (head == 2) rest = 10 * rest + digit(1);
    visit(0, rest, left == 1);
    at = head;
    --left;
  }
  for (; left != 0; --left, at += 3) {
    const std::uint32_t hundreds = digit(at);
    const std::uint32_t tens = digit(at + 1);
    const std::uint32_t units = digit(at + 2);
    visit(hundreds, 10 * tens + units, left == 1);
  }
}

// One past the last character of `digits` that is not "0".
template <typename Text>
std::size_t EndOfNonzero(const Text& digits) {
  return FindLastNotOf(digits, u'0') + 1;  // npos + 1 is 0
}

}  // namespace

template <typename Text>
std::size_t CardinalWritten(const Text& digits) {
  if (digits.empty()) return 0;
  const std::size_t found = EndOfNonzero(digits);
  if (found == 0) return digits.size() <= 3 ? kZeroThenComma.size() : 0;
  // The scale number of each triad, counted down, of `scale_digits` digits.
  std::size_t scale = (digits.size() + 2) / 3;
  std::size_t scale_digits = 1;
  std::size_t power = 1;  // 10 ^ (scale_digits - 1)
  while (scale / power >= 10) {
    power *= 10;
    ++scale_digits;
  }
  std::size_t written = 0;
  EachTriad(digits, found,
            [&](std::uint32_t hundreds, std::uint32_t rest, bool) {
              const std::uint32_t value = 100 * hundreds + rest;
              written += kTriadWritten[value];
              if (value != 0 && scale >= 2)
                written += kScaleWordWritten + scale_digits;
              if (--scale < power && power > 1) {
                power /= 10;
                --scale_digits;
              }
            });
  return written;
}

template <typename Text>
void WriteCardinal(const Text& digits, InPlace& out) {
  if (digits.empty()) return;
  const std::size_t found = EndOfNonzero(digits);
  if (found == 0) {
    if (digits.size() <= 3) out.Put(kZeroThenComma, kZeroThenComma.size());
    return;
  }
  // The writer is worked on as a copy of its own, in the walk's frame: the
  // table copies may write any byte as far as the compiler knows, and the
  // caller's writer would be read again from memory after each.
  InPlace local = out;
  ScaleWordThenComma scale((digits.size() + 2) / 3);
  EachTriad(
      digits, found,
      [&](std::uint32_t hundreds, std::uint32_t rest, bool last)
          __attribute__((always_inline)) {
            if (hundreds != 0 || rest != 0) {
              WriteTriad(hundreds, rest, local);
              if (scale.Spoken()) scale.Write(last ? u'b' : u'p', local);
            }
            if (!last) scale.Decrement();
          });
  out = local;
}

template std::size_t CardinalWritten(const std::u16string_view&);
template std::size_t CardinalWritten(const ElementCharacters&);
template void WriteCardinal(const std::u16string_view&, InPlace&);
template void WriteCardinal(const ElementCharacters&, InPlace&);
template std::size_t CardinalWritten(const LineCharacters&);
template void WriteCardinal(const LineCharacters&, InPlace&);
template void WriteCardinal(const RunWalk&, InPlace&);

template <typename Out, typename Text>
void CardinalWords(Out& out, const Text& digits, std::size_t zeros) {
  const std::size_t length = digits.size() + zeros;
  if (length == 0) return;
  // The padded number is `pad` zeros, `digits`, then `zeros` zeros.
  const std::size_t pad = (3 - length % 3) % 3;
  const std::size_t triads = (pad + length) / 3;
  const std::size_t found = EndOfNonzero(digits);
  if (found == 0) {
    // Only the number zero itself is spoken; four or more zeros are silent.
    if (triads == 1) out.NumberWord(u'0', u'0', u'0', u'b');
    return;
  }
  const std::size_t last_nonzero = pad + found - 1;
  // The character at `position` of the padded number. Positions before
  // `digits` wrap around to values past its end; the load is from a valid
  // place either way, so that the choice can be made without a branch.
  const std::size_t size = digits.size();
  const auto at = [&digits, size, pad](std::size_t position) {
    const std::size_t index = position - pad;
    const bool inside = index < size;
    const char16_t ch = digits[inside ? index : 0];
    return inside ? ch : u'0';
  };
  // The triads after the one of `last_nonzero` are zero triads, silent
  // scale word included, so the walk stops there.
  ScaleNumber scale(triads);
  for (std::size_t start = 0; start <= last_nonzero; start += 3) {
    // "_p" when something that is not "0" follows the triad.
    Triad(out, at(start), at(start + 1), at(start + 2), scale,
          last_nonzero >= start + 3 ? u'p' : u'b', false);
    if (start + 3 <= last_nonzero) scale.Decrement();
  }
}

template void CardinalWords(WordBatch&, const std::u16string_view&,
                            std::size_t);
template void CardinalWords(BasicWordBatch<JoinedLength>&,
                            const ElementCharacters&, std::size_t);
template void CardinalWords(BasicWordBatch<JoinedWithin>&,
                            const ElementCharacters&, std::size_t);
template void CardinalWords(BasicWordBatch<JoinedLength>&,
                            const LineCharacters&, std::size_t);
template void CardinalWords(BasicWordBatch<JoinedWithin>&,
                            const LineCharacters&, std::size_t);

void AppendCardinal(FragmentList& list, std::u16string_view digits,
                    std::size_t zeros) {
  WordBatch batch(list);
  CardinalWords(batch, digits, zeros);
}

}  // namespace numbers_internal

void ReadCardinal(std::u16string digits) { AppendCardinal(digits); }

void AppendCardinal(std::u16string_view digits) {
  FragmentList& list = Fragments();
  numbers_internal::ReserveFor(list, digits.size());
  numbers_internal::AppendCardinal(list, digits);
}

void ReadTriad(std::u16string_view padded, std::size_t start,
               std::size_t last_nonzero) {
  numbers_internal::WordBatch batch(Fragments());
  const char16_t end_form =
      last_nonzero != std::u16string_view::npos && last_nonzero >= start + 3
          ? u'p'
          : u'b';
  const numbers_internal::ScaleNumber scale((padded.size() - start) / 3);
  numbers_internal::Triad(batch, padded[start], padded[start + 1],
                          padded[start + 2], scale, end_form, true);
  if (padded == u"000") batch.NumberWord(u'0', u'0', u'0', end_form);
}

}  // namespace dutch::speech
