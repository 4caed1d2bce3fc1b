// The formula notation of speak: the records it builds, and its errors.
#include "tools/speak/notation/notation.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "host/formula.h"
#include "model/host_records.h"
#include "tests/tools/notation/notation_cases.h"
#include "tools/speak/messages/messages.h"
#include "tools/speak/notation/picture.h"

namespace dutch::speak {
namespace {

TEST(NotationTest, BuildsTheHostRecords) {
  for (const BuildCase& c : kNotationCases) {
    host::Formula formula;
    ParseError error;
    host::Formula::Node root = Parse(c.formula, formula, &error);
    ASSERT_NE(root, nullptr)
        << c.name << ": column " << error.column << ": " << error.message;
    EXPECT_EQ(Picture(root), c.records) << c.name;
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
  EXPECT_EQ(Picture(root), "[1²,²2²+²frac[3²][4²]]");
}

// The sign commands a teacher types, from the public table of LaTeX sign
// commands, read as the signs they name, as the MathML reader reads the
// same sign (\mid as |, \leqslant as ≤, \cdot as *).
TEST(NotationTest, ReadsTheSignCommandsOfSchoolMathematics) {
  const BuildCase cases[] = {
      {"sets", "x\\in A\\cup B\\cap C\\subset D\\notin\\emptyset",
       "[x∈A∪B∩C⊂D∉∅]"},
      {"number sets", "\\mathbb{R}\\mathbb{N}\\mathbb Z\\mathbb{Q}\\mathbb{C}",
       "[ℝℕℤℚℂ]"},
      {"other double-struck letter", "\\mathbb{A}", "[A]"},
      {"plus-minus and the like", "\\pm\\mp\\approx\\infty\\sim\\cong",
       "[±∓≈∞∼≅]"},
      {"arrows", "\\to\\Rightarrow\\Leftrightarrow", "[→⇒⇔]"},
      {"dots", "\\ldots\\cdots", "[…⋯]"},
      {"geometry", "\\angle\\perp\\parallel\\triangle", "[∠⊥∥△]"},
      {"large operators", "\\sum\\int", "[∑∫]"},
      {"signs as MathML reads them", "a\\mid b\\leqslant c\\cdot d\\setminus e",
       "[a|b≤c*d∖e]"},
      {"name written as a word", "\\lim\\max", "[limmax]"},
      {"relations of old", "a\\le b\\neq c\\geq d", "[a≤b≠c≥d]"},
  };
  for (const BuildCase& c : cases) {
    host::Formula formula;
    ParseError error;
    host::Formula::Node root = Parse(c.formula, formula, &error);
    ASSERT_NE(root, nullptr) << c.name << ": " << error.message;
    EXPECT_EQ(Picture(root), c.records) << c.name;
  }
  EXPECT_EQ(SignCommandCharacter("in"), U'\u2208');
  EXPECT_EQ(SignCommandCharacter("times"), U'\u00D7');
  EXPECT_EQ(SignCommandCharacter("foo"), U'\0');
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
      {"double-struck of no letter", "\\mathbb{12}", 1, "needs a letter"},
      {"backslash at the end", "x\\", 2, "at the end"},
      {"power without exponent", "x^", 2, "needs an exponent"},
      {"power before a closer", "{x^}", 4, "needs an exponent"},
      {"frac without braces", "\\frac12", 6, "\\frac needs"},
      {"sqrt index without radicand", "\\sqrt[3]x", 9, "needs {radicand}"},
      {"line break outside a system", "a\\\\b", 2, "separates the lines"},
      {"ampersand outside a matrix", "a&b", 2, "cells of \\matrix"},
      {"fn without argument", "\\fn f x", 6, "(argument)"},
      {"operator name without braces", "\\operatorname x", 15,
       "\\operatorname needs {...}"},
      {"left without bracket", "\\left x", 7, "needs a bracket"},
      {"control character", "a\x01", 2, "control character U+0001"},
      {"beyond the BMP", "x\xF0\x9D\x91\xA5", 2, "beyond U+FFFF"},
      {"invalid UTF-8", "ab\xC3(", 3, "not valid UTF-8"},
      {"overlong UTF-8", "\xC0\xAF", 1, "not valid UTF-8"},
      {"subscript without one", "x_", 2, "needs a subscript"},
      {"unclosed subscript", "x_{1", 2, "\"_{\" is never closed"},
      {"named function power without one", "\\sin^", 5, "needs an exponent"},
      {"named function argument unclosed", "\\cos(x", 1,
       "\"\\cos(\" is never closed"},
      {"radical without radicand", "1+√", 3, "needs a radicand"},
      {"a longer command is no degree", "5^\\circle", 3, "takes {...}"},
      {"unclosed degree group", "5^{\\circ", 2, "never closed"},
      {"fence left open", "\\left| x", 1, "\"\\left\" is never closed"},
      {"fence closed by a brace", "\\left| x}", 9, "expected \"\\right\""},
  };
  for (const ErrorCase& c : cases) {
    host::Formula formula;
    ParseError error;
    EXPECT_EQ(Parse(c.formula, formula, &error), nullptr) << c.name;
    EXPECT_EQ(error.column, c.column) << c.name << ": " << error.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos)
        << c.name << ": " << error.message;
    // Every error is a message of the table, English the same text.
    EXPECT_NE(FindMessage(error.text.key), nullptr) << c.name;
    EXPECT_EQ(Render(error.text, Language::kEnglish), error.message);
  }
}

// What a Dutch teacher reads: the fault and how to mend it.
TEST(NotationTest, DutchErrorsNameTheFix) {
  const ErrorCase cases[] = {
      {"misspelt letter", "1+\\alpah", 3,
       "\\alpah is geen bekend commando — bedoelt u \\alpha (α)?"},
      {"a word for a command", "\\wortel{2}", 1,
       "\\wortel is geen bekend commando — bedoelt u \\sqrt?"},
      {"nothing like it", "\\foo", 1, "\\foo is geen bekend commando"},
      {"square bracket without opener", "x ∈ 0, 3]", 9,
       "\"]\" sluit niets af — zet er eerder \"[\" voor, of \"⟨\" of \"(\" "
       "voor een interval dat links open is"},
      {"brace without opener", "a}", 2,
       "\"}\" sluit niets af — zet er eerder \"{\" voor"},
      {"end without begin", "\\end{cases}", 1,
       "\"\\end{cases}\" sluit niets af — zet er eerder \"\\begin{cases}\" "
       "voor"},
      {"round bracket closed by a square one, no separator", "(x+1]", 5,
       "\"]\" sluit niets af — een interval heeft een komma of puntkomma "
       "tussen zijn grenzen: (a, b]"},
      {"interval left open", "[a, b", 1,
       "\"[\" wordt nergens gesloten (verwacht \"]\")"},
      {"mismatched", "[a}", 3,
       "\"[\" uit kolom 1 moet eerst gesloten worden met \"]\", maar hier "
       "staat \"}\""},
  };
  for (const ErrorCase& c : cases) {
    host::Formula formula;
    ParseError error;
    EXPECT_EQ(Parse(c.formula, formula, &error), nullptr) << c.name;
    EXPECT_EQ(error.column, c.column) << c.name;
    std::string dutch = Render(error.text, Language::kDutch);
    EXPECT_EQ(dutch.find(c.message), 0u) << c.name << ": " << dutch;
  }
}

TEST(NotationTest, SuggestsTheCommandMeant) {
  const std::vector<KnownCommand> known = KnownCommands();
  const std::pair<const char*, const char*> cases[] = {
      {"alpah", "\\alpha (α)"},  // two letters swapped
      {"fracc", "\\frac"},       // one too many
      {"sqr", "\\sqrt"},         // one missing
      {"Sin", "\\sin"},          // letter case
      {"SQRT", "\\sqrt"},
      {"breuk", "\\frac"},     // the Dutch word
      {"mathrn", "\\mathrm"},  // a look command
      {"foo", ""},
      {"x", ""},  // one letter is no slip of "xi"
      {"alphabetagammadelta", ""},
  };
  for (const auto& [typed, meant] : cases) {
    EXPECT_EQ(SuggestCommand(typed, known), meant) << typed;
  }
  // A word for a command is suggested only when the notation has it, and
  // then no other command is guessed in its place.
  const std::vector<KnownCommand> with_in = {{"in", "\\in (∈)"},
                                             {"leq", "\\leq (≤)"}};
  EXPECT_EQ(SuggestCommand("elem", with_in), "\\in (∈)");
  EXPECT_EQ(SuggestCommand("elem", {{"leq", "\\leq (≤)"}}), "");
  EXPECT_EQ(SuggestCommand(std::string(1000, 'a'), known), "");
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
