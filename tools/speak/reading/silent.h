// The parts of a formula that the module does not speak: elements of the
// kinds it skips or ignores (named functions, grids, several line kinds),
// so that a listener knows what a pupil will not hear.
#ifndef TOOLS_SPEAK_READING_SILENT_H_
#define TOOLS_SPEAK_READING_SILENT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "host/formula.h"

namespace dutch::speak {

struct SilentPart {
  std::string place;  // as the reading's places: "3", "2.1"
  int32_t kind;
  std::string form;  // a short form: "sin( .. )", "_{1}", "matrix 2x2"
};

// Whether the module speaks elements of `kind` (as an element of a line).
bool IsSpokenKind(int32_t kind);

// Whether the place `a` comes before `b` in reading order ("2.10" after
// "2.9"; a slot after the place, "3 open", counts as the place).
bool PlaceBefore(const std::string& a, const std::string& b);

// Every outermost silent element inside `root`, in reading order. The
// formula must have been numbered (OrderFormula).
std::vector<SilentPart> SilentParts(host::Record* root);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_READING_SILENT_H_
