// Brackets, elements that hold lines, and function application.
#ifndef LANGUAGE_DUTCH_SPEECH_GROUPS_H_
#define LANGUAGE_DUTCH_SPEECH_GROUPS_H_

#include <cstdint>

#include "model/host_records.h"

namespace dutch::speech {

// A BracketElement: its two bracket texts, then its inner line. The
// bracket's own text is never touched.
void SpeakBracket(model::HostObject* bracket, int32_t pass);

// A SingleLineElement: its line only; nothing is stored for the element.
void SpeakSingleLine(model::HostObject* element, int32_t pass);

// A MultiLineElement: each of its lines in turn; nothing is stored for the
// element.
void SpeakMultiLine(model::HostObject* element, int32_t pass);

// A FunctionElement: the name's letter word and "of" in the name element,
// then the argument, walked as a line.
void SpeakFunction(model::HostObject* function, int32_t pass);

// A PrimedFunctionElement: the name's letter word in the name element; the
// prime word and "of" in the prime-mark line's own text (its elements stay
// silent); then the argument, walked as a line.
void SpeakPrimedFunction(model::HostObject* function, int32_t pass);

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_GROUPS_H_
