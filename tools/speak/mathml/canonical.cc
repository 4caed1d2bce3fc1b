#include "tools/speak/mathml/canonical.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "host/utf8.h"
#include "tools/speak/mathml/characters.h"
#include "tools/speak/notation/named_functions.h"

namespace dutch::speak {
namespace {

using xml::Node;

// --- Data ---

// Elements whose children are one row: a child mrow that is no group
// stands in it as its children.
constexpr std::array<std::string_view, 8> kRowElements = {
    "math",  "mrow",    "mstyle",   "mtd",
    "msqrt", "mpadded", "mphantom", "menclose"};

constexpr std::array<std::string_view, 5> kTokenElements = {"mi", "mn", "mo",
                                                            "mtext", "ms"};

// Large operators: their scripts are limits (under and over), never a
// subscript or a power, however a converter placed them.
constexpr std::array<std::u32string_view, 17> kLargeOperators = {
    U"\u2211", U"\u220F", U"\u2210", U"\u222B", U"\u222C", U"\u222D",
    U"\u222E", U"\u222F", U"\u2230", U"\u22C3", U"\u22C2", U"\u2A01",
    U"\u2A02", U"lim",    U"max",    U"min",    U"sup"};

// A superscript of one of these after a number or a closing bracket is the
// degree sign: ring operator (what TeX's \circ gives), degree sign, ring
// above.
constexpr std::array<char32_t, 3> kDegreeRings = {0x2218, 0x00B0, 0x02DA};
constexpr char32_t kDegreeSign = 0x00B0;

// Prime marks: prime, double, triple and quadruple prime.
constexpr std::array<char32_t, 4> kPrimes = {0x2032, 0x2033, 0x2034, 0x2057};

// Relations at which an alignment (aligned, eqnarray) splits a row into
// cells: a one-row table whose cells after the first begin with one of
// them is one formula.
constexpr std::u32string_view kRelations = U"=<>\u2264\u2265\u2260\u2248";

// The boxes editors show in a slot left empty: ❑ (LibreOffice's <?>), ⬚
// (Word's).
constexpr std::array<char32_t, 2> kPlaceholders = {0x2751, 0x2B1A};

// The mark the author's TeX leaves on a comma operator that is a decimal
// comma: no name an XML document can hold.
constexpr char kDecimalMark[] = "#decimal-comma";

// ASCII signs that an <mi> holds only when a tool wrote an operator there.
constexpr std::u32string_view kAsciiSigns = U"+-=<>,;:/()[]{}|!*";

template <typename T, std::size_t N>
bool Among(const T& value, const std::array<T, N>& set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

// --- Text ---

bool IsDigitChar(char32_t c) { return c >= U'0' && c <= U'9'; }

// Whether `c` is a sign that means an operator, not a letter: one of the
// ASCII signs, or a character that stands for one of the host's operator
// characters (− ⋅ × ÷ ...).
bool IsSignCharacter(char32_t c) {
  const SignCharacter* sign = FindSignCharacter(c);
  return kAsciiSigns.find(c) != std::u32string_view::npos ||
         (sign != nullptr && sign->scope == SignScope::kOperator &&
          sign->to != 0);
}

// --- Nodes ---

std::size_t ElementCount(const Node& node) {
  return static_cast<std::size_t>(
      std::count_if(node.children.begin(), node.children.end(),
                    [](const Node& kid) { return kid.IsElement(); }));
}

bool HasText(const Node& node) {
  return std::any_of(node.children.begin(), node.children.end(),
                     [](const Node& kid) { return !kid.IsElement(); });
}

// The element children of `node`.
std::vector<const Node*> Elements(const Node& node) {
  std::vector<const Node*> kids;
  for (const Node& kid : node.children) {
    if (kid.IsElement()) kids.push_back(&kid);
  }
  return kids;
}

// The trimmed characters of a token element of text only; nullopt-like
// empty with `*ok` false for anything else.
bool PlainToken(const Node& node, std::string_view name, std::u32string* text) {
  if (!IsMathmlElement(&node, name) || ElementCount(node) != 0) return false;
  *text = TrimMathmlSpace(DecodeMathmlText(TokenString(node)));
  return true;
}

bool IsOperatorText(const Node& node, std::u32string_view text) {
  std::u32string own;
  return PlainToken(node, "mo", &own) && own == text;
}

Node Token(std::string_view name, std::u32string_view text,
           std::size_t offset) {
  Node token;
  token.name = std::string(name);
  token.offset = offset;
  Node data;
  data.type = Node::Type::kText;
  data.text = EncodeMathmlText(text);
  data.offset = offset;
  token.children.push_back(std::move(data));
  return token;
}

void SetTokenText(Node* token, std::u32string_view text) {
  std::size_t offset =
      token->children.empty() ? token->offset : token->children[0].offset;
  token->children.clear();
  Node data;
  data.type = Node::Type::kText;
  data.text = EncodeMathmlText(text);
  data.offset = offset;
  token->children.push_back(std::move(data));
}

void Rename(Node* node, std::string_view local) {
  std::size_t colon = node->name.rfind(':');
  std::string prefix =
      colon == std::string::npos ? "" : node->name.substr(0, colon + 1);
  node->name = prefix + std::string(local);
}

// A fence <mo> (perhaps in rows of its own, as MathJax writes the sized
// fences of \bigl): its character, 0 for an empty fence="true" one.
bool FenceOf(const Node* node, char32_t* c, bool* loose) {
  while (IsMathmlElement(node, "mrow")) {
    std::vector<const Node*> kids = Elements(*node);
    if (kids.size() != 1 || HasText(*node)) return false;
    node = kids[0];
  }
  std::u32string text;
  if (!PlainToken(*node, "mo", &text)) return false;
  const std::string* stretchy = node->Attribute("stretchy");
  *loose = stretchy != nullptr && *stretchy == "false";
  if (text.empty()) {
    const std::string* fence = node->Attribute("fence");
    *c = 0;
    return fence != nullptr && *fence == "true";
  }
  if (text.size() != 1) return false;
  *c = text[0];
  return true;
}

bool IsAnyFence(const Node& node) {
  char32_t c;
  bool loose;
  return FenceOf(&node, &c, &loose) &&
         (c == 0 || std::u32string_view(U"()[]{}|\u2016\u27E8\u27E9\u2329"
                                        U"\u232A\u230A\u230B\u2308\u2309")
                            .find(c) != std::u32string_view::npos);
}

// Whether `node` ends with a closing bracket: a ")" or "]" itself, or a
// row (a group) whose last element is one.
bool EndsWithClosingBracket(const Node& node) {
  const Node* last = &node;
  while (IsMathmlElement(last, "mrow")) {
    std::vector<const Node*> kids = Elements(*last);
    if (kids.empty()) return false;
    last = kids.back();
  }
  return IsOperatorText(*last, U")") || IsOperatorText(*last, U"]");
}

// The fraction of a mixed number written as digits, "/" and digits in a
// row of its own after the whole part (<mn>3</mn><mrow><mn>3</mn><mo>/</mo>
// <mn>4</mn></mrow>): the row's <mfrac>, or false. Unwrapped, the row's
// digits would join the whole part's (33/4).
bool MixedFraction(const std::vector<Node>& out, const Node& row,
                   Node* fraction) {
  if (out.empty() || !IsMathmlElement(&out.back(), "mn") ||
      !IsMathmlElement(&row, "mrow") || HasText(row)) {
    return false;
  }
  std::vector<const Node*> parts;
  for (const Node& kid : row.children) {
    if (kid.IsElement()) parts.push_back(&kid);
  }
  std::u32string numerator;
  std::u32string denominator;
  if (parts.size() != 3 || !PlainToken(*parts[0], "mn", &numerator) ||
      !IsOperatorText(*parts[1], U"/") ||
      !PlainToken(*parts[2], "mn", &denominator)) {
    return false;
  }
  const std::size_t colon = row.name.rfind(':');
  fraction->name =
      (colon == std::string::npos ? "" : row.name.substr(0, colon + 1)) +
      "mfrac";
  fraction->offset = row.offset;
  fraction->children.push_back(*parts[0]);
  fraction->children.push_back(*parts[2]);
  return true;
}

// Whether `node` shows nothing (<mrow/>, <mi></mi>, <none/>, as tools
// write the base of a script on nothing): no text but white space and
// zero-width spaces (which editors put where a base is left empty), in it
// or in the elements within it.
bool IsEmptyElement(const Node& node) {
  if (!node.IsElement()) return false;
  for (const Node& kid : node.children) {
    if (kid.IsElement()) {
      if (!IsEmptyElement(kid)) return false;
      continue;
    }
    const std::u32string text = TrimMathmlSpace(DecodeMathmlText(kid.text));
    if (text.find_first_not_of(U'\u200B') != std::u32string::npos) {
      return false;
    }
  }
  return true;
}

// A script written on an empty base (<msup><mrow/><mn>2</mn></msup>): its
// script, or null.
Node* ScriptOnNothing(Node* node, std::string_view script) {
  if (!IsMathmlElement(node, script) || HasText(*node) ||
      node->children.size() != 2 || !IsEmptyElement(node->children[0])) {
    return nullptr;
  }
  return &node->children[1];
}

bool IsRing(const Node& node) {
  std::u32string text;
  return (PlainToken(node, "mo", &text) || PlainToken(node, "mi", &text)) &&
         text.size() == 1 && Among(text[0], kDegreeRings);
}

// Whether `node` is an <mi> that names the function `name`.
bool IsNamedMi(const Node& node, std::u32string_view name) {
  std::u32string text;
  return PlainToken(node, "mi", &text) && text == name;
}

bool IsPrimeMarks(const Node& node) {
  std::u32string text;
  return (PlainToken(node, "mo", &text) || PlainToken(node, "mi", &text)) &&
         !text.empty() && std::all_of(text.begin(), text.end(), [](char32_t c) {
           return Among(c, kPrimes);
         });
}

// A letter that is applied to what follows in parentheses: f, g or h, a
// letter with prime marks in a superscript, or (`primed`) a letter that a
// prime mark follows in the row.
bool IsFunctionLetter(const Node& node) {
  std::u32string text;
  if (PlainToken(node, "mi", &text)) {
    return text == U"f" || text == U"g" || text == U"h";
  }
  if (!IsMathmlElement(&node, "msup") || node.children.size() != 2) {
    return false;
  }
  return PlainToken(node.children[0], "mi", &text) && text.size() == 1 &&
         IsPrimeMarks(node.children[1]);
}

// Whether the element before `at` in `row` is a function letter, perhaps
// with its prime marks after it as a token of their own.
bool IsInvisibleTimes(const Node& node) {
  return IsOperatorText(node, U"\u2062");
}

bool AfterFunctionLetter(const std::vector<Node>& row) {
  std::size_t end = row.size();
  if (end > 0 && IsInvisibleTimes(row[end - 1])) --end;
  if (end == 0) return false;
  if (IsFunctionLetter(row[end - 1])) return true;
  std::u32string text;
  return end >= 2 && IsPrimeMarks(row[end - 1]) &&
         PlainToken(row[end - 2], "mi", &text) && text.size() == 1;
}

// --- Rules on one node's children ---

// A row of one element (an mrow, or an mstyle, whose attributes the
// converter does not read).
bool IsRowOfOne(const Node& node) {
  return (IsMathmlElement(&node, "mrow") || IsMathmlElement(&node, "mstyle")) &&
         node.children.size() == 1 && node.children[0].IsElement();
}

// A row of prime marks only (<mrow><mo>′</mo><mo>′</mo></mrow>, as KaTeX and
// Temml write f''): the marks as one <mo>.
bool PrimesOnly(const Node& row, std::u32string* marks) {
  if (!IsMathmlElement(&row, "mrow") || HasText(row) || row.children.empty()) {
    return false;
  }
  for (const Node& kid : row.children) {
    std::u32string text;
    if (!PlainToken(kid, "mo", &text) && !PlainToken(kid, "mi", &text)) {
      return false;
    }
    if (text.empty()) return false;
    for (char32_t c : text) {
      if (!Among(c, kPrimes)) return false;
    }
    *marks += text;
  }
  return true;
}

// A table of one row that is no matrix (no fence beside it): its formula,
// when the other cells are empty or the equation's label, or when its cells
// are an alignment split at relations (aligned, gathered, \tag). Returns
// false where the table stays a table.
bool OneRowFormula(Node* table, std::vector<Node>* formula) {
  if (!IsMathmlElement(table, "mtable") || HasText(*table) ||
      table->children.size() != 1) {
    return false;
  }
  Node& row = table->children[0];
  bool labelled = IsMathmlElement(&row, "mlabeledtr");
  if ((!labelled && !IsMathmlElement(&row, "mtr")) || HasText(row)) {
    return false;
  }
  std::vector<Node*> cells;
  for (Node& cell : row.children) {
    if (!IsMathmlElement(&cell, "mtd")) return false;
    if (labelled && &cell == &row.children[0]) continue;  // the label
    if (ElementCount(cell) > 0) cells.push_back(&cell);
  }
  // A label cell of Temml or KaTeX: the last of several, only "(..)" text.
  if (cells.size() >= 2) {
    std::vector<const Node*> parts = Elements(*cells.back());
    std::u32string text;
    if (parts.size() == 1 && PlainToken(*parts[0], "mtext", &text) &&
        text.size() >= 2 && text.front() == U'(' && text.back() == U')') {
      cells.pop_back();
    }
  }
  if (cells.empty()) return false;
  for (std::size_t i = 1; i < cells.size(); ++i) {
    // The cell's first element that says anything.
    const Node* first = nullptr;
    for (const Node* part : Elements(*cells[i])) {
      std::u32string text;
      bool empty_token =
          (PlainToken(*part, "mi", &text) || PlainToken(*part, "mo", &text)) &&
          text.empty();
      bool empty_row = IsMathmlElement(part, "mrow") && part->children.empty();
      if (!empty_token && !empty_row) {
        first = part;
        break;
      }
    }
    std::u32string text;
    if (first == nullptr || !PlainToken(*first, "mo", &text) ||
        text.size() != 1 || kRelations.find(text[0]) == std::u32string::npos) {
      return false;
    }
  }
  for (Node* cell : cells) {
    for (Node& part : cell->children) formula->push_back(std::move(part));
  }
  return true;
}

// Temml's list in one number token (<mn>1,2,3</mn>): a separator repeated
// groups digits only when every group after the first has three digits.
// Otherwise the items, with the separators as operators between them.
bool NumberList(const Node& token, std::vector<Node>* items) {
  std::u32string text;
  if (!PlainToken(token, "mn", &text)) return false;
  for (char32_t separator : {U',', U'.'}) {
    if (std::count(text.begin(), text.end(), separator) < 2) continue;
    std::vector<std::u32string> groups(1);
    for (char32_t c : text) {
      if (c == separator) {
        groups.emplace_back();
      } else if (IsDigitChar(c)) {
        groups.back().push_back(c);
      } else {
        return false;
      }
    }
    bool digit_groups = std::all_of(
        groups.begin() + 1, groups.end(),
        [](const std::u32string& group) { return group.size() == 3; });
    if (digit_groups || groups[0].empty()) return false;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (i > 0) {
        items->push_back(
            Token("mo", std::u32string(1, separator), token.offset));
      }
      if (!groups[i].empty()) {
        items->push_back(Token("mn", groups[i], token.offset));
      }
    }
    return true;
  }
  return false;
}

// A degree: a superscript ring after a number or a closing bracket. Gives
// the base and a degree sign.
bool Degree(Node* script, std::vector<Node>* parts) {
  if (!IsMathmlElement(script, "msup") || HasText(*script) ||
      script->children.size() != 2) {
    return false;
  }
  Node& base = script->children[0];
  const Node& ring = script->children[1];
  std::u32string text;
  if ((!PlainToken(ring, "mo", &text) && !PlainToken(ring, "mi", &text)) ||
      text.size() != 1 || !Among(text[0], kDegreeRings)) {
    return false;
  }
  if (!IsMathmlElement(&base, "mn") && !EndsWithClosingBracket(base)) {
    return false;
  }
  std::size_t offset = ring.offset;
  if (IsMathmlElement(&base, "mrow") && !IsBracketRow(base) && !HasText(base)) {
    for (Node& part : base.children) parts->push_back(std::move(part));
  } else {
    parts->push_back(std::move(base));
  }
  parts->push_back(Token("mo", std::u32string(1, kDegreeSign), offset));
  return true;
}

// The base of a script whose base is a number token, or null.
Node* NumberBase(Node* node) {
  if (!IsMathmlElement(node, "msup") && !IsMathmlElement(node, "msub") &&
      !IsMathmlElement(node, "msubsup")) {
    return nullptr;
  }
  if (node->children.empty() || !IsMathmlElement(&node->children[0], "mn")) {
    return nullptr;
  }
  return &node->children[0];
}

// <msub><mi>log</mi>base</msub>: a logarithm with its base.
Node LogWithBase(Node name, Node base, std::size_t offset) {
  Node script;
  std::size_t colon = name.name.rfind(':');
  script.name =
      (colon == std::string::npos ? "" : name.name.substr(0, colon + 1)) +
      "msub";
  script.offset = offset;
  script.children.push_back(std::move(name));
  script.children.push_back(std::move(base));
  return script;
}

// ²log written as a prescript (<mmultiscripts><mi>log</mi><mprescripts/>
// <none/><mn>2</mn></mmultiscripts>): the logarithm with base 2.
bool LogPrescript(Node* node) {
  std::vector<Node*> kids;
  for (Node& kid : node->children) {
    if (kid.IsElement()) kids.push_back(&kid);
  }
  if (kids.size() != 4 || !IsNamedMi(*kids[0], U"log") ||
      !IsMathmlElement(kids[1], "mprescripts") || !IsEmptyElement(*kids[2]) ||
      IsEmptyElement(*kids[3])) {
    return false;
  }
  *node = LogWithBase(std::move(*kids[0]), std::move(*kids[3]), node->offset);
  return true;
}

// Rewrites the children of a row element.
void RowRules(Node* row, const std::vector<bool>& decimal_marks) {
  std::vector<Node>& kids = row->children;
  std::vector<Node> out;
  out.reserve(kids.size());
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Node& kid = kids[i];
    if (!kid.IsElement()) {
      out.push_back(std::move(kid));
      continue;
    }
    std::vector<Node> parts;
    std::u32string before, after;
    Node* script = nullptr;
    if (decimal_marks[i] && !out.empty() && i + 1 < kids.size() &&
        PlainToken(out.back(), "mn", &before) &&
        PlainToken(kids[i + 1], "mn", &after)) {
      // MathJax's decimal comma 3{,}5: <mn>3</mn><mrow><mo>,</mo></mrow>
      // <mn>5</mn>, one number as the other converters write it.
      SetTokenText(&out.back(), before + U"," + after);
      ++i;
    } else if (decimal_marks[i] && !out.empty() && i + 1 < kids.size() &&
               PlainToken(out.back(), "mn", &before) &&
               (script = NumberBase(&kids[i + 1])) != nullptr &&
               PlainToken(*script, "mn", &after)) {
      // The same where the number after the comma is a script's base
      // (1{,}05^{3}): the whole number is the base.
      SetTokenText(script, before + U"," + after);
      out.back() = std::move(kids[i + 1]);
      ++i;
    } else if ((script = ScriptOnNothing(&kid, "msup")) != nullptr &&
               IsRing(*script) && !out.empty() &&
               (IsMathmlElement(&out.back(), "mn") ||
                EndsWithClosingBracket(out.back()))) {
      // 60<msup><mi/><mo>∘</mo></msup>: the degree sign after the number.
      out.push_back(Token("mo", std::u32string(1, kDegreeSign), kid.offset));
    } else if ((script = ScriptOnNothing(&kid, "msup")) != nullptr &&
               i + 1 < kids.size() && IsNamedMi(kids[i + 1], U"log")) {
      // {}^2\log: the base of the logarithm written before it.
      out.push_back(
          LogWithBase(std::move(kids[i + 1]), std::move(*script), kid.offset));
      ++i;
    } else if ((IsMathmlElement(&kid, "mstyle") ||
                IsMathmlElement(&kid, "mrow")) &&
               !HasText(kid) && !IsBracketRow(kid) && !IsSystemRow(kid)) {
      for (Node& part : kid.children) out.push_back(std::move(part));
    } else if (Degree(&kid, &parts) || NumberList(kid, &parts) ||
               ((out.empty() || !IsAnyFence(out.back())) &&
                (i + 1 == kids.size() || !IsAnyFence(kids[i + 1])) &&
                OneRowFormula(&kid, &parts))) {
      for (Node& part : parts) out.push_back(std::move(part));
    } else {
      out.push_back(std::move(kid));
    }
  }
  kids = std::move(out);
}

// Scripts: a base wrapped with its function application (KaTeX's
// <msup><mrow><mi>sin</mi><mo>⁡</mo></mrow>..) is the name alone, and the
// scripts of a large operator are its limits.
void ScriptRules(Node* script) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3>
      kLimits = {
          {{"msub", "munder"}, {"msup", "mover"}, {"msubsup", "munderover"}}};
  if (script->children.empty() || !script->children[0].IsElement()) return;
  Node& base = script->children[0];
  if (IsMathmlElement(&base, "mrow") && base.children.size() == 2 &&
      IsMathmlElement(&base.children[0], "mi") &&
      IsOperatorText(base.children[1], U"\u2061")) {
    Node name = std::move(base.children[0]);
    base = std::move(name);
  }
  std::u32string text;
  if ((PlainToken(base, "mo", &text) || PlainToken(base, "mi", &text)) &&
      Among(std::u32string_view(text), kLargeOperators)) {
    for (const auto& [from, to] : kLimits) {
      if (IsMathmlElement(script, from)) Rename(script, to);
    }
  }
}

