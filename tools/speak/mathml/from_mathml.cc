#include "tools/speak/mathml/from_mathml.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <utility>

#include "host/utf8.h"
#include "tools/speak/mathml/canonical.h"
#include "tools/speak/mathml/characters.h"
#include "tools/speak/mathml/entities.h"
#include "tools/speak/mathml/fold.h"
#include "tools/speak/mathml/lenient.h"
#include "tools/speak/mathml/xml.h"
#include "tools/speak/notation/named_functions.h"
#include "tools/speak/notation/notation.h"

namespace dutch::speak {
namespace {

using Node = host::Formula::Node;
using Xml = const xml::Node*;
using Kids = std::vector<Xml>;

constexpr char16_t kPrimeMark = u'\u2032';
constexpr int32_t kDigitGroupStyle = 2;

// --- Characters ---

bool IsSpace(char32_t c) { return IsMathmlSpace(c); }

// The operator meaning of `c`: the host character, or 0 for none.
char32_t OperatorOf(char32_t c) {
  return IsSpace(c) ? 0 : OperatorMeaningOf(c);
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// --- Where things are ---

// Maps offsets of the parsed text (entities replaced) back to lines and
// columns of the document as given. The document's lines are noted as its
// text is checked (Check), so that no place costs another scan from the
// start.
class Locator {
 public:
  explicit Locator(std::string_view original) : original_(original) {}

  // Checks that [from, to) of the document, which begins where a character
  // begins, is valid UTF-8, noting the lines that start in it; on failure
  // `*bad` is the offset of the first ill-formed sequence. Every part of
  // the document is checked once, in order.
  bool Check(std::size_t from, std::size_t to, std::size_t* bad) {
    for (std::size_t at = from; at < to;) {
      unsigned char byte = static_cast<unsigned char>(original_[at]);
      if (byte < 0x80) {
        if (byte == '\n') line_starts_.push_back(at + 1);
        ++at;
        continue;
      }
      std::size_t start = at;
      if (host::DecodeUtf8(original_.substr(0, to), &at) < 0) {
        *bad = start;
        return false;
      }
    }
    return true;
  }

  // After `parsed_end` in the parsed text, offsets lie `delta` bytes
  // further on in the original.
  void Shift(std::size_t parsed_end, std::ptrdiff_t delta) {
    shifts_.push_back({parsed_end, delta});
  }

  std::size_t Original(std::size_t parsed) const {
    // The last shift whose end is at or before `parsed`.
    auto after = std::upper_bound(
        shifts_.begin(), shifts_.end(), parsed,
        [](std::size_t at, const auto& shift) { return at < shift.first; });
    std::ptrdiff_t delta = after == shifts_.begin() ? 0 : (after - 1)->second;
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(parsed) +
                                    delta);
  }

  // The line and column of `original`, which lies in the part checked.
  void Place(std::size_t original, MathmlError* error) const {
    original = std::min(original, original_.size());
    auto after =
        std::upper_bound(line_starts_.begin(), line_starts_.end(), original);
    std::size_t start = after == line_starts_.begin() ? 0 : *(after - 1);
    int column = 1;
    for (std::size_t i = start; i < original; ++i) {
      if ((static_cast<unsigned char>(original_[i]) & 0xC0) != 0x80) ++column;
    }
    error->line = static_cast<int>(after - line_starts_.begin()) + 1;
    error->column = column;
  }

 private:
  std::string_view original_;
  std::vector<std::pair<std::size_t, std::ptrdiff_t>> shifts_;
  std::vector<std::size_t> line_starts_;  // past each line feed, in order
};

void Refuse(const Locator& locator, std::size_t original, Message message,
            MathmlError* error) {
  locator.Place(original, error);
  error->message = Render(message, Language::kEnglish);
  error->text = std::move(message);
}

// The ">" that ends the DOCTYPE starting at `at` (or the end of `in`): the
// first one outside its internal subset, with quoted literals ("]>" in an
// attribute's default) and comments passed over as the parser passes over
// them. `*entity` takes the place of the first <!ENTITY declaration.
std::size_t DoctypeEnd(std::string_view in, std::size_t at,
                       std::size_t* entity) {
  bool subset = false;
  for (std::size_t i = at + 1; i < in.size(); ++i) {
    char c = in[i];
    if (c == '"' || c == '\'') {
      std::size_t close = in.find(c, i + 1);
      if (close == std::string_view::npos) return in.size();
      i = close;
    } else if (subset && in.substr(i).starts_with("<!--")) {
      std::size_t close = in.find("-->", i + 4);
      if (close == std::string_view::npos) return in.size();
      i = close + 2;
    } else if (subset && in.substr(i).starts_with("<!ENTITY")) {
      if (*entity == std::string_view::npos) *entity = i;
    } else if (c == '[') {
      subset = true;
    } else if (c == ']') {
      subset = false;
    } else if (c == '>' && !subset) {
      return i;
    }
  }
  return in.size();
}

// Copies `in` into `out` with every named entity that XML itself does not
// know replaced by its character, checking on the way, in the same pass,
// that `in` is valid UTF-8 (and noting its lines in `locator`). Comments,
// CDATA sections and processing instructions are copied as they stand.
// Refuses ill-formed UTF-8 anywhere before any other fault, then an
// unknown entity, a lone "&" and a DOCTYPE that declares entities.
bool ResolveEntities(std::string_view in, std::string* out, Locator* locator,
                     MathmlError* error) {
  out->reserve(in.size());
  // in[0, checked) is known to be valid UTF-8. Every piece copied ends
  // before an ASCII byte or at the end, so each begins a character.
  std::size_t checked = 0;
  auto check_to = [&](std::size_t to) {
    std::size_t bad = 0;
    if (!locator->Check(checked, to, &bad)) {
      Refuse(*locator, bad, {"mathml.invalid_utf8"}, error);
      return false;
    }
    checked = to;
    return true;
  };
  auto copy_to = [&](std::size_t& i, std::size_t to) {
    if (!check_to(to)) return false;
    out->append(in.substr(i, to - i));
    i = to;
    return true;
  };
  auto copy_through = [&](std::size_t& i, std::string_view end) {
    std::size_t stop = in.find(end, i);
    return copy_to(
        i, stop == std::string_view::npos ? in.size() : stop + end.size());
  };
  // A fault in the markup, unless the rest of the text is ill-formed UTF-8,
  // which is then the fault.
  auto refuse = [&](std::size_t at, Message message) {
    if (check_to(in.size())) Refuse(*locator, at, std::move(message), error);
    return false;
  };
  std::ptrdiff_t delta = 0;
  for (std::size_t i = 0; i < in.size();) {
    std::string_view rest = in.substr(i);
    bool copied = true;
    if (rest.starts_with("<!--")) {
      copied = copy_through(i, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      copied = copy_through(i, "]]>");
    } else if (rest.starts_with("<?")) {
      copied = copy_through(i, "?>");
    } else if (rest.starts_with("<!DOCTYPE")) {
      std::size_t entity = std::string_view::npos;
      std::size_t end = DoctypeEnd(in, i, &entity);
      if (entity != std::string_view::npos) {
        return refuse(entity, {"mathml.doctype_entity"});
      }
      copied = copy_to(i, std::min(end + 1, in.size()));
    } else if (in[i] == '&') {
      std::size_t end = i + 1;
      if (end < in.size() && in[end] == '#') {
        out->push_back('&');
        checked = ++i;
        continue;
      }
      while (end < in.size() &&
             std::isalnum(static_cast<unsigned char>(in[end]))) {
        ++end;
      }
      std::string_view name = in.substr(i + 1, end - i - 1);
      if (end >= in.size() || in[end] != ';' || name.empty()) {
        return refuse(i, {"mathml.lone_ampersand"});
      }
      if (name == "amp" || name == "lt" || name == "gt" || name == "quot" ||
          name == "apos") {
        out->append(in.substr(i, end + 1 - i));
      } else if (char32_t c = FindEntity(name); c != 0) {
        std::size_t before = out->size();
        host::AppendUtf8(c, out);
        delta += static_cast<std::ptrdiff_t>(end + 1 - i) -
                 static_cast<std::ptrdiff_t>(out->size() - before);
        locator->Shift(out->size(), delta);
      } else {
        return refuse(i, {"mathml.unknown_entity", {std::string(name)}});
      }
      checked = end + 1;  // ASCII throughout
      i = end + 1;
    } else {
      // Text up to the next markup or reference, the "<" that begins no
      // markup with it.
      std::size_t stop = in.find_first_of("<&", i + 1);
      copied = copy_to(i, stop == std::string_view::npos ? in.size() : stop);
    }
    if (!copied) return false;
  }
  return true;
}

// --- Elements ---

std::string_view LocalName(Xml node) { return node->LocalName(); }

bool Is(Xml node, std::string_view name) { return IsMathmlElement(node, name); }

// The value of `node`'s attribute `name`, empty when it has none.
std::string_view AttributeValue(Xml node, std::string_view name) {
  const std::string* value = node->Attribute(name);
  return value == nullptr ? std::string_view() : std::string_view(*value);
}

constexpr std::array<std::string_view, 11> kElementaryLayout = {
    "mstack",    "mlongdiv",  "msgroup", "msrow",
    "msline",    "mscarries", "mscarry", "mlabeledmultiscripts",
    "mfraction", "mtab",      "mcarries"};

// Content MathML: the elements a document carries for meaning, not layout.
constexpr std::array<std::string_view, 40> kContentElements = {
    "apply",  "ci",       "cn",     "csymbol",   "cs",     "bind",  "bvar",
    "share",  "cerror",   "cbytes", "plus",      "minus",  "times", "divide",
    "power",  "root",     "eq",     "neq",       "lt",     "gt",    "leq",
    "geq",    "sin",      "cos",    "tan",       "log",    "ln",    "exp",
    "abs",    "int",      "sum",    "diff",      "set",    "list",  "vector",
    "matrix", "interval", "lambda", "piecewise", "declare"};

template <std::size_t N>
bool Among(std::string_view name, const std::array<std::string_view, N>& set) {
  return std::find(set.begin(), set.end(), name) != set.end();
}

class Converter {
 public:
  Converter(host::Formula& formula, const Locator& locator,
            const MathmlOptions& options, MathmlError* error)
      : f_(formula), locator_(locator), style_(options.style), error_(error) {}

  Node Convert(Xml math) {
    std::vector<Node> elements;
    Row(KidsOf(math), elements);
    if (!failed_ && elements.empty()) {
      Fail(math, {"mathml.empty"});
    }
    if (failed_) return nullptr;
    return f_.Line(std::move(elements));
  }

  void Fail(Xml node, Message message) {
    if (failed_) return;
    failed_ = true;
    std::size_t at = locator_.Original(node->offset);
    Refuse(locator_, at, std::move(message), error_);
  }

 private:
  static std::string Tag(Xml node) {
    return "<" + std::string(LocalName(node)) + ">";
  }

  // The element children of `node`; text between them is refused.
  Kids KidsOf(Xml node) {
    Kids kids;
    for (const xml::Node& kid : node->children) {
      if (kid.IsElement()) {
        kids.push_back(&kid);
      } else {
        if (!TrimMathmlSpace(DecodeMathmlText(kid.text)).empty()) {
          Fail(&kid, {"mathml.text_in_element", {Tag(node)}});
        }
      }
    }
    return kids;
  }

  // A token's text, decoded and folded once however often it is asked for.
  struct Decoded {
    std::u32string text;
    std::size_t start = 0;  // of the text within MathML's spaces at the ends
    std::size_t end = 0;
  };

  // The text of a token element: its character data, and the alt text of
  // any <mglyph> in it, with variants and look-alikes folded.
  const std::u32string& TokenText(Xml token) { return DecodedOf(token).text; }
  // The same without MathML's spaces at either end.
  std::u32string_view TrimmedText(Xml token) {
    const Decoded& decoded = DecodedOf(token);
    return std::u32string_view(decoded.text)
        .substr(decoded.start, decoded.end - decoded.start);
  }

  const Decoded& DecodedOf(Xml token) {
    auto [it, added] = decoded_.try_emplace(token);
    Decoded& decoded = it->second;
    if (added) {
      decoded.text = Decode(token);
      decoded.end = decoded.text.size();
      while (decoded.start < decoded.end &&
             IsMathmlSpace(decoded.text[decoded.start])) {
        ++decoded.start;
      }
      while (decoded.end > decoded.start &&
             IsMathmlSpace(decoded.text[decoded.end - 1])) {
        --decoded.end;
      }
    }
    return decoded;
  }

  std::u32string Decode(Xml token) {
    std::string text;
    for (const xml::Node& kid : token->children) {
      if (!kid.IsElement()) {
        text += kid.text;
      } else if (Is(&kid, "mglyph")) {
        text += AttributeValue(&kid, "alt");
      } else if (Is(&kid, "malignmark")) {
        // an alignment point: nothing
      } else {
        Fail(&kid, {"mathml.element_in_token", {Tag(&kid), Tag(token)}});
      }
    }
    // Variants (𝑥, ⑩) and look-alikes (∣) as the characters they stand for;
    // a double-struck R as the number set ℝ.
    std::u32string folded = FoldText(DecodeMathmlText(text));
    if (folded.size() == 1 && NumberSetOf(folded[0]) != 0 &&
        AttributeValue(token, "mathvariant") == "double-struck") {
      folded[0] = NumberSetOf(folded[0]);
    }
    return folded;
  }

  int32_t StyleOf(Xml token) const {
    const std::string* style = token->Attribute("data-number-style");
    return style ? static_cast<int32_t>(std::atoi(style->c_str())) : style_;
  }

  // One host character for `c`, or a failure at `token`.
  bool Character(Xml token, char32_t c, int32_t style, std::vector<Node>& out) {
    if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000)) {
      char code[16];
      std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(c));
      Fail(token, {"mathml.control_character", {code, Tag(token)}});
      return false;
    }
    if (c > 0xFFFF) {
      char code[16];
      std::snprintf(code, sizeof(code), "U+%X", static_cast<unsigned>(c));
      Fail(token, {"mathml.beyond_bmp", {code, Tag(token)}});
      return false;
    }
    out.push_back(f_.Character(static_cast<char16_t>(c), style));
    return true;
  }

