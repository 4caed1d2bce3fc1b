// What both XML readers (xml_pugixml.cc, xml_reader.cc) check of the
// characters of a document, written once so that the two place and word
// every such fault alike.
#ifndef TOOLS_SPEAK_MATHML_XML_CHARACTERS_H_
#define TOOLS_SPEAK_MATHML_XML_CHARACTERS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tools/speak/mathml/xml.h"

namespace dutch::speak::xml {

// Whether XML allows the character `c` in a document.
bool IsXmlChar(unsigned long c);

// "U+00E9": the code of `c` as messages write it (four digits at least).
std::string CodeOf(unsigned long c);

bool IsHexDigit(char c);

// Whether `text` is only XML's white space (or empty).
bool IsBlank(std::string_view text);

// The first character written in `text` that XML forbids anywhere (a NUL,
// a C0 control other than tab, line feed and carriage return, U+FFFE,
// U+FFFF) as a kSyntax error at it, or nothing. `text` is valid UTF-8,
// which holds no surrogate.
std::optional<Error> ForbiddenByte(std::string_view text);

// Whether a forbidden character can begin with `byte`: a scan calls
// ForbiddenByteAt only where it can.
inline bool MayBeginForbidden(char byte) {
  unsigned char value = static_cast<unsigned char>(byte);
  return value < 0x20 || value == 0xEF;
}

// The same for the character written at byte `at` of `text` alone.
std::optional<Error> ForbiddenByteAt(std::string_view text, std::size_t at);

// The character reference ("&#N;", "&#xH;") that `text` starts with.
// Sets `*value` and `*length` (its bytes, "&#" to ";") and returns an empty
// string, or returns what is wrong: a malformed reference, one past
// U+10FFFF or one that names a character XML forbids.
std::string ReadCharacterReference(std::string_view text, char32_t* value,
                                   std::size_t* length);

}  // namespace dutch::speak::xml

#endif  // TOOLS_SPEAK_MATHML_XML_CHARACTERS_H_
