// The parts of a Word document (.docx, .docm, .dotx) that hold its text,
// found by their content types in the package's [Content_Types].xml.
#ifndef TOOLS_SPEAK_OFFICEMATH_DOCX_H_
#define TOOLS_SPEAK_OFFICEMATH_DOCX_H_

#include <string>
#include <string_view>
#include <vector>

namespace dutch::speak::officemath {

// The content type of a Word document's main part, one a variant
// (document, macro-enabled document, template, macro-enabled template).
inline constexpr std::string_view kWordMainContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml."
    "document.main+xml";

// Whether `content_types` (the text of [Content_Types].xml) names a Word
// main part.
bool IsWordPackage(std::string_view content_types);

// The zip entry names of the parts whose formulas are read, in the order
// they are read: the main part (the body, text boxes where they are
// anchored), then the footnotes, the endnotes, the headers and the
// footers; parts of one kind by their names' natural order (header2.xml
// before header10.xml). Comments are not read. False with `*error` set
// when `content_types` is not well-formed or names no main part.
bool WordTextParts(std::string_view content_types,
                   std::vector<std::string>* parts, std::string* error);

}  // namespace dutch::speak::officemath

#endif  // TOOLS_SPEAK_OFFICEMATH_DOCX_H_