  // The trimmed text of `node` if it is an <mo>; else null.
  std::optional<std::u32string_view> OperatorText(Xml node) {
    if (!Is(node, "mo")) return std::nullopt;
    return TrimmedText(node);
  }

  bool IsOperator(Xml node, char32_t c) {
    std::optional<std::u32string_view> text = OperatorText(node);
    return text && text->size() == 1 && (*text)[0] == c;
  }

  // An <mo> of invisible operators only (function application, invisible
  // times and separator).
  bool IsInvisible(Xml node) {
    std::optional<std::u32string_view> text = OperatorText(node);
    if (!text || text->empty()) return false;
    for (char32_t c : *text) {
      if (c != 0x2061 && c != 0x2062 && c != 0x2063 && c != 0x2064) {
        return false;
      }
    }
    return true;
  }

  // An <mo> of prime marks only; `*count` takes their number. ASCII "'"
  // counts only inside a script (`ascii`), where tools write it for ′.
  bool IsPrimes(Xml node, bool ascii, int* count) {
    if (!Is(node, "mo") && !Is(node, "mi")) return false;
    std::u32string_view text = TrimmedText(node);
    if (text.empty()) return false;
    int n = 0;
    for (char32_t c : text) {
      if (c == 0x2032 || (ascii && c == U'\'')) {
        n += 1;
      } else if (c == 0x2033) {
        n += 2;
      } else if (c == 0x2034) {
        n += 3;
      } else if (c == 0x2057) {
        n += 4;
      } else {
        return false;
      }
    }
    *count = n;
    return true;
  }

