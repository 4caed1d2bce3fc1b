#include "speech/numbers/decimal.h"

#include <cstddef>
#include <string_view>

#include "speech/fragment_list.h"
#include "speech/numbers/digit.h"
#include "speech/numbers/word.h"

namespace dutch::speech {
namespace {

using numbers_internal::BasicWordBatch;
using numbers_internal::CardinalWords;
using numbers_internal::kCommaWord;
using numbers_internal::ReserveFor;
using numbers_internal::TextWriter;
using numbers_internal::WithoutLeadingZeros;
using numbers_internal::WordBatch;
using numbers_internal::WordCount;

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

// The words of a digit run's number, read as digit groups or as a decimal.
template <typename Out>
void NumberWords(Out& words, std::u16string_view text, bool digit_groups) {
  if (digit_groups) {
    DigitGroupWords(words, text);
  } else {
    DecimalWords(words, text);
  }
}

}  // namespace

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

std::size_t NumberTextLength(std::u16string_view text, bool digit_groups) {
  WordCount count;
  NumberWords(count, text, digit_groups);
  return count.JoinedLength();
}

void WriteNumberText(std::u16string_view text, bool digit_groups,
                     char16_t* buffer, std::size_t capacity) {
  TextWriter writer(buffer, capacity);
  BasicWordBatch<TextWriter> batch(writer);
  NumberWords(batch, text, digit_groups);
}

std::u16string ReadDigitGroups(std::u16string text) {
  if (text.empty()) return std::u16string();
  FragmentList& list = Fragments();
  AppendDigitGroups(text);
  return numbers_internal::TakeText(list);
}

}  // namespace dutch::speech
