// Writing MathML: the elements each record becomes, and the places a page
// can use to show which part each text of the reading belongs to.
#include "tools/speak/mathml/to_mathml.h"

#include <string>

#include "gtest/gtest.h"
#include "host/formula.h"
#include "host/module.h"
#include "tools/speak/notation/notation.h"

namespace dutch::speak {
namespace {

std::string Written(const char* notation, bool places = false) {
  host::Formula formula;
  ParseError error;
  host::Formula::Node root = Parse(notation, formula, &error);
  EXPECT_NE(root, nullptr) << notation << ": " << error.message;
  if (root == nullptr) return "";
  if (places) host::SharedModule().OrderFormula(root);
  MathmlWriteOptions options;
  options.places = places;
  std::string mathml = ToMathml(formula, root, options);
  const std::string open =
      "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">";
  EXPECT_EQ(mathml.substr(0, open.size()), open);
  EXPECT_EQ(mathml.substr(mathml.size() - 7), "</math>");
  return mathml.substr(open.size(), mathml.size() - open.size() - 7);
}

TEST(ToMathmlTest, WritesEachRecordAsDocumentsDo) {
  EXPECT_EQ(Written("2\\frac{3}{4}-x^2"),
            "<mn>2</mn><mfrac><mn>3</mn><mn>4</mn></mfrac><mo>−</mo>"
            "<msup><mi>x</mi><mn>2</mn></msup>");
  EXPECT_EQ(Written("3,5*(a)"),
            "<mn>3,5</mn><mo>⋅</mo><mo stretchy=\"false\">(</mo><mi>a</mi>"
            "<mo stretchy=\"false\">)</mo>");
  EXPECT_EQ(Written("f (x)"),
            "<mi>f</mi><mo>&#x2062;</mo><mo stretchy=\"false\">(</mo>"
            "<mi>x</mi><mo stretchy=\"false\">)</mo>");
  EXPECT_EQ(Written("f'(x)"),
            "<mrow><msup><mi>f</mi><mo>′</mo></msup><mo>&#x2061;</mo>"
            "<mrow><mo>(</mo><mi>x</mi><mo>)</mo></mrow></mrow>");
  EXPECT_EQ(Written("\\log_2(8)<\\text{×}"),
            "<mrow><msub><mi>log</mi><mn>2</mn></msub><mo>&#x2061;</mo>"
            "<mrow><mo>(</mo><mn>8</mn><mo>)</mo></mrow></mrow><mo>&lt;</mo>"
            "<mtext>×</mtext>");
  EXPECT_EQ(Written("\\cases{x=1}\\matrix{1&\\\\&2}"),
            "<mrow><mo>{</mo><mtable columnalign=\"left\"><mtr><mtd><mi>x</mi>"
            "<mo>=</mo><mn>1</mn></mtd></mtr></mtable></mrow><mtable><mtr>"
            "<mtd><mn>1</mn></mtd><mtd/></mtr><mtr><mtd/><mtd><mn>2</mn>"
            "</mtd></mtr></mtable>");
  EXPECT_EQ(Written("\\groups{12}"), "<mn data-number-style=\"2\">12</mn>");
}

// What the reader would take for something else is written so that it
// reads back as it stands, and nothing is written that XML forbids.
TEST(ToMathmlTest, WritesWhatReadsBackAsItStands) {
  // A power after a power on an empty base: flat, however long the chain.
  EXPECT_EQ(Written("2^2^3"),
            "<msup><mn>2</mn><mn>2</mn></msup><msup><mrow/><mn>3</mn></msup>");
  // A comma after digits that is no decimal comma, a ring as an exponent,
  // a large operator with a power: none of them a separator, a degree or
  // limits.
  EXPECT_EQ(Written("1,2,3"), "<mn>1,2</mn><mtext>,</mtext><mn>3</mn>");
  EXPECT_EQ(Written("2^∘"), "<msup><mn>2</mn><mtext>∘</mtext></msup>");
  EXPECT_EQ(Written("∑^2"), "<msup><mtext>∑</mtext><mn>2</mn></msup>");
  // An exponent of prime marks only stays a power, and a hyphen stays
  // itself, where an <mo> would read as primes and as a minus.
  EXPECT_EQ(Written("f^{'}"), "<msup><mi>f</mi><mtext>'</mtext></msup>");
  EXPECT_EQ(Written("x^{′′}"),
            "<msup><mi>x</mi><mrow><mtext>′</mtext><mtext>′</mtext></mrow>"
            "</msup>");
  EXPECT_EQ(Written("a‐b"), "<mi>a</mi><mtext>‐</mtext><mi>b</mi>");
  // A table of one row between empty fences, so that it stays a table.
  EXPECT_EQ(Written("\\matrix{x}"),
            "<mrow><mo fence=\"true\"></mo><mtable><mtr><mtd><mi>x</mi></mtd>"
            "</mtr></mtable><mo fence=\"true\"></mo></mrow>");
  EXPECT_EQ(Written("a\uFFFEb\uFFFF"),
            "<mi>a</mi><merror><mtext>U+FFFE</mtext></merror><mi>b</mi>"
            "<merror><mtext>U+FFFF</mtext></merror>");
}

TEST(ToMathmlTest, PlacesMatchTheReading) {
  // 1: the digit 2; 2: the fraction (2.1 its numerator line, which holds
  // the numeric fraction's text, 2.2 its denominator line); 3: the bracket, its
  // texts "3 open" and "3 close", its line 3.2; 4: the power, its exponent
  // line 4.1.
  EXPECT_EQ(Written("2\\frac{3}{4}[x]^2", true),
            "<mn data-place=\"1\">2</mn><mfrac data-place=\"2\">"
            "<mrow data-place=\"2.1\"><mn data-place=\"2.1.1\">3</mn></mrow>"
            "<mrow data-place=\"2.2\"><mn data-place=\"2.2.1\">4</mn></mrow>"
            "</mfrac><msup><mrow data-place=\"3\"><mo data-place=\"3 open\">("
            "</mo><mi data-place=\"3.2.1\">x</mi><mo data-place=\"3 close\">)"
            "</mo></mrow><mrow data-place=\"4\"><mn data-place=\"4.1.1\">2"
            "</mn></mrow></msup>");
}

}  // namespace
}  // namespace dutch::speak