  // The lines of a system: each row of `table` with its cells one after
  // another (alignment columns joined).
  Node System(Xml table) {
    std::vector<Node> lines;
    for (Xml row : KidsOf(table)) {
      std::vector<Node> elements;
      Kids cells = RowCells(row);
      for (Xml cell : cells) Row(KidsOf(cell), elements);
      lines.push_back(f_.Line(std::move(elements)));
    }
    return f_.MultiLine(std::move(lines));
  }

  // The <mtd> cells of a table row (a labelled row without its label).
  Kids RowCells(Xml row) {
    if (!Is(row, "mtr") && !Is(row, "mlabeledtr")) {
      Fail(row, {"mathml.row_not_mtr", {Tag(row)}});
      return {};
    }
    Kids cells = KidsOf(row);
    if (Is(row, "mlabeledtr") && !cells.empty()) cells.erase(cells.begin());
    for (Xml cell : cells) {
      if (!Is(cell, "mtd")) {
        Fail(cell, {"mathml.cell_not_mtd", {Tag(cell), Tag(row)}});
        return {};
      }
    }
    return cells;
  }

  Node Grid(Xml table) {
    std::vector<std::vector<Node>> rows;
    std::size_t columns = 0;
    for (Xml row : KidsOf(table)) {
      std::vector<Node> cells;
      for (Xml cell : RowCells(row)) {
        Kids content = KidsOf(cell);
        cells.push_back(content.empty() ? nullptr : LineOf(content));
      }
      columns = std::max(columns, cells.size());
      rows.push_back(std::move(cells));
    }
    std::vector<Node> all;
    for (auto& row : rows) {
      row.resize(columns, nullptr);
      all.insert(all.end(), row.begin(), row.end());
    }
    return f_.Grid(static_cast<int32_t>(rows.size()),
                   static_cast<int32_t>(columns), std::move(all));
  }

