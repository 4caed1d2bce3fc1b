// The formula notation of speak: the records it builds, and its errors.
#include "tools/speak/notation/notation.h"

#include <string>

#include "gtest/gtest.h"
#include "host/formula.h"
#include "model/host_records.h"

namespace dutch::speak {
namespace {

namespace m = dutch::model;
using host::Record;

Record* At(const Record* record, m::Field<m::HostObject*> field) {
  return static_cast<Record*>(record->Get(field));
}

std::string Dump(const Record* record);

std::string DumpElements(const Record* owner, m::Field<m::Elements> elements,
                         m::Field<int32_t> count) {
  std::string out;
  m::Elements items = owner->Get(elements);
  for (int32_t i = 0; i < owner->Get(count); ++i) {
    out += Dump(static_cast<Record*>(items[i]));
  }
  return out;
}

// A compact picture of the records: a line is its elements between "[" and
// "]", a character is itself (with "²" after it for style 2), a structure
// is its name and its children.
std::string Dump(const Record* record) {
  if (record == nullptr) return "-";
  switch (record->kind()) {
    case m::kFormulaLine:
      return "[" + DumpElements(record, m::line::kElements, m::line::kCount) +
             "]";
    case m::kCharacter: {
      std::string out = host::ToUtf8(
          std::u16string(1, record->Get(m::character::kCharacter)));
      if (record->Get(m::character::kNumberStyle) == 2) out += "²";
      return out;
    }
    case m::kFraction:
      return "frac" + Dump(At(record, m::fraction::kNumerator)) +
             Dump(At(record, m::fraction::kDenominator));
    case m::kPower:
      return "pow" + Dump(At(record, m::power::kExponent));
    case m::kSquareRoot:
      return "sqrt" + Dump(At(record, m::square_root::kRadicand));
    case m::kIndexedRoot:
      return "root" + Dump(At(record, m::indexed_root::kIndex)) +
             Dump(At(record, m::indexed_root::kRadicand));
    case m::kBracket:
      return "br" + Dump(At(record, m::bracket::kInner));
    case m::kFunction: {
      const Record* argument = At(record, m::function::kArgument);
      // The argument answers as a line and as a bracket, with one content.
      std::string as_line =
          "[" + DumpElements(argument, m::line::kElements, m::line::kCount) +
          "]";
      EXPECT_EQ(as_line, Dump(At(argument, m::bracket::kInner)));
      return "fn" + Dump(At(record, m::function::kName)) + as_line;
    }
    case m::kPrimedFunction: {
      const Record* argument = At(record, m::primed_function::kArgument);
      return "fn" + Dump(At(record, m::primed_function::kName)) +
             Dump(At(record, m::primed_function::kPrimes)) + "[" +
             DumpElements(argument, m::line::kElements, m::line::kCount) + "]";
    }
    case m::kSingleLine:
      return "single" + Dump(At(record, m::single_line::kLine));
    case m::kMultiLine:
      return "lines{" +
             DumpElements(record, m::multi_line::kLines,
                          m::multi_line::kCount) +
             "}";
    case m::kGrid: {
      int32_t rows = record->Get(m::kGridElement.rows);
      int32_t columns = record->Get(m::kGridElement.columns);
      std::string out =
          "grid" + std::to_string(rows) + "x" + std::to_string(columns) + "{";
      m::Elements cells = record->Get(m::kGridElement.cells);
      for (int32_t i = 0; i < rows * columns; ++i) {
        out += Dump(static_cast<Record*>(cells[i]));
      }
      return out + "}";
    }
    default:
      return "?" + std::to_string(record->kind());
  }
}

struct BuildCase {
  const char* name;
  const char* formula;
  const char* records;
};

TEST(NotationTest, BuildsTheHostRecords) {
  const BuildCase cases[] = {
      {"typical request", "2\\frac{3}{4}+x^2", "[2frac[3][4]+xpow[2]]"},
      {"shorthand with spaces", "2 3/4 + x^2", "[2frac[3][4]+xpow[2]]"},
      {"shorthand numerator runs back", "23/4", "[frac[23][4]]"},
      {"no shorthand after a comma", "1,5/2", "[1,5/2]"},
      {"slash after a letter", "x/2", "[x/2]"},
      {"slash command between digits", "3\\slash 4", "[3/4]"},
      {"spaces join digits", "12 345", "[12345]"},
      {"signs", "a+b-c*d:e=f<g>h", "[a+b-c*d:e=f<g>h]"},
      {"relation commands", "x\\le y\\ge z\\ne w", "[x≤y≥z≠w]"},
      {"relations typed", "x≤y≥z≠w", "[x≤y≥z≠w]"},
      {"times and div", "a\\cdot b\\times c\\div d", "[a*b*c:d]"},
      {"factorial and comma", "n!,5", "[n!,5]"},
      {"letters of any script", "жπ", "[жπ]"},
      {"greek commands", "\\alpha\\Omega\\pi", "[αΩπ]"},
      {"escaped characters", "\\{\\}\\[\\]\\^\\&\\_", "[{}[]^&_]"},
      {"parentheses are characters", "(a+b)*c", "[(a+b)*c]"},
      {"left right is a bracket", "\\left( a \\right)", "[br[a]]"},
      {"square brackets are a bracket", "[a+1]", "[br[a+1]]"},
      {"nested brackets", "\\left[[x]\\right.", "[br[br[x]]]"},
      {"power of a group", "x^{n+1}", "[xpow[n+1]]"},
      {"power takes a whole number", "x^12", "[xpow[12]]"},
      {"power takes one letter", "x^ab", "[xpow[a]b]"},
      {"power takes a command", "e^\\pi", "[epow[π]]"},
      {"power of a bracket", "(x)^{-1}", "[(x)pow[-1]]"},
      {"square root", "\\sqrt{x+1}", "[sqrt[x+1]]"},
      {"indexed root", "\\sqrt[3]{x}", "[root[3][x]]"},
      {"empty fraction", "\\frac{}{}", "[frac[][]]"},
      {"function letters", "f(x)+g(2x)+h(t)", "[fnf[x]+fng[2x]+fnh[t]]"},
      {"argument keeps inner parens", "f((a)(b))", "[fnf[(a)(b)]]"},
      {"other letters are not functions", "a(b)", "[a(b)]"},
      {"space breaks an application", "f (x)", "[f(x)]"},
      {"one prime", "f'(x)", "[fnf[′][x]]"},
      {"two primes on any letter", "y''(x)", "[fny[′′][x]]"},
      {"prime without argument", "f'", "[f']"},
      {"fn command", "\\fn φ(t)", "[fnφ[t]]"},
      {"fn command with primes", "\\fn\\varphi'(t)", "[fnφ[′][t]]"},
      {"single line", "\\line{12}", "[single[12]]"},
      {"system", "\\cases{x=1 \\\\ y=2}", "[lines{[x=1][y=2]}]"},
      {"system environment, trailing break",
       "\\begin{cases} x&=1 \\\\ y=2 \\\\ \\end{cases}", "[lines{[x=1][y=2]}]"},
      {"empty system", "\\cases{}", "[lines{}]"},
      {"matrix", "\\matrix{1 & 2 \\\\ 3 & 4}", "[grid2x2{[1][2][3][4]}]"},
      {"matrix with empty and missing cells",
       "\\begin{matrix} a & & b \\\\ c \\end{matrix}",
       "[grid2x3{[a]-[b][c]--}]"},
      {"digit groups", "\\groups{1,2}+3", "[1²,²2²+3]"},
      {"grouping braces vanish", "{a}{}b", "[ab]"},
      {"spacing commands vanish", "a\\,b\\;c\\quad d", "[abcd]"},
      {"empty formula", "", "[]"},
  };
  for (const BuildCase& c : cases) {
    host::Formula formula;
    ParseError error;
    host::Formula::Node root = Parse(c.formula, formula, &error);
    ASSERT_NE(root, nullptr)
        << c.name << ": column " << error.column << ": " << error.message;
    EXPECT_EQ(Dump(root), c.records) << c.name;
  }
}

TEST(NotationTest, StyleOptionReachesEveryCharacter) {
  host::Formula formula;
  ParseError error;
  ParseOptions options;
  options.style = 2;
  host::Formula::Node root =
      Parse("1,2+\\frac{3}{4}", formula, &error, options);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Dump(root), "[1²,²2²+²frac[3²][4²]]");
}

struct ErrorCase {
  const char* name;
  const char* formula;
  int column;
  const char* message;  // a part of the message
};

TEST(NotationTest, RefusesWithTheColumn) {
  const ErrorCase cases[] = {
      {"extra closing brace", "2\\frac{3}}{4}", 10,
       "\\frac needs {denominator}"},
      {"brace closes nothing", "a}", 2, "closes nothing"},
      {"unclosed group", "x^{2", 2, "never closed"},
      {"unclosed argument", "1+f(x", 3, "\"f(\" is never closed"},
      {"mismatched closer", "[a}", 3, "expected \"]\" to close \"[\""},
      {"right without left", "a\\right)", 2, "closes nothing"},
      {"end of another environment", "\\begin{cases}x\\end{matrix}", 15,
       "\\end{cases}"},
      {"unknown environment", "\\begin{align}x", 1, "{cases} or {matrix}"},
      {"unknown command", "1+\\foo", 3, "unknown command \\foo"},
      {"backslash at the end", "x\\", 2, "at the end"},
      {"power without exponent", "x^", 2, "needs an exponent"},
      {"power before a closer", "{x^}", 4, "needs an exponent"},
      {"frac without braces", "\\frac12", 6, "\\frac needs"},
      {"sqrt index without radicand", "\\sqrt[3]x", 9, "needs {radicand}"},
      {"line break outside a system", "a\\\\b", 2, "separates the lines"},
      {"ampersand outside a matrix", "a&b", 2, "cells of \\matrix"},
      {"fn without argument", "\\fn f x", 6, "(argument)"},
      {"left without bracket", "\\left x", 7, "needs a bracket"},
      {"control character", "a\x01", 2, "control character U+0001"},
      {"beyond the BMP", "x\xF0\x9D\x91\xA5", 2, "beyond U+FFFF"},
      {"invalid UTF-8", "ab\xC3(", 3, "not valid UTF-8"},
      {"overlong UTF-8", "\xC0\xAF", 1, "not valid UTF-8"},
  };
  for (const ErrorCase& c : cases) {
    host::Formula formula;
    ParseError error;
    EXPECT_EQ(Parse(c.formula, formula, &error), nullptr) << c.name;
    EXPECT_EQ(error.column, c.column) << c.name << ": " << error.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos)
        << c.name << ": " << error.message;
  }
}

