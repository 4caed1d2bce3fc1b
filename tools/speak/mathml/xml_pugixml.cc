// The XML reader of the Linux build (xml.h) on pugixml. pugixml parses
// without recursion but is lenient about characters: it resolves any
// character reference and stops at a NUL byte. The characters XML forbids
// are therefore checked here, before pugixml sees the text.
#include "tools/speak/mathml/xml.h"

#include <optional>
#include <utility>
#include <vector>

#include "pugixml.hpp"
#include "tools/speak/mathml/xml_characters.h"

namespace dutch::speak::xml {
namespace {

// The first character of `text` that XML forbids, written or referred to
// (`&#..;` outside comments, CDATA sections, processing instructions and
// the DOCTYPE), with its place; nothing when every character is allowed.
// A malformed character reference counts as one. One pass: the markup
// passed over is checked for written characters as it is passed.
std::optional<Error> ForbiddenCharacter(std::string_view text) {
  // The end of the markup that begins at `at` and is passed over whole, or
  // `at` itself when none begins there.
  auto markup_end = [text](std::size_t at) {
    std::string_view rest = text.substr(at);
    auto past = [&](std::string_view end) {
      std::size_t stop = text.find(end, at);
      return stop == std::string_view::npos ? text.size() : stop + end.size();
    };
    if (rest.starts_with("<!--")) return past("-->");
    if (rest.starts_with("<![CDATA[")) return past("]]>");
    if (rest.starts_with("<?")) return past("?>");
    if (rest.starts_with("<!DOCTYPE")) {
      bool subset = false;
      for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] == '[') subset = true;
        if (text[i] == ']') subset = false;
        if (text[i] == '>' && !subset) return i + 1;
      }
      return text.size();
    }
    return at;
  };
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '<') {
      std::size_t end = markup_end(i);
      if (end > i) {
        if (std::optional<Error> raw = ForbiddenByte(text.substr(i, end - i))) {
          raw->offset += i;
          return raw;
        }
        i = end;
        continue;
      }
    } else if (c == '&' && i + 1 < text.size() && text[i + 1] == '#') {
      char32_t value;
      std::size_t length;
      std::string fault =
          ReadCharacterReference(text.substr(i), &value, &length);
      if (!fault.empty())
        return Error{Error::Kind::kSyntax, i, std::move(fault)};
      i += length;
      continue;
    } else if (MayBeginForbidden(c)) {
      if (std::optional<Error> raw = ForbiddenByteAt(text, i)) return raw;
    }
    ++i;
  }
  return std::nullopt;
}

std::string LowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] += 'a' - 'A';
  return text;
}

bool IsText(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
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
