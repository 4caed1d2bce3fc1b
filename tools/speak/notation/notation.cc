#include "tools/speak/notation/notation.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "tools/speak/mathml/characters.h"
#include "tools/speak/notation/named_functions.h"
#include "tools/speak/notation/sign_commands.h"

namespace dutch::speak {
namespace {

using Node = host::Formula::Node;

constexpr char16_t kPrimeMark = u'\u2032';

// Commands that stand for one character, where the notation reads them
// otherwise than the public table of sign commands (sign_commands.h) or
// that table has none: TeX's escapes, \slash and \degree, and \epsilon,
// \vartheta and \phi as the plain letters ε θ φ, not their variants.
struct CharacterCommand {
  std::u32string_view name;
  char16_t character;
};
constexpr std::array<CharacterCommand, 17> kCharacterCommands{{
    {U"slash", u'/'},
    {U"backslash", u'\\'},
    {U"degree", u'\u00B0'},
    {U"{", u'{'},
    {U"}", u'}'},
    {U"[", u'['},
    {U"]", u']'},
    {U"^", u'^'},
    {U"&", u'&'},
    {U"_", u'_'},
    {U"%", u'%'},
    {U"#", u'#'},
    {U"$", u'$'},
    {U"'", u'\''},
    {U"epsilon", u'\u03B5'},
    {U"vartheta", u'\u03B8'},
    {U"phi", u'\u03C6'},
}};

// Spacing commands: nothing in the formula.
constexpr std::array<std::u32string_view, 6> kSpaces = {
    U",", U";", U" ", U"!", U"quad", U"qquad"};

// Commands that change only how a formula looks, not what is read: the
// style of what follows, where limits are drawn, a font for letters
// ("\mathrm{d}x" is d x, as MathML's upright d is a d). The group or
// character after a font command then reads as written.
constexpr std::array<std::u32string_view, 14> kLookCommands = {
    U"displaystyle", U"textstyle", U"scriptstyle", U"scriptscriptstyle",
    U"limits",       U"nolimits",  U"mathrm",      U"mathit",
    U"mathbf",       U"mathsf",    U"mathtt",      U"mathnormal",
    U"boldsymbol",   U"bm"};

// The commands that build structures (Parser::Command), for suggestions.
constexpr std::array<std::string_view, 17> kStructureCommands = {
    "frac",  "dfrac",  "tfrac",        "sqrt",  "line",  "groups",
    "cases", "matrix", "left",         "right", "begin", "end",
    "fn",    "text",   "operatorname", "quad",  "qquad"};

// Letters that are functions when "(" follows them directly.
constexpr std::u32string_view kFunctionLetters = U"fgh";

bool IsAsciiLetter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
bool IsAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Spaces, and what documents put for them: no-break and thin spaces, the
// other Unicode spaces and a byte-order mark.
bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0xA0 || c == 0xFEFF ||
         (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F ||
         c == 0x2060 || c == 0x3000;
}

// The character the notation means by a sign that documents write for one
// of its own (− for -, × for *), by the one table of sign characters that
// MathML reads too; 0 for any other character.
char16_t MeantSign(char32_t c) {
  if (std::find(kTypedSigns.begin(), kTypedSigns.end(), c) ==
      kTypedSigns.end()) {
    return 0;
  }
  return static_cast<char16_t>(OperatorMeaningOf(c));
}

// The notation's character for the sign `c` that a command names, as MathML
// reads the same character in an operator (∣ as |, ⩽ as ≤, × as *); 0
// beyond the host's 16-bit characters.
char16_t CommandSign(char32_t c) {
  if (c < 0x80) return static_cast<char16_t>(c);
  char32_t meant = OperatorMeaningOf(c);
  if (meant == 0) meant = c;
  return meant > 0xFFFF ? 0 : static_cast<char16_t>(meant);
}

// The digit of a superscript digit (² is 2), or -1.
int SuperscriptDigit(char32_t c) {
  if (c == 0x00B9) return 1;
  if (c == 0x00B2) return 2;
  if (c == 0x00B3) return 3;
  if (c == 0x2070 || (c >= 0x2074 && c <= 0x2079)) {
    return static_cast<int>(c - 0x2070);
  }
  return -1;
}

// The vulgar fractions that documents write as one character (¾): read as
// the fraction of their two whole numbers, as ² is read as a power.
struct VulgarFraction {
  char32_t character;
  std::u32string_view numerator, denominator;
};
constexpr std::array<VulgarFraction, 18> kVulgarFractions{{
    {0x00BC, U"1", U"4"},   // ¼
    {0x00BD, U"1", U"2"},   // ½
    {0x00BE, U"3", U"4"},   // ¾
    {0x2150, U"1", U"7"},   // ⅐
    {0x2151, U"1", U"9"},   // ⅑
    {0x2152, U"1", U"10"},  // ⅒
    {0x2153, U"1", U"3"},   // ⅓
    {0x2154, U"2", U"3"},   // ⅔
    {0x2155, U"1", U"5"},   // ⅕
    {0x2156, U"2", U"5"},   // ⅖
    {0x2157, U"3", U"5"},   // ⅗
    {0x2158, U"4", U"5"},   // ⅘
    {0x2159, U"1", U"6"},   // ⅙
    {0x215A, U"5", U"6"},   // ⅚
    {0x215B, U"1", U"8"},   // ⅛
    {0x215C, U"3", U"8"},   // ⅜
    {0x215D, U"5", U"8"},   // ⅝
    {0x215E, U"7", U"8"},   // ⅞
}};

const VulgarFraction* FindVulgarFraction(char32_t c) {
  for (const VulgarFraction& fraction : kVulgarFractions) {
    if (fraction.character == c) return &fraction;
  }
  return nullptr;
}

constexpr char32_t kRadicalSign = 0x221A;
// The angle brackets of Dutch open intervals: ⟨0, 3].
constexpr char16_t kLeftAngle = u'\u27E8';
constexpr char16_t kRightAngle = u'\u27E9';
constexpr char16_t kDegreeSign = u'\u00B0';

// A character that may name a function: a letter of any script.
bool IsNameCharacter(char32_t c) {
  if (IsAsciiLetter(c)) return true;
  return c >= 0x80 && c != 0x2264 && c != 0x2265 && c != 0x2260 &&
         c != kPrimeMark && !IsSpace(c) && MeantSign(c) == 0 &&
         SuperscriptDigit(c) < 0 && c != kRadicalSign &&
         FindVulgarFraction(c) == nullptr;
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) host::AppendUtf8(c, &out);
  return out;
}

// Decodes UTF-8 strictly; on a bad byte returns false with its column.
bool Decode(std::string_view in, std::u32string* out, int* bad_column) {
  for (std::size_t at = 0; at < in.size();) {
    long c = host::DecodeUtf8(in, &at);
    if (c < 0) {
      *bad_column = static_cast<int>(out->size()) + 1;
      return false;
    }
    out->push_back(static_cast<char32_t>(c));
  }
  return true;
}

enum class Kind {
  kRoot,
  kSplice,           // "{..}": its elements go into the enclosing line
  kGroups,           // "\groups{..}": the same, read as digit groups
  kNumerator,        // "\frac{..}"
  kDenominator,      // its second "{..}"
  kRootIndex,        // "\sqrt[..]"
  kRadicand,         // "\sqrt{..}"
  kIndexedRadicand,  // "\sqrt[..]{..}"
  kExponent,         // "^{..}"
  kSubscript,        // "_{..}"
  kNamedScript,      // "\sin^{..}", "\log_{..}": a script of a named function
  kNamedArgument,    // "\sin(..)", "\log{..}"
  kRadicalGroup,     // "√(..)"
  kBracket,          // "[..]"
  kFence,            // "\left( .. \right)", "\left| .. \right|" ...
  kArgument,         // "f(..)", "f'(..)", "\fn φ(..)"
  kSingleLine,       // "\line{..}"
  kCases,            // "\cases{..}", "\begin{cases}..\end{cases}"
  kMatrix,           // "\matrix{..}", "\begin{matrix}..\end{matrix}"
};

enum class Closer { kNone, kBrace, kSquare, kParen, kRight, kEnd };

struct Frame {
  Kind kind;
  Closer closer;
  int column;          // where the group opened
  std::string opener;  // how it opened, for messages
  int32_t style;
  std::vector<Node> elements;
  Node saved = nullptr;     // numerator or index line; function name
  Node primes = nullptr;    // prime-mark line of a primed function
  int parens = 0;           // "(" characters open inside an argument
  char16_t fence = 0;       // the "\left" character of a fence, 0 for "."
  std::vector<Node> lines;  // finished lines of a system
  std::vector<std::vector<Node>> rows;  // finished rows of a matrix
  std::vector<Node> row;                // finished cells of the current row
  std::u32string environment;           // of a "\begin" group
  // Intervals: for each "(" or "⟨" character open in this group, whether a
  // separator (a comma or semicolon) followed it; and whether one stands
  // in the group itself, outside them.
  std::vector<bool> open_rounds;
  bool separated = false;
  // A named function being read: its kind, exponent and base lines, and
  // for a script group which one it is ('^' or '_').
  int32_t named_kind = 0;
  Node power = nullptr;
  Node base = nullptr;
  char script = 0;
  std::string named_opener;  // "\\sin", for messages
  int named_column = 0;
};

// A named function whose scripts and argument are still to come.
struct PendingNamed {
  int32_t kind = 0;
  Node power = nullptr;
  Node base = nullptr;
  int column = 0;
  std::string opener;
};

Frame NewFrame(Kind kind, Closer closer, int column, std::string opener,
               int32_t style) {
  Frame frame;
  frame.kind = kind;
  frame.closer = closer;
  frame.column = column;
  frame.opener = std::move(opener);
  frame.style = style;
  return frame;
}

class Parser {
 public:
  Parser(std::u32string_view text, host::Formula& formula, int32_t style)
      : text_(text), formula_(formula) {
    stack_.push_back(NewFrame(Kind::kRoot, Closer::kNone, 0, "", style));
  }

