#include "tools/speak/mathml/xml_characters.h"

#include <cstdio>
#include <utility>

#include "host/utf8.h"

namespace dutch::speak::xml {

bool IsXmlChar(unsigned long c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c <= 0xFFFD || (c >= 0x10000 && c <= 0x10FFFF);
}

std::string CodeOf(unsigned long c) {
  char code[24];
  std::snprintf(code, sizeof(code), "U+%04lX", c);
  return code;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

std::optional<Error> ForbiddenByteAt(std::string_view text, std::size_t at) {
  unsigned char byte = static_cast<unsigned char>(text[at]);
  if (!MayBeginForbidden(text[at])) return std::nullopt;
  std::string what;
  if (byte == 0) {
    what = "a NUL character";
  } else if (byte < 0x20 && byte != 0x9 && byte != 0xA && byte != 0xD) {
    what = "the control character " + CodeOf(byte) + ", which XML forbids";
  } else if (byte == 0xEF && at + 2 < text.size() &&
             static_cast<unsigned char>(text[at + 1]) == 0xBF &&
             (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE) {
    unsigned long c =
        static_cast<unsigned char>(text[at + 2]) == 0xBE ? 0xFFFE : 0xFFFF;
    what = "the character " + CodeOf(c) + ", which XML forbids";
  } else {
    return std::nullopt;
  }
  return Error{Error::Kind::kSyntax, at, std::move(what)};
}

std::optional<Error> ForbiddenByte(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!MayBeginForbidden(text[i])) continue;
    if (std::optional<Error> fault = ForbiddenByteAt(text, i)) return fault;
  }
  return std::nullopt;
}

std::optional<Error> IllFormedUtf8(std::string_view text) {
  std::size_t bad = 0;
  if (host::IsValidUtf8(text, &bad)) return std::nullopt;
  return Error{Error::Kind::kSyntax, bad, "not valid UTF-8"};
}

std::optional<Error> Earlier(std::optional<Error> a, std::optional<Error> b) {
  if (!a) return b;
  if (!b) return a;
  return b->offset < a->offset ? b : a;
}

std::string ReadCharacterReference(std::string_view text, char32_t* value,
                                   std::size_t* length) {
  bool hex = text.size() > 2 && text[2] == 'x';
  std::size_t digits = hex ? 3 : 2;
  std::size_t end = digits;
  unsigned long code = 0;
  bool huge = false;
  for (; end < text.size() &&
         (hex ? IsHexDigit(text[end]) : (text[end] >= '0' && text[end] <= '9'));
       ++end) {
    char d = text[end];
    unsigned digit = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
    code = code * (hex ? 16 : 10) + digit;
    if (code > 0x10FFFF) {
      huge = true;
      code = 0x110000;  // no further digit can overflow
    }
  }
  if (end == digits || end >= text.size() || text[end] != ';') {
    return "malformed character reference (&#N; or &#xH;)";
  }
  if (huge || !IsXmlChar(code)) {
    std::string reference(text.substr(0, end + 1));
    return "the character reference " + reference +
           (huge ? " lies past U+10FFFF"
                 : " names " + CodeOf(code) + ", a character XML forbids");
  }
  *value = static_cast<char32_t>(code);
  *length = end + 1;
  return {};
}

namespace {

// Past the "]]>" that closes the conditional section at `at`, the sections
// inside it counted; npos when it is not closed.
std::size_t ConditionalSectionEnd(std::string_view text, std::size_t at) {
  int depth = 0;
  for (std::size_t i = at + 3; i < text.size();) {
    std::string_view rest = text.substr(i);
    if (rest.starts_with("<![")) {
      ++depth;
      i += 3;
    } else if (rest.starts_with("]]>")) {
      if (depth == 0) return i + 3;
      --depth;
      i += 3;
    } else {
      ++i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::size_t DoctypeEnd(std::string_view text, std::size_t at,
                       std::size_t* stray) {
  constexpr std::size_t kOpen = std::string_view::npos;
  int depth = 0;
  for (std::size_t i = at + 2; i < text.size();) {
    std::string_view rest = text.substr(i);
    if (rest.starts_with("<![")) {
      std::size_t end = ConditionalSectionEnd(text, i);
      if (end == kOpen) return kOpen;
      i = end;
    } else if (rest.starts_with("<!") && !rest.starts_with("<!-")) {
      ++depth;
      i += 2;
    } else if (rest[0] == '"' || rest[0] == '\'') {
      std::size_t close = text.find(rest[0], i + 1);
      if (close == std::string_view::npos) return kOpen;
      i = close + 1;
    } else if (rest.starts_with("<?") || rest.starts_with("<!--")) {
      bool pi = rest[1] == '?';
      std::string_view end = pi ? "?>" : "-->";
      std::size_t close = text.find(end, i + (pi ? 2 : 4));
      if (close == std::string_view::npos) return kOpen;
      i = close + end.size();
    } else if (rest[0] == '<') {
      *stray = i;
      return kOpen;
    } else if (rest[0] == '>') {
      if (depth == 0) return i + 1;
      --depth;
      ++i;
    } else {
      ++i;
    }
  }
  return kOpen;
}

}  // namespace dutch::speak::xml
