// Fractions: numeric, divided-by and general forms.
#ifndef LANGUAGE_DUTCH_SPEECH_FRACTION_H_
#define LANGUAGE_DUTCH_SPEECH_FRACTION_H_

#include <cstdint>

#include "model/host_records.h"

namespace dutch::speech {

// Speaks a FractionElement. Two digit lines (empty lines count) give the
// numeric form: a cardinal in the numerator line's own text and an ordinal
// in the denominator line's. Lines of digits and the letters a-z, A-Z only,
// with a letter somewhere, give the divided-by form: "Znaki\di" in the
// fraction's own text, read between the lines because the numerator line's
// order becomes 0 and the fraction's own-text position 1. Two digit lines
// whose denominator has no ordinal word (1000, 12000, 0000) take the
// divided-by form too. Anything else gives the general form: fraction,
// numerator and denominator words.
void SpeakFraction(model::HostObject* fraction, int32_t pass);

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_FRACTION_H_
