// Powers, square roots and roots with an index.
#ifndef LANGUAGE_DUTCH_SPEECH_ROOTS_POWERS_H_
#define LANGUAGE_DUTCH_SPEECH_ROOTS_POWERS_H_

#include <cstdint>

#include "model/host_records.h"

namespace dutch::speech {

// A PowerElement. An exponent of digits only becomes one text, the power
// word and the number, in the power's own text, and its elements stay
// silent; any other exponent follows the power word element by element.
void SpeakPower(model::HostObject* power, int32_t pass);

// A SquareRootElement: the root word and "of" in its own text, then the
// radicand.
void SpeakSquareRoot(model::HostObject* root, int32_t pass);

// An IndexedRootElement: the index's characters read as an ordinal, then
// the root word, in the index line's own text (its elements stay silent);
// "of" in the radicand line's own text; then the radicand. The root's own
// text is not used.
void SpeakIndexedRoot(model::HostObject* root, int32_t pass);

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_ROOTS_POWERS_H_