  Node LineOf(const Kids& kids) {
    std::vector<Node> elements;
    Row(kids, elements);
    return f_.Line(std::move(elements));
  }
  Node LineOf(Xml node) { return LineOf(Kids{node}); }
  Node EmptyLine() { return f_.Line({}); }

  // The children of <mfenced> with its separators between them.
  void Fenced(Xml fenced, std::vector<Node>& out) {
    const std::string* attribute = fenced->Attribute("separators");
    std::u32string separators;
    for (char32_t c : DecodeMathmlText(attribute ? *attribute : ",")) {
      if (!IsSpace(c)) separators.push_back(c);
    }
    Kids kids = KidsOf(fenced);
    for (std::size_t i = 0; i < kids.size(); ++i) {
      if (i > 0 && !separators.empty()) {
        char32_t c =
            OperatorOf(separators[std::min(i - 1, separators.size() - 1)]);
        if (c == U',' && AfterDigit(out)) {
          out.push_back(Separator(style_));
        } else if (c != 0) {
          Character(fenced, c, style_, out);
        }
      }
      Row({kids[i]}, out);
    }
  }

  static std::u32string FenceAttribute(Xml node, const char* name,
                                       const char* missing) {
    const std::string* attribute = node->Attribute(name);
    return TrimMathmlSpace(DecodeMathmlText(attribute ? *attribute : missing));
  }

  // --- Named functions and function application ---

  // A named function's name with its scripts, found without converting
  // anything (a script is converted once, when the function is built).
  struct Head {
    int32_t kind = 0;
    Xml power = nullptr;  // the exponent, if any
    Xml base = nullptr;   // the base of a logarithm with a base
  };

  const NamedFunction* NamedMi(Xml node) {
    if (!Is(node, "mi")) return nullptr;
    return FindNamedFunction(EncodeMathmlText(TrimmedText(node)));
  }

  // Whether `node` is a named function's name, with its scripts.
  bool HeadOf(Xml node, Head* head) {
    if (const NamedFunction* function = NamedMi(node)) {
      *head = {function->kind, nullptr, nullptr};
      return true;
    }
    bool sup = Is(node, "msup"), sub = Is(node, "msub"),
         subsup = Is(node, "msubsup");
    if (!sup && !sub && !subsup) return false;
    Kids kids = KidsOf(node);
    if (kids.size() != (subsup ? 3u : 2u)) return false;
    const NamedFunction* function = NamedMi(kids[0]);
    if (function == nullptr) return false;
    if (sup) {
      *head = {function->kind, kids[1], nullptr};
      return true;
    }
    if (function->name != "log") return false;
    *head = {kLogWithBase, subsup ? kids[2] : nullptr, kids[1]};
    return true;
  }

  // A group in parentheses at kids[at]: loose "(" .. ")" characters among
  // the kids, or (when `grouped`) one <mrow> or <mfenced> in parentheses.
  // On success `inner` holds the elements inside and `*next` the index
  // after the group; a script on the closing parenthesis goes to `after`.
  bool ParenGroup(const Kids& kids, std::size_t at, bool grouped,
                  std::vector<Node>* inner, std::size_t* next,
                  std::vector<Node>* after) {
    if (at >= kids.size()) return false;
    Xml first = kids[at];
    if (IsOperator(first, U'(')) {
      std::size_t close = closers_.back()[at];
      if (close == kNone) return false;
      Row(Kids(kids.begin() + at + 1, kids.begin() + close), *inner);
      if (!Is(kids[close], "mo")) {
        Scripts(kids[close], KidsOf(kids[close]), *after);
      }
      *next = close + 1;
      return true;
    }
    if (!grouped) return false;
    if (Is(first, "mrow")) {
      Kids parts = KidsOf(first);
      if (parts.size() >= 2 && IsOperator(parts.front(), U'(') &&
          IsOperator(parts.back(), U')')) {
        Row(Kids(parts.begin() + 1, parts.end() - 1), *inner);
        *next = at + 1;
        return true;
      }
    }
    if (Is(first, "mfenced") && FenceAttribute(first, "open", "(") == U"(" &&
        FenceAttribute(first, "close", ")") == U")") {
      Fenced(first, *inner);
      *next = at + 1;
      return true;
    }
    return false;
  }

  // The scripts of an <msup>, <msub> or <msubsup> after its base.
  void Scripts(Xml node, const Kids& kids, std::vector<Node>& out) {
    if (Is(node, "msub") || Is(node, "msubsup")) {
      out.push_back(f_.TwoLine(LineOf(kids[1]), EmptyLine()));
    }
    if (Is(node, "msup") || Is(node, "msubsup")) {
      Xml sup = kids[Is(node, "msup") ? 1 : 2];
      int primes = 0;
      if (IsPrimes(sup, true, &primes)) {
        for (int i = 0; i < primes; ++i) {
          out.push_back(f_.Character(kPrimeMark, style_));
        }
      } else {
        out.push_back(f_.Power(LineOf(sup)));
      }
    }
  }