TEST(NotationTest, NestingIsLimitedWithoutRecursion) {
  auto nested = [](int depth, const std::string& open,
                   const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "x";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  for (const auto& [open, close] :
       {std::pair<std::string, std::string>{"\\sqrt{", "}"},
        {"[", "]"},
        {"x^{", "}"},
        {"f(", ")"},
        {"{", "}"}}) {
    host::Formula formula;
    ParseError error;
    EXPECT_NE(Parse(nested(kMaxDepth, open, close), formula, &error), nullptr)
        << open << ": " << error.message;
    host::Formula deeper;
    EXPECT_EQ(Parse(nested(kMaxDepth + 1, open, close), deeper, &error),
              nullptr)
        << open;
    EXPECT_NE(error.message.find("nested deeper than 1000"), std::string::npos)
        << open << ": " << error.message;
    // The caret stands within the opening that is one too many.
    int opener = static_cast<int>(open.size());
    EXPECT_GT(error.column, kMaxDepth * opener) << open;
    EXPECT_LE(error.column, (kMaxDepth + 1) * opener) << open;
  }
  // Far deeper input is refused as quickly, with the parser's heap stack.
  host::Formula formula;
  ParseError error;
  EXPECT_EQ(Parse(std::string(1000000, '['), formula, &error), nullptr);
  EXPECT_EQ(error.column, kMaxDepth + 1);
}

}  // namespace
}  // namespace dutch::speak
