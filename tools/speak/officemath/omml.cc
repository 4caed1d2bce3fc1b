#include "tools/speak/officemath/omml.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "host/utf8.h"
#include "tools/speak/mathml/canonical.h"
#include "tools/speak/notation/notation.h"

namespace dutch::speak::officemath {
namespace {

using xml::Node;

// --- Namespaces ---

struct KnownNamespace {
  std::string_view uri;
  Vocabulary vocabulary;
};

// Transitional OOXML (what Word writes) and Strict OOXML.
constexpr std::array<KnownNamespace, 5> kNamespaces = {{
    {"http://schemas.openxmlformats.org/officeDocument/2006/math",
     Vocabulary::kMath},
    {"http://purl.oclc.org/ooxml/officeDocument/math", Vocabulary::kMath},
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
     Vocabulary::kWord},
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", Vocabulary::kWord},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006",
     Vocabulary::kMarkup},
}};

Vocabulary VocabularyOfUri(std::string_view uri) {
  for (const KnownNamespace& known : kNamespaces) {
    if (known.uri == uri) return known.vocabulary;
  }
  return Vocabulary::kOther;
}

std::string_view PrefixOf(std::string_view name) {
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view()
                                         : name.substr(0, colon);
}

// --- Reading Office Math properties ---

// The local name of an attribute or element name ("val" of "m:val").
std::string_view Local(std::string_view name) {
  std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The element child of `node` with local name `name`, or null.
const Node* Child(const Node& node, std::string_view name) {
  for (const Node& kid : node.children) {
    if (kid.IsElement() && kid.LocalName() == name) return &kid;
  }
  return nullptr;
}

// The m:val of a property element, or null when it has none.
const std::string* ValueOf(const Node& property) {
  for (const auto& [key, value] : property.attributes) {
    if (Local(key) == "val") return &value;
  }
  return nullptr;
}

// The property `name` in the properties element `properties` (m:fPr ...)
// of `structure`, or null.
const Node* Property(const Node& structure, std::string_view properties,
                     std::string_view name) {
  const Node* group = Child(structure, properties);
  return group == nullptr ? nullptr : Child(*group, name);
}

// An on/off property: absent is `absent`; present without a value is on.
bool Switch(const Node* property, bool absent) {
  if (property == nullptr) return absent;
  const std::string* value = ValueOf(*property);
  return value == nullptr || *value == "1" || *value == "on" ||
         *value == "true";
}

// A text-valued property (m:chr, m:begChr, m:pos ...): absent is
// `absent`; present without a value is empty.
std::string Text(const Node* property, std::string_view absent) {
  if (property == nullptr) return std::string(absent);
  const std::string* value = ValueOf(*property);
  return value == nullptr ? std::string() : *value;
}

// --- Characters of a run ---

bool IsDigitChar(char32_t c) { return c >= U'0' && c <= U'9'; }

// Letters become identifiers; every other character is an operator, as
// MathML writes them. Latin, Greek and Cyrillic letters, the letterlike
// symbols (ℝ, ℓ) and the mathematical alphanumerics.
bool IsLetterChar(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x370 && c <= 0x3FF && c != 0x37E && c != 0x387) ||
         (c >= 0x400 && c <= 0x4FF) || (c >= 0x2100 && c <= 0x214F) ||
         (c >= 0x1D400 && c <= 0x1D7CB);
}

bool IsPrimeChar(char32_t c) {
  return c == 0x2032 || c == 0x2033 || c == 0x2034 || c == 0x2057;
}

// Office Math's m:scr values as MathML's mathvariant ("roman" is plain).
constexpr std::array<std::pair<std::string_view, std::string_view>, 6>
    kScripts = {{{"roman", "normal"},
                 {"script", "script"},
                 {"fraktur", "fraktur"},
                 {"double-struck", "double-struck"},
                 {"sans-serif", "sans-serif"},
                 {"monospace", "monospace"}}};

