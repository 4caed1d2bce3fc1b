// Reading the elements of a host FormulaLine.
#ifndef LANGUAGE_DUTCH_SPEECH_ELEMENTS_H_
#define LANGUAGE_DUTCH_SPEECH_ELEMENTS_H_

#include <cstdint>

#include "model/host_records.h"

namespace dutch::speech {

inline int32_t ElementCount(model::HostObject* line) {
  return model::Get(line, model::line::kCount);
}

// The element at `index`, which must be below ElementCount(line). The array
// pointer is read only here, so a line with no elements never has it read.
inline model::HostObject* ElementAt(model::HostObject* line, int32_t index) {
  return model::Get(line, model::line::kElements)[index];
}

inline bool IsCharacter(model::HostObject* element) {
  return model::KindOf(element) == model::kCharacter;
}

// The character of a CharacterElement.
inline char16_t CharacterOf(model::HostObject* element) {
  return model::Get(element, model::character::kCharacter);
}

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_ELEMENTS_H_
