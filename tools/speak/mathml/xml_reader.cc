// The XML reader of the Windows build (xml.h): a reader of its own, in one
// forward pass without recursion. Windows' XmlLite is not used: Wine's, on
// which the Windows build is tested, accepts unclosed elements, undeclared
// entities, duplicate attributes and forbidden character references, cuts
// references past U+FFFF to 16 bits and reports places at the end of a
// node, and Windows' own refuses undeclared namespace prefixes, which
// pugixml takes. So this reader follows the Linux build's pugixml where
// pugixml is lenient or places a fault its own way: white space between
// markup is dropped before references are resolved, a named reference
// other than XML's five stays as it stands (no entity is declared or
// expanded; the converter has refused such references before), a
// duplicate attribute and a "<" in an attribute value are taken, and a
// fault at the end of the text is placed at its last byte.
#include "tools/speak/mathml/xml_reader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/utf8.h"
#include "tools/speak/mathml/xml_characters.h"

namespace dutch::speak::xml {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsNameStart(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         byte == '_' || byte == ':' || byte >= 0x80;
}

bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// XML's five named references, and what they stand for.
struct Named {
  std::string_view name;
  char c;
};
constexpr Named kNamed[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

class Reader {
 public:
  Reader(std::string_view text, int max_depth)
      : text_(text), max_depth_(max_depth) {}

  bool Read(Document* document, Error* error) {
    document->top.clear();
    open_.push_back({"", &document->top});
    std::optional<Error> raw =
        Earlier(ForbiddenByte(text_), IllFormedUtf8(text_));
    bool done = Run();
    // The first fault in the text wins: a forbidden character written, or
    // what the reading met.
    if (raw && (done || raw->offset <= error_.offset)) {
      *error = *raw;
      return false;
    }
    if (!done) {
      *error = error_;
      return false;
    }
    for (const Node& node : document->top) {
      if (node.IsElement()) return true;
    }
    *error = {Error::Kind::kEmpty, 0, "no element"};
    return false;
  }

 private:
  struct Open {
    std::string_view name;
    std::vector<Node>* children;
  };

  // A fault at `at`; one found at the end of the text is placed at its
  // last byte.
  bool Fail(std::size_t at, std::string message,
            Error::Kind kind = Error::Kind::kSyntax) {
    at = std::min(at, text_.empty() ? 0 : text_.size() - 1);
    error_ = {kind, at, std::move(message)};
    return false;
  }
  bool FailAtEnd(std::string message) {
    return Fail(text_.size(), std::move(message));
  }

  bool Run() {
    if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
    while (at_ < text_.size()) {
      if (text_[at_] != '<') {
        if (!CharacterData()) return false;
        continue;
      }
      std::string_view rest = text_.substr(at_);
      bool ok;
      if (rest.starts_with("<!--")) {
        ok = SkipPast("-->", 4, "comment not closed (\"-->\")");
      } else if (rest.starts_with("<![CDATA[")) {
        ok = Cdata();
      } else if (rest.starts_with("<?")) {
        ok = rest.size() > 2 && IsNameStart(rest[2])
                 ? SkipPast("?>", 2,
                            "processing instruction not closed (\"?>\")")
                 : Fail(at_ + 2, "processing instruction without a name");
      } else if (rest.starts_with("<!DOCTYPE")) {
        ok = Doctype();
      } else if (rest.starts_with("<!")) {
        ok = Fail(MarkupFault(rest),
                  "unknown markup \"<!\" (a comment is <!-- ... -->)");
      } else if (rest.starts_with("</")) {
        ok = EndTag();
      } else if (rest.size() > 1 && IsNameStart(rest[1])) {
        ok = StartTag();
      } else {
        ok =
            Fail(at_ + 1, "\"<\" begins no tag (write &lt; for the character)");
      }
      if (!ok) return false;
    }
    Flush();
    if (open_.size() > 1) {
      return FailAtEnd("<" + std::string(open_.back().name) +
                       "> is not closed");
    }
    return true;
  }

  // Where markup at the current place that begins "<!" but is no comment,
  // CDATA section or DOCTYPE goes wrong: at the first byte that cannot
  // continue "<!--" or "<![CDATA[", else just after the "<!".
  std::size_t MarkupFault(std::string_view rest) const {
    std::string_view meant = rest.starts_with("<![")   ? "<![CDATA["
                             : rest.starts_with("<!-") ? "<!--"
                                                       : "<!";
    std::size_t i = 2;
    while (i < meant.size() && i < rest.size() && rest[i] == meant[i]) ++i;
    return at_ + i;
  }

  // Moves past the next `end` after the `skip` bytes at the current place.
  bool SkipPast(std::string_view end, std::size_t skip, std::string message) {
    std::size_t stop = text_.find(end, at_ + skip);
    if (stop == std::string_view::npos) return FailAtEnd(std::move(message));
    at_ = stop + end.size();
    return true;
  }

  // A DOCTYPE, its internal subset and all, is passed over: it declares
  // nothing that is used, and names nothing that is fetched.
  bool Doctype() {
    if (open_.size() > 1) return Fail(at_, "a DOCTYPE inside an element");
    std::size_t stray = std::string_view::npos;
    std::size_t end = DoctypeEnd(text_, at_, &stray);
    if (stray != std::string_view::npos) {
      return Fail(stray, "markup in the DOCTYPE that declares nothing");
    }
    if (end == std::string_view::npos) {
      return FailAtEnd("DOCTYPE not closed (\">\")");
    }
    at_ = end;
    return true;
  }

  // Text starts at `offset` unless a text is open already.
  void BeginText(std::size_t offset) {
    if (!text_open_) {
      text_open_ = true;
      text_offset_ = offset;
      pending_.clear();
    }
  }

  // Ends the open text: kept unless it is only white space. Comments and
  // processing instructions do not end a text; tags do.
  void Flush() {
    if (!text_open_) return;
    text_open_ = false;
    if (IsBlank(pending_)) return;
    Node node;
    node.type = Node::Type::kText;
    node.text = std::move(pending_);
    node.offset = text_offset_;
    open_.back().children->push_back(std::move(node));
    pending_.clear();
  }

  bool CharacterData() {
    std::size_t end = text_.find('<', at_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view run = text_.substr(at_, end - at_);
    std::size_t start = at_;
    at_ = end;
    if (IsBlank(run)) return true;  // white space between markup
    BeginText(start);
    return Decode(start, end, false, &pending_);
  }

  bool Cdata() {
    std::size_t content = at_ + 9;
    std::size_t stop = text_.find("]]>", content);
    if (stop == std::string_view::npos) {
      return Fail(content, "CDATA section not closed (\"]]>\")");
    }
    BeginText(at_);
    AppendLines(text_.substr(content, stop - content), &pending_);
    at_ = stop + 3;
    return true;
  }

  // Appends `raw` with its line ends (CR LF, CR) made line feeds.
  static void AppendLines(std::string_view raw, std::string* out) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\r') {
        out->push_back(raw[i]);
        continue;
      }
      out->push_back('\n');
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
  }

  // Appends the text of [from, to) to `out` with its references resolved
  // and its line ends made line feeds; in an attribute value (`attribute`)
  // tabs and line ends written as such become spaces, as XML normalises.
  bool Decode(std::size_t from, std::size_t to, bool attribute,
              std::string* out) {
    for (std::size_t i = from; i < to;) {
      char c = text_[i];
      if (c == '\r') {
        out->push_back(attribute ? ' ' : '\n');
        i += i + 1 < to && text_[i + 1] == '\n' ? 2 : 1;
      } else if (attribute && (c == '\t' || c == '\n')) {
        out->push_back(' ');
        ++i;
      } else if (c == '&') {
        if (!Reference(i, to, out, &i)) return false;
      } else {
        out->push_back(c);
        ++i;
      }
    }
    return true;
  }

  // The reference at `at` (an "&" before `to`), appended to `out`; `*next`
  // is set past it. A character reference must name a character XML allows.
  bool Reference(std::size_t at, std::size_t to, std::string* out,
                 std::size_t* next) {
    std::string_view rest = text_.substr(at, to - at);
    if (rest.starts_with("&#")) {
      char32_t value;
      std::size_t length;
      std::string fault = ReadCharacterReference(rest, &value, &length);
      if (!fault.empty()) return Fail(at, std::move(fault));
      host::AppendUtf8(value, out);
      *next = at + length;
      return true;
    }
    for (const Named& named : kNamed) {
      if (rest.substr(1).starts_with(named.name) &&
          rest.substr(1 + named.name.size()).starts_with(";")) {
        out->push_back(named.c);
        *next = at + named.name.size() + 2;
        return true;
      }
    }
    out->push_back('&');  // not a reference that XML itself knows
    *next = at + 1;
    return true;
  }

  std::string_view Name(std::size_t at) const {
    std::size_t end = at;
    while (end < text_.size() && IsNameChar(text_[end])) ++end;
    return text_.substr(at, end - at);
  }

  void SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }

  bool EndTag() {
    Flush();
    std::size_t name_at = at_ + 2;
    std::string_view name = Name(name_at);
    if (open_.size() == 1) {
      return Fail(name_at,
                  "end tag </" + std::string(name) + "> without a start tag");
    }
    if (name != open_.back().name) {
      return Fail(name_at, "end tag </" + std::string(name) +
                               "> does not match start tag <" +
                               std::string(open_.back().name) + ">");
    }
    at_ = name_at + name.size();
    SkipSpace();
    if (at_ >= text_.size()) return FailAtEnd("end tag not closed (\">\")");
    if (text_[at_] != '>') return Fail(at_, "malformed end tag");
    ++at_;
    open_.pop_back();
    return true;
  }

  bool StartTag() {
    Flush();
    std::size_t start = at_;
    if (static_cast<int>(open_.size()) > max_depth_) {
      return Fail(start,
                  "elements nested deeper than " + std::to_string(max_depth_),
                  Error::Kind::kTooDeep);
    }
    std::string_view name = Name(start + 1);
    Node element;
    element.name = name;
    element.offset = start;
    at_ = start + 1 + name.size();
    std::size_t name_end = at_;
    bool empty = false;
    while (true) {
      std::size_t before = at_;
      SkipSpace();
      if (at_ >= text_.size()) return FailAtEnd("start tag not closed (\">\")");
      char c = text_[at_];
      if (c == '>') {
        ++at_;
        break;
      }
      if (c == '/') {
        if (at_ + 1 >= text_.size()) {
          return FailAtEnd("start tag not closed (\">\")");
        }
        if (text_[at_ + 1] != '>') return Fail(at_ + 1, "malformed start tag");
        at_ += 2;
        empty = true;
        break;
      }
      if (at_ == before && before == name_end) {
        // A stray character right after the name: placed one byte on, as
        // pugixml places it.
        return Fail(at_ + 1, "malformed start tag");
      }
      if (at_ == before) return Fail(at_, "no space before an attribute");
      if (!IsNameStart(c)) return Fail(at_, "malformed start tag");
      if (!Attribute(&element)) return false;
    }
    std::vector<Node>* siblings = open_.back().children;
    siblings->push_back(std::move(element));
    if (!empty) {
      Node& kept = siblings->back();
      // The siblings of an open element are not touched until it closes,
      // so the pointer to its children stays valid.
      open_.push_back({text_.substr(start + 1, name.size()), &kept.children});
    }
    return true;
  }

