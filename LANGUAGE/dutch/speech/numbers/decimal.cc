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
using numbers_internal::FindLastNotOf;
using numbers_internal::InPlace;
using numbers_internal::kCommaWord;
using numbers_internal::kZeroThenComma;
using numbers_internal::ReserveFor;
using numbers_internal::WithoutLeadingZeros;
using numbers_internal::WordBatch;

template <typename Out>
void FractionDigitWords(Out& out, std::u16string_view part) {
  const std::size_t end = FindLastNotOf(part, u'0') + 1;  // npos + 1 is 0.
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

// `number` (a text of the readers) read as a decimal: its whole part
// without its leading zeros, whether it has a comma, and the part after the
// comma that is spoken (without its zeros at the end).
template <typename Text>
struct DecimalParts {
  Text whole;
  bool comma;
  Text fraction;

  // `at` is the position of the first ",", or npos.
  DecimalParts(const Text& number, std::size_t at)
      : whole(WithoutLeadingZeros(number.substr(0, at))),
        comma(at != std::u16string_view::npos),
        fraction(number.substr(number.size())) {
    if (comma) {
      fraction = number.substr(at + 1);
      fraction = fraction.substr(0, FindLastNotOf(fraction, u'0') + 1);
    }
  }
};

template <typename Text>
std::size_t DecimalWritten(const Text& number, std::size_t comma) {
  const DecimalParts<Text> parts(number, comma);
  std::size_t written = numbers_internal::CardinalWritten(parts.whole);
  if (parts.comma) {
    written += kCommaWordThenComma.size() +
               parts.fraction.size() * kFractionDigitThenComma.size();
  }
  return written;
}

template <typename Text>
void WriteDecimal(const Text& number, std::size_t comma, InPlace& out) {
  const DecimalParts<Text> parts(number, comma);
  numbers_internal::WriteCardinal(parts.whole, out);
  if (!parts.comma) return;
  out.Put(kCommaWordThenComma, kCommaWordThenComma.size());
  for (std::size_t i = 0; i < parts.fraction.size(); ++i) {
    out.Put(kFractionDigitThenComma,
            kFractionDigitThenComma.size())[kFractionDigitAt] =
        parts.fraction[i];
  }
}

// The groups of a run read as digit groups, each given to `group`; what it
// returns (the characters written) is summed. A group that speaks nothing
// (an empty one) still takes its ",", and a last "," ends the text.
template <typename Text, typename Group>
std::size_t EachGroup(const Text& text, Group group) {
  std::size_t written = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t begin = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    const Text digits = text.substr(begin, pos - begin);
    if (pos < text.size()) ++pos;  // The separator, whatever it is.
    written += group(WithoutLeadingZeros(digits));
  }
  return written;
}

template <typename Text>
std::size_t GroupsWritten(const Text& text) {
  if (text.empty()) return 0;
  return 1 + EachGroup(text, [](const Text& digits) {
           const std::size_t written =
               numbers_internal::CardinalWritten(digits);
           return written == 0 ? 1 : written;
         });
}

template <typename Text>
void WriteGroups(const Text& text, InPlace& out) {
  if (text.empty()) return;
  EachGroup(text, [&out](const Text& digits) {
    char16_t* const before = out.at();
    numbers_internal::WriteCardinal(digits, out);
    if (out.at() == before) out.Put(u',');
    return std::size_t{0};
  });
  out.Put(u',');
}

template <typename Text>
std::size_t RunTextLengthOf(const Text& run, std::size_t first_comma,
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

template <typename Text>
void WriteRunTextOf(const Text& run, std::size_t first_comma,
                    RunReading reading, InPlace& out) {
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
}

}  // namespace

std::size_t RunTextLength(std::u16string_view run, std::size_t first_comma,
                          RunReading reading) {
  return RunTextLengthOf(run, first_comma, reading);
}

std::size_t RunTextLength(const ElementCharacters& run, std::size_t first_comma,
                          RunReading reading) {
  return RunTextLengthOf(run, first_comma, reading);
}

std::size_t RunTextLength(const LineCharacters& run, std::size_t first_comma,
                          RunReading reading) {
  return RunTextLengthOf(run, first_comma, reading);
}

bool WriteRunTextWithin(std::u16string_view run, std::size_t first_comma,
                        RunReading reading, char16_t* buffer,
                        std::size_t capacity) {
  InPlace out(buffer, buffer + capacity);
  WriteRunTextOf(run, first_comma, reading, out);
  return out.Finish(buffer);
}

void WriteRunText(const ElementCharacters& run, std::size_t first_comma,
                  RunReading reading, InPlace& out) {
  WriteRunTextOf(run, first_comma, reading, out);
}

void WriteRunText(const LineCharacters& run, std::size_t first_comma,
                  RunReading reading, InPlace& out) {
  WriteRunTextOf(run, first_comma, reading, out);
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