// Word writes an accent as the combining character; MathML as the spacing
// one, which the reader knows.
constexpr std::array<std::pair<char32_t, char32_t>, 13> kAccents = {{
    {0x0300, U'`'},    // grave
    {0x0301, 0x00B4},  // acute
    {0x0302, U'^'},    // circumflex, Word's default
    {0x0303, U'~'},    // tilde
    {0x0304, 0x00AF},  // macron
    {0x0305, 0x00AF},  // overline
    {0x0306, 0x02D8},  // breve
    {0x0307, 0x02D9},  // dot
    {0x0308, 0x00A8},  // diaeresis
    {0x030C, 0x02C7},  // caron
    {0x20D6, 0x2190},  // left arrow
    {0x20D7, 0x2192},  // right arrow
    {0x20E1, 0x2194},  // left right arrow
}};

std::u32string SpacingAccent(std::u32string accent) {
  for (char32_t& c : accent) {
    for (const auto& [combining, spacing] : kAccents) {
      if (c == combining) c = spacing;
    }
  }
  return accent;
}

// --- MathML nodes ---

Node Element(std::string_view name, std::size_t offset) {
  Node node;
  node.name = std::string(name);
  node.offset = offset;
  return node;
}

Node TextNode(std::u32string_view text, std::size_t offset) {
  Node node;
  node.type = Node::Type::kText;
  node.text = EncodeMathmlText(text);
  node.offset = offset;
  return node;
}

Node Token(std::string_view name, std::u32string_view text,
           std::size_t offset) {
  Node token = Element(name, offset);
  token.children.push_back(TextNode(text, offset));
  return token;
}

Node Operator(std::u32string_view text, std::size_t offset) {
  return Token("mo", text, offset);
}

Node Wrap(std::string_view name, std::size_t offset, std::vector<Node> kids) {
  Node node = Element(name, offset);
  node.children = std::move(kids);
  return node;
}

class Mapper {
 public:
  Mapper(Namespaces& scope, OmmlError* error) : scope_(scope), error_(error) {}

  bool Map(const Node& omath, Node* math) {
    *math = Element("math", omath.offset);
    Content(omath, &math->children);
    return !failed_;
  }

 private:
  using Handler = void (Mapper::*)(const Node&, std::vector<Node>*);
  struct Rule {
    std::string_view name;
    Handler handler;
    // The children the structure may hold: its properties and arguments.
    std::array<std::string_view, 4> parts;
    // For Layout: the MathML element, of the arguments in this order.
    std::string_view mathml = {};
    std::array<std::string_view, 3> arguments = {};
  };
  static const std::array<Rule, 21> kMathRules;
  struct WordRule {
    std::string_view name;
    Handler handler;
  };
  static const std::array<WordRule, 13> kWordRules;

  void Fail(const Node& node, std::string message) {
    if (failed_) return;
    failed_ = true;
    error_->offset = node.offset;
    error_->message = std::move(message);
  }

  static std::string Tag(const Node& node) { return "<" + node.name + ">"; }

  // Maps every child of `node` (an argument, or the formula) into `out`.
  void Content(const Node& node, std::vector<Node>* out) {
    for (const Node& kid : node.children) {
      if (failed_) return;
      if (!kid.IsElement()) {
        if (!TrimMathmlSpace(DecodeMathmlText(kid.text)).empty()) {
          Fail(kid, "text directly inside " + Tag(node) +
                        " (text belongs in a run, <m:r>)");
        }
        continue;
      }
      std::size_t mark = scope_.Push(kid);
      Structure(kid, out);
      scope_.Pop(mark);
    }
  }

  // One element by its row of kMathRules or kWordRules.
  void Structure(const Node& node, std::vector<Node>* out) {
    Vocabulary vocabulary = scope_.Of(node);
    std::string_view name = node.LocalName();
    if (vocabulary == Vocabulary::kMath) {
      for (const Rule& rule : kMathRules) {
        if (rule.name != name) continue;
        if (!PartsAllowed(node, rule)) return;
        (this->*rule.handler)(node, out);
        return;
      }
    } else if (vocabulary == Vocabulary::kWord) {
      for (const WordRule& rule : kWordRules) {
        if (rule.name == name) {
          (this->*rule.handler)(node, out);
          return;
        }
      }
    } else if (vocabulary == Vocabulary::kMarkup &&
               name == "AlternateContent") {
      AlternateContent(node, out);
      return;
    }
    Fail(node, "unknown element " + Tag(node) + " in a formula");
  }