  // One attribute, name="value" or name='value', at the current place.
  bool Attribute(Node* element) {
    std::string_view name = Name(at_);
    at_ += name.size();
    SkipSpace();
    if (at_ >= text_.size()) return FailAtEnd("start tag not closed (\">\")");
    if (text_[at_] != '=') return Fail(at_ + 1, "attribute without a value");
    ++at_;
    SkipSpace();
    if (at_ >= text_.size()) return FailAtEnd("start tag not closed (\">\")");
    char quote = text_[at_];
    if (quote != '"' && quote != '\'') {
      return Fail(at_, "attribute value not in quotes");
    }
    std::size_t close = text_.find(quote, at_ + 1);
    if (close == std::string_view::npos) {
      return Fail(at_ + 1, "attribute value not closed");
    }
    std::string value;
    if (!Decode(at_ + 1, close, true, &value)) return false;
    element->attributes.emplace_back(std::string(name), std::move(value));
    at_ = close + 1;
    return true;
  }

  std::string_view text_;
  int max_depth_;
  std::size_t at_ = 0;
  std::vector<Open> open_;  // the top level, then the open elements
  bool text_open_ = false;
  std::size_t text_offset_ = 0;
  std::string pending_;
  Error error_;
};

}  // namespace

bool ReadDocument(std::string_view text, int max_depth, Document* document,
                  Error* error) {
  return Reader(text, max_depth).Read(document, error);
}

// The Windows build's xml::Parse; the MathML fuzzer's too
// (DUTCH_OWN_XML_READER), so that it runs through the reader that build
// ships.
#if defined(_WIN32) || defined(DUTCH_OWN_XML_READER)
bool Parse(std::string_view text, int max_depth, Document* document,
           Error* error) {
  return ReadDocument(text, max_depth, document, error);
}
#endif

}  // namespace dutch::speak::xml