  // A named function at kids[at] and its argument; returns the next index.
  std::size_t Named(const Kids& kids, std::size_t at, const Head& head,
                    std::vector<Node>& out) {
    std::size_t next = at + 1;
    while (next < kids.size() && IsInvisible(kids[next])) ++next;
    std::vector<Node> argument, after;
    std::size_t after_group;
    if (ParenGroup(kids, next, true, &argument, &after_group, &after)) {
      next = after_group;
    } else {
      // Without parentheses the argument runs to the next operator; an
      // invisible times is a product within it (sin 2⁢x).
      Head other;
      while (next < kids.size() && !failed_ &&
             (!Is(kids[next], "mo") || IsOperator(kids[next], 0x2062)) &&
             !HeadOf(kids[next], &other)) {
        next = Item(kids, next, argument);
      }
    }
    Node line = f_.Line(std::move(argument));
    Node power = f_.Power(head.power ? LineOf(head.power) : EmptyLine());
    if (head.kind == kLogWithBase) {
      out.push_back(
          f_.BasedFunction(power, LineOf(head.base), f_.Bracket(line)));
    } else if (head.kind >= model::kBracketedFunctionFirst &&
               head.kind <= model::kBracketedFunctionLast) {
      out.push_back(f_.BracketedFunction(head.kind, power, f_.Bracket(line)));
    } else {
      out.push_back(f_.LineFunction(head.kind, power, line));
    }
    out.insert(out.end(), after.begin(), after.end());
    return next;
  }

  // A letter <mi> of one character: that character.
  bool LetterMi(Xml node, char16_t* letter) {
    if (!Is(node, "mi")) return false;
    std::u32string_view text = TrimmedText(node);
    if (text.size() != 1) return false;
    char32_t c = text[0];
    if (c > 0xFFFF || c < 0x20 || IsDigit(c)) return false;
    *letter = static_cast<char16_t>(c);
    return true;
  }

  // f(x), g(x), h(x) with "(" right after the letter; any letter with an
  // explicit function application before its parentheses; a letter with
  // prime marks before "(". Returns the next index, or `at` for none.
  std::size_t Application(const Kids& kids, std::size_t at,
                          std::vector<Node>& out) {
    char16_t name = 0;
    int primes = 0;
    std::size_t next = at + 1;
    Xml kid = kids[at];
    if (Is(kid, "msup")) {
      Kids parts = KidsOf(kid);
      if (parts.size() != 2 || !LetterMi(parts[0], &name) ||
          !IsPrimes(parts[1], true, &primes)) {
        return at;
      }
    } else if (LetterMi(kid, &name)) {
      if (next < kids.size() && IsPrimes(kids[next], false, &primes)) ++next;
    } else {
      return at;
    }
    bool applied = next < kids.size() && IsOperator(kids[next], 0x2061);
    if (applied) ++next;
    bool letter = name == u'f' || name == u'g' || name == u'h';
    if (!applied && primes == 0 && !letter) return at;
    std::vector<Node> argument, after;
    std::size_t end;
    // A group in parentheses (an <mfenced>, as Word writes f(x)) is the
    // argument of f, g, h and of a primed letter as much as loose ones.
    if (!ParenGroup(kids, next, true, &argument, &end, &after)) return at;
    int32_t style = StyleOf(Is(kid, "msup") ? KidsOf(kid)[0] : kid);
    Node name_node = f_.Character(name, style);
    Node argument_node = f_.Argument(std::move(argument));
    if (primes > 0) {
      std::vector<Node> marks;
      for (int i = 0; i < primes; ++i) {
        marks.push_back(f_.Character(kPrimeMark, style));
      }
      out.push_back(f_.PrimedFunction(name_node, f_.Line(std::move(marks)),
                                      argument_node));
    } else {
      out.push_back(f_.Function(name_node, argument_node));
    }
    out.insert(out.end(), after.begin(), after.end());
    return end;
  }

  // --- Rows and elements ---

  // Converts the elements of a row into `out`.
  void Row(const Kids& kids, std::vector<Node>& out) {
    closers_.push_back(Closers(kids));
    for (std::size_t i = 0; i < kids.size() && !failed_;) {
      i = Item(kids, i, out);
    }
    closers_.pop_back();
  }