  // Whether every element child of a structure is one of its parts.
  bool PartsAllowed(const Node& node, const Rule& rule) {
    if (rule.parts[0].empty()) return true;
    for (const Node& kid : node.children) {
      if (!kid.IsElement()) continue;
      std::string_view name = kid.LocalName();
      if (std::find(rule.parts.begin(), rule.parts.end(), name) ==
          rule.parts.end()) {
        Fail(kid, "unknown element " + Tag(kid) + " in " + Tag(node));
        return false;
      }
    }
    return true;
  }

  // An argument (m:e, m:num, m:sup ...) as one MathML row; an absent one is
  // an empty row.
  Node Row(const Node& structure, std::string_view argument) {
    const Node* part = Child(structure, argument);
    Node row = Element("mrow", part ? part->offset : structure.offset);
    if (part != nullptr) {
      std::size_t mark = scope_.Push(*part);
      Content(*part, &row.children);
      scope_.Pop(mark);
    }
    return row;
  }

  // Whether an argument holds anything to read.
  static bool HasContent(const Node& structure, std::string_view argument) {
    const Node* part = Child(structure, argument);
    if (part == nullptr) return false;
    for (const Node& kid : part->children) {
      if (!kid.IsElement() || kid.LocalName() != "argPr") return true;
    }
    return false;
  }

  // The text of a run (m:r or w:r): its m:t or w:t; its properties, line
  // breaks and tabs say nothing, and anything else is refused.
  bool RunText(const Node& run, std::u32string* text) {
    for (const Node& kid : run.children) {
      if (!kid.IsElement()) continue;
      std::string_view name = kid.LocalName();
      if (name == "t") {
        *text += DecodeMathmlText(TokenString(kid));
      } else if (name != "rPr" && name != "br" && name != "tab" &&
                 name != "lastRenderedPageBreak") {
        Fail(kid, "unknown element " + Tag(kid) + " in " + Tag(run));
        return false;
      }
    }
    return true;
  }

  // --- Handlers of kMathRules ---

  // m:r: its text as MathML tokens (numbers, letters, operators); plain
  // text (m:nor) as one <mtext>.
  void Run(const Node& node, std::vector<Node>* out) {
    std::u32string text;
    if (!RunText(node, &text)) return;
    const Node* properties = nullptr;
    for (const Node& kid : node.children) {
      if (kid.IsElement() && kid.LocalName() == "rPr" &&
          scope_.Of(kid) == Vocabulary::kMath) {
        properties = &kid;
      }
    }
    if (eq_array_depth_ > 0) {
      // In an equation array "&" marks the alignment points.
      text.erase(std::remove(text.begin(), text.end(), U'&'), text.end());
    }
    if (properties != nullptr && Switch(Child(*properties, "nor"), false)) {
      out->push_back(Token("mtext", text, node.offset));
      return;
    }
    std::string style =
        properties ? Text(Child(*properties, "sty"), "") : std::string();
    std::string script =
        properties ? Text(Child(*properties, "scr"), "") : std::string();
    std::string_view variant;
    for (const auto& [omml, mathml] : kScripts) {
      if (omml == script) variant = mathml;
    }
    bool upright = style == "p" || style == "b";
    Tokens(text, node.offset, upright || name_depth_ > 0, variant, out);
  }

