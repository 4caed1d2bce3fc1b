// Digit runs and mixed numbers.
#ifndef LANGUAGE_DUTCH_SPEECH_DIGIT_RUN_H_
#define LANGUAGE_DUTCH_SPEECH_DIGIT_RUN_H_

#include <cstdint>

#include "locale/locale.h"
#include "model/host_records.h"
#include "speech/elements.h"

namespace dutch::speech {

// The parts of SpeakDigitRun out of line of the walk. SpeakLongRun speaks
// the run that starts at `first` whatever it holds and returns where it
// stopped; StoreShortRun stores the text of a run of one to kShortRun
// digits without a separator, of value `value`, that stops at `next`, where
// `next_kind` is the kind that the element at `next` answered, or -1 when
// the run stopped at a character or at the end of the line.
int32_t SpeakLongRun(model::HostObject* line, int32_t first, int32_t pass);
void StoreShortRun(model::HostObject* line, int32_t next, std::uint32_t value,
                   int32_t digits, int32_t next_kind, int32_t pass);

// The most digits whose value a std::uint32_t holds whatever they are.
inline constexpr int32_t kShortRun = 9;

// Speaks the run of digits and decimal separators of `line` that starts with
// the digit at `first`, storing the number's text in the run's last element
// only. Returns the index of the first element after the run (the element
// count at the end of the line). Leaves the FragmentList as it is.
//
// Inline in the walker: the common number, a few digits and no separator,
// is read here in one loop that adds up its value as it asks each element
// its kind, and is handed to the in-place writers as that value. A run that
// turns out longer, or holds a separator, is walked again from its start
// by SpeakLongRun, whose readers read its characters in place.
inline int32_t SpeakDigitRun(model::HostObject* line, int32_t first,
                             int32_t pass) {
  std::uint32_t value =
      static_cast<std::uint32_t>(CharacterOf(ElementAt(line, first)) - u'0');
  int32_t next = first + 1;
  for (; next < ElementCount(line); ++next) {
    model::HostObject* element = ElementAt(line, next);
    // An element that is not a character stops the run; its kind goes to
    // the mixed-number test, so that it is not asked twice.
    if (const int32_t kind = model::KindOf(element); kind != model::kCharacter)
        [[unlikely]] {
      StoreShortRun(line, next, value, next - first, kind, pass);
      return next;
    }
    const char16_t ch = CharacterOf(element);
    const auto digit = static_cast<std::uint32_t>(ch - u'0');
    if (digit > 9) {
      if (ch == locale::kFloatDelimiter) return SpeakLongRun(line, first, pass);
      break;
    }
    if (next - first == kShortRun) return SpeakLongRun(line, first, pass);
    value = 10 * value + digit;
  }
  StoreShortRun(line, next, value, next - first, -1, pass);
  return next;
}

// True when `line` has at least one element and every element is a
// CharacterElement holding a digit.
bool IsDigitLine(model::HostObject* line);

// True when both lines of the FractionElement `fraction` are digit lines.
bool IsDigitFraction(model::HostObject* fraction);

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_DIGIT_RUN_H_
