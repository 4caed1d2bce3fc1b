// Digit runs and mixed numbers.
#ifndef LANGUAGE_DUTCH_SPEECH_DIGIT_RUN_H_
#define LANGUAGE_DUTCH_SPEECH_DIGIT_RUN_H_

#include <cstdint>

#include "model/host_records.h"

namespace dutch::speech {

// Speaks the run of digits and decimal separators of `line` that starts with
// the digit at `first`, storing the number's text in the run's last element
// only. Returns the index of the first element after the run (the element
// count at the end of the line). Finds and leaves the FragmentList empty.
int32_t SpeakDigitRun(model::HostObject* line, int32_t first, int32_t pass);

// True when `line` has at least one element and every element is a
// CharacterElement holding a digit.
bool IsDigitLine(model::HostObject* line);

// True when both lines of the FractionElement `fraction` are digit lines.
bool IsDigitFraction(model::HostObject* fraction);

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_DIGIT_RUN_H_