  // Splits a run's text into tokens: a number (digits, with a "," or "."
  // between digits) is one <mn>; a letter one <mi>, or with `names` a
  // word of letters one <mi> (upright letters and function names: "sin",
  // "ggd"); prime marks one <mo>; every other character an <mo>; spaces
  // nothing.
  static void Tokens(const std::u32string& text, std::size_t offset, bool names,
                     std::string_view variant, std::vector<Node>* out) {
    for (std::size_t i = 0; i < text.size();) {
      char32_t c = text[i];
      std::size_t end = i + 1;
      if (IsMathmlSpace(c)) {
        i = end;
        continue;
      }
      if (IsDigitChar(c)) {
        while (end < text.size() &&
               (IsDigitChar(text[end]) ||
                ((text[end] == U',' || text[end] == U'.') &&
                 end + 1 < text.size() && IsDigitChar(text[end + 1])))) {
          ++end;
        }
        out->push_back(Token("mn", text.substr(i, end - i), offset));
      } else if (IsLetterChar(c)) {
        while (names && end < text.size() && IsLetterChar(text[end])) ++end;
        Node letter = Token("mi", text.substr(i, end - i), offset);
        if (!variant.empty()) {
          letter.attributes.emplace_back("mathvariant", std::string(variant));
        }
        out->push_back(std::move(letter));
      } else {
        while (IsPrimeChar(c) && end < text.size() && IsPrimeChar(text[end])) {
          ++end;
        }
        out->push_back(Operator(text.substr(i, end - i), offset));
      }
      i = end;
    }
  }

  // m:f: a fraction of every type (bar, skewed, linear), but one without
  // a bar (a binomial's) is two lines.
  void Fraction(const Node& node, std::vector<Node>* out) {
    Node fraction =
        Wrap("mfrac", node.offset, {Row(node, "num"), Row(node, "den")});
    if (Text(Property(node, "fPr", "type"), "bar") == "noBar") {
      fraction.attributes.emplace_back("linethickness", "0");
    }
    out->push_back(std::move(fraction));
  }

  // m:rad: a square root when the degree is hidden or empty.
  void Radical(const Node& node, std::vector<Node>* out) {
    if (Switch(Property(node, "radPr", "degHide"), false) ||
        !HasContent(node, "deg")) {
      out->push_back(Wrap("msqrt", node.offset, {Row(node, "e")}));
    } else {
      out->push_back(
          Wrap("mroot", node.offset, {Row(node, "e"), Row(node, "deg")}));
    }
  }

  // A structure whose MathML element holds its arguments in order (its
  // row's `mathml` and `arguments`): scripts and limits.
  void Layout(const Node& node, std::vector<Node>* out) {
    for (const Rule& rule : kMathRules) {
      if (rule.name != node.LocalName()) continue;
      Node element = Element(rule.mathml, node.offset);
      for (std::string_view argument : rule.arguments) {
        if (!argument.empty()) element.children.push_back(Row(node, argument));
      }
      out->push_back(std::move(element));
      return;
    }
  }

  // m:sPre: scripts before the base.
  void Prescripts(const Node& node, std::vector<Node>* out) {
    out->push_back(Wrap("mmultiscripts", node.offset,
                        {Row(node, "e"), Element("mprescripts", node.offset),
                         Row(node, "sub"), Row(node, "sup")}));
  }

  // m:d: its arguments between the opening and closing characters (by
  // default round brackets), the separator (by default "|") between them;
  // an empty character is none. Round brackets make a bracket group.
  void Delimiter(const Node& node, std::vector<Node>* out) {
    std::u32string open =
        DecodeMathmlText(Text(Property(node, "dPr", "begChr"), "("));
    std::u32string close =
        DecodeMathmlText(Text(Property(node, "dPr", "endChr"), ")"));
    std::u32string separator =
        DecodeMathmlText(Text(Property(node, "dPr", "sepChr"), "|"));
    Node row = Element("mrow", node.offset);
    if (!open.empty()) row.children.push_back(Operator(open, node.offset));
    bool first = true;
    for (const Node& kid : node.children) {
      if (!kid.IsElement() || kid.LocalName() != "e") continue;
      if (!first && !separator.empty()) {
        row.children.push_back(Operator(separator, kid.offset));
      }
      first = false;
      std::size_t mark = scope_.Push(kid);
      Content(kid, &row.children);
      scope_.Pop(mark);
    }
    if (!close.empty()) row.children.push_back(Operator(close, node.offset));
    if (open == U"(" && close == U")" && AfterFunctionLetter(*out)) {
      out->push_back(Operator(U"\u2061", node.offset));
    }
    out->push_back(std::move(row));
  }