  Node Run(ParseError* error) {
    while (pos_ < text_.size() && error_.message.empty()) Step();
    if (error_.message.empty() && stack_.size() > 1) {
      const Frame& open = stack_.back();
      Fail(open.column,
           {"notation.never_closed", {open.opener, CloserText(open)}});
    }
    if (!error_.message.empty()) {
      *error = error_;
      return nullptr;
    }
    return formula_.Line(std::move(stack_.back().elements));
  }

 private:
  int Column() const { return static_cast<int>(pos_) + 1; }
  bool AtEnd() const { return pos_ >= text_.size(); }
  char32_t Peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : 0;
  }
  Frame& Top() { return stack_.back(); }

  void Fail(int column, Message message) {
    if (!error_.message.empty()) return;
    error_.column = column;
    error_.message = Render(message, Language::kEnglish);
    error_.text = std::move(message);
  }

  static std::string CloserText(const Frame& frame) {
    switch (frame.closer) {
      case Closer::kBrace:
        return "\"}\"";
      case Closer::kSquare:
        return "\"]\"";
      case Closer::kParen:
        return "\")\"";
      case Closer::kRight:
        return "\"\\right\"";
      case Closer::kEnd:
        return "\"\\end{" + Utf8(frame.environment) + "}\"";
      case Closer::kNone:
        break;
    }
    return "the end";
  }