// <mmultiscripts> with an odd number of scripts on a side: the missing
// superscript is <none/>; so is an empty script.
void MultiscriptRules(Node* node) {
  std::vector<Node>& kids = node->children;
  std::size_t count = 0;  // scripts on the current side
  bool base = true;
  for (std::size_t i = 0; i <= kids.size(); ++i) {
    bool end = i == kids.size();
    if (!end && !kids[i].IsElement()) continue;
    bool split = !end && IsMathmlElement(&kids[i], "mprescripts");
    if (end || split) {
      if (count % 2 == 1) {
        Node none;
        none.name = "none";
        none.offset = end ? node->offset : kids[i].offset;
        kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(i),
                    std::move(none));
        ++i;
      }
      count = 0;
      continue;
    }
    if (base) {
      base = false;
    } else {
      ++count;
      // An empty script (<mrow/>, as LaTeXML writes the gap of {}_{n}C) is
      // the script that is not there.
      if (IsEmptyElement(kids[i])) Rename(&kids[i], "none");
    }
  }
}

// A token is read by what it holds, whichever token element holds it: a
// function name in <mo> or <mtext> (<mo>cos</mo>) is the named function of
// <mi>, a sign in <mi> (<mi>−</mi>, <mi>,</mi>) the operator of <mo>, and
// an editor's placeholder for an empty slot is empty.
void TokenMeaning(Node* token) {
  if (ElementCount(*token) != 0) return;
  std::u32string text = TrimMathmlSpace(DecodeMathmlText(TokenString(*token)));
  std::string_view local = token->LocalName();
  if (text.size() == 1 && Among(text[0], kPlaceholders)) {
    SetTokenText(token, U"");
  } else if ((local == "mo" || local == "mtext") &&
             FindNamedFunction(EncodeMathmlText(text)) != nullptr) {
    Rename(token, "mi");
  } else if (local == "mi" && text.size() == 1 && IsSignCharacter(text[0])) {
    Rename(token, "mo");
  }
}

