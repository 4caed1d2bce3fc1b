// Number texts written in place, straight into a caller's buffer, from
// word tables made once from the word rules.
#ifndef LANGUAGE_DUTCH_SPEECH_NUMBERS_IN_PLACE_H_
#define LANGUAGE_DUTCH_SPEECH_NUMBERS_IN_PLACE_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

#include "speech/numbers/word.h"

namespace dutch::speech::numbers_internal {

// The number words of a triad's places, by the rules of ReadTriad, given
// to `add(a, b, c, suffix)` for the word "M_MN_C\" + a + b + c + "_" +
// suffix. One set of rules serves the tables below and the triads that hold
// characters other than digits.
template <typename Add>
constexpr void HundredsWord(char16_t h, char16_t t, char16_t u, Add add) {
  // A word takes "_b" when another word of its own triad follows it.
  if (h != u'0') add(h, u'0', u'0', t == u'0' && u == u'0' ? u'p' : u'b');
}
template <typename Add>
constexpr void TensAndUnitsWords(char16_t t, char16_t u, Add add) {
  if (t == u'1') {
    add(u'0', u'1', u, u'p');  // After a teen no units word is spoken.
  } else {
    if (t != u'0') add(u'0', t, u'0', u == u'0' ? u'p' : u'b');
    if (u != u'0') add(u'0', u'0', u, u'p');
  }
}

constexpr char16_t DigitChar(int digit) {
  return static_cast<char16_t>(u'0' + digit);
}

// The word tables of the triads' places, for any list of words that takes
// Add(a, b, c, suffix): the hundreds word by hundreds digit and whether the
// tens and units are both "0" (index 2 * h + 1 then), and the tens or teen
// word and the units word by the value 10 * t + u.
template <typename Words>
constexpr std::array<Words, 20> MakeHundredsTable() {
  std::array<Words, 20> table;
  for (int h = 0; h < 10; ++h) {
    for (int rest_zero = 0; rest_zero < 2; ++rest_zero) {
      Words& words = table[2 * h + rest_zero];
      HundredsWord(DigitChar(h), rest_zero ? u'0' : u'1', u'0',
                   [&words](char16_t a, char16_t b, char16_t c, char16_t x) {
                     words.Add(a, b, c, x);
                   });
    }
  }
  return table;
}
template <typename Words>
constexpr std::array<Words, 100> MakeTensAndUnitsTable() {
  std::array<Words, 100> table;
  for (int t = 0; t < 10; ++t) {
    for (int u = 0; u < 10; ++u) {
      Words& words = table[10 * t + u];
      TensAndUnitsWords(DigitChar(t), DigitChar(u),
                        [&words](char16_t a, char16_t b, char16_t c,
                                 char16_t x) { words.Add(a, b, c, x); });
    }
  }
  return table;
}

// Copies `count` characters to `to`. Up to 32 are copied without a call:
// two copies of a fixed size that overlap cover any count from that size to
// twice it, and the C library's copy is slower than that for short texts.
inline void CopyText(const char16_t* from, std::size_t count, char16_t* to) {
  const auto fixed = [from, to](std::size_t at, auto size) {
    std::memcpy(to + at, from + at, decltype(size)::value * sizeof(char16_t));
  };
  using std::integral_constant;
  if (count > 32) {
    std::copy_n(from, count, to);
  } else if (count >= 16) {
    fixed(0, integral_constant<std::size_t, 16>());
    fixed(count - 16, integral_constant<std::size_t, 16>());
  } else if (count >= 8) {
    fixed(0, integral_constant<std::size_t, 8>());
    fixed(count - 8, integral_constant<std::size_t, 8>());
  } else if (count >= 4) {
    fixed(0, integral_constant<std::size_t, 4>());
    fixed(count - 4, integral_constant<std::size_t, 4>());
  } else if (count >= 2) {
    fixed(0, integral_constant<std::size_t, 2>());
    fixed(count - 2, integral_constant<std::size_t, 2>());
  } else if (count == 1) {
    *to = *from;
  }
}

// Texts written in place, straight into a caller's buffer: every word is
// followed by its "," instead of preceded by it, so that a text of one or
// more words is all but the last character written, and its terminator goes
// over that last ",".
//
// The writer copies a table entry whole while the buffer has room for it,
// so that the choice of words costs no branch, and only the entry's own
// characters near the buffer's end: it never writes at or past `end`. A
// text that turns out longer than the room is not written on: the writer
// notes it, and Finish leaves an empty text. So the fill pass can write a
// text within the size the host gave without measuring it first.
class InPlace {
 public:
  InPlace(char16_t* at, char16_t* end) : at_(at), end_(end) {}