  void SkipSpaces() {
    while (!AtEnd() && IsSpace(Peek())) ++pos_;
  }

  // A character of the formula as one host character, or a failure.
  bool Fits(char32_t c, int column) {
    if (c < 0x20 || c == 0x7F) {
      char code[16];
      std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(c));
      Fail(column, {"notation.control_character", {code}});
      return false;
    }
    if (c > 0xFFFF) {
      Fail(column, {"notation.beyond_bmp"});
      return false;
    }
    return true;
  }

  Node Character(char16_t c) { return formula_.Character(c, Top().style); }
  void Emit(Node node) { Top().elements.push_back(node); }

  bool Push(Kind kind, Closer closer, int column, std::string opener) {
    if (static_cast<int>(stack_.size()) > kMaxDepth) {
      Fail(column, {"notation.too_deep", {std::to_string(kMaxDepth)}});
      return false;
    }
    int32_t style = kind == Kind::kGroups ? 2 : Top().style;
    stack_.push_back(NewFrame(kind, closer, column, std::move(opener), style));
    return true;
  }

  // Reads "{" after optional spaces and opens `kind`, or fails naming `what`.
  void ExpectBrace(Kind kind, const char* what, Node saved) {
    SkipSpaces();
    if (Peek() != U'{') {
      Fail(Column(), {what});
      return;
    }
    if (Push(kind, Closer::kBrace, Column(), "{")) Top().saved = saved;
    ++pos_;
  }

  // Reads a command name after "\": letters, or one other character.
  std::u32string CommandName() {
    std::size_t start = pos_;
    if (IsAsciiLetter(Peek())) {
      while (IsAsciiLetter(Peek())) ++pos_;
    } else if (!AtEnd()) {
      ++pos_;
    }
    return std::u32string(text_.substr(start, pos_ - start));
  }

  // The character of the command `name`: the notation's own, else the one
  // the sign table names; 0 for none.
  static char16_t CommandCharacter(std::u32string_view name) {
    for (const CharacterCommand& command : kCharacterCommands) {
      if (command.name == name) return command.character;
    }
    return CommandSign(SignCommandCharacter(Utf8(name)));
  }

  void Step() {
    char32_t c = Peek();
    int column = Column();
    if (IsSpace(c)) {
      ++pos_;
    } else if (IsAsciiDigit(c)) {
      Number();
    } else if (c == U'\\') {
      ++pos_;
      Command(column);
    } else if (c == U'{') {
      ++pos_;
      Push(Kind::kSplice, Closer::kBrace, column, "{");
    } else if (c == U'}') {
      ++pos_;
      Close(Closer::kBrace, column, "}");
    } else if (c == U'[') {
      ++pos_;
      Push(Kind::kBracket, Closer::kSquare, column, "[");
    } else if (c == U']') {
      ++pos_;
      if (Top().kind != Kind::kBracket && !Top().open_rounds.empty() &&
          Top().open_rounds.back()) {
        // "(a, b]", "⟨a, b]": the interval's brackets as typed.
        Top().open_rounds.pop_back();
        Emit(Character(u']'));
      } else {
        Close(Closer::kSquare, column, "]");
      }
    } else if (c == U',' || c == U';') {
      ++pos_;
      Separator(static_cast<char16_t>(c));
    } else if (c == kLeftAngle || c == kRightAngle) {
      ++pos_;
      Round(static_cast<char16_t>(c));
    } else if (c == U'^') {
      ++pos_;
      Exponent(column);
    } else if (c == U'_') {
      ++pos_;
      Subscript(column);
    } else if (char16_t sign = MeantSign(c); sign != 0) {
      ++pos_;
      Emit(Character(sign));
    } else if (SuperscriptDigit(c) >= 0) {
      std::vector<Node> digits;
      while (SuperscriptDigit(Peek()) >= 0) {
        digits.push_back(
            Character(static_cast<char16_t>(u'0' + SuperscriptDigit(Peek()))));
        ++pos_;
      }
      Emit(formula_.Power(formula_.Line(std::move(digits))));
    } else if (const VulgarFraction* fraction = FindVulgarFraction(c)) {
      ++pos_;
      Emit(Fraction(*fraction));
    } else if (c == kRadicalSign) {
      ++pos_;
      Radical(column);
    } else if (c == U'&') {
      ++pos_;
      Ampersand(column);
    } else if (c == U'(' || c == U')') {
      ++pos_;
      Parenthesis(c, column);
    } else if (IsNameCharacter(c) && Application(column)) {
      // A function application was opened.
    } else if (Fits(c, column)) {
      ++pos_;
      Emit(Character(static_cast<char16_t>(c)));
    }
  }

  // Digits; "A/B" of two whole numbers written together is a fraction.
  void Number() {
    std::size_t start = pos_;
    while (IsAsciiDigit(Peek())) ++pos_;
    std::u32string_view digits = text_.substr(start, pos_ - start);
    bool after_comma = start > 0 && text_[start - 1] == U',';
    if (!after_comma && Peek() == U'/' && IsAsciiDigit(Peek(1))) {
      ++pos_;
      std::size_t den_start = pos_;
      while (IsAsciiDigit(Peek())) ++pos_;
      std::u32string_view den = text_.substr(den_start, pos_ - den_start);
      Emit(formula_.Fraction(Digits(digits), Digits(den)));
      return;
    }
    for (char32_t d : digits) Emit(Character(static_cast<char16_t>(d)));
  }

  Node Fraction(const VulgarFraction& fraction) {
    return formula_.Fraction(Digits(fraction.numerator),
                             Digits(fraction.denominator));
  }

  Node Digits(std::u32string_view digits) {
    std::vector<Node> elements;
    for (char32_t d : digits) elements.push_back(Character(char16_t(d)));
    return formula_.Line(std::move(elements));
  }

  // At a letter: "f(", "g(", "h(", or any letter with primes before "(".
  // Returns false when it is a plain letter.
  bool Application(int column) {
    char32_t name = Peek();
    std::size_t primes = 0;
    while (Peek(1 + primes) == U'\'') ++primes;
    if (Peek(1 + primes) != U'(') return false;
    if (primes == 0 && kFunctionLetters.find(name) == std::u32string::npos) {
      return false;
    }
    if (!Fits(name, column)) return true;
    pos_ += 2 + primes;
    OpenArgument(static_cast<char16_t>(name), primes, column);
    return true;
  }

  void OpenArgument(char16_t name, std::size_t primes, int column) {
    Node name_node = Character(name);
    Node primes_line = nullptr;
    if (primes > 0) {
      std::vector<Node> marks;
      for (std::size_t i = 0; i < primes; ++i) {
        marks.push_back(Character(kPrimeMark));
      }
      primes_line = formula_.Line(std::move(marks));
    }
    std::string opener =
        Utf8(std::u32string(1, name)) + std::string(primes, '\'') + "(";
    if (Push(Kind::kArgument, Closer::kParen, column, opener)) {
      Top().saved = name_node;
      Top().primes = primes_line;
    }
  }

  void Parenthesis(char32_t c, int column) {
    Frame& top = Top();
    if (top.kind == Kind::kArgument || top.kind == Kind::kNamedArgument ||
        top.kind == Kind::kRadicalGroup) {
      if (c == U'(') {
        ++top.parens;
      } else if (top.parens == 0) {
        Close(Closer::kParen, column, ")");
        return;
      } else {
        --top.parens;
      }
    }
    Round(static_cast<char16_t>(c));
  }

  // "(" ")" "⟨" "⟩" as characters. A closing one ends an interval opened
  // by "[" with a separator in it ("[a, b)", "[a, b⟩").
  void Round(char16_t c) {
    Frame& top = Top();
    if (c == u'(' || c == kLeftAngle) {
      top.open_rounds.push_back(false);
    } else if (!top.open_rounds.empty()) {
      top.open_rounds.pop_back();
    } else if (top.kind == Kind::kBracket && top.separated) {
      Frame frame = std::move(stack_.back());
      stack_.pop_back();
      Interval(frame, c);
      return;
    }
    Emit(Character(c));
  }

  // The group of "[" as the characters typed: "[", its elements, `closer`.
  void Interval(Frame& frame, char16_t closer) {
    Emit(Character(u'['));
    for (Node node : frame.elements) Emit(node);
    Emit(Character(closer));
  }

  // A comma or semicolon. A comma after a digit with a space after it
  // separates items ("1, 2", "[-2, 5]"): it stands in a line of its own, so
  // that the digits before it and after it are two numbers, not one with
  // a decimal comma. Either kind marks its group as an interval.
  void Separator(char16_t c) {
    Frame& top = Top();
    if (top.open_rounds.empty()) {
      top.separated = true;
    } else {
      top.open_rounds.back() = true;
    }
    bool after_digit =
        !top.elements.empty() &&
        top.elements.back()->kind() == model::kCharacter &&
        IsAsciiDigit(top.elements.back()->Get(model::character::kCharacter));
    if (c == u',' && after_digit && IsSpace(Peek())) {
      Emit(formula_.SingleLine(formula_.Line({Character(c)})));
    } else {
      Emit(Character(c));
    }
  }

  void Ampersand(int column) {
    Frame& top = Top();
    if (top.kind == Kind::kMatrix) {
      top.row.push_back(Cell(top));
    } else if (top.kind != Kind::kCases) {  // alignment marks are dropped
      Fail(column, {"notation.ampersand"});
    }
  }

  void LineBreak(int column) {
    Frame& top = Top();
    if (top.kind == Kind::kCases) {
      top.lines.push_back(formula_.Line(std::move(top.elements)));
      top.elements.clear();
    } else if (top.kind == Kind::kMatrix) {
      top.row.push_back(Cell(top));
      top.rows.push_back(std::move(top.row));
      top.row.clear();
    } else {
      Fail(column, {"notation.line_break"});
    }
  }

  // The cell being written in a matrix, null when empty.
  Node Cell(Frame& frame) {
    if (frame.elements.empty()) return nullptr;
    Node cell = formula_.Line(std::move(frame.elements));
    frame.elements.clear();
    return cell;
  }

  // A script after "^" or "_" that is not a group: a whole number, one
  // character command or one character. Returns its line, or null: at "{"
  // (which the caller opens as a group) or after a failure.
  Node SimpleScript(char mark, int column) {
    SkipSpaces();
    char32_t c = Peek();
    int at = Column();
    std::string shown = std::string("\"") + mark + "\"";
    if (c == U'{') return nullptr;
    if (IsAsciiDigit(c)) {
      std::size_t start = pos_;
      while (IsAsciiDigit(Peek())) ++pos_;
      return Digits(text_.substr(start, pos_ - start));
    }
    if (c == U'\\') {
      ++pos_;
      char16_t character = CommandCharacter(CommandName());
      if (character == 0) {
        Fail(at, {"notation.script_takes", {shown}});
        return nullptr;
      }
      return formula_.Line({Character(character)});
    }
    if (AtEnd() || c == U'}' || c == U']' || c == U'^' || c == U'_' ||
        c == U'&' || c == U'[') {
      Fail(AtEnd() ? column : at, {mark == '^' ? "notation.needs_exponent"
                                               : "notation.needs_subscript",
                                   {shown}});
      return nullptr;
    }
    if (const VulgarFraction* fraction = FindVulgarFraction(c)) {
      ++pos_;
      return formula_.Line({Fraction(*fraction)});
    }
    if (!Fits(c, at)) return nullptr;
    ++pos_;
    char16_t sign = MeantSign(c);
    return formula_.Line(
        {Character(sign != 0 ? sign : static_cast<char16_t>(c))});
  }

  void Exponent(int column) {
    if (!Top().elements.empty() && DegreeScript(Top().elements.back())) {
      Emit(Character(kDegreeSign));
      return;
    }
    if (Node line = SimpleScript('^', column)) {
      Emit(formula_.Power(line));
    } else if (error_.message.empty()) {
      ++pos_;
      Push(Kind::kExponent, Closer::kBrace, column, "^{");
    }
  }

  // After a "^" that follows `last`: whether `last` ends a number or is a
  // closing bracket and the script is a ring or a degree sign ("\circ",
  // "{\circ}", "°", "{°}", "\degree"), which is then consumed. 45^\circ is
  // 45 degrees, as tools write it.
  bool DegreeScript(Node last) {
    bool after = last->kind() == model::kBracket;
    if (last->kind() == model::kCharacter) {
      char16_t c = last->Get(model::character::kCharacter);
      after = IsAsciiDigit(c) || c == u')' || c == u']';
    }
    if (!after) return false;
    std::size_t at = pos_;
    auto spaces = [&] {
      while (at < text_.size() && IsSpace(text_[at])) ++at;
    };
    auto degree = [&] {
      spaces();
      if (at < text_.size() && text_[at] == kDegreeSign) {
        ++at;
        return true;
      }
      for (std::u32string_view name : {U"\\circ", U"\\degree"}) {
        if (text_.compare(at, name.size(), name) == 0 &&
            (at + name.size() >= text_.size() ||
             !IsAsciiLetter(text_[at + name.size()]))) {
          at += name.size();
          return true;
        }
      }
      return false;
    };
    bool found;
    spaces();
    if (at < text_.size() && text_[at] == U'{') {
      ++at;
      found = degree();
      spaces();
      found = found && at < text_.size() && text_[at] == U'}';
      ++at;
    } else {
      found = degree();
    }
    if (found) pos_ = at;
    return found;
  }

  // A subscript stands after its base as the host's two-line element: the
  // subscript its first line, the second line empty.
  void Subscript(int column) {
    if (Node line = SimpleScript('_', column)) {
      Emit(formula_.TwoLine(line, formula_.Line({})));
    } else if (error_.message.empty()) {
      ++pos_;
      Push(Kind::kSubscript, Closer::kBrace, column, "_{");
    }
  }

  // After "√": a {..} group, "(..)" (the parentheses only mark the
  // radicand), a whole number or one character.
  void Radical(int column) {
    SkipSpaces();
    if (Peek() == U'(') {
      if (Push(Kind::kRadicalGroup, Closer::kParen, column, "√(")) ++pos_;
      return;
    }
    if (Peek() == U'{') {
      if (Push(Kind::kRadicand, Closer::kBrace, column, "√{")) ++pos_;
      return;
    }
    Node line = SimpleScript('^', column);
    if (line != nullptr) {
      Emit(formula_.SquareRoot(line));
    } else if (!error_.message.empty()) {
      error_.text = {"notation.radical_needs"};
      error_.message = Render(error_.text, Language::kEnglish);
    }
  }

  // "\sin" and the other named functions: optional "^" exponent (and for
  // \log a "_" base), then the argument: "(..)", "{..}", or the letters and
  // digits that follow ("\sin 2x").
  void ContinueNamed(PendingNamed pending) {
    while (error_.message.empty()) {
      SkipSpaces();
      char32_t c = Peek();
      bool base = c == U'_' && pending.base == nullptr &&
                  pending.kind == FindNamedFunction("log")->kind;
      if ((c == U'^' && pending.power == nullptr) || base) {
        char mark = static_cast<char>(c);
        int column = Column();
        ++pos_;
        Node line = SimpleScript(mark, column);
        if (line == nullptr) {
          if (!error_.message.empty()) return;
          if (!Push(Kind::kNamedScript, Closer::kBrace, column,
                    std::string(1, mark) + "{")) {
            return;
          }
          ++pos_;
          Top().named_kind = pending.kind;
          Top().power = pending.power;
          Top().base = pending.base;
          Top().script = mark;
          Top().named_opener = pending.opener;
          Top().named_column = pending.column;
          return;
        }
        (mark == '^' ? pending.power : pending.base) = line;
        continue;
      }
      break;
    }
    if (!error_.message.empty()) return;
    char32_t c = Peek();
    if (c == U'(' || c == U'{') {
      Kind kind = Kind::kNamedArgument;
      if (!Push(kind, c == U'(' ? Closer::kParen : Closer::kBrace,
                pending.column, pending.opener + (c == U'(' ? "(" : "{"))) {
        return;
      }
      ++pos_;
      Top().named_kind = pending.kind;
      Top().power = pending.power;
      Top().base = pending.base;
      return;
    }
    std::vector<Node> argument;
    while (IsAsciiLetter(Peek()) || IsAsciiDigit(Peek())) {
      argument.push_back(Character(static_cast<char16_t>(Peek())));
      ++pos_;
    }
    // \sin 30^\circ: the degrees belong to the argument.
    if (!argument.empty() && Peek() == U'^') {
      ++pos_;
      if (DegreeScript(argument.back())) {
        argument.push_back(Character(kDegreeSign));
      } else {
        --pos_;
      }
    }
    Emit(Named(pending.kind, pending.power, pending.base, std::move(argument)));
  }

  // The host's record of a named function, as the host builds it.
  Node Named(int32_t kind, Node power, Node base, std::vector<Node> argument) {
    host::Formula& f = formula_;
    Node raised = f.Power(power != nullptr ? power : f.Line({}));
    Node line = f.Line(std::move(argument));
    if (base != nullptr) {
      return f.BasedFunction(raised, base, f.Bracket(line));
    }
    if (kind >= model::kBracketedFunctionFirst &&
        kind <= model::kBracketedFunctionLast) {
      return f.BracketedFunction(kind, raised, f.Bracket(line));
    }
    return f.LineFunction(kind, raised, line);
  }

  // Reads "{name}" after \begin or \end.
  bool EnvironmentName(std::u32string* name) {
    SkipSpaces();
    if (Peek() != U'{') return false;
    std::size_t close = text_.find(U'}', pos_);
    if (close == std::u32string::npos) return false;
    *name = std::u32string(text_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close + 1;
    return true;
  }

  void Command(int column) {
    if (AtEnd()) {
      Fail(column, {"notation.backslash_at_end"});
      return;
    }
    std::u32string name = CommandName();
    std::string shown = "\\" + Utf8(name);
    if (char16_t character = CommandCharacter(name)) {
      Emit(Character(character));
      return;
    }
    for (std::u32string_view space : kSpaces) {
      if (name == space) return;
    }
    for (std::u32string_view look : kLookCommands) {
      if (name == look) return;
    }
    if (name == U"\\") {
      LineBreak(column);
    } else if (name == U"frac" || name == U"dfrac" || name == U"tfrac") {
      // Display and text style draw a fraction larger or smaller; it is
      // heard the same.
      ExpectBrace(Kind::kNumerator, "notation.frac_needs", nullptr);
    } else if (name == U"sqrt") {
      SkipSpaces();
      if (Peek() == U'[') {
        if (Push(Kind::kRootIndex, Closer::kSquare, Column(), "\\sqrt[")) {
          ++pos_;
        }
      } else {
        ExpectBrace(Kind::kRadicand, "notation.sqrt_needs", nullptr);
      }
    } else if (name == U"line" || name == U"groups" || name == U"cases" ||
               name == U"matrix") {
      Kind kind = name == U"line"     ? Kind::kSingleLine
                  : name == U"groups" ? Kind::kGroups
                  : name == U"cases"  ? Kind::kCases
                                      : Kind::kMatrix;
      SkipSpaces();
      if (Peek() != U'{') {
        Fail(Column(), {"notation.needs_group", {shown}});
        return;
      }
      if (Push(kind, Closer::kBrace, Column(), shown + "{")) ++pos_;
    } else if (name == U"left") {
      SkipSpaces();
      char16_t fence;
      if (!Delimiter(&fence)) {
        Fail(Column(), {"notation.left_needs"});
        return;
      }
      if (Push(Kind::kFence, Closer::kRight, column, "\\left")) {
        Top().fence = fence;
      }
    } else if (name == U"right") {
      SkipSpaces();
      if (!Delimiter(&right_fence_)) {
        Fail(Column(), {"notation.right_needs"});
        return;
      }
      Close(Closer::kRight, column, "\\right");
    } else if (name == U"begin" || name == U"end") {
      std::u32string environment;
      if (!EnvironmentName(&environment) ||
          (environment != U"cases" && environment != U"matrix")) {
        Fail(column, {"notation.environment", {shown}});
        return;
      }
      if (name == U"end") {
        Close(Closer::kEnd, column, "\\end{" + Utf8(environment) + "}",
              environment);
        return;
      }
      Kind kind = environment == U"cases" ? Kind::kCases : Kind::kMatrix;
      if (Push(kind, Closer::kEnd, column,
               "\\begin{" + Utf8(environment) + "}")) {
        Top().environment = environment;
      }
    } else if (name == U"fn") {
      FunctionCommand(column);
    } else if (name == U"text") {
      Text(column);
    } else if (name == U"operatorname") {
      OperatorName(column, shown);
    } else if (const NamedFunction* function = FindNamedFunction(Utf8(name))) {
      ContinueNamed({function->kind, nullptr, nullptr, column, shown});
    } else if (name == U"mathbb" || name == U"Bbb") {
      DoubleStruck(column, shown);
    } else if (std::find(kNameCommands.begin(), kNameCommands.end(),
                         Utf8(name)) != kNameCommands.end()) {
      // An operator name written as a word (\lim, \max): its letters.
      for (char32_t letter : name)
        Emit(Character(static_cast<char16_t>(letter)));
    } else {
      UnknownCommand(column, name, shown);
    }
  }

  // "\mathbb{R}": the number set's character for C N Q R Z (ℝ), as MathML
  // reads a double-struck R; any other letter as itself, as the variants of
  // letters are read.
  void DoubleStruck(int column, const std::string& shown) {
    SkipSpaces();
    bool braced = Peek() == U'{';
    char32_t letter = Peek(braced ? 1 : 0);
    if (!IsAsciiLetter(letter) || (braced && Peek(2) != U'}')) {
      Fail(column, {"notation.needs_letter", {shown}});
      return;
    }
    pos_ += braced ? 3 : 1;
    char32_t set = NumberSetOf(letter);
    Emit(Character(static_cast<char16_t>(set != 0 ? set : letter)));
  }

  // Consumes a bracket after \left or \right; `*fence` takes its
  // character, 0 for the empty fence ".".
  bool Delimiter(char16_t* fence) {
    char32_t c = Peek();
    if (c == U'(' || c == U')' || c == U'[' || c == U']' || c == U'|' ||
        c == U'.') {
      ++pos_;
      *fence = c == U'.' ? 0 : static_cast<char16_t>(c);
      return true;
    }
    if (c == U'\\' && (Peek(1) == U'{' || Peek(1) == U'}')) {
      *fence = static_cast<char16_t>(Peek(1));
      pos_ += 2;
      return true;
    }
    return false;
  }

  // "\text{..}": each character as it stands (spaces dropped), with none
  // of the notation's meanings: "\text{×}" is the character ×.
  void Text(int column) {
    SkipSpaces();
    if (Peek() != U'{') {
      Fail(Column(), {"notation.text_needs"});
      return;
    }
    std::size_t close = text_.find(U'}', pos_);
    if (close == std::u32string::npos) {
      Fail(column, {"notation.never_closed", {"\\text{", "\"}\""}});
      return;
    }
    for (++pos_; pos_ < close; ++pos_) {
      if (IsSpace(Peek())) continue;
      if (!Fits(Peek(), Column())) return;
      Emit(Character(static_cast<char16_t>(Peek())));
    }
    ++pos_;
  }

  // "\operatorname{name}" (or "\operatorname*"): a named function where
  // the name is one ("\operatorname{sin}" is \sin), else the name's
  // characters as \text reads them, as \lim and \max are read.
  void OperatorName(int column, const std::string& shown) {
    SkipSpaces();
    if (Peek() == U'*') {
      ++pos_;
      SkipSpaces();
    }
    if (Peek() != U'{') {
      Fail(Column(), {"notation.needs_group", {shown}});
      return;
    }
    std::size_t close = text_.find(U'}', pos_);
    if (close != std::u32string::npos) {
      std::string name = Utf8(text_.substr(pos_ + 1, close - pos_ - 1));
      if (const NamedFunction* function = FindNamedFunction(name)) {
        pos_ = close + 1;
        ContinueNamed({function->kind, nullptr, nullptr, column, "\\" + name});
        return;
      }
    }
    Text(column);
  }

  // "\fn" NAME primes "(": any one character as a function's name.
  void FunctionCommand(int column) {
    SkipSpaces();
    char16_t name = 0;
    int at = Column();
    if (Peek() == U'\\') {
      ++pos_;
      name = CommandCharacter(CommandName());
    } else if (!AtEnd() && !IsSpace(Peek()) && Peek() != U'(' &&
               Fits(Peek(), at)) {
      name = static_cast<char16_t>(Peek());
      ++pos_;
    }
    if (name == 0) {
      Fail(at, {"notation.fn_needs_name"});
      return;
    }
    std::size_t primes = 0;
    while (Peek() == U'\'') ++primes, ++pos_;
    if (Peek() != U'(') {
      Fail(Column(), {"notation.fn_needs_argument"});
      return;
    }
    ++pos_;
    OpenArgument(name, primes, column);
  }

  // How to open what `closer` (as typed) would close.
  static Message OpenerFix(const std::string& closer) {
    if (closer == "]") return {"notation.open_square"};
    std::string opener = closer == "}"         ? "{"
                         : closer == ")"       ? "("
                         : closer == "\\right" ? "\\left"
                                               : "\\begin" + closer.substr(4);
    return {"notation.open_with", {"\"" + opener + "\""}};
  }

  // An unknown command, with the known one it most likely stands for.
  void UnknownCommand(int column, std::u32string_view name,
                      const std::string& shown) {
    Message message{"notation.unknown_command", {shown}};
    static const std::vector<KnownCommand> known = KnownCommands();
    std::string meant = SuggestCommand(Utf8(name), known);
    if (!meant.empty()) {
      message.then.push_back({"notation.did_you_mean", {meant}});
    }
    Fail(column, std::move(message));
  }

  void Close(Closer closer, int column, const std::string& shown,
             std::u32string_view environment = {}) {
    Frame& top = Top();
    if (top.closer != closer ||
        (closer == Closer::kEnd && top.environment != environment)) {
      if (top.kind == Kind::kRoot) {
        // "(x+1]": an interval begun, its separator missing.
        bool interval = shown == "]" && !top.open_rounds.empty();
        Fail(column, {"notation.closes_nothing",
                      {shown},
                      {interval ? Message("notation.interval_separator")
                                : OpenerFix(shown)}});
      } else {
        Fail(column, {"notation.mismatched",
                      {CloserText(top), top.opener, std::to_string(top.column),
                       shown}});
      }
      return;
    }
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    host::Formula& f = formula_;
    switch (frame.kind) {
      case Kind::kRoot:
        break;
      case Kind::kSplice:
      case Kind::kGroups:
        for (Node node : frame.elements) Emit(node);
        break;
      case Kind::kNumerator:
        ExpectBrace(Kind::kDenominator, "notation.frac_needs_denominator",
                    f.Line(std::move(frame.elements)));
        break;
      case Kind::kDenominator:
        Emit(f.Fraction(frame.saved, f.Line(std::move(frame.elements))));
        break;
      case Kind::kRootIndex:
        ExpectBrace(Kind::kIndexedRadicand, "notation.sqrt_index_needs",
                    f.Line(std::move(frame.elements)));
        break;
      case Kind::kRadicand:
        Emit(f.SquareRoot(f.Line(std::move(frame.elements))));
        break;
      case Kind::kIndexedRadicand:
        Emit(f.IndexedRoot(frame.saved, f.Line(std::move(frame.elements))));
        break;
      case Kind::kExponent:
        Emit(f.Power(f.Line(std::move(frame.elements))));
        break;
      case Kind::kSubscript:
        Emit(f.TwoLine(f.Line(std::move(frame.elements)), f.Line({})));
        break;
      case Kind::kRadicalGroup:
        Emit(f.SquareRoot(f.Line(std::move(frame.elements))));
        break;
      case Kind::kNamedScript: {
        PendingNamed pending{frame.named_kind, frame.power, frame.base,
                             frame.named_column, frame.named_opener};
        (frame.script == '^' ? pending.power : pending.base) =
            f.Line(std::move(frame.elements));
        ContinueNamed(pending);
        break;
      }
      case Kind::kNamedArgument:
        Emit(Named(frame.named_kind, frame.power, frame.base,
                   std::move(frame.elements)));
        break;
      case Kind::kBracket:
        // "[a, b]" is an interval, heard with its brackets; "[x+1]" a group.
        if (frame.separated) {
          Interval(frame, u']');
        } else {
          Emit(f.Bracket(f.Line(std::move(frame.elements))));
        }
        break;
      case Kind::kFence:
        // Round brackets are the host's bracketed group; any other fence
        // (|x|, [a, b), \{..\}) stays the characters it is, so that its
        // own sign words are heard.
        if (frame.fence == u'(' && right_fence_ == u')') {
          Emit(f.Bracket(f.Line(std::move(frame.elements))));
          break;
        }
        if (frame.fence != 0) Emit(Character(frame.fence));
        for (Node node : frame.elements) Emit(node);
        if (right_fence_ != 0) Emit(Character(right_fence_));
        break;
      case Kind::kArgument: {
        Node argument = f.Argument(std::move(frame.elements));
        Emit(frame.primes != nullptr
                 ? f.PrimedFunction(frame.saved, frame.primes, argument)
                 : f.Function(frame.saved, argument));
        break;
      }
      case Kind::kSingleLine:
        Emit(f.SingleLine(f.Line(std::move(frame.elements))));
        break;
      case Kind::kCases:
        // A last line left empty (after a final "\\") is no line.
        if (!frame.elements.empty()) {
          frame.lines.push_back(f.Line(std::move(frame.elements)));
        }
        Emit(f.MultiLine(std::move(frame.lines)));
        break;
      case Kind::kMatrix: {
        frame.row.push_back(Cell(frame));
        // A last row of one empty cell (after a final "\\") is no row.
        if (!(frame.row.size() == 1 && frame.row[0] == nullptr)) {
          frame.rows.push_back(std::move(frame.row));
        }
        std::size_t columns = 0;
        for (const auto& row : frame.rows) {
          columns = std::max(columns, row.size());
        }
        std::vector<Node> cells;
        for (auto& row : frame.rows) {
          row.resize(columns, nullptr);
          cells.insert(cells.end(), row.begin(), row.end());
        }
        Emit(f.Grid(static_cast<int32_t>(frame.rows.size()),
                    static_cast<int32_t>(columns), std::move(cells)));
        break;
      }
    }
  }

  std::u32string_view text_;
  host::Formula& formula_;
  std::size_t pos_ = 0;
  char16_t right_fence_ = 0;  // the character of the last "\right"
  std::vector<Frame> stack_;
  ParseError error_;
};

}  // namespace

