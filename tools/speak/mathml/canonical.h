// The canonical form of a MathML document (MATHML.md, "Canonical form"):
// what converters write differently for one formula is rewritten into one
// form before the converter maps elements to host records, so that one
// mapping rule serves MathJax, KaTeX, Temml, Word and hand-written MathML
// alike.
#ifndef TOOLS_SPEAK_MATHML_CANONICAL_H_
#define TOOLS_SPEAK_MATHML_CANONICAL_H_

#include <string>
#include <string_view>

#include "tools/speak/mathml/xml.h"

namespace dutch::speak {

// Rewrites the tree under `math` in place into its canonical form. Every
// node keeps the offset it was read at, so that a refusal later still names
// the place in the document. Recurses once per nesting level (the reader
// bounds the depth) and takes time linear in the size of the tree times
// that depth at worst.
void CanonicalizeMathml(xml::Node* math);

// Whether `c` is white space in a token: XML's, the no-break and thin
// spaces, the zero-width ones.
bool IsMathmlSpace(char32_t c);

// `utf8` as code points, each malformed sequence one U+FFFD.
std::u32string DecodeMathmlText(std::string_view utf8);
// `text` as UTF-8.
std::string EncodeMathmlText(std::u32string_view text);
// `text` without the white space (IsMathmlSpace) at its ends.
std::u32string TrimMathmlSpace(std::u32string text);

// Whether `node` is the element `name` (without its prefix).
bool IsMathmlElement(const xml::Node* node, std::string_view name);

// The character data of a token element, mglyph and the like left out.
std::string TokenString(const xml::Node& token);

// Whether `row` (an mrow) is a bracket group: a round opening fence first,
// its matching closing fence last, neither written stretchy="false" (typed
// parentheses), with the fences perhaps in rows of their own.
bool IsBracketRow(const xml::Node& row);

// Whether `row` is an mrow in round parentheses, as IsBracketRow, but with
// typed parentheses (stretchy="false") too when `typed_too`.
bool IsParenRow(const xml::Node& row, bool typed_too);

// Whether `row` is a brace before a table, perhaps with an empty closing
// fence after it: a system of lines.
bool IsSystemRow(const xml::Node& row);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_MATHML_CANONICAL_H_