// --- The author's TeX as a witness ---

// The TeX a tool kept of the formula: the alttext of <math>, or an
// annotation in TeX of its semantics; empty when there is none.
std::string_view AuthorTex(const Node& math) {
  if (const std::string* alttext = math.Attribute("alttext")) return *alttext;
  for (const Node& kid : math.children) {
    if (!IsMathmlElement(&kid, "semantics")) continue;
    for (const Node& note : kid.children) {
      const std::string* encoding = note.Attribute("encoding");
      if (IsMathmlElement(&note, "annotation") && encoding != nullptr &&
          (*encoding == "application/x-tex" || *encoding == "TeX" ||
           *encoding == "application/x-latex")) {
        for (const Node& text : note.children) {
          if (!text.IsElement()) return text.text;
        }
      }
    }
  }
  return {};
}

// For each comma between two digits of `tex`, in order, whether it is a
// decimal comma: TeX writes one as {,}, a separator as a bare comma. "\,"
// is a thin space, no comma.
std::vector<bool> TexCommas(std::string_view tex) {
  std::vector<bool> commas;
  auto digit_before = [&](std::size_t at) {
    while (at > 0 && tex[at - 1] == ' ') --at;
    return at > 0 && tex[at - 1] >= '0' && tex[at - 1] <= '9';
  };
  auto digit_after = [&](std::size_t at) {
    while (at < tex.size() && tex[at] == ' ') ++at;
    return at < tex.size() && tex[at] >= '0' && tex[at] <= '9';
  };
  for (std::size_t i = 0; i < tex.size(); ++i) {
    if (tex[i] == '\\') {
      ++i;  // a command's first character, "\," among them
    } else if (tex.substr(i, 3) == "{,}") {
      if (digit_before(i) && digit_after(i + 3)) commas.push_back(true);
      i += 2;
    } else if (tex[i] == ',' && digit_before(i) && digit_after(i + 1)) {
      commas.push_back(false);
    }
  }
  return commas;
}

