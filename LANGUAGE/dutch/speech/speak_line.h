// The line walker: speaks every element of a formula line.
#ifndef LANGUAGE_DUTCH_SPEECH_SPEAK_LINE_H_
#define LANGUAGE_DUTCH_SPEECH_SPEAK_LINE_H_

#include <cstdint>

#include "model/host_records.h"

namespace dutch::speech {

// Pass 0 is the measure pass (text sizes are written); any other value is
// the fill pass (the same texts are copied into the host's buffers).
inline constexpr int32_t kMeasurePass = 0;
inline constexpr int32_t kFillPass = 1;

// Speaks every element of `line`, a FormulaLine. Finds and leaves the
// FragmentList empty.
void SpeakLine(model::HostObject* line, int32_t pass);

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_SPEAK_LINE_H_
