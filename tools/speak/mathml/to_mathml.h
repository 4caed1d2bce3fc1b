// The host's formula records written as Presentation MathML, such that
// FromMathml builds the same records again (MATHML.md, "Writing").
#ifndef TOOLS_SPEAK_MATHML_TO_MATHML_H_
#define TOOLS_SPEAK_MATHML_TO_MATHML_H_

#include <string>

#include "host/formula.h"

namespace dutch::speak {

struct MathmlWriteOptions {
  // Give each token and group a data-place attribute with the place of its
  // text in the reading ("3", "2.1", "4 open"), from the positions the
  // module wrote: the formula must have been numbered (OrderFormula).
  bool places = false;
};

// One <math> element, on one line, for the FormulaLine `root`.
std::string ToMathml(const host::Formula& formula, host::Formula::Node root,
                     const MathmlWriteOptions& options = {});

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_MATHML_TO_MATHML_H_