  // Whether `out` ends with f, g or h (alone, with prime marks after it or
  // as a power), the letters that brackets after them make a function, as
  // in the notation: f(x) is a function of x. Rows that the canonical pass
  // splices count as their last element.
  static bool AfterFunctionLetter(const std::vector<Node>& out) {
    const std::vector<Node>* row = &out;
    while (!row->empty() && IsMathmlElement(&row->back(), "mrow") &&
           !IsBracketRow(row->back())) {
      row = &row->back().children;
    }
    if (row->empty()) return false;
    const Node* last = &row->back();
    if (IsMathmlElement(last, "msup") && last->children.size() == 2 &&
        IsPrimes(last->children[1])) {
      last = &last->children[0];
      while (IsMathmlElement(last, "mrow") && last->children.size() == 1) {
        last = &last->children[0];
      }
    } else if (IsPrimes(*last) && row->size() >= 2) {
      last = &(*row)[row->size() - 2];
    }
    if (!IsMathmlElement(last, "mi")) return false;
    std::string letter = TokenString(*last);
    return letter == "f" || letter == "g" || letter == "h";
  }

  // An <mo> of prime marks, perhaps in a row of its own.
  static bool IsPrimes(const Node& node) {
    const Node* token = &node;
    while (IsMathmlElement(token, "mrow") && token->children.size() == 1) {
      token = &token->children[0];
    }
    if (!IsMathmlElement(token, "mo")) return false;
    std::u32string text = DecodeMathmlText(TokenString(*token));
    return !text.empty() && std::all_of(text.begin(), text.end(), IsPrimeChar);
  }

  // m:nary: the operator (by default ∫) with its limits, shown or hidden
  // (an empty one is hidden too), wherever they stand; then its body.
  void Nary(const Node& node, std::vector<Node>* out) {
    std::u32string sign =
        DecodeMathmlText(Text(Property(node, "naryPr", "chr"), "\u222B"));
    bool under = !Switch(Property(node, "naryPr", "subHide"), false) &&
                 HasContent(node, "sub");
    bool over = !Switch(Property(node, "naryPr", "supHide"), false) &&
                HasContent(node, "sup");
    Node op = Operator(sign, node.offset);
    if (under && over) {
      out->push_back(Wrap("munderover", node.offset,
                          {std::move(op), Row(node, "sub"), Row(node, "sup")}));
    } else if (under) {
      out->push_back(
          Wrap("munder", node.offset, {std::move(op), Row(node, "sub")}));
    } else if (over) {
      out->push_back(
          Wrap("mover", node.offset, {std::move(op), Row(node, "sup")}));
    } else {
      out->push_back(std::move(op));
    }
    out->push_back(Row(node, "e"));
  }

  // m:func: the name (its letters one name), function application, then
  // the argument.
  void Function(const Node& node, std::vector<Node>* out) {
    ++name_depth_;
    Node name = Row(node, "fName");
    --name_depth_;
    out->push_back(std::move(name));
    out->push_back(Operator(U"\u2061", node.offset));
    out->push_back(Row(node, "e"));
  }

  // m:acc: the accent (by default a circumflex) over its base.
  void Accent(const Node& node, std::vector<Node>* out) {
    std::u32string accent = SpacingAccent(
        DecodeMathmlText(Text(Property(node, "accPr", "chr"), "\u0302")));
    out->push_back(Wrap("mover", node.offset,
                        {Row(node, "e"), Operator(accent, node.offset)}));
  }

  // m:bar: a line under its base (the default) or over it.
  void Bar(const Node& node, std::vector<Node>* out) {
    bool top = Text(Property(node, "barPr", "pos"), "bot") == "top";
    out->push_back(
        Wrap(top ? "mover" : "munder", node.offset,
             {Row(node, "e"), Operator(top ? U"\u00AF" : U"_", node.offset)}));
  }

