#include "speech/speak_line.h"

namespace dutch::speech {

// Placeholder until the walker lands: speaks nothing.
void SpeakLine(model::HostObject*, int32_t) {}

}  // namespace dutch::speech
