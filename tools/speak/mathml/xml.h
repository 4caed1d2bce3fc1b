// The XML reader under the MathML converter: a document parsed into a small
// tree of its own, so that the converter is written once for both builds.
// The Linux build reads with pugixml (xml_pugixml.cc), the Windows build with
// a reader of its own (xml_reader.cc); both give the same tree, and the same
// kind of error at the same place, for the same text.
#ifndef TOOLS_SPEAK_MATHML_XML_H_
#define TOOLS_SPEAK_MATHML_XML_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dutch::speak::xml {

struct Node {
  enum class Type : uint8_t { kElement, kText };

  Type type = Type::kElement;
  // An element's name as written, prefix and all ("mml:mi").
  std::string name;
  // An element's attributes in document order, names as written, values
  // with their references resolved.
  std::vector<std::pair<std::string, std::string>> attributes;
  // A text node's characters, UTF-8: character data and CDATA sections with
  // their references resolved. Text that is only white space between tags
  // is not kept; adjacent character data and CDATA make one text node.
  std::string text;
  // An element's content in document order: elements and text nodes.
  // Comments and processing instructions are not kept.
  std::vector<Node> children;
  // Byte offset in the parsed text where the node starts: the "<" of an
  // element, the first byte of a text node.
  std::size_t offset = 0;

  bool IsElement() const { return type == Type::kElement; }
  // The name without its prefix ("mi" for "mml:mi").
  std::string_view LocalName() const {
    std::string_view view = name;
    std::size_t colon = view.rfind(':');
    return colon == std::string_view::npos ? view : view.substr(colon + 1);
  }
  // The value of the attribute named `attribute` (as written), or null.
  const std::string* Attribute(std::string_view attribute) const {
    for (const auto& [key, value] : attributes) {
      if (key == attribute) return &value;
    }
    return nullptr;
  }
};

// The document's top level: its elements and its non-blank text, in order
// (the XML declaration, a DOCTYPE, comments and processing instructions are
// not kept).
struct Document {
  std::vector<Node> top;
};

struct Error {
  enum class Kind : uint8_t {
    kSyntax,   // not well-formed, or a character XML forbids
    kTooDeep,  // elements nested deeper than the limit
    kEmpty,    // no element at all
  };
  Kind kind = Kind::kSyntax;
  // Byte offset in the parsed text: where the fault was found, or the "<"
  // of the first element nested too deep.
  std::size_t offset = 0;
  // What is wrong, lower case, without a prefix ("end tag does not match
  // start tag"); the parser's own wording, which may differ per build.
  std::string message;
};

// Parses `text`: UTF-8 in which every named entity but XML's five has been
// replaced by its character. Bytes that are not UTF-8 are a kSyntax error
// at the first of them. A DOCTYPE that declares no entity is allowed and
// ignored; nothing is fetched. Character references are resolved; one that
// names a character XML forbids (U+0000, a surrogate, U+FFFE, U+FFFF, past
// U+10FFFF, a control other than tab, line feed and carriage return) is a
// kSyntax error at its "&", and a NUL byte in the text is one at the NUL
// ("a NUL character"). Text outside the elements is kept in the top level,
// for the caller to refuse in its own words.
// Elements nested deeper than `max_depth` are refused as kTooDeep at the
// first such element, before any deeper one is kept, and the reader does
// not recurse, so no document can exhaust the stack. Returns false with
// `*error` set on failure; `*document` is then unspecified.
bool Parse(std::string_view text, int max_depth, Document* document,
           Error* error);

}  // namespace dutch::speak::xml

#endif  // TOOLS_SPEAK_MATHML_XML_H_