  // For each loose "(" among `kids`, the index of its ")" (or of a script
  // whose base is that ")", as tools write f(x)^2); kNone where unmatched.
  // Found once per row, so that no application scans the row again.
  std::vector<std::size_t> Closers(const Kids& kids) {
    std::vector<std::size_t> closers(kids.size(), kNone);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < kids.size(); ++i) {
      Xml kid = kids[i];
      bool closes = IsOperator(kid, U')');
      if (!closes &&
          (Is(kid, "msup") || Is(kid, "msub") || Is(kid, "msubsup"))) {
        Xml base = nullptr;
        for (const xml::Node& part : kid->children) {
          if (part.IsElement()) {
            base = &part;
            break;
          }
        }
        closes = base && IsOperator(base, U')') &&
                 KidsOf(kid).size() == (Is(kid, "msubsup") ? 3u : 2u);
      }
      if (IsOperator(kid, U'(')) {
        open.push_back(i);
      } else if (closes && !open.empty()) {
        closers[open.back()] = i;
        open.pop_back();
      }
    }
    return closers;
  }

  // Converts kids[at] (with what it applies to); returns the next index.
  std::size_t Item(const Kids& kids, std::size_t at, std::vector<Node>& out) {
    Head head;
    if (HeadOf(kids[at], &head)) return Named(kids, at, head, out);
    std::size_t next = Application(kids, at, out);
    if (next != at) return next;
    Element(kids[at], out);
    return at + 1;
  }

  // Whether `node` has `count` children; else refused with the message of
  // its element ("mathml.children_mfrac"), which names the parts it needs.
  bool Arity(Xml node, const Kids& kids, std::size_t count) {
    if (kids.size() == count) return true;
    Fail(node, {"mathml.children_" + std::string(LocalName(node)),
                {Tag(node), std::to_string(kids.size())}});
    return false;
  }

  // The base of a script: a group becomes its bracket or its elements.
  void Base(Xml base, std::vector<Node>& out) { Row({base}, out); }

  void Number(Xml token, std::vector<Node>& out) {
    int32_t style = StyleOf(token);
    std::u32string text;
    for (char32_t c : TokenText(token)) {
      if (!IsSpace(c)) text.push_back(c);
    }
    // One "." or "," is the decimal separator; with both, the last one; a
    // repeated one groups digits and is dropped.
    std::size_t points = std::count(text.begin(), text.end(), U'.');
    std::size_t commas = std::count(text.begin(), text.end(), U',');
    char32_t decimal = 0;
    if (points > 0 && commas > 0) {
      decimal = text.rfind(U'.') > text.rfind(U',') ? U'.' : U',';
      if ((decimal == U'.' ? points : commas) > 1) decimal = 0;
    } else if (points == 1) {
      decimal = U'.';
    } else if (commas == 1) {
      decimal = U',';
    }
    for (char32_t c : text) {
      if (c == U'.' || c == U',') {
        if (c == decimal && !Character(token, U',', style, out)) return;
        continue;
      }
      char32_t mapped = OperatorOf(c);
      if (mapped != 0 && !Character(token, mapped, style, out)) return;
    }
  }

  // --- Element handlers (kElementRules) ---

  // Converts one element into `out` by its row of kElementRules.
  void Element(Xml node, std::vector<Node>& out);

  // Letters, text and strings: one character per character; in <mi> an
  // operator the host does not write (function application) is nothing.
  void Identifier(Xml node, std::vector<Node>& out) {
    int32_t style = StyleOf(node);
    bool mi = LocalName(node) == "mi";
    for (char32_t c : TokenText(node)) {
      if (IsSpace(c) || (mi && OperatorOf(c) == 0)) continue;
      if (!Character(node, c, style, out)) return;
    }
  }

  void NumberToken(Xml node, std::vector<Node>& out) { Number(node, out); }

  // An operator: its characters as the host writes them. A comma right
  // after a digit is a separator (MATHML.md, "Commas"): it stands in a
  // SingleLineElement of its own, so that the digit run before it ends and
  // the numbers on both sides stay apart. In a run read as digit groups
  // (style 2) the comma already separates the groups.
  void Operator(Xml node, std::vector<Node>& out) {
    int32_t style = StyleOf(node);
    for (char32_t c : TokenText(node)) {
      char32_t mapped = OperatorOf(c);
      if (mapped == U',' && style != kDigitGroupStyle && AfterDigit(out)) {
        out.push_back(Separator(style));
      } else if (mapped != 0 && !Character(node, mapped, style, out)) {
        return;
      }
    }
  }

  // Space, invisible content and annotations: not read.
  void Nothing(Xml, std::vector<Node>&) {}

  // A row: spliced; or a bracket group, or a system of lines.
  void RowElement(Xml node, std::vector<Node>& out) {
    if (IsSystemRow(*node)) {
      out.push_back(System(KidsOf(node)[1]));
    } else if (IsBracketRow(*node)) {
      Kids kids = KidsOf(node);
      out.push_back(f_.Bracket(LineOf(Kids(kids.begin() + 1, kids.end() - 1))));
    } else {
      Row(KidsOf(node), out);
    }
  }

  void Spliced(Xml node, std::vector<Node>& out) { Row(KidsOf(node), out); }

  void Padded(Xml node, std::vector<Node>& out) {
    out.push_back(f_.SingleLine(LineOf(KidsOf(node))));
  }

  // <mfenced>: round fences a BracketElement; other fences the characters
  // they are; a brace without a closing fence around a table a system.
  void FencedElement(Xml node, std::vector<Node>& out) {
    std::u32string open = FenceAttribute(node, "open", "(");
    std::u32string close = FenceAttribute(node, "close", ")");
    Kids kids = KidsOf(node);
    if (open == U"{" && close.empty() && kids.size() == 1 &&
        Is(kids[0], "mtable")) {
      out.push_back(System(kids[0]));
    } else if (open == U"(" && close == U")") {
      std::vector<Node> inner;
      Fenced(node, inner);
      out.push_back(f_.Bracket(f_.Line(std::move(inner))));
    } else {
      for (char32_t c : open) {
        if (!Character(node, OperatorOf(c), style_, out)) return;
      }
      Fenced(node, out);
      for (char32_t c : close) {
        if (!Character(node, OperatorOf(c), style_, out)) return;
      }
    }
  }

  void FractionElement(Xml node, std::vector<Node>& out) {
    Kids kids = KidsOf(node);
    if (!Arity(node, kids, 2)) return;
    std::string thickness(AttributeValue(node, "linethickness"));
    bool no_line = !thickness.empty() &&
                   (IsDigit(static_cast<unsigned char>(thickness[0])) ||
                    thickness[0] == '.') &&
                   std::strtod(thickness.c_str(), nullptr) == 0;
    if (no_line) {
      out.push_back(f_.LinePair(LineOf(kids[0]), LineOf(kids[1])));
    } else {
      out.push_back(f_.Fraction(LineOf(kids[0]), LineOf(kids[1])));
    }
  }

  void SquareRootElement(Xml node, std::vector<Node>& out) {
    out.push_back(f_.SquareRoot(LineOf(KidsOf(node))));
  }

  void RootElement(Xml node, std::vector<Node>& out) {
    Kids kids = KidsOf(node);
    if (!Arity(node, kids, 2)) return;
    out.push_back(f_.IndexedRoot(LineOf(kids[1]), LineOf(kids[0])));
  }

  // <msup>, <msub>, <msubsup>: the base, then its scripts.
  void ScriptElement(Xml node, std::vector<Node>& out) {
    std::string_view name = LocalName(node);
    std::size_t count = name == "msubsup" ? 3 : 2;
    Kids kids = KidsOf(node);
    if (!Arity(node, kids, count)) return;
    Base(kids[0], out);
    Scripts(node, kids, out);
  }

  // <munder>, <mover>, <munderover>: the base, then a TwoLineElement of
  // the under and over scripts.
  void LimitsElement(Xml node, std::vector<Node>& out) {
    std::string_view name = LocalName(node);
    std::size_t count = name == "munderover" ? 3 : 2;
    Kids kids = KidsOf(node);
    if (!Arity(node, kids, count)) return;
    Base(kids[0], out);
    Node under = name == "mover" ? EmptyLine() : LineOf(kids[1]);
    Node over = name == "munder"  ? EmptyLine()
                : name == "mover" ? LineOf(kids[1])
                                  : LineOf(kids[2]);
    out.push_back(f_.TwoLine(under, over));
  }

  // <menclose>: a radical is a square root; every other notation is
  // decoration (the canonical form has already made it a row).
  void EncloseElement(Xml node, std::vector<Node>& out) {
    std::string notation(AttributeValue(node, "notation"));
    if (notation.find("radical") != std::string::npos) {
      out.push_back(f_.SquareRoot(LineOf(KidsOf(node))));
    } else {
      Row(KidsOf(node), out);
    }
  }

  void TableElement(Xml node, std::vector<Node>& out) {
    out.push_back(Grid(node));
  }

  void SemanticsElement(Xml node, std::vector<Node>& out) {
    Kids kids = KidsOf(node);
    if (kids.empty() || Is(kids[0], "annotation") ||
        Is(kids[0], "annotation-xml")) {
      Fail(node, {"mathml.semantics_empty"});
      return;
    }
    Row({kids[0]}, out);
  }

  void ActionElement(Xml node, std::vector<Node>& out) {
    Kids kids = KidsOf(node);
    const std::string* value = node->Attribute("selection");
    int selection = std::max(1, value ? std::atoi(value->c_str()) : 1);
    if (static_cast<std::size_t>(selection) <= kids.size()) {
      Row({kids[selection - 1]}, out);
    }
  }

  void GlyphElement(Xml node, std::vector<Node>& out) {
    int32_t style = StyleOf(node);
    for (char32_t c : DecodeMathmlText(AttributeValue(node, "alt"))) {
      if (!IsSpace(c) && !Character(node, c, style, out)) return;
    }
  }

  void ErrorElement(Xml node, std::vector<Node>&) {
    Fail(node, {"mathml.merror"});
  }

  void OutsideTable(Xml node, std::vector<Node>&) {
    Fail(node, {"mathml.outside_table", {Tag(node)}});
  }

  void OutsideMultiscripts(Xml node, std::vector<Node>&) {
    Fail(node, {"mathml.outside_multiscripts", {Tag(node)}});
  }

  // Whether the last element of `out` is a digit, which a comma would join
  // into one digit run with the digits after it.
  static bool AfterDigit(const std::vector<Node>& out) {
    return !out.empty() && out.back()->kind() == model::kCharacter &&
           IsDigit(out.back()->Get(model::character::kCharacter));
  }

  // A separator comma: a SingleLineElement that holds the comma.
  Node Separator(int32_t style) {
    return f_.SingleLine(f_.Line({f_.Character(u',', style)}));
  }

  using Handler = void (Converter::*)(Xml, std::vector<Node>&);
  struct ElementRule {
    std::string_view name;
    Handler handler;
  };
  static const std::array<ElementRule, 37> kElementRules;

  // <mmultiscripts>: base, pairs of subscript and superscript after it,
  // then <mprescripts/> and the pairs before it (<none/> for a gap).
  void Multiscripts(Xml node, std::vector<Node>& out) {
    Kids kids = KidsOf(node);
    if (kids.empty() || Is(kids[0], "mprescripts")) {
      Fail(node, {"mathml.multiscripts_base"});
      return;
    }
    std::size_t split = kids.size();
    for (std::size_t i = 1; i < kids.size(); ++i) {
      if (Is(kids[i], "mprescripts")) split = i;
    }
    if ((split - 1) % 2 != 0 ||
        (split < kids.size() && (kids.size() - split - 1) % 2 != 0)) {
      Fail(node, {"mathml.multiscripts_pairs"});
      return;
    }
    auto line = [&](Xml script) {
      return Is(script, "none") ? EmptyLine() : LineOf(script);
    };
    for (std::size_t i = split + 1; i + 1 < kids.size(); i += 2) {
      out.push_back(f_.TwoLine(line(kids[i]), line(kids[i + 1])));
    }
    Base(kids[0], out);
    for (std::size_t i = 1; i + 1 < split; i += 2) {
      if (!Is(kids[i], "none")) {
        out.push_back(f_.TwoLine(LineOf(kids[i]), EmptyLine()));
      }
      if (!Is(kids[i + 1], "none"))
        out.push_back(f_.Power(LineOf(kids[i + 1])));
    }
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  host::Formula& f_;
  const Locator& locator_;
  std::vector<std::vector<std::size_t>> closers_;  // of the rows being read
  int32_t style_;
  MathmlError* error_;
  std::unordered_map<Xml, Decoded> decoded_;
  bool failed_ = false;
};