  // Writes the first `length` characters of `text` and returns where they
  // start, for the caller to fill in variable characters (at most
  // kMostFilledIn from the start).
  template <std::size_t N>
  char16_t* Put(const std::array<char16_t, N>& text, std::size_t length) {
    return Put<N>(text.data(), length);
  }
  // The same for N characters at `text`, of which the first `length` are
  // written.
  template <std::size_t N>
  char16_t* Put(const char16_t* text, std::size_t length) {
    char16_t* const start = at_;
    const auto room = static_cast<std::size_t>(end_ - at_);
    if (room >= N) [[likely]] {
      std::memcpy(at_, text, N * sizeof(char16_t));
    } else if (room >= length) {
      CopyText(text, length, at_);
    } else {
      return Overflow();
    }
    at_ += length;
    return start;
  }
  void Put(std::u16string_view text) {
    if (static_cast<std::size_t>(end_ - at_) < text.size()) {
      Overflow();
      return;
    }
    CopyText(text.data(), text.size(), at_);
    at_ += text.size();
  }
  void Put(char16_t ch) {
    if (at_ == end_) {
      Overflow();
      return;
    }
    *at_++ = ch;
  }

  char16_t* at() const { return at_; }

  // Ends the text that starts at `buffer` (where the writer started, with
  // room for at least one character): its terminator over the last word's
  // ",", or alone for a text of no words. Returns false, and leaves an
  // empty text, when the text did not fit.
  bool Finish(char16_t* buffer) {
    if (overflowed_) [[unlikely]] {
      *buffer = u'\0';
      return false;
    }
    *(at_ == buffer ? at_ : at_ - 1) = u'\0';
    return true;
  }

  static constexpr std::size_t kMostFilledIn = 16;

 private:
  // What a Put that does not fit returns: characters filled in there go
  // nowhere, and every later Put finds no room.
  char16_t* Overflow() {
    overflowed_ = true;
    at_ = end_;
    return spare_.data();
  }

  char16_t* at_;
  char16_t* end_;
  bool overflowed_ = false;
  std::array<char16_t, kMostFilledIn> spare_;
};

// The zero word in that form.
inline constexpr std::array<char16_t, 13> kZeroThenComma = {
    u'M', u'_', u'M', u'N', u'_', u'C', u'\\',
    u'0', u'0', u'0', u'_', u'b', u','};

// For `digits` of "0" to "9" only (leading zeros allowed), a text of the
// readers (CardinalWords): the characters that the words of ReadCardinal's
// text take in the in-place form, counted from per-triad tables without
// building a word, and the words written.
template <typename Text>
std::size_t CardinalWritten(const Text& digits);
template <typename Text>
void WriteCardinal(const Text& digits, InPlace& out);

// The characters of one 16-byte move, the widest that both builds make
// (with SSE2). Table entries are padded to a multiple of it, so that the
// writer copies one whole in full moves and no odd tail. The same in every
// translation unit, whatever its flags: the tables are shared.
inline constexpr std::size_t kMoveCharacters = 8;
constexpr std::size_t PaddedEntry(std::size_t characters) {
  return (characters + kMoveCharacters - 1) / kMoveCharacters * kMoveCharacters;
}

// Up to N / 13 number words in that form. The tables below hold the
// hundreds word by hundreds digit and whether the tens and units are both
// "0" (index 2 * h + 1 then), and the tens or teen word and the units word
// by the value 10 * t + u.
template <std::size_t N>
struct WordsThenComma {
  std::array<char16_t, N> text{};
  std::size_t length = 0;