// The tokens under `node` in document order.
void Tokens(Node* node, std::vector<Node*>* tokens) {
  if (!node->IsElement()) return;
  if (Among(node->LocalName(), kTokenElements)) {
    tokens->push_back(node);
    return;
  }
  if (IsMathmlElement(node, "annotation") ||
      IsMathmlElement(node, "annotation-xml")) {
    return;
  }
  for (Node& kid : node->children) Tokens(&kid, tokens);
}

// Where the author's TeX tells a decimal comma from a separator, the
// commas between numbers that it writes {,} are marked, so that the row
// rules join their numbers. The commas between digits of the MathML (in
// number tokens and as operators between numbers) are matched one for one
// with those of the TeX; where the counts differ the TeX is not the same
// formula's and says nothing.
void MarkWitnessedDecimalCommas(Node* math) {
  std::vector<bool> tex = TexCommas(AuthorTex(*math));
  if (tex.empty()) return;
  std::vector<Node*> tokens;
  Tokens(math, &tokens);
  std::vector<std::pair<Node*, bool>> commas;  // (operator or null, ...)
  auto number_ends = [&](std::size_t at, bool first) {
    std::u32string text;
    if (!PlainToken(*tokens[at], "mn", &text) || text.empty()) return false;
    return IsDigitChar(first ? text.front() : text.back());
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::u32string text;
    if (PlainToken(*tokens[i], "mn", &text)) {
      for (std::size_t c = 1; c + 1 < text.size(); ++c) {
        if (text[c] == U',' && IsDigitChar(text[c - 1]) &&
            IsDigitChar(text[c + 1])) {
          commas.emplace_back(nullptr, false);
        }
      }
    } else if (IsOperatorText(*tokens[i], U",") && i > 0 &&
               i + 1 < tokens.size() && number_ends(i - 1, false) &&
               number_ends(i + 1, true)) {
      commas.emplace_back(tokens[i], false);
    }
  }
  if (commas.size() != tex.size()) return;
  for (std::size_t i = 0; i < commas.size(); ++i) {
    if (commas[i].first != nullptr && tex[i]) {
      commas[i].first->attributes.emplace_back(kDecimalMark, "");
    }
  }
}

