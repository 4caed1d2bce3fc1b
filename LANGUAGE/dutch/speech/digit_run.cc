#include "speech/digit_run.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "locale/locale.h"
#include "speech/element_characters.h"
#include "speech/elements.h"
#include "speech/numbers/decimal.h"
#include "speech/numbers/digit.h"
#include "speech/speak_line.h"
#include "speech/store.h"

namespace dutch::speech {

namespace {

using numbers_internal::InPlace;

// The walk tests for a digit first and for the separator only after, and
// reads the separator as it stands: the readers know it only as ",".
static_assert(!IsDigit(locale::kFloatDelimiter));
static_assert(locale::kFloatDelimiter == u',');

// What the measure pass found of a long run without a separator that holds
// a digit other than "0", for the fill pass to write the run's text as it
// walks the run again, instead of reading the run a second time: where the
// run is and ends, its last digit other than "0" and how it is read. Its
// text is then the cardinal's of all its digits (leading zeros are silent
// in a triad of their own), with a "," after it for digit groups. Kept for
// the last few runs measured; the fill pass checks all of it on its walk.
struct MeasuredRun {
  model::HostObject* line;
  int32_t first;
  int32_t end;
  int32_t last_nonzero;  // the index of the element
  RunReading reading;
};
constexpr std::size_t kMeasuredRuns = 8;
// The shortest run that is noted: the records of a shorter one are still
// in the cache when the readers read it again, which then costs less than
// writing the words between the kind calls (a run of 1,000 digits, 2.2
// times the floor against 2.35; a run of 10^6, 1.2 against 1.6).
constexpr int32_t kMeasuredRunLength = 2048;
std::array<MeasuredRun, kMeasuredRuns> measured_runs{};
std::size_t next_measured_run = 0;

void NoteMeasuredRun(const MeasuredRun& run) {
  measured_runs[next_measured_run] = run;
  next_measured_run = (next_measured_run + 1) % kMeasuredRuns;
}

const MeasuredRun* FindMeasuredRun(model::HostObject* line, int32_t first) {
  for (const MeasuredRun& run : measured_runs) {
    if (run.line == line && run.first == first) return &run;
  }
  return nullptr;
}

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
  StoreJoined(last, pass, words);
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
  if (pass == kMeasurePass && first_comma == ElementCharacters::npos &&
      next - first >= kMeasuredRunLength) {
    if (const std::size_t last_nonzero =
            numbers_internal::FindLastNotOf(run, u'0');
        last_nonzero != ElementCharacters::npos) {
      NoteMeasuredRun({line, first, next,
                       first + static_cast<int32_t>(last_nonzero), reading});
    }
  }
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

namespace {

// SpeakLongRun's walk, the run then read again from its elements.
int32_t WalkAndStoreRun(model::HostObject* line, int32_t first, int32_t pass) {
  // The walk asks each element its kind and looks at its character, and
  // keeps none: the readers read the run again from its elements, so that
  // a run of any length takes no memory. A run may be a million elements
  // long, and this loop is what it costs: across the host's virtual call it
  // keeps only the line, the index and the element asked, which the
  // compiler holds in registers that the call preserves. The rare
  // separator is noted off that path, by its index: its position in the
  // run would be a second counter carried through the loop.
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

// The fill pass over a run that the measure pass found as `measured`: the
// text written as the run is walked, within the size of the buffer that
// the host gave the run's last element, and the run then walked on to its
// end. Where the run is not what the measure pass found, it is walked and
// written again from its elements.
[[gnu::noinline]] int32_t FillMeasuredRun(model::HostObject* line,
                                          int32_t first,
                                          const MeasuredRun& measured) {
  if (measured.end > ElementCount(line)) {
    return WalkAndStoreRun(line, first, kFillPass);
  }
  model::HostObject* const last = ElementAt(line, measured.end - 1);
  char16_t* const buffer = model::Get(last, kOwnText.buffer);
  const int32_t capacity = model::Get(last, kOwnText.size);
  if (buffer == nullptr || capacity < 1) {
    return WalkAndStoreRun(line, first, kFillPass);
  }
  const RunWalk walk(line, first,
                     static_cast<std::size_t>(measured.end - first),
                     static_cast<std::size_t>(measured.last_nonzero - first));
  InPlace out(buffer, buffer + static_cast<std::size_t>(capacity));
  numbers_internal::WriteCardinal(walk, out);
  if (measured.reading == RunReading::kDigitGroups) out.Put(u',');
  // The writer stops after the triad of the last digit other than "0": the
  // rest of the run is zeros, and a run ends where the walk would end it.
  bool changed = walk.changed();
  int32_t next = first + static_cast<int32_t>(walk.asked());
  for (; !changed && next < ElementCount(line); ++next) {
    model::HostObject* element = ElementAt(line, next);
    if (!IsCharacter(element)) break;
    const char16_t ch = CharacterOf(element);
    if (ch == u'0') continue;
    changed = IsDigit(ch) || ch == locale::kFloatDelimiter;
    break;
  }
  if (changed || next != measured.end || ElementAt(line, next - 1) != last ||
      ReadingOf(last, BeforeDigitFraction(line, next)) != measured.reading) {
    // What was written so far is no text: an empty one, in case the run no
    // longer ends at that element.
    *buffer = u'\0';
    return WalkAndStoreRun(line, first, kFillPass);
  }
  out.Finish(buffer);
  return next;
}

}  // namespace

int32_t SpeakLongRun(model::HostObject* line, int32_t first, int32_t pass) {
  if (pass != kMeasurePass) {
    if (const MeasuredRun* measured = FindMeasuredRun(line, first)) {
      return FillMeasuredRun(line, first, *measured);
    }
  }
  return WalkAndStoreRun(line, first, pass);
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
