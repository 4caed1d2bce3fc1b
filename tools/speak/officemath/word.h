// The formulas of one part of a Word document (the body, a header, a
// footer, the footnotes): every Office Math formula in document order with
// the paragraph it stands in, each as Office Math on its own that FromOmml
// reads (omml.h).
#ifndef TOOLS_SPEAK_OFFICEMATH_WORD_H_
#define TOOLS_SPEAK_OFFICEMATH_WORD_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dutch::speak::officemath {

struct WordFormula {
  // The paragraph (w:p) the formula stands in, 1-based in document order
  // within its part, counting every paragraph (those of tables and text
  // boxes too); 0 outside any.
  int paragraph = 0;
  std::size_t offset = 0;  // of its m:oMath in the part
  // The m:oMath element as the part holds it, with the namespace
  // declarations in force there added to its start tag.
  std::string omml;
};

struct WordPartError {
  std::size_t offset = 0;  // in the part's text
  std::string message;
};

// Every m:oMath element of the WordprocessingML part `text` (each one of an
// m:oMathPara too), in document order. Deleted text of tracked changes and
// the fallback of alternate content (which repeats the choice) are not
// read. Returns false only when the part itself cannot be read: not
// well-formed, nested more than kMaxDepth + kPartDepth deep, or holding a
// DOCTYPE (which Word documents never carry).
bool ReadWordPart(std::string_view text, std::vector<WordFormula>* formulas,
                  WordPartError* error);

// Levels a part may nest around its formulas (document, body, tables,
// text boxes), beside a formula's own kMaxDepth.
inline constexpr int kPartDepth = 64;

}  // namespace dutch::speak::officemath

#endif  // TOOLS_SPEAK_OFFICEMATH_WORD_H_
