// Presentation MathML turned into the host's formula records (MATHML.md):
// each <math> element becomes one FormulaLine, built with the test host as
// the host builds the same formula.
#ifndef TOOLS_SPEAK_MATHML_FROM_MATHML_H_
#define TOOLS_SPEAK_MATHML_FROM_MATHML_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/formula.h"
#include "tools/speak/messages/messages.h"

namespace dutch::speak {

namespace xml {
struct Node;
}  // namespace xml

// A document (one <math> element) may take at most this many bytes, and
// nest its elements at most kMaxDepth (the notation's limit) deep.
inline constexpr std::size_t kMaxMathmlBytes = 1 << 20;

struct MathmlError {
  int line = 0;         // 1-based
  int column = 0;       // 1-based, in characters (code points) of the line
  std::string message;  // `text` in English
  Message text;         // the message by key, for any language (no key: a
                        // message in English only)
};

struct MathmlOptions {
  // Number-reading style of every CharacterElement (2: digit groups).
  int32_t style = 0;
  // Refuse the malformed forms that are otherwise read by their evident
  // meaning with a warning (mathml/lenient.h).
  bool strict = false;
};

// A malformed form read by its evident meaning: where, the stable key of
// its row in kLenientForms, and the English message.
struct MathmlWarning {
  int line = 0;
  int column = 0;
  std::string key;
  std::string message;
  std::string element;  // as the message names it: "<msup>"
};

// Converts `document`, which holds one <math> element (with or without the
// MathML namespace, an XML declaration, comments and a DOCTYPE that declares
// no entity), into records of `formula`. Returns the root FormulaLine, or
// null with `error` set; its line and column count from the document's
// start. The named entities of school mathematics are resolved; no DTD or
// other file is read. Unless `options.strict`, the malformed forms with an
// evident meaning are read by it, each with a warning in `*warnings` (when
// given); a formula with nothing to read is an error.
host::Formula::Node FromMathml(std::string_view document,
                               host::Formula& formula, MathmlError* error,
                               const MathmlOptions& options = {},
                               std::vector<MathmlWarning>* warnings = nullptr);

// A reader of one formula's markup into records, as FromMathml is: what a
// document kind whose formulas are not MathML supplies instead.
using MarkupConverter = host::Formula::Node (*)(
    std::string_view markup, host::Formula& formula, MathmlError* error,
    const MathmlOptions& options, std::vector<MathmlWarning>* warnings);

// Converts a <math> element already held as a tree (`math`, as the XML
// reader builds one; the Office Math reader builds the same), after the
// canonical pass rewrites it in place, into records of `formula`. A
// refusal's line and column count in `document`, the text whose byte
// offsets the nodes carry. The tree must nest at most kMaxDepth deep.
host::Formula::Node FromMathmlTree(xml::Node* math, std::string_view document,
                                   host::Formula& formula, MathmlError* error,
                                   const MathmlOptions& options = {});

// One formula of a stream of MathML: the text of one <math> element (with
// whatever stands before it: declaration, comments) and where it starts.
struct MathmlPiece {
  std::string text;
  int line = 1;
  int column = 1;
};

// Splits `input` into its <math> elements, one after another across lines.
// Text that is not inside one becomes a piece of its own, which FromMathml
// then refuses, so that a stray piece costs only itself.
std::vector<MathmlPiece> SplitMathml(std::string_view input);

// `document` on one line for a report: the line breaks and indentation
// between tags dropped, other runs of white space made one space.
std::string OneLine(std::string_view document);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_MATHML_FROM_MATHML_H_