  constexpr void Add(char16_t a, char16_t b, char16_t c, char16_t suffix) {
    for (std::size_t i = 1; i < kNumberWord.size(); ++i) {
      text[length + i - 1] = kNumberWord[i];
    }
    text[length + kBodyAt - 1] = a;
    text[length + kBodyAt] = b;
    text[length + kBodyAt + 1] = c;
    text[length + kSuffixAt - 1] = suffix;
    text[length + kNumberWord.size() - 1] = u',';
    length += kNumberWord.size();
  }
};

using HundredsThenComma = WordsThenComma<PaddedEntry(13)>;
using TensAndUnitsThenComma = WordsThenComma<PaddedEntry(26)>;
inline constexpr std::array<HundredsThenComma, 20> kHundredsThenComma =
    MakeHundredsTable<HundredsThenComma>();
inline constexpr std::array<TensAndUnitsThenComma, 100> kTensAndUnitsThenComma =
    MakeTensAndUnitsTable<TensAndUnitsThenComma>();

// The characters that the words of the triad of value v take, commas
// included, so that a text's length needs no word built.
constexpr std::array<std::uint8_t, 1000> MakeTriadWritten() {
  std::array<std::uint8_t, 1000> table{};
  for (int v = 0; v < 1000; ++v) {
    const int h = v / 100;
    const int rest = v % 100;
    table[v] = static_cast<std::uint8_t>(
        kHundredsThenComma[2 * h + (rest == 0)].length +
        kTensAndUnitsThenComma[rest].length);
  }
  return table;
}
inline constexpr std::array<std::uint8_t, 1000> kTriadWritten =
    MakeTriadWritten();

inline constexpr std::array<char16_t, 11> kScaleWordThenComma = {
    u'M', u'_', u'G', u'N', u'_', u'P', u'\\', u'2', u'_', u'b', u','};
inline constexpr std::size_t kScaleNumberThenAt = 7;
inline constexpr std::size_t kScaleEndThenAt = 9;
static_assert(kScaleEndThenAt < InPlace::kMostFilledIn);

// A scale word takes "M_GN_P\", its number, "_", the end form and ",".
inline constexpr std::size_t kScaleWordWritten = kScaleFolder.size() + 3;

// Writes the words of the triad of hundreds digit `hundreds` (0 to 9) and
// tens and units `rest` (0 to 99), none for 000.
inline void WriteTriad(std::uint32_t hundreds, std::uint32_t rest,
                       InPlace& out) {
  const HundredsThenComma& hundreds_word =
      kHundredsThenComma[2 * hundreds + (rest == 0)];
  out.Put(hundreds_word.text, hundreds_word.length);
  const TensAndUnitsThenComma& tens_and_units = kTensAndUnitsThenComma[rest];
  out.Put(tens_and_units.text, tens_and_units.length);
}

// The same for the triad of value 0 to 999.
inline void WriteTriad(std::uint32_t value, InPlace& out) {
  WriteTriad(value / 100, value % 100, out);
}

// Writes the scale word of a one-digit scale number.
inline void WriteScaleWord(char16_t number, char16_t end_form, InPlace& out) {
  char16_t* const word =
      out.Put(kScaleWordThenComma, kScaleWordThenComma.size());
  word[kScaleNumberThenAt] = number;
  word[kScaleEndThenAt] = end_form;
}

// The scale word of any scale number in that form, "M_GN_P\" + number +
// "_" + end form + ",", kept whole as its number counts down from triad to
// triad, so that each is written as one padded entry.
class ScaleWordThenComma {
 public:
  explicit ScaleWordThenComma(std::size_t number) {
    do {
      text_[--begin_] = DigitChar(static_cast<int>(number % 10));
      number /= 10;
    } while (number != 0);
    text_[kDigitsEnd] = u'_';
    text_[kDigitsEnd + 2] = u',';
    PutFolder();
  }

