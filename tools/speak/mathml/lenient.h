// Lenient reading (MATHML.md, "Lenient reading"): MathML that editors write
// and browsers still render, though it breaks a rule of the language, read
// by its evident meaning with a warning that says what was assumed. Forms
// without an evident meaning are still refused by the converter.
#ifndef TOOLS_SPEAK_MATHML_LENIENT_H_
#define TOOLS_SPEAK_MATHML_LENIENT_H_

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "tools/speak/mathml/xml.h"

namespace dutch::speak {

// One malformed form: what is seen and what is assumed. `key` is stable, so
// that a message table in another language can hold its own text for it;
// the English warning is "<element> " + seen + ": " + assumed.
struct LenientForm {
  std::string_view key;
  std::string_view seen;
  std::string_view assumed;
};

inline constexpr std::array<LenientForm, 5> kLenientForms = {{
    {"mathml.extra-invisible-child",
     "holds an invisible operator as an extra child", "read without it"},
    {"mathml.cell-without-mtd", "holds a cell without <mtd>",
     "read as a cell of its own"},
    {"mathml.bare-text", "holds bare text", "read as an operator <mo>"},
    {"mathml.script-without-script", "holds its base only",
     "read as the base without a script"},
    {"mathml.empty-merror", "is empty", "left out (it marks nothing to read)"},
}};

// The row of kLenientForms whose key is `key`, or null.
const LenientForm* FindLenientForm(std::string_view key);

// One form read leniently: which, where (the byte offset of the element in
// the parsed text) and the element's name.
struct LenientReading {
  const LenientForm* form;
  std::size_t offset;
  std::string_view element;  // the local name, in kLenientElements

  // "<msup> holds its base only: read as the base without a script"
  std::string Message() const;
};

// Rewrites every malformed form with an evident meaning under `math` into
// that meaning, in place, and lists each in document order. Leaves the
// others for the converter to refuse. Recurses once per nesting level.
void ReadLeniently(xml::Node* math, std::vector<LenientReading>* readings);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_MATHML_LENIENT_H_