void Canonicalize(Node* node);

// A menclose that is decoration (any notation but a radical).
bool IsDecoration(const Node& node) {
  if (!IsMathmlElement(&node, "menclose")) return false;
  const std::string* notation = node.Attribute("notation");
  return notation == nullptr || notation->find("radical") == std::string::npos;
}

// Whether `node`, inside a row, stands there as its children: a row or a
// decoration that is no bracket group, no system and no row of primes.
bool Spliceable(const Node& node) {
  std::u32string marks;
  return (IsMathmlElement(&node, "mrow") || IsMathmlElement(&node, "mstyle") ||
          IsDecoration(node)) &&
         !HasText(node) && !IsBracketRow(node) && !IsSystemRow(node) &&
         !PrimesOnly(node, &marks);
}

// Moves `kids` into `row`, each made canonical, with the rows among them
// that stand as their children spliced at any depth, so that every node
// moves once however deep such rows nest. `marks` tells, for each node of
// `row`, whether it is the comma of MathJax's {,}.
void Gather(std::vector<Node>& kids, std::vector<Node>* row,
            std::vector<bool>* marks) {
  for (Node& kid : kids) {
    if (IsParenRow(kid, /*typed_too=*/true) && AfterFunctionLetter(*row)) {
      // The parentheses of f(x) in a row of their own, whatever fence
      // attributes they carry and even after an invisible times (a parser
      // that took f for a variable), are the function's own: the row's
      // children stand in the row, as typed parentheses after f do.
      if (IsInvisibleTimes(row->back())) {
        row->pop_back();
        marks->pop_back();
      }
      Gather(kid.children, row, marks);
      continue;
    }
    Node fraction;
    if (kid.IsElement() && Spliceable(kid) &&
        MixedFraction(*row, kid, &fraction)) {
      Canonicalize(&fraction);
      row->push_back(std::move(fraction));
      marks->push_back(false);
      continue;
    }
    if (kid.IsElement() && Spliceable(kid)) {
      if (IsRowOfOne(kid) && IsOperatorText(kid.children[0], U",")) {
        Canonicalize(&kid.children[0]);
        row->push_back(std::move(kid.children[0]));
        marks->push_back(true);
      } else {
        Gather(kid.children, row, marks);
      }
      continue;
    }
    bool witnessed = kid.IsElement() && kid.Attribute(kDecimalMark) != nullptr;
    Canonicalize(&kid);
    row->push_back(std::move(kid));
    marks->push_back(witnessed);
  }
}

