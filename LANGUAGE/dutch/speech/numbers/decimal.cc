#include "speech/numbers/decimal.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "speech/fragment_list.h"
#include "speech/numbers/digit.h"
#include "speech/numbers/in_place.h"
#include "speech/numbers/word.h"

namespace dutch::speech {
namespace {

using numbers_internal::CardinalWords;
using numbers_internal::InPlace;
using numbers_internal::kCommaWord;
using numbers_internal::kZeroThenComma;
using numbers_internal::ReserveFor;
using numbers_internal::WithoutLeadingZeros;
using numbers_internal::WordBatch;

template <typename Out>
void FractionDigitWords(Out& out, std::u16string_view part) {
  const std::size_t end = part.find_last_not_of(u'0') + 1;  // npos + 1 is 0.
  for (std::size_t i = 0; i < end; ++i) {
    out.MakeRoom();
    out.NumberWord(u'0', u'0', part[i], u'p');
  }
}

// The words of `number` read as a decimal number.
template <typename Out>
void DecimalWords(Out& out, std::u16string_view number) {
  const std::size_t comma = number.find(u',');
  if (comma == std::u16string_view::npos) {
    CardinalWords(out, WithoutLeadingZeros(number));
  } else {
    CardinalWords(out, WithoutLeadingZeros(number.substr(0, comma)));
    out.MakeRoom();
    out.Fragment(kCommaWord);
    FractionDigitWords(out, number.substr(comma + 1));
  }
}

// The words of `text` read as digit groups. Each group's text followed by
// "," is the list joined on: every group adds at least one entry (an empty
// one when it speaks nothing), and an empty entry at the end puts the ","
// after the last group. The first group's entries include those already in
// the target.
template <typename Out>
void DigitGroupWords(Out& out, std::u16string_view text) {
  if (text.empty()) return;
  std::size_t entries_before = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t begin = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    const std::u16string_view group = text.substr(begin, pos - begin);
    if (pos < text.size()) ++pos;  // The separator, whatever it is.
    // A group holds digits only, so it reads as a whole number.
    CardinalWords(out, WithoutLeadingZeros(group));
    out.MakeRoom();
    if (out.entries() == entries_before) out.Fragment(std::u16string_view());
    entries_before = out.entries();
  }
  out.Fragment(std::u16string_view());
}

// The comma word and a fraction digit's word in the in-place form, each
// followed by its ",".
inline constexpr std::array<char16_t, 13> kCommaWordThenComma = {
    u'M', u'_', u'P', u'_', u'G', u'N', u'\\',
    u'c', u'e', u'l', u'o', u'e', u','};
inline constexpr std::array<char16_t, 13> kFractionDigitThenComma = {
    u'M', u'_', u'M', u'N', u'_', u'C', u'\\',
    u'0', u'0', u'0', u'_', u'p', u','};
inline constexpr std::size_t kFractionDigitAt = 9;
static_assert(kFractionDigitAt < InPlace::kMostFilledIn);
static_assert(kCommaWord.size() + 1 == kCommaWordThenComma.size());

// `number` read as a decimal: its whole part without its leading zeros,
// whether it has a comma, and the part after the comma that is spoken
// (without its zeros at the end).
struct DecimalParts {
  std::u16string_view whole;
  bool comma;
  std::u16string_view fraction;

