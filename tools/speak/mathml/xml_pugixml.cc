// The XML reader of the Linux build (xml.h) on pugixml. pugixml parses
// without recursion but is lenient about characters: it resolves any
// character reference and stops at a NUL byte. The characters XML forbids
// are therefore checked here, before pugixml sees the text.
#include "tools/speak/mathml/xml.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "pugixml.hpp"

namespace dutch::speak::xml {
namespace {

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

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

// The first character of `text` that XML forbids, written or referred to
// (`&#..;` outside comments, CDATA sections, processing instructions and
// the DOCTYPE), with its place; nothing when every character is allowed.
// A malformed character reference counts as one.
std::optional<Error> ForbiddenCharacter(std::string_view text) {
  auto fault = [](std::size_t at, std::string message) {
    return Error{Error::Kind::kSyntax, at, std::move(message)};
  };
  // Raw characters first: a NUL, a C0 control, U+FFFE and U+FFFF (EF BF BE,
  // EF BF BF); valid UTF-8 holds no surrogate.
  std::optional<Error> raw;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == 0) {
      raw = fault(i, "a NUL character");
    } else if (byte < 0x20 && byte != 0x9 && byte != 0xA && byte != 0xD) {
      raw = fault(
          i, "the control character " + CodeOf(byte) + ", which XML forbids");
    } else if (byte == 0xEF && i + 2 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      unsigned long c =
          static_cast<unsigned char>(text[i + 2]) == 0xBE ? 0xFFFE : 0xFFFF;
      raw = fault(i, "the character " + CodeOf(c) + ", which XML forbids");
    }
    if (raw) break;
  }
  std::size_t limit = raw ? raw->offset : text.size();
  for (std::size_t i = 0; i < limit; ++i) {
    std::string_view rest = text.substr(i, limit - i);
    auto skip_to = [&](std::string_view end) {
      std::size_t stop = text.find(end, i);
      i = stop == std::string_view::npos ? text.size() : stop + end.size() - 1;
    };
    if (rest.starts_with("<!--")) {
      skip_to("-->");
    } else if (rest.starts_with("<![CDATA[")) {
      skip_to("]]>");
    } else if (rest.starts_with("<?")) {
      skip_to("?>");
    } else if (rest.starts_with("<!DOCTYPE")) {
      bool subset = false;
      for (; i < text.size(); ++i) {
        if (text[i] == '[') subset = true;
        if (text[i] == ']') subset = false;
        if (text[i] == '>' && !subset) break;
      }
    } else if (rest.starts_with("&#")) {
      bool hex = rest.size() > 2 && rest[2] == 'x';
      std::size_t digits = hex ? 3 : 2;
      std::size_t end = digits;
      unsigned long value = 0;
      bool huge = false;
      while (
          end < rest.size() &&
          (hex ? IsHex(rest[end]) : (rest[end] >= '0' && rest[end] <= '9'))) {
        char c = rest[end];
        unsigned digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF) {
          huge = true;
          value = 0x110000;  // no further digit can overflow
        }
        ++end;
      }
      if (end == digits || end >= rest.size() || rest[end] != ';') {
        return fault(i, "malformed character reference (&#N; or &#xH;)");
      }
      if (huge || !IsXmlChar(value)) {
        std::string reference(rest.substr(0, end + 1));
        return fault(i, "the character reference " + reference +
                            (huge ? " lies past U+10FFFF"
                                  : " names " + CodeOf(value) +
                                        ", a character XML forbids"));
      }
      i += end;
    }
  }
  return raw;
}

std::string LowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] += 'a' - 'A';
  return text;
}

bool IsText(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

// Where `node` starts in the parsed buffer: the "<" of an element or of a
// CDATA section, the first byte of character data.
std::size_t OffsetOf(pugi::xml_node node) {
  std::size_t at = static_cast<std::size_t>(node.offset_debug());
  if (node.type() == pugi::node_element) return at - 1;
  if (node.type() == pugi::node_cdata) return at - 9;  // "<![CDATA["
  return at;
}

// Copies the content of pugixml's tree under `from` into `into` (a
// Document's top level or an element's children), walking without
// recursion. An element deeper than `max_depth` (the top level is depth 1)
// stops the walk and is returned in `*deep`.
void Build(pugi::xml_node from, std::vector<Node>* into, int max_depth,
           std::optional<std::size_t>* deep) {
  struct Frame {
    pugi::xml_node next;  // the next child of the element being copied
    std::vector<Node>* out;
    int depth;  // of the children
  };
  // Every frame's `out` belongs to a node whose vector of siblings is not
  // touched until that frame is done, so the pointers stay valid.
  std::vector<Frame> stack = {{from.first_child(), into, 1}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    pugi::xml_node kid = frame.next;
    if (!kid) {
      stack.pop_back();
      continue;
    }
    frame.next = kid.next_sibling();
    if (IsText(kid)) {
      Node text;
      text.type = Node::Type::kText;
      text.offset = OffsetOf(kid);
      text.text = kid.value();
      // Character data and CDATA side by side are one text.
      while (frame.next && IsText(frame.next)) {
        text.text += frame.next.value();
        frame.next = frame.next.next_sibling();
      }
      if (!IsBlank(text.text)) frame.out->push_back(std::move(text));
    } else if (kid.type() == pugi::node_element) {
      if (frame.depth > max_depth) {
        *deep = OffsetOf(kid);
        return;
      }
      Node element;
      element.name = kid.name();
      element.offset = OffsetOf(kid);
      for (pugi::xml_attribute attribute : kid.attributes()) {
        element.attributes.emplace_back(attribute.name(), attribute.value());
      }
      frame.out->push_back(std::move(element));
      int depth = frame.depth + 1;
      stack.push_back({kid.first_child(), &frame.out->back().children, depth});
    }
  }
}

}  // namespace

bool Parse(std::string_view text, int max_depth, Document* document,
           Error* error) {
  std::optional<Error> forbidden = ForbiddenCharacter(text);
  pugi::xml_document xml;
  pugi::xml_parse_result result = xml.load_buffer(
      text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  // The first fault in the text wins: pugixml's own, a forbidden
  // character, or (from the tree built so far) an element nested too deep.
  std::optional<Error> syntax;
  if (!result && result.status != pugi::status_no_document_element) {
    syntax =
        Error{Error::Kind::kSyntax, static_cast<std::size_t>(result.offset),
              LowerFirst(result.description())};
  }
  if (forbidden && (!syntax || forbidden->offset <= syntax->offset)) {
    syntax = forbidden;
  }
  document->top.clear();
  std::optional<std::size_t> deep;
  Build(xml, &document->top, max_depth, &deep);
  if (deep && (!syntax || *deep < syntax->offset)) {
    *error = {Error::Kind::kTooDeep, *deep, "elements nested too deep"};
    return false;
  }
  if (syntax) {
    *error = *syntax;
    return false;
  }
  bool element = false;
  for (const Node& node : document->top) element = element || node.IsElement();
  if (!element) {
    *error = {Error::Kind::kEmpty, 0, "no element"};
    return false;
  }
  return true;
}

}  // namespace dutch::speak::xml