  // m:groupChr: a brace (by default ⏟) under its base (the default) or
  // over it.
  void GroupCharacter(const Node& node, std::vector<Node>* out) {
    std::u32string sign =
        DecodeMathmlText(Text(Property(node, "groupChrPr", "chr"), "\u23DF"));
    bool top = Text(Property(node, "groupChrPr", "pos"), "bot") == "top";
    out->push_back(Wrap(top ? "mover" : "munder", node.offset,
                        {Row(node, "e"), Operator(sign, node.offset)}));
  }

  // m:m: a table, a row per m:mr, a cell per m:e (an empty one empty).
  void Matrix(const Node& node, std::vector<Node>* out) {
    Node table = Element("mtable", node.offset);
    for (const Node& row : node.children) {
      if (!row.IsElement() || row.LocalName() != "mr") continue;
      Node line = Element("mtr", row.offset);
      for (const Node& cell : row.children) {
        if (!cell.IsElement()) continue;
        if (cell.LocalName() != "e") {
          Fail(cell, "unknown element " + Tag(cell) + " in " + Tag(row));
          return;
        }
        Node data = Element("mtd", cell.offset);
        std::size_t mark = scope_.Push(cell);
        Content(cell, &data.children);
        scope_.Pop(mark);
        line.children.push_back(std::move(data));
      }
      table.children.push_back(std::move(line));
    }
    out->push_back(std::move(table));
  }

  // m:eqArr: a table of one column, an equation a row ("&" aligns).
  void EquationArray(const Node& node, std::vector<Node>* out) {
    ++eq_array_depth_;
    Node table = Element("mtable", node.offset);
    for (const Node& kid : node.children) {
      if (!kid.IsElement() || kid.LocalName() != "e") continue;
      Node data = Element("mtd", kid.offset);
      std::size_t mark = scope_.Push(kid);
      Content(kid, &data.children);
      scope_.Pop(mark);
      table.children.push_back(Wrap("mtr", kid.offset, {}));
      table.children.back().children.push_back(std::move(data));
    }
    --eq_array_depth_;
    out->push_back(std::move(table));
  }

  // m:box, m:borderBox: a grouping or a frame, read as its content.
  void Box(const Node& node, std::vector<Node>* out) {
    out->push_back(Row(node, "e"));
  }

  // m:phant: shown by default (a spacing aid); hidden, not read.
  void Phantom(const Node& node, std::vector<Node>* out) {
    if (Switch(Property(node, "phantPr", "show"), true)) {
      out->push_back(Row(node, "e"));
    }
  }

  void Nothing(const Node&, std::vector<Node>*) {}

  // --- Handlers of kWordRules ---

  // w:r inside a formula: plain text, as m:nor.
  void WordRun(const Node& node, std::vector<Node>* out) {
    std::u32string text;
    if (!RunText(node, &text)) return;
    if (!text.empty()) out->push_back(Token("mtext", text, node.offset));
  }

  // Tracked insertions and the like: their content.
  void WordContent(const Node& node, std::vector<Node>* out) {
    Content(node, out);
  }

  // mc:AlternateContent: the first choice only (the fallback repeats it).
  void AlternateContent(const Node& node, std::vector<Node>* out) {
    if (const Node* choice = Child(node, "Choice")) {
      std::size_t mark = scope_.Push(*choice);
      Content(*choice, out);
      scope_.Pop(mark);
    }
  }

  Namespaces& scope_;
  OmmlError* error_;
  bool failed_ = false;
  int name_depth_ = 0;      // inside m:fName
  int eq_array_depth_ = 0;  // inside m:eqArr
};

