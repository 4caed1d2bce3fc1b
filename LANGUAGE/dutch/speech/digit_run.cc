#include "speech/digit_run.h"

#include <cstddef>
#include <cstdint>

#include "locale/locale.h"
#include "speech/element_characters.h"
#include "speech/elements.h"
#include "speech/numbers/decimal.h"
#include "speech/numbers/digit.h"
#include "speech/numbers/joined.h"
#include "speech/speak_line.h"
#include "speech/store.h"

namespace dutch::speech {

namespace {

using numbers_internal::InPlace;

// The walk tests for a digit first and for the separator only after, and
// reads the separator as it stands: the readers know it only as ",".
static_assert(!IsDigit(locale::kFloatDelimiter));
static_assert(locale::kFloatDelimiter == u',');

// The text of a mixed number whose run holds a ",": ReadCardinal reads
// each "," like a digit from 2 to 9, in a name of its own, which the
// per-triad tables do not hold; the word code measures it in the measure
// pass and writes it within the host's size in the fill pass.
[[gnu::noinline]] void StoreCardinalOfCharacters(model::HostObject* last,
                                                 const ElementCharacters& run,
                                                 int32_t pass) {
  const auto words = [&run](auto& batch) {
    numbers_internal::CardinalWords(batch, run);
  };
  StoreWrittenWithin(
      last, kOwnText, pass,
      [&] { return numbers_internal::JoinedLengthOf(words); },
      [&](char16_t* buffer, std::size_t capacity) {
        numbers_internal::WriteJoinedWithin(words, buffer, capacity);
      });
}

// True when the element at `next` is a digit fraction: the run before it
// is the whole part of a mixed number, and the fraction is spoken on its
// own by the walker's next step.
bool BeforeDigitFraction(model::HostObject* line, int32_t next) {
  if (next >= ElementCount(line)) return false;
  model::HostObject* after = ElementAt(line, next);
  return model::KindOf(after) == model::kFraction && IsDigitFraction(after);
}

// How the run that ends with `last` is read, `mixed` when a digit fraction
// follows it.
RunReading ReadingOf(model::HostObject* last, bool mixed) {
  if (mixed) return RunReading::kWholeNumber;
  return model::Get(last, model::character::kNumberStyle) ==
                 model::character::kDigitGroupsStyle
             ? RunReading::kDigitGroups
             : RunReading::kDecimal;
}

// Stores the text of the run of elements [first, next) of `line`
// (first_comma: the position of its first "," in the run, or npos), read
// in place from the elements. Out of the walk's frame, so that the walk
// keeps its registers to itself.
[[gnu::noinline]] void StoreRun(model::HostObject* line, int32_t first,
                                int32_t next, std::size_t first_comma,
                                int32_t pass) {
  // Every element of the run answered a character to the walk, and the
  // host has not been called since: the run is read from its elements as
  // they stand, past the count too where the last kind call lowered it,
  // as the run's last element is.
  const ElementCharacters run = ElementCharacters::Of(line, first, next);
  model::HostObject* const last = ElementAt(line, next - 1);
  const bool mixed = BeforeDigitFraction(line, next);
  if (mixed && first_comma != ElementCharacters::npos) {
    StoreCardinalOfCharacters(last, run, pass);
    return;
  }
  const RunReading reading = ReadingOf(last, mixed);
  // The text that the reader would return, measured from the word tables
  // in the measure pass and in the fill pass written straight into the
  // host's buffer, within the size the measure pass left there: it is never
  // built anywhere else, nor measured twice.
  StoreWrittenWithin(
      last, kOwnText, pass,
      [&] { return RunTextLength(run, first_comma, reading); },
      [&](char16_t* buffer, std::size_t capacity) {
        InPlace out(buffer, buffer + capacity);
        WriteRunText(run, first_comma, reading, out);
        out.Finish(buffer);
      });
}

}  // namespace

void StoreShortRun(model::HostObject* line, int32_t next, std::uint32_t value,
                   int32_t digits, int32_t next_kind, int32_t pass) {
  model::HostObject* const last = ElementAt(line, next - 1);
  const bool mixed =
      next_kind == model::kFraction && IsDigitFraction(ElementAt(line, next));
  const RunReading reading = ReadingOf(last, mixed);
  const auto places = static_cast<std::size_t>(digits);
  StoreWrittenWithin(
      last, kOwnText, pass,
      [&] { return ShortRunTextLength(value, places, reading); },
      [&](char16_t* buffer, std::size_t capacity) {
        WriteShortRunTextWithin(value, places, reading, buffer, capacity);
      });
}

int32_t SpeakLongRun(model::HostObject* line, int32_t first, int32_t pass) {
  // The walk asks each element its kind and looks at its character, and
  // keeps none: the readers read the run again from its elements, so that
  // a run of any length takes no memory. A run may be a million elements
  // long, and this loop is what it costs: across the host's virtual call it
  // keeps only the line, the index and the element asked, which the
  // compiler holds in registers that the call preserves; the rare
  // separator is noted off that path.
  // The separator is noted by its index, which the loop holds anyway: its
  // position in the run would be a second counter carried through it.
  int32_t first_comma_at = -1;
  int32_t next = first + 1;
  for (; next < ElementCount(line); ++next) {
    model::HostObject* element = ElementAt(line, next);
    if (!IsCharacter(element)) break;
    const char16_t ch = CharacterOf(element);
    if (!IsDigit(ch)) [[unlikely]] {
      if (ch != locale::kFloatDelimiter) break;
      if (first_comma_at < 0) first_comma_at = next;
    }
  }
  StoreRun(line, first, next,
           first_comma_at < 0
               ? ElementCharacters::npos
               : static_cast<std::size_t>(first_comma_at - first),
           pass);
  return next;
}

bool IsDigitLine(model::HostObject* line) {
  const int32_t count = ElementCount(line);
  for (int32_t i = 0; i < count; ++i) {
    model::HostObject* element = ElementAt(line, i);
    if (!IsCharacter(element) || !IsDigit(CharacterOf(element))) return false;
  }
  return count > 0;
}

bool IsDigitFraction(model::HostObject* fraction) {
  return IsDigitLine(model::Get(fraction, model::fraction::kNumerator)) &&
         IsDigitLine(model::Get(fraction, model::fraction::kDenominator));
}

}  // namespace dutch::speech