// One row per element of Presentation MathML (MATHML.md, "Elements").
const std::array<Converter::ElementRule, 37> Converter::kElementRules = {{
    {"mi", &Converter::Identifier},
    {"mtext", &Converter::Identifier},
    {"ms", &Converter::Identifier},
    {"mn", &Converter::NumberToken},
    {"mo", &Converter::Operator},
    {"mspace", &Converter::Nothing},
    {"mphantom", &Converter::Nothing},
    {"maligngroup", &Converter::Nothing},
    {"malignmark", &Converter::Nothing},
    {"annotation", &Converter::Nothing},
    {"annotation-xml", &Converter::Nothing},
    {"mrow", &Converter::RowElement},
    {"mstyle", &Converter::Spliced},
    {"math", &Converter::Spliced},
    {"mpadded", &Converter::Padded},
    {"mfenced", &Converter::FencedElement},
    {"mfrac", &Converter::FractionElement},
    {"msqrt", &Converter::SquareRootElement},
    {"mroot", &Converter::RootElement},
    {"msup", &Converter::ScriptElement},
    {"msub", &Converter::ScriptElement},
    {"msubsup", &Converter::ScriptElement},
    {"munder", &Converter::LimitsElement},
    {"mover", &Converter::LimitsElement},
    {"munderover", &Converter::LimitsElement},
    {"mmultiscripts", &Converter::Multiscripts},
    {"menclose", &Converter::EncloseElement},
    {"mtable", &Converter::TableElement},
    {"semantics", &Converter::SemanticsElement},
    {"maction", &Converter::ActionElement},
    {"mglyph", &Converter::GlyphElement},
    {"merror", &Converter::ErrorElement},
    {"mtr", &Converter::OutsideTable},
    {"mtd", &Converter::OutsideTable},
    {"mlabeledtr", &Converter::OutsideTable},
    {"none", &Converter::OutsideMultiscripts},
    {"mprescripts", &Converter::OutsideMultiscripts},
}};