  // Scale number 1 has no word.
  bool Spoken() const {
    return begin_ + 1 != kDigitsEnd || text_[begin_] != u'1';
  }

  void Write(char16_t end_form, InPlace& out) {
    text_[kDigitsEnd + 1] = end_form;
    const std::size_t start = begin_ - kScaleFolder.size();
    out.Put<kEntry>(text_.data() + start, kDigitsEnd + 3 - start);
  }

  // Number minus one; the number must be at least 1.
  void Decrement() {
    // Nine triads in ten change the units digit only.
    if (char16_t& units = text_[kDigitsEnd - 1]; units != u'0') [[likely]] {
      --units;
      return;
    }
    std::size_t at = kDigitsEnd - 1;
    while (text_[at] == u'0') text_[at--] = u'9';
    --text_[at];
    if (at == begin_ && text_[at] == u'0' && begin_ + 1 != kDigitsEnd) {
      ++begin_;
      PutFolder();
    }
  }

 private:
  void PutFolder() {
    std::copy(kScaleFolder.begin(), kScaleFolder.end(),
              text_.begin() + (begin_ - kScaleFolder.size()));
  }

  // The digits of the largest scale number, that of a number of
  // std::size_t's largest count of digits.
  static constexpr std::size_t kMostDigits =
      std::numeric_limits<std::size_t>::digits10 + 1;
  static constexpr std::size_t kDigitsEnd = kScaleFolder.size() + kMostDigits;
  // Characters copied for every word: the longest, padded.
  static constexpr std::size_t kEntry = PaddedEntry(kDigitsEnd + 3);
  std::array<char16_t, kDigitsEnd + kEntry> text_{};
  std::size_t begin_ = kDigitsEnd;
};

// The same for a number of value 1 to 999,999,999, given by its value.
inline std::size_t SmallCardinalWritten(std::uint32_t value) {
  if (value < 1000) return kTriadWritten[value];
  const std::uint32_t low = value % 1000;
  const std::uint32_t middle = value / 1000 % 1000;
  const std::uint32_t high = value / 1000000;
  return kTriadWritten[high] + kTriadWritten[middle] + kTriadWritten[low] +
         ((high != 0) + (middle != 0)) * kScaleWordThenComma.size();
}

inline void WriteSmallCardinal(std::uint32_t value, InPlace& out) {
  if (value < 100) {
    // No hundreds word: the tens or teen word and the units word only.
    const TensAndUnitsThenComma& tens_and_units = kTensAndUnitsThenComma[value];
    out.Put(tens_and_units.text, tens_and_units.length);
    return;
  }
  if (value < 1000) {
    WriteTriad(value, out);
    return;
  }
  const std::uint32_t low = value % 1000;
  const std::uint32_t middle = value / 1000 % 1000;
  const std::uint32_t high = value / 1000000;
  if (high != 0) {
    WriteTriad(high, out);
    WriteScaleWord(u'3', middle != 0 || low != 0 ? u'p' : u'b', out);
  }
  if (middle != 0) {
    WriteTriad(middle, out);
    WriteScaleWord(u'2', low != 0 ? u'p' : u'b', out);
  }
  WriteTriad(low, out);
}

// The characters that ReadCardinal's words take in the in-place form, for a
// digit string of `places` places (0 to 9) whose value is `value`: leading
// zeros are silent, one to three zeros read as zero, four or more zeros and
// the empty string as nothing.
inline std::size_t ShortCardinalWritten(std::uint32_t value,
                                        std::size_t places) {
  if (value != 0) return SmallCardinalWritten(value);
  return places != 0 && places <= 3 ? kZeroThenComma.size() : 0;
}

inline void WriteShortCardinal(std::uint32_t value, std::size_t places,
                               InPlace& out) {
  if (value != 0) {
    WriteSmallCardinal(value, out);
  } else if (places != 0 && places <= 3) {
    out.Put(kZeroThenComma, kZeroThenComma.size());
  }
}

// ReadOrdinal's reading of a digit string of 1 to 9 places, from its value:
// the tail (the last place that is not "0" with the zeros after it, or 11
// to 19 at the end; the whole string when it is all zeros) and the head,
// the value with the tail's places as zeros.
struct OrdinalParts {
  std::uint32_t head;
  std::uint32_t tail;
  std::size_t tail_places;

