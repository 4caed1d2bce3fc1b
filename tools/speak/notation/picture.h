// A compact picture of host records, for tests and checks: a line is its
// elements between "[" and "]", a character is itself (with "²" after it
// for number-reading style 2), a structure is its name and its children.
#ifndef TOOLS_SPEAK_NOTATION_PICTURE_H_
#define TOOLS_SPEAK_NOTATION_PICTURE_H_

#include <string>

#include "host/formula.h"

namespace dutch::speak {

// "[2frac[3][4]+xpow[2]]" for 2\frac{3}{4}+x^2. Null is "-".
std::string Picture(const host::Record* record);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_NOTATION_PICTURE_H_
