// Office Math (OMML, the m:oMath elements of a Word document) mapped into
// Presentation MathML (OFFICEMATH.md): each Office Math structure becomes
// the MathML that means the same, as the XML reader would have built it
// from a document, so that the MathML reader's canonical pass and every
// rule after it read a Word formula as they read MathML.
#ifndef TOOLS_SPEAK_OFFICEMATH_OMML_H_
#define TOOLS_SPEAK_OFFICEMATH_OMML_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/formula.h"
#include "tools/speak/mathml/from_mathml.h"
#include "tools/speak/mathml/xml.h"

namespace dutch::speak::officemath {

// The vocabularies a Word part mixes, told apart by namespace, not by
// prefix (a document may bind any prefix).
enum class Vocabulary : uint8_t {
  kMath,    // Office Math
  kWord,    // WordprocessingML (w:p, w:r, w:t)
  kMarkup,  // markup compatibility (mc:AlternateContent)
  kOther,
};

// The namespace declarations in force at an element: pushed on the way
// down a tree, popped on the way up.
class Namespaces {
 public:
  // Adds the xmlns declarations of `element`; returns the size before, for
  // Pop.
  std::size_t Push(const xml::Node& element);
  void Pop(std::size_t size) { bindings_.resize(size); }
  // The vocabulary of `element`'s name under the declarations in force.
  Vocabulary Of(const xml::Node& element) const;
  // The declarations in force as attributes (` xmlns:m="..."`), each
  // prefix once, but those `element` makes itself (whether or not it has
  // been pushed).
  std::string Declarations(const xml::Node& element) const;

 private:
  std::vector<std::pair<std::string, std::string>> bindings_;  // prefix, URI
};

struct OmmlError {
  std::size_t offset = 0;  // in the text read: the "<" of the element at fault
  std::string message;     // "unknown element <m:foo> in <m:f>"
};

// Maps the m:oMath element `omath` into a MathML <math> element in `math`;
// every node made carries the offset of the Office Math element it comes
// from. `scope` holds the declarations in force at `omath` (its own
// included). Refuses, with the element by name, an element that has no
// mapping. Recurses once per nesting level of `omath`.
bool OmmlToMathml(const xml::Node& omath, Namespaces& scope, xml::Node* math,
                  OmmlError* error);

// One Office Math formula on its own (`omml`: an m:oMath element with the
// namespace declarations it needs, as ReadWordPart gives it) mapped into a
// MathML <math> element. False with `*error` set (line and column in
// `omml`) when it is not well-formed, nests deeper than kMaxDepth (its
// m:oMath the first level), takes more than kMaxMathmlBytes, is no m:oMath
// or holds an element without a mapping.
bool ParseOmml(std::string_view omml, xml::Node* math, MathmlError* error);

// ParseOmml, then the MathML reader: the formula's records, as FromMathml
// builds them, or null with `*error` set. A converter of FromMathml's kind.
host::Formula::Node FromOmml(std::string_view omml, host::Formula& formula,
                             MathmlError* error,
                             const MathmlOptions& options = {},
                             std::vector<MathmlWarning>* warnings = nullptr);

// `node` (a MathML tree) as XML text on one line, for reports.
std::string WriteXml(const xml::Node& node);

}  // namespace dutch::speak::officemath

#endif  // TOOLS_SPEAK_OFFICEMATH_OMML_H_