void Canonicalize(Node* node) {
  if (!node->IsElement()) return;
  std::string_view name = node->LocalName();

  if (Among(name, kTokenElements)) {
    // Tokens trimmed: white space around a token's text says nothing.
    for (Node* edge :
         {node->children.empty() ? nullptr : &node->children.front(),
          node->children.empty() ? nullptr : &node->children.back()}) {
      if (edge == nullptr || edge->IsElement()) continue;
      std::u32string text = DecodeMathmlText(edge->text);
      std::u32string trimmed = text;
      if (edge == &node->children.front()) {
        std::size_t start = 0;
        while (start < trimmed.size() && IsMathmlSpace(trimmed[start])) ++start;
        trimmed.erase(0, start);
      }
      if (edge == &node->children.back()) {
        while (!trimmed.empty() && IsMathmlSpace(trimmed.back())) {
          trimmed.pop_back();
        }
      }
      if (trimmed.size() != text.size()) edge->text = EncodeMathmlText(trimmed);
    }
    TokenMeaning(node);
    return;
  }

  if (Among(name, kRowElements)) {
    std::vector<Node> kids = std::move(node->children);
    std::vector<Node> row;
    std::vector<bool> marks;
    Gather(kids, &row, &marks);
    node->children = std::move(row);
    RowRules(node, marks);
  } else {
    for (Node& kid : node->children) {
      Canonicalize(&kid);
      // A row of one element is that element.
      if (IsRowOfOne(kid)) {
        Node only = std::move(kid.children[0]);
        kid = std::move(only);
      }
    }
  }

  if (name == "msub" || name == "msup" || name == "msubsup") {
    ScriptRules(node);
  } else if (name == "mmultiscripts") {
    MultiscriptRules(node);
    if (LogPrescript(node)) return;
  } else if (IsDecoration(*node)) {
    // A box, a strike, an overline: decoration around a formula that is
    // read as if it were not there. Only a radical is structure.
    Rename(node, "mrow");
  } else if (name == "semantics") {
    // The presentation, without its annotations.
    if (!node->children.empty() && node->children[0].IsElement() &&
        !IsMathmlElement(&node->children[0], "annotation") &&
        !IsMathmlElement(&node->children[0], "annotation-xml")) {
      Node first = std::move(node->children[0]);
      *node = std::move(first);
      return;
    }
  }

  std::u32string marks;
  if (PrimesOnly(*node, &marks)) {
    std::size_t offset = node->offset;
    *node = Token("mo", marks, offset);
  }
}

}  // namespace

