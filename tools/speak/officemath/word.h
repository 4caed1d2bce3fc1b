// The formulas of one part of a Word document (the body, a header, a
// footer, the footnotes): every Office Math formula in document order with
// the paragraph it stands in, mapped into MathML (omml.h).
#ifndef TOOLS_SPEAK_OFFICEMATH_WORD_H_
#define TOOLS_SPEAK_OFFICEMATH_WORD_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/formula.h"
#include "tools/speak/mathml/from_mathml.h"
#include "tools/speak/mathml/xml.h"

namespace dutch::speak::officemath {

struct WordFormula {
  // The paragraph (w:p) the formula stands in, 1-based in document order
  // within its part, counting every paragraph (those of tables and text
  // boxes too); 0 outside any.
  int paragraph = 0;
  std::size_t offset = 0;  // of its m:oMath in the part's text
  xml::Node math;          // the formula as a MathML <math> element
  std::string error;       // why it was refused; then `math` is empty
};

struct WordPartError {
  std::size_t offset = 0;  // in the part's text
  std::string message;
};

// Every m:oMath element of the WordprocessingML part `text` (each one of an
// m:oMathPara too), in document order. Deleted text of tracked changes and
// the fallback of alternate content (which repeats the choice) are not
// read. A formula that cannot be mapped is kept with its error, and the
// others are still read. Returns false only when the part itself cannot
// be read: not well-formed, nested deeper than the MathML reader's limit
// allows, or holding a DOCTYPE (which Word documents never carry).
bool ReadWordPart(std::string_view text, std::vector<WordFormula>* formulas,
                  WordPartError* error);

// Builds the records of `word` (whose `math` the conversion rewrites) into
// `formula`, as FromMathml does for MathML; `text` is the part it was read
// from, for the line and column of a refusal.
host::Formula::Node ReadWordFormula(WordFormula& word, std::string_view text,
                                    host::Formula& formula, MathmlError* error,
                                    const MathmlOptions& options = {});

}  // namespace dutch::speak::officemath

#endif  // TOOLS_SPEAK_OFFICEMATH_WORD_H_
