// What both XML readers (xml_pugixml.cc, xml_reader.cc) check of the
// characters of a document, and where a DOCTYPE they pass over ends,
// written once so that the two place and word every such fault alike.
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
// U+FFFF) as a kSyntax error at it, or nothing. Bytes that are not UTF-8
// are left to IllFormedUtf8.
std::optional<Error> ForbiddenByte(std::string_view text);

// The first bytes of `text` that are not UTF-8 (a stray continuation byte,
// a cut-off, overlong or surrogate sequence, a value past U+10FFFF) as a
// kSyntax error at their first byte, or nothing.
std::optional<Error> IllFormedUtf8(std::string_view text);

// The earlier of two faults, the first when both stand at one place.
std::optional<Error> Earlier(std::optional<Error> a, std::optional<Error> b);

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

// Where the DOCTYPE that begins at `at` ("<!DOCTYPE") ends: past the ">"
// that closes its "<!", the declarations inside ("<!ELEMENT ...>") nested,
// quoted text, comments and processing instructions passed over whole, and
// conditional sections ("<![ ... ]]>") run to their end. npos when it is
// not closed; npos too, with `*stray` set to its place, when markup inside
// declares nothing ("<m>"). Both readers pass a DOCTYPE over alike.
std::size_t DoctypeEnd(std::string_view text, std::size_t at,
                       std::size_t* stray);

}  // namespace dutch::speak::xml

#endif  // TOOLS_SPEAK_MATHML_XML_CHARACTERS_H_