  // `at` is the position of the first ",", or npos.
  DecimalParts(std::u16string_view number, std::size_t at) {
    whole = WithoutLeadingZeros(number.substr(0, at));
    comma = at != std::u16string_view::npos;
    if (comma) {
      fraction = number.substr(at + 1);
      fraction = fraction.substr(0, fraction.find_last_not_of(u'0') + 1);
    }
  }
};

std::size_t DecimalWritten(std::u16string_view number, std::size_t comma) {
  const DecimalParts parts(number, comma);
  std::size_t written = numbers_internal::CardinalWritten(parts.whole);
  if (parts.comma) {
    written += kCommaWordThenComma.size() +
               parts.fraction.size() * kFractionDigitThenComma.size();
  }
  return written;
}

void WriteDecimal(std::u16string_view number, std::size_t comma, InPlace& out) {
  const DecimalParts parts(number, comma);
  numbers_internal::WriteCardinal(parts.whole, out);
  if (!parts.comma) return;
  out.Put(kCommaWordThenComma, kCommaWordThenComma.size());
  for (const char16_t ch : parts.fraction) {
    out.Put(kFractionDigitThenComma,
            kFractionDigitThenComma.size())[kFractionDigitAt] = ch;
  }
}

// The groups of a run read as digit groups, each given to `group`; what it
// returns (the characters written) is summed. A group that speaks nothing
// (an empty one) still takes its ",", and a last "," ends the text.
template <typename Group>
std::size_t EachGroup(std::u16string_view text, Group group) {
  std::size_t written = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t begin = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    const std::u16string_view digits = text.substr(begin, pos - begin);
    if (pos < text.size()) ++pos;  // The separator, whatever it is.
    written += group(WithoutLeadingZeros(digits));
  }
  return written;
}

std::size_t GroupsWritten(std::u16string_view text) {
  if (text.empty()) return 0;
  return 1 + EachGroup(text, [](std::u16string_view digits) {
           const std::size_t written =
               numbers_internal::CardinalWritten(digits);
           return written == 0 ? 1 : written;
         });
}

void WriteGroups(std::u16string_view text, InPlace& out) {
  if (text.empty()) return;
  EachGroup(text, [&out](std::u16string_view digits) {
    char16_t* const before = out.at();
    numbers_internal::WriteCardinal(digits, out);
    if (out.at() == before) out.Put(u',');
    return std::size_t{0};
  });
  out.Put(u',');
}

}  // namespace

std::size_t RunTextLength(std::u16string_view run, std::size_t first_comma,
                          RunReading reading) {
  std::size_t written = 0;
  switch (reading) {
    case RunReading::kDecimal:
      written = DecimalWritten(run, first_comma);
      break;
    case RunReading::kDigitGroups:
      written = GroupsWritten(run);
      break;
    case RunReading::kWholeNumber:
      written = numbers_internal::CardinalWritten(run);
      break;
  }
  return written == 0 ? 0 : written - 1;
}

bool WriteRunTextWithin(std::u16string_view run, std::size_t first_comma,
                        RunReading reading, char16_t* buffer,
                        std::size_t capacity) {
  InPlace out(buffer, buffer + capacity);
  switch (reading) {
    case RunReading::kDecimal:
      WriteDecimal(run, first_comma, out);
      break;
    case RunReading::kDigitGroups:
      WriteGroups(run, out);
      break;
    case RunReading::kWholeNumber:
      numbers_internal::WriteCardinal(run, out);
      break;
  }
  return out.Finish(buffer);
}

void AppendDecimal(std::u16string_view text) {
  FragmentList& list = Fragments();
  ReserveFor(list, text.size());
  WordBatch batch(list);
  DecimalWords(batch, text);
}

std::u16string ReadDecimal(std::u16string text) {
  AppendDecimal(text);
  return numbers_internal::TakeText(Fragments());
}

void ReadFractionDigits(std::u16string part) {
  FragmentList& list = Fragments();
  ReserveFor(list, part.size());
  WordBatch batch(list);
  FractionDigitWords(batch, part);
}

void AppendDigitGroups(std::u16string_view text) {
  if (text.empty()) return;
  FragmentList& list = Fragments();
  ReserveFor(list, text.size());
  WordBatch batch(list);
  DigitGroupWords(batch, text);
}

std::u16string ReadDigitGroups(std::u16string text) {
  if (text.empty()) return std::u16string();
  FragmentList& list = Fragments();
  AppendDigitGroups(text);
  return numbers_internal::TakeText(list);
}

}  // namespace dutch::speech