host::Formula::Node Parse(std::string_view utf8, host::Formula& formula,
                          ParseError* error, const ParseOptions& options) {
  std::u32string text;
  int bad_column = 0;
  if (!Decode(utf8, &text, &bad_column)) {
    error->column = bad_column;
    error->text = {"notation.invalid_utf8"};
    error->message = Render(error->text, Language::kEnglish);
    return nullptr;
  }
  return Parser(text, formula, options.style).Run(error);
}

}  // namespace dutch::speak

namespace dutch::speak {

std::vector<std::string> CharacterCommandNames() {
  std::vector<std::string> names;
  for (const CharacterCommand& command : kCharacterCommands) {
    names.push_back(Utf8(command.name));
  }
  for (const SignCommand& command : kSignCommands) {
    names.emplace_back(command.name);
  }
  return names;
}

std::vector<KnownCommand> KnownCommands() {
  std::vector<KnownCommand> known;
  for (const CharacterCommand& command : kCharacterCommands) {
    std::string name = Utf8(command.name);
    std::string character;
    host::AppendUtf8(command.character, &character);
    known.push_back({name, "\\" + name + " (" + character + ")"});
  }
  for (const SignCommand& command : kSignCommands) {
    std::string character;
    host::AppendUtf8(command.character, &character);
    known.push_back(
        {std::string(command.name),
         "\\" + std::string(command.name) + " (" + character + ")"});
  }
  for (std::string_view name : kNameCommands) {
    known.push_back({std::string(name), "\\" + std::string(name)});
  }
  known.push_back({"mathbb", "\\mathbb"});
  for (const NamedFunction& function : kNamedFunctions) {
    known.push_back(
        {std::string(function.name), "\\" + std::string(function.name)});
  }
  for (std::string_view name : kStructureCommands) {
    known.push_back({std::string(name), "\\" + std::string(name)});
  }
  for (std::u32string_view name : kLookCommands) {
    known.push_back({Utf8(name), "\\" + Utf8(name)});
  }
  return known;
}

char32_t SignCommandCharacter(std::string_view name) {
  auto found =
      std::lower_bound(kSignCommands.begin(), kSignCommands.end(), name,
                       [](const SignCommand& row, std::string_view key) {
                         return row.name < key;
                       });
  return found != kSignCommands.end() && found->name == name ? found->character
                                                             : 0;
}

}  // namespace dutch::speak