  constexpr OrdinalParts(std::uint32_t value, std::size_t places)
      : head(0), tail(value), tail_places(places) {
    if (value == 0) return;
    // The tail is the last digit that is not "0" with the zeros after it,
    // found with divisions by constants only.
    std::uint32_t rest = value;
    std::uint32_t power = 1;
    tail_places = 1;
    while (rest % 10 == 0) {
      rest /= 10;
      power *= 10;
      ++tail_places;
    }
    if (tail_places == 1 && rest / 10 % 10 == 1) {
      tail = rest % 100;
      tail_places = 2;
    } else {
      tail = rest % 10 * power;
    }
    head = value - tail;
  }
  // A tail of more than three places has no ordinal word.
  constexpr bool HasWord() const { return tail_places <= 3; }
};

// The ordinal word "M_MN_O" + three places + "_" + ending, in the
// in-place form, and the word of the empty string.
inline constexpr std::array<char16_t, 13> kOrdinalThenComma = {
    u'M', u'_', u'M', u'N', u'_', u'O', u'\\',
    u'0', u'0', u'0', u'_', u'1', u','};
inline constexpr std::size_t kOrdinalPlacesAt = 7;
inline constexpr std::size_t kOrdinalEndAt = 11;
static_assert(kOrdinalEndAt < InPlace::kMostFilledIn);
inline constexpr std::array<char16_t, 10> kEmptyOrdinalThenComma = {
    u'M', u'_', u'M', u'N', u'_', u'O', u'\\', u'_', u'1', u','};

// The characters of ReadOrdinal's words in the in-place form, for a digit
// string of `places` places (0 to 9) whose value is `value`.
// `parts` is OrdinalParts(value, places); the empty string has none.
inline std::size_t ShortOrdinalWritten(const OrdinalParts& parts,
                                       std::size_t places) {
  if (places == 0) return kEmptyOrdinalThenComma.size();
  return (parts.head != 0 ? SmallCardinalWritten(parts.head) : 0) +
         (parts.HasWord() ? kOrdinalThenComma.size() : 0);
}

inline void WriteShortOrdinal(const OrdinalParts& parts, std::size_t places,
                              InPlace& out) {
  if (places == 0) {
    out.Put(kEmptyOrdinalThenComma, kEmptyOrdinalThenComma.size());
    return;
  }
  if (parts.head != 0) WriteSmallCardinal(parts.head, out);
  if (!parts.HasWord()) return;
  char16_t* const word = out.Put(kOrdinalThenComma, kOrdinalThenComma.size());
  word[kOrdinalPlacesAt] = DigitChar(static_cast<int>(parts.tail / 100));
  word[kOrdinalPlacesAt + 1] =
      DigitChar(static_cast<int>(parts.tail / 10 % 10));
  word[kOrdinalPlacesAt + 2] = DigitChar(static_cast<int>(parts.tail % 10));
  // Two is the one ordinal with its own ending.
  if (parts.tail == 2) word[kOrdinalEndAt] = u'2';
}

}  // namespace dutch::speech::numbers_internal

#endif  // LANGUAGE_DUTCH_SPEECH_NUMBERS_IN_PLACE_H_