std::u32string DecodeMathmlText(std::string_view utf8) {
  std::u32string out;
  for (std::size_t at = 0; at < utf8.size();) {
    long c = host::DecodeUtf8(utf8, &at);
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

std::string EncodeMathmlText(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) host::AppendUtf8(c, &out);
  return out;
}

std::u32string TrimMathmlSpace(std::u32string text) {
  std::size_t start = 0;
  while (start < text.size() && IsMathmlSpace(text[start])) ++start;
  std::size_t end = text.size();
  while (end > start && IsMathmlSpace(text[end - 1])) --end;
  return text.substr(start, end - start);
}

bool IsMathmlSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xA0 ||
         c == 0xFEFF || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x2060 || c == 0x3000;
}

bool IsMathmlElement(const Node* node, std::string_view name) {
  return node != nullptr && node->IsElement() && node->LocalName() == name;
}

std::string TokenString(const Node& token) {
  std::string text;
  for (const Node& kid : token.children) {
    if (!kid.IsElement()) text += kid.text;
  }
  return text;
}

bool IsBracketRow(const Node& row) { return IsParenRow(row, false); }

bool IsParenRow(const Node& row, bool typed_too) {
  if (!IsMathmlElement(&row, "mrow")) return false;
  std::vector<const Node*> kids = Elements(row);
  if (kids.size() < 2) return false;
  char32_t open, close;
  bool loose_open, loose_close;
  if (!FenceOf(kids.front(), &open, &loose_open) ||
      !FenceOf(kids.back(), &close, &loose_close) ||
      (!typed_too && (loose_open || loose_close)) || open != U'(' ||
      close != U')') {
    return false;
  }
  // The first "(" closes at the last ")", not before: (a)(b) is no group.
  // Typed parentheses inside (stretchy="false") are characters of the
  // group and do not count: \left( (l \right) is one group.
  int depth = 0;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    char32_t c;
    bool loose;
    if (!FenceOf(kids[i], &c, &loose) || (loose && !typed_too)) continue;
    if (c == U'(') ++depth;
    if (c == U')') --depth;
    if (depth == 0) return i + 1 == kids.size();
  }
  return false;
}

bool IsSystemRow(const Node& row) {
  if (!IsMathmlElement(&row, "mrow")) return false;
  std::vector<const Node*> kids = Elements(row);
  if (kids.size() < 2 || kids.size() > 3 ||
      !IsMathmlElement(kids[1], "mtable")) {
    return false;
  }
  char32_t c;
  bool loose;
  if (!FenceOf(kids[0], &c, &loose) || loose || c != U'{') return false;
  return kids.size() == 2 || (FenceOf(kids[2], &c, &loose) && c == 0);
}

void CanonicalizeMathml(Node* math) {
  MarkWitnessedDecimalCommas(math);
  Canonicalize(math);
}

}  // namespace dutch::speak
