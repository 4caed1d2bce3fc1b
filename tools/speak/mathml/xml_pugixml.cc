// The XML reader of the Linux build (xml.h) on pugixml. pugixml parses
// without recursion, but departs from the contract of xml.h in the ways
// below; this reader mends each, so that it answers as the Windows build's
// reader does (xml_reader.cc; the xml fuzzer holds the two to each other,
// tests/tools/mathml/xml_test.cc has a case for each row):
//
//   pugixml                                  mended here
//   resolves a character reference to a     ForbiddenCharacter checks each
//   character XML forbids (&#0;, &#xD800;,   reference in character data and
//   &#x110000;), takes a malformed one       attribute values first
//   takes the control characters, U+FFFE     ForbiddenCharacter, also in
//   and U+FFFF written as such               comments, CDATA and the DOCTYPE
//   takes bytes that are not UTF-8           IllFormedUtf8 first
//   stops at a NUL byte as at the end, so    it is given the text with each
//   faults after it move before it           NUL a U+0001, which it takes
//   drops the text outside the elements      it reads a fragment, which
//                                            keeps that text
//   takes a "<" ending a fragment            refused at that "<"
//   places some faults past the end          placed at the last byte
#include "tools/speak/mathml/xml.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pugixml.hpp"
#include "tools/speak/mathml/xml_characters.h"

namespace dutch::speak::xml {
namespace {

// The first character of `text` that XML forbids, written or referred to
// (`&#..;` in character data and attribute values, where a reader resolves
// it), with its place; nothing when every character is allowed.
// A malformed character reference counts as one. One pass: the markup
// passed over is checked for written characters as it is passed.
std::optional<Error> ForbiddenCharacter(std::string_view text) {
  // The end of the markup that begins at `at` and is passed over whole, or
  // `at` itself when none begins there.
  auto markup_end = [text](std::size_t at) {
    std::string_view rest = text.substr(at);
    // Past the `end` that closes markup opened by `open` ("<!-->" is no
    // comment closed).
    auto past = [&](std::string_view open, std::string_view end) {
      std::size_t stop = text.find(end, at + open.size());
      return stop == std::string_view::npos ? text.size() : stop + end.size();
    };
    if (rest.starts_with("<!--")) return past("<!--", "-->");
    if (rest.starts_with("<![CDATA[")) return past("<![CDATA[", "]]>");
    if (rest.starts_with("<?")) return past("<?", "?>");
    if (rest.starts_with("<!DOCTYPE")) {
      std::size_t stray = std::string_view::npos;
      std::size_t end = DoctypeEnd(text, at, &stray);
      if (stray != std::string_view::npos) return stray;
      return end == std::string_view::npos ? text.size() : end;
    }
    return at;
  };
  // Where the scan stands: in content, in a tag outside its attribute
  // values (where "&#" is no reference, only a malformed tag) or in a
  // value quoted with `quote`.
  enum class In { kContent, kTag, kValue } in = In::kContent;
  char quote = 0;
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (in == In::kContent && c == '<') {
      std::size_t end = markup_end(i);
      if (end > i) {
        if (std::optional<Error> raw = ForbiddenByte(text.substr(i, end - i))) {
          raw->offset += i;
          return raw;
        }
        i = end;
        continue;
      }
      in = In::kTag;
    } else if (in == In::kTag && (c == '"' || c == '\'')) {
      in = In::kValue;
      quote = c;
    } else if (in == In::kTag && c == '>') {
      in = In::kContent;
    } else if (in == In::kValue && c == quote) {
      in = In::kTag;
    } else if (in != In::kTag && c == '&' && i + 1 < text.size() &&
               text[i + 1] == '#') {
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
  std::optional<Error> forbidden =
      Earlier(ForbiddenCharacter(text), IllFormedUtf8(text));
  pugi::xml_document xml;
  std::string without_nul;
  std::string_view given = text;
  if (text.find('\0') != std::string_view::npos) {
    without_nul = text;
    std::replace(without_nul.begin(), without_nul.end(), '\0', '\x01');
    given = without_nul;
  }
  pugi::xml_parse_result result = xml.load_buffer(
      given.data(), given.size(), pugi::parse_default | pugi::parse_fragment,
      pugi::encoding_utf8);
  // The first fault in the text wins: pugixml's own, a forbidden
  // character, or (from the tree built so far) an element nested too deep.
  std::optional<Error> syntax;
  if (result && text.ends_with('<')) {
    syntax =
        Error{Error::Kind::kSyntax, text.size() - 1, "\"<\" begins no tag"};
  } else if (!result) {
    std::size_t at = static_cast<std::size_t>(result.offset);
    if (!text.empty() && at >= text.size()) at = text.size() - 1;
    syntax = Error{Error::Kind::kSyntax, at, LowerFirst(result.description())};
  }
  syntax = Earlier(forbidden, syntax);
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