// One row per Office Math element (OFFICEMATH.md): the handler and the
// children the element may hold (none listed: checked by the handler).
const std::array<Mapper::Rule, 21> Mapper::kMathRules = {{
    {"r", &Mapper::Run, {}},
    {"f", &Mapper::Fraction, {"fPr", "num", "den"}},
    {"rad", &Mapper::Radical, {"radPr", "deg", "e"}},
    {"sSup", &Mapper::Layout, {"sSupPr", "e", "sup"}, "msup", {"e", "sup"}},
    {"sSub", &Mapper::Layout, {"sSubPr", "e", "sub"}, "msub", {"e", "sub"}},
    {"sSubSup",
     &Mapper::Layout,
     {"sSubSupPr", "e", "sub", "sup"},
     "msubsup",
     {"e", "sub", "sup"}},
    {"sPre", &Mapper::Prescripts, {"sPrePr", "e", "sub", "sup"}},
    {"d", &Mapper::Delimiter, {"dPr", "e"}},
    {"nary", &Mapper::Nary, {"naryPr", "sub", "sup", "e"}},
    {"func", &Mapper::Function, {"funcPr", "fName", "e"}},
    {"acc", &Mapper::Accent, {"accPr", "e"}},
    {"bar", &Mapper::Bar, {"barPr", "e"}},
    {"groupChr", &Mapper::GroupCharacter, {"groupChrPr", "e"}},
    {"limLow",
     &Mapper::Layout,
     {"limLowPr", "e", "lim"},
     "munder",
     {"e", "lim"}},
    {"limUpp",
     &Mapper::Layout,
     {"limUppPr", "e", "lim"},
     "mover",
     {"e", "lim"}},
    {"m", &Mapper::Matrix, {"mPr", "mr"}},
    {"eqArr", &Mapper::EquationArray, {"eqArrPr", "e"}},
    {"box", &Mapper::Box, {"boxPr", "e"}},
    {"borderBox", &Mapper::Box, {"borderBoxPr", "e"}},
    {"phant", &Mapper::Phantom, {"phantPr", "e"}},
    {"argPr", &Mapper::Nothing, {}},
}};

// Word's own elements that stand in a formula: text runs, marks that say
// nothing, tracked changes.
const std::array<Mapper::WordRule, 13> Mapper::kWordRules = {{
    {"r", &Mapper::WordRun},
    {"ins", &Mapper::WordContent},
    {"moveTo", &Mapper::WordContent},
    {"del", &Mapper::Nothing},
    {"moveFrom", &Mapper::Nothing},
    {"bookmarkStart", &Mapper::Nothing},
    {"bookmarkEnd", &Mapper::Nothing},
    {"proofErr", &Mapper::Nothing},
    {"permStart", &Mapper::Nothing},
    {"permEnd", &Mapper::Nothing},
    {"commentRangeStart", &Mapper::Nothing},
    {"commentRangeEnd", &Mapper::Nothing},
    {"rPr", &Mapper::Nothing},
}};

// Line and column (in characters) of `offset` in `text`.
void PlaceOf(std::string_view text, std::size_t offset, MathmlError* error) {
  error->line = 1;
  error->column = 1;
  for (std::size_t i = 0; i < std::min(offset, text.size()); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++error->line;
      error->column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++error->column;
    }
  }
}

void AppendEscaped(std::string_view text, bool attribute, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      case '&':
        *out += "&amp;";
        break;
      case '"':
        *out += attribute ? "&quot;" : "\"";
        break;
      default:
        out->push_back(c);
    }
  }
}

void Write(const Node& node, std::string* out) {
  if (!node.IsElement()) {
    AppendEscaped(node.text, false, out);
    return;
  }
  *out += "<" + node.name;
  for (const auto& [key, value] : node.attributes) {
    *out += " " + key + "=\"";
    AppendEscaped(value, true, out);
    *out += "\"";
  }
  if (node.children.empty()) {
    *out += "/>";
    return;
  }
  *out += ">";
  for (const Node& kid : node.children) Write(kid, out);
  *out += "</" + node.name + ">";
}

}  // namespace

// The prefix an attribute declares ("m" for xmlns:m, "" for xmlns), or
// false when it declares none.
bool Declares(std::string_view attribute, std::string_view* prefix) {
  if (attribute == "xmlns") {
    *prefix = "";
    return true;
  }
  if (!attribute.starts_with("xmlns:")) return false;
  *prefix = attribute.substr(6);
  return true;
}

