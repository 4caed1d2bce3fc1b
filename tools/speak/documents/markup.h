// A tokenizer of markup as browsers take it: HTML5 that need not be
// well-formed XML (unquoted attributes, `>` inside quoted values, tags left
// open, named character references without XML's declarations), XHTML and
// plain XML. It finds tags and text and skips what holds no markup:
// comments, DOCTYPEs, processing instructions, and the contents of
// <script>, <style> and the other raw-text elements. It never fails: every
// input is some sequence of tokens, as in a browser.
#ifndef TOOLS_SPEAK_DOCUMENTS_MARKUP_H_
#define TOOLS_SPEAK_DOCUMENTS_MARKUP_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dutch::speak::documents {

struct Token {
  enum class Kind { kStartTag, kEndTag, kText, kCData, kEnd };
  Kind kind = Kind::kEnd;
  std::string_view name;  // a tag's name as written
  // A start tag's attributes in order: names as written, values with their
  // character references resolved.
  std::vector<std::pair<std::string, std::string>> attributes;
  bool self_closing = false;  // "<mspace/>"
  std::string_view raw;       // text or CDATA content as written
  std::size_t offset = 0;     // of the token's first byte

  // The value of attribute `name` (as written), or null.
  const std::string* Attribute(std::string_view name) const;
};

class MarkupScanner {
 public:
  explicit MarkupScanner(std::string_view text) : text_(text) {}

  // The next token; kEnd (again and again) after the last.
  Token Next();

 private:
  // The text from here to the next "<" after this byte.
  Token TextToken();
  void SkipPast(std::string_view end);
  bool ReadTag(Token* token);
  void SkipRawText(std::string_view name);

  std::string_view text_;
  std::size_t at_ = 0;
};

// `raw` with its character references resolved: numeric ones, HTML's
// named ones (with ";", and the old ones browsers take without it), XML's
// five. A reference to no character, or to one XML forbids, becomes U+FFFD;
// an unknown name stays as written.
std::string DecodeText(std::string_view raw);

// `text` escaped for XML character data and double-quoted attributes.
std::string EscapeXml(std::string_view text);

// The name without a prefix ("math" for "m:math"), in lower case.
std::string LocalName(std::string_view name);

// Line and column (1-based, the column in code points) of byte offsets
// asked for in increasing order.
class Positions {
 public:
  explicit Positions(std::string_view text) : text_(text) {}
  std::pair<int, int> At(std::size_t offset);

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace dutch::speak::documents

#endif  // TOOLS_SPEAK_DOCUMENTS_MARKUP_H_