void Converter::Element(Xml node, std::vector<Node>& out) {
  std::string_view name = LocalName(node);
  for (const ElementRule& rule : kElementRules) {
    if (rule.name == name) {
      (this->*rule.handler)(node, out);
      return;
    }
  }
  if (Among(name, kElementaryLayout)) {
    Fail(node, {"mathml.elementary_layout", {Tag(node)}});
  } else if (Among(name, kContentElements)) {
    Fail(node, {"mathml.content", {Tag(node)}});
  } else {
    Fail(node, {"mathml.unknown_element", {Tag(node)}});
  }
}

bool IsSpaceByte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

host::Formula::Node FromMathml(std::string_view document,
                               host::Formula& formula, MathmlError* error,
                               const MathmlOptions& options,
                               std::vector<MathmlWarning>* warnings) {
  Locator locator(document);
  if (document.size() > kMaxMathmlBytes) {
    Refuse(locator, 0, {"mathml.too_large", {std::to_string(kMaxMathmlBytes)}},
           error);
    return nullptr;
  }
  std::string text;
  if (!ResolveEntities(document, &text, &locator, error)) return nullptr;

  xml::Document xml;
  xml::Error xml_error;
  if (!xml::Parse(text, kMaxDepth, &xml, &xml_error)) {
    std::size_t at = locator.Original(xml_error.offset);
    switch (xml_error.kind) {
      case xml::Error::Kind::kEmpty:
        Refuse(locator, 0, {"mathml.no_math"}, error);
        break;
      case xml::Error::Kind::kTooDeep:
        Refuse(locator, at, {"mathml.too_deep", {std::to_string(kMaxDepth)}},
               error);
        break;
      case xml::Error::Kind::kSyntax:
        Refuse(locator, at, {"mathml.not_well_formed", {xml_error.message}},
               error);
        break;
    }
    return nullptr;
  }
  xml::Node* root = nullptr;
  for (xml::Node& node : xml.top) {
    if (node.IsElement()) {
      if (root != nullptr) {
        Converter(formula, locator, options, error)
            .Fail(&node, {"mathml.second_element", {node.name}});
        return nullptr;
      }
      root = &node;
    } else {
      Converter(formula, locator, options, error)
          .Fail(&node, {"mathml.text_outside"});
      return nullptr;
    }
  }
  Converter converter(formula, locator, options, error);
  if (LocalName(root) != "math") {
    converter.Fail(root, {"mathml.not_math_root", {root->name}});
    return nullptr;
  }
  if (!options.strict) {
    std::vector<LenientReading> readings;
    ReadLeniently(root, &readings);
    for (const LenientReading& reading : readings) {
      if (warnings == nullptr) break;
      MathmlError place;
      locator.Place(locator.Original(reading.offset), &place);
      warnings->push_back({place.line, place.column,
                           std::string(reading.form->key), reading.Message(),
                           "<" + std::string(reading.element) + ">"});
    }
  }
  CanonicalizeMathml(root);
  return converter.Convert(root);
}

host::Formula::Node FromMathmlTree(xml::Node* math, std::string_view document,
                                   host::Formula& formula, MathmlError* error,
                                   const MathmlOptions& options) {
  Locator locator(document);
  CanonicalizeMathml(math);
  return Converter(formula, locator, options, error).Convert(math);
}

std::string OneLine(std::string_view document) {
  std::string out;
  for (std::size_t i = 0; i < document.size();) {
    if (!IsSpaceByte(document[i])) {
      out.push_back(document[i++]);
      continue;
    }
    std::size_t end = i;
    bool breaks = false;
    while (end < document.size() && IsSpaceByte(document[end])) {
      breaks = breaks || document[end] == '\n';
      ++end;
    }
    bool between_tags = !out.empty() && out.back() == '>' &&
                        end < document.size() && document[end] == '<';
    if (!out.empty() && end < document.size() && !(breaks && between_tags)) {
      out.push_back(' ');
    }
    i = end;
  }
  return out;
}

}  // namespace dutch::speak