std::size_t Namespaces::Push(const xml::Node& element) {
  std::size_t size = bindings_.size();
  for (const auto& [key, value] : element.attributes) {
    std::string_view prefix;
    if (Declares(key, &prefix)) bindings_.emplace_back(prefix, value);
  }
  return size;
}

Vocabulary Namespaces::Of(const xml::Node& element) const {
  std::string_view prefix = PrefixOf(element.name);
  for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
    if (it->first == prefix) return VocabularyOfUri(it->second);
  }
  return Vocabulary::kOther;
}

std::string Namespaces::Declarations(const xml::Node& element) const {
  std::vector<std::string_view> done;
  for (const auto& [key, value] : element.attributes) {
    std::string_view prefix;
    if (Declares(key, &prefix)) done.push_back(prefix);
  }
  std::string out;
  for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
    if (std::find(done.begin(), done.end(), it->first) != done.end()) continue;
    done.push_back(it->first);
    std::string value;
    AppendEscaped(it->second, true, &value);
    out += (it->first.empty() ? " xmlns" : " xmlns:" + it->first) + "=\"" +
           value + "\"";
  }
  return out;
}

bool OmmlToMathml(const xml::Node& omath, Namespaces& scope, xml::Node* math,
                  OmmlError* error) {
  return Mapper(scope, error).Map(omath, math);
}

bool ParseOmml(std::string_view omml, xml::Node* math, MathmlError* error) {
  auto fail = [&](std::size_t offset, std::string message) {
    PlaceOf(omml, offset, error);
    error->message = std::move(message);
    return false;
  };
  if (omml.size() > kMaxMathmlBytes) {
    return fail(0, "the formula takes " + std::to_string(omml.size()) +
                       " bytes; speak reads a formula of at most 1 MiB");
  }
  std::size_t bad = 0;
  if (!host::IsValidUtf8(omml, &bad)) return fail(bad, "not valid UTF-8");
  if (std::size_t doctype = omml.find("<!DOCTYPE");
      doctype != std::string_view::npos) {
    return fail(doctype, "a DOCTYPE, which no Word document carries");
  }
  xml::Document document;
  xml::Error xml_error;
  if (!xml::Parse(omml, kMaxDepth, &document, &xml_error)) {
    switch (xml_error.kind) {
      case xml::Error::Kind::kTooDeep:
        return fail(xml_error.offset, "elements nested deeper than " +
                                          std::to_string(kMaxDepth) +
                                          "; speak does not read it");
      case xml::Error::Kind::kEmpty:
        return fail(0, "not Office Math: no <m:oMath> element");
      case xml::Error::Kind::kSyntax:
        break;
    }
    return fail(xml_error.offset, "not well-formed XML: " + xml_error.message);
  }
  const xml::Node* root = nullptr;
  for (const xml::Node& node : document.top) {
    if (root != nullptr || !node.IsElement()) {
      return fail(node.offset,
                  "not Office Math: something beside the <m:oMath> element");
    }
    root = &node;
  }
  Namespaces scope;
  scope.Push(*root);
  if (scope.Of(*root) != Vocabulary::kMath || root->LocalName() != "oMath") {
    return fail(root->offset,
                "not Office Math: <" + root->name + ">, not <m:oMath>");
  }
  OmmlError omml_error;
  if (!OmmlToMathml(*root, scope, math, &omml_error)) {
    return fail(omml_error.offset, omml_error.message);
  }
  return true;
}

host::Formula::Node FromOmml(std::string_view omml, host::Formula& formula,
                             MathmlError* error, const MathmlOptions& options,
                             std::vector<MathmlWarning>* /*warnings*/) {
  xml::Node math;
  if (!ParseOmml(omml, &math, error)) return nullptr;
  return FromMathmlTree(&math, omml, formula, error, options);
}

std::string WriteXml(const xml::Node& node) {
  std::string out;
  Write(node, &out);
  return out;
}

}  // namespace dutch::speak::officemath
