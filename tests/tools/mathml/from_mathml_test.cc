// MathML to host records: one case per row of MATHML.md, the refusals with
// their line and column, the limits, the splitting of a stream, and the
// round trip notation -> MathML -> records over the notation's formulas.
#include "tools/speak/mathml/from_mathml.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "host/formula.h"
#include "tests/tools/notation/notation_cases.h"
#include "tools/speak/mathml/lenient.h"
#include "tools/speak/mathml/to_mathml.h"
#include "tools/speak/messages/messages.h"
#include "tools/speak/notation/notation.h"
#include "tools/speak/notation/picture.h"

namespace dutch::speak {
namespace {

struct Case {
  const char* name;
  const char* mathml;  // the content of one <math> element
  const char* records;
};

std::string Math(const std::string& body) {
  return "<math>" + body + "</math>";
}

// Each case's MathML, in a <math> element, builds its records.
template <std::size_t N>
void ExpectRecords(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    host::Formula formula;
    MathmlError error;
    host::Formula::Node root = FromMathml(Math(c.mathml), formula, &error);
    ASSERT_NE(root, nullptr) << c.name << ": " << error.line << ":"
                             << error.column << ": " << error.message;
    EXPECT_EQ(Picture(root), c.records) << c.name;
  }
}

TEST(FromMathmlTest, ConvertsEveryElementAsTheTableSays) {
  const Case cases[] = {
      // Tokens.
      {"mn digits", "<mn>123</mn>", "[123]"},
      {"mn decimal point", "<mn>3.14</mn>", "[3,14]"},
      {"mn decimal comma", "<mn>2,5</mn>", "[2,5]"},
      {"mn group separators dropped", "<mn>1,000,000</mn>", "[1000000]"},
      {"mn groups and decimal", "<mn>1,234.5</mn>", "[1234,5]"},
      {"mn Dutch groups and decimal", "<mn>1.234,5</mn>", "[1234,5]"},
      {"mn thin spaces dropped", "<mn>1&#x2009;000&thinsp;000</mn>",
       "[1000000]"},
      {"mi letter", "<mi>x</mi>", "[x]"},
      {"mi multi-letter name as its letters", "<mi>max</mi>", "[max]"},
      {"mi mathematical italic", "<mi>&#x1D465;</mi>", "[x]"},
      {"mi Greek", "<mi>&pi;</mi>", "[π]"},
      {"mo minus signs", "<mo>&minus;</mo><mo>&#x2013;</mo><mo>-</mo>",
       "[---]"},
      {"mo times signs", "<mo>&times;</mo><mo>&sdot;</mo><mo>&middot;</mo>",
       "[***]"},
      {"mo division sign", "<mo>&divide;</mo>", "[:]"},
      {"mo relations", "<mo>&le;</mo><mo>&ge;</mo><mo>&ne;</mo><mo>=</mo>",
       "[≤≥≠=]"},
      {"mo invisible operators vanish",
       "<mn>2</mn><mo>&InvisibleTimes;</mo><mi>x</mi><mo>&#x2063;</mo>"
       "<mo>&#x2064;</mo>",
       "[2x]"},
      {"mtext characters, spaces dropped", "<mtext>als x</mtext>", "[alsx]"},
      {"ms characters", "<ms>ab</ms>", "[ab]"},
      {"mspace nothing", "<mi>a</mi><mspace width=\"1em\"/><mi>b</mi>", "[ab]"},
      {"alignment marks vanish",
       "<maligngroup/><mi>x</mi><mi>a<malignmark/>b</mi>", "[xab]"},
      {"mglyph alt text", "<mglyph src=\"x.png\" alt=\"q\"/>", "[q]"},
      // Layout.
      {"mrow spliced", "<mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow>", "[a+b]"},
      {"mstyle spliced", "<mstyle displaystyle=\"true\"><mi>a</mi></mstyle>",
       "[a]"},
      {"mpadded single line", "<mpadded><mn>12</mn></mpadded>", "[single[12]]"},
      {"mphantom silent", "<mi>a</mi><mphantom><mi>b</mi></mphantom>", "[a]"},
      {"semantics first child",
       "<semantics><mi>a</mi><annotation encoding=\"TeX\">a</annotation>"
       "</semantics>",
       "[a]"},
      {"maction selection",
       "<maction selection=\"2\"><mi>a</mi><mi>b</mi>"
       "</maction>",
       "[b]"},
      {"loose parentheses stay characters",
       "<mo>(</mo><mi>a</mi><mo>)</mo><mo>(</mo><mi>b</mi><mo>)</mo>",
       "[(a)(b)]"},
      {"bracket row",
       "<mrow><mo>(</mo><mi>a</mi><mo>+</mo><mn>1</mn>"
       "<mo>)</mo></mrow>",
       "[br[a+1]]"},
      {"typed parentheses in a row",
       "<mrow><mo stretchy=\"false\">(</mo><mi>a</mi>"
       "<mo stretchy=\"false\">)</mo></mrow>",
       "[(a)]"},
      {"row of two groups is no bracket",
       "<mrow><mo>(</mo><mi>a</mi><mo>)</mo><mo>(</mo><mi>b</mi><mo>)</mo>"
       "</mrow>",
       "[(a)(b)]"},
      {"fences in rows of their own",
       "<mrow><mrow><mo>(</mo></mrow><mfrac linethickness=\"0\"><mi>n</mi>"
       "<mi>k</mi></mfrac><mrow><mo>)</mo></mrow></mrow>",
       "[br[pair[n][k]]]"},
      {"bars stay characters", "<mrow><mo>|</mo><mi>x</mi><mo>|</mo></mrow>",
       "[|x|]"},
      {"half-open interval",
       "<mrow><mo>[</mo><mn>0</mn><mo>,</mo><mn>1</mn>"
       "<mo>)</mo></mrow>",
       "[[0single[,]1)]"},
      {"mfenced default", "<mfenced><mi>a</mi><mi>b</mi></mfenced>",
       "[br[a,b]]"},
      {"mfenced without fences",
       "<mfenced open=\"\" close=\"\" "
       "separators=\"\"><mi>a</mi><mi>b</mi>"
       "</mfenced>",
       "[ab]"},
      {"mfenced brace and table is a system",
       "<mfenced open=\"{\" close=\"\"><mtable><mtr><mtd><mi>x</mi></mtd>"
       "</mtr></mtable></mfenced>",
       "[lines{[x]}]"},
      // Scripts and schemata.
      {"mfrac", "<mfrac><mn>1</mn><mn>2</mn></mfrac>", "[frac[1][2]]"},
      {"mixed number", "<mn>2</mn><mfrac><mn>3</mn><mn>4</mn></mfrac>",
       "[2frac[3][4]]"},
      {"mfrac without a line is two lines",
       "<mfrac linethickness=\"0\"><mi>n</mi><mi>k</mi></mfrac>",
       "[pair[n][k]]"},
      {"msqrt", "<msqrt><mi>x</mi><mo>+</mo><mn>1</mn></msqrt>", "[sqrt[x+1]]"},
      {"mroot", "<mroot><mi>x</mi><mn>3</mn></mroot>", "[root[3][x]]"},
      {"msup after its base", "<msup><mi>x</mi><mn>2</mn></msup>", "[xpow[2]]"},
      {"msup of a bracket group",
       "<msup><mrow><mo>(</mo><mi>a</mi><mo>)</mo></mrow><mn>2</mn></msup>",
       "[br[a]pow[2]]"},
      {"msup of a plain group",
       "<msup><mrow><mn>2</mn><mi>x</mi></mrow><mn>3</mn></msup>",
       "[2xpow[3]]"},
      {"msup of primes", "<msup><mi>x</mi><mo>&prime;</mo></msup>", "[x′]"},
      {"msub", "<msub><mi>x</mi><mn>1</mn></msub>", "[xtwo[1][]]"},
      {"msubsup", "<msubsup><mi>x</mi><mi>i</mi><mn>2</mn></msubsup>",
       "[xtwo[i][]pow[2]]"},
      {"munder", "<munder><mi>lim</mi><mi>n</mi></munder>", "[limtwo[n][]]"},
      {"mover", "<mover><mi>x</mi><mo>&#xAF;</mo></mover>", "[xtwo[][¯]]"},
      {"munderover",
       "<munderover><mo>&sum;</mo><mi>i</mi><mi>n</mi></munderover>",
       "[∑two[i][n]]"},
      {"mmultiscripts",
       "<mmultiscripts><mi>C</mi><mi>k</mi><none/><mprescripts/><mi>n</mi>"
       "<none/></mmultiscripts>",
       "[two[n][]Ctwo[k][]]"},
      {"menclose is decoration",
       "<menclose notation=\"box\"><mi>x</mi></menclose><mo>+</mo>"
       "<menclose notation=\"updiagonalstrike\"><mn>1</mn></menclose>",
       "[x+1]"},
      {"menclose radical",
       "<menclose notation=\"radical\"><mi>x</mi>"
       "</menclose>",
       "[sqrt[x]]"},
      {"mtable grid",
       "<mtable><mtr><mtd><mn>1</mn></mtd><mtd/></mtr><mtr><mtd><mn>3</mn>"
       "</mtd></mtr></mtable>",
       "[grid2x2{[1]-[3]-}]"},
      {"matrix in brackets",
       "<mrow><mo>(</mo><mtable><mtr><mtd><mi>a</mi></mtd></mtr></mtable>"
       "<mo>)</mo></mrow>",
       "[br[grid1x1{[a]}]]"},
      {"mlabeledtr without its label",
       "<mtable><mlabeledtr><mtd><mtext>1</mtext></mtd><mtd><mi>x</mi></mtd>"
       "</mlabeledtr></mtable>",
       "[x]"},
      {"system of two columns joins its cells",
       "<mrow><mo>{</mo><mtable><mtr><mtd><mi>x</mi></mtd><mtd><mo>=</mo>"
       "<mn>1</mn></mtd></mtr><mtr><mtd><mi>y</mi></mtd><mtd><mo>=</mo>"
       "<mn>2</mn></mtd></mtr></mtable><mo fence=\"true\"></mo></mrow>",
       "[lines{[x=1][y=2]}]"},
      // Functions.
      {"f directly before parentheses",
       "<mi>f</mi><mo stretchy=\"false\">(</mo><mi>x</mi>"
       "<mo stretchy=\"false\">)</mo>",
       "[fnf[x]]"},
      {"function application on any letter",
       "<mi>p</mi><mo>&ApplyFunction;</mo><mrow><mo>(</mo><mi>t</mi>"
       "<mo>)</mo></mrow>",
       "[fnp[t]]"},
      {"other letter before parentheses",
       "<mi>a</mi><mo>(</mo><mi>b</mi><mo>)</mo>", "[a(b)]"},
      {"invisible times breaks an application",
       "<mi>f</mi><mo>&it;</mo><mo>(</mo><mi>x</mi><mo>)</mo>", "[f(x)]"},
      {"power on the closing parenthesis",
       "<mi>f</mi><mo>(</mo><mi>x</mi><msup><mo>)</mo><mn>2</mn></msup>",
       "[fnf[x]pow[2]]"},
      {"primed function",
       "<msup><mi>f</mi><mo>&prime;</mo></msup><mo>(</mo><mi>x</mi><mo>)</mo>",
       "[fnf[′][x]]"},
      {"double prime typed as one mark",
       "<msup><mi>y</mi><mo>&Prime;</mo></msup><mo>(</mo><mi>x</mi><mo>)</mo>",
       "[fny[′′][x]]"},
      {"named function",
       "<mi>sin</mi><mo>&af;</mo><mrow><mo>(</mo><mi>x</mi><mo>)</mo></mrow>",
       "[fn30pow[][x]]"},
      {"named function without parentheses",
       "<mi>cos</mi><mo>&af;</mo><mn>2</mn><mi>x</mi><mo>+</mo><mn>1</mn>",
       "[fn31pow[][2x]+1]"},
      {"named function with a power",
       "<msup><mi>tan</mi><mn>2</mn></msup><mo>&af;</mo><mi>x</mi>",
       "[fn34pow[2][x]]"},
      {"logarithm", "<mi>log</mi><mo>(</mo><mn>100</mn><mo>)</mo>",
       "[fn28pow[]br[100]]"},
      {"natural logarithm", "<mi>ln</mi><mi>x</mi>", "[fn29pow[]br[x]]"},
      {"logarithm with a base",
       "<msub><mi>log</mi><mn>2</mn></msub><mo>&af;</mo><mn>8</mn>",
       "[fn27pow[][2]br[8]]"},
      {"logarithm with base and power",
       "<msubsup><mi>log</mi><mi>b</mi><mn>2</mn></msubsup><mi>x</mi>",
       "[fn27pow[2][b]br[x]]"},
      {"named function at the end", "<mi>sin</mi>", "[fn30pow[][]]"},
      {"digit groups attribute",
       "<mn data-number-style=\"2\">1</mn><mo data-number-style=\"2\">,</mo>"
       "<mn>2</mn>",
       "[1²,²2]"},
  };
  ExpectRecords(cases);
}

// The canonical form: what MathJax, KaTeX and Temml write differently for
// one formula builds the records of that formula.
TEST(FromMathmlTest, UndoesConverterHabits) {
  const Case cases[] = {
      {"tokens trimmed", "<mi> sin </mi><mi> x </mi>", "[fn30pow[][x]]"},
      {"Temml's function and typed parentheses in rows",
       "<mrow><mi>f</mi><mrow><mo fence=\"true\" stretchy=\"false\">(</mo>"
       "<mi>x</mi><mo fence=\"true\" stretchy=\"false\">)</mo></mrow></mrow>",
       "[fnf[x]]"},
      {"Temml's wrapped function name",
       "<mrow><mrow><mi>sin</mi><mo>&#x2061;</mo></mrow><mrow>"
       "<mo stretchy=\"false\">(</mo><mi>x</mi><mo stretchy=\"false\">)</mo>"
       "</mrow></mrow>",
       "[fn30pow[][x]]"},
      {"KaTeX's power on a wrapped name",
       "<msup><mrow><mi>sin</mi><mo>&#x2061;</mo></mrow><mn>2</mn></msup>"
       "<mi>x</mi>",
       "[fn30pow[2][x]]"},
      {"KaTeX's base on a wrapped logarithm",
       "<msub><mrow><mi>log</mi><mo>&#x2061;</mo></mrow><mn>2</mn></msub>"
       "<mo stretchy=\"false\">(</mo><mn>8</mn><mo stretchy=\"false\">)</mo>",
       "[fn27pow[][2]br[8]]"},
      {"prime marks in a row",
       "<msup><mi>f</mi><mrow><mo>&#x2032;</mo><mo>&#x2032;</mo></mrow></msup>"
       "<mo stretchy=\"false\">(</mo><mi>x</mi><mo stretchy=\"false\">)</mo>",
       "[fnf[′′][x]]"},
      {"prime as a wrapped identifier",
       "<msup><mi>f</mi><mrow><mi>&#x2032;</mi></mrow></msup>"
       "<mo stretchy=\"false\">(</mo><mi>x</mi><mo stretchy=\"false\">)</mo>",
       "[fnf[′][x]]"},
      {"degree ring after a number",
       "<msup><mn>45</mn><mo>&#x2218;</mo></msup>", "[45°]"},
      {"wrapped degree ring",
       "<msup><mn>90</mn><mrow><mo>&#x2218;</mo></mrow>"
       "</msup>",
       "[90°]"},
      {"degree ring after a bracket",
       "<mo>(</mo><mn>90</mn><mo>-</mo><mi>x</mi><msup><mo>)</mo>"
       "<mo>&#x2218;</mo></msup>",
       "[(90-x)°]"},
      {"ring after a letter stays a power",
       "<msup><mi>f</mi><mo>&#x2218;</mo></msup>", "[fpow[∘]]"},
      {"sum with scripts has limits",
       "<msubsup><mo>&#x2211;</mo><mrow><mi>i</mi><mo>=</mo><mn>1</mn></mrow>"
       "<mi>n</mi></msubsup><mi>i</mi>",
       "[∑two[i=1][n]i]"},
      {"integral with scripts has limits",
       "<msubsup><mo>&#x222B;</mo><mn>0</mn><mn>1</mn></msubsup><mi>x</mi>",
       "[∫two[0][1]x]"},
      {"power on a sum is its upper limit",
       "<msup><mo>&#x220F;</mo><mi>n</mi></msup>", "[∏two[][n]]"},
      {"lim with a subscript",
       "<msub><mi>lim</mi><mrow><mi>x</mi><mo>&#x2192;</mo><mn>0</mn></mrow>"
       "</msub>",
       "[limtwo[x→0][]]"},
      {"MathJax's decimal comma",
       "<mn>3</mn><mrow data-mjx-texclass=\"ORD\"><mo>,</mo></mrow><mn>5</mn>",
       "[3,5]"},
      {"separator comma between numbers",
       "<mn>12</mn><mo separator=\"true\">,</mo><mn>18</mn>",
       "[12single[,]18]"},
      {"separator comma after a number", "<mn>2</mn><mo>,</mo><mi>x</mi>",
       "[2single[,]x]"},
      {"comma after a letter", "<mi>x</mi><mo>,</mo><mn>2</mn>", "[x,2]"},
      {"Temml's list in one number", "<mn>1,2,3</mn>",
       "[1single[,]2single[,]3]"},
      {"Temml's list of groups that are no thousands", "<mn>10,200,30</mn>",
       "[10single[,]200single[,]30]"},
      {"thousands stay one number", "<mn>12,345,678</mn>", "[12345678]"},
      {"one comma in a number is the decimal comma", "<mn>0,10</mn>", "[0,10]"},
      {"KaTeX's numbered equation",
       "<mtable><mtr><mtd></mtd><mtd><mrow><mi>x</mi><mo>=</mo><mn>2</mn>"
       "</mrow></mtd><mtd></mtd><mtd><mtext>(1)</mtext></mtd></mtr></mtable>",
       "[x=2]"},
      {"aligned of one row",
       "<mtable><mtr><mtd><mn>2</mn><mi>x</mi></mtd><mtd><mi></mi><mo>=</mo>"
       "<mn>8</mn></mtd></mtr></mtable>",
       "[2x=8]"},
      {"one row of numbers stays a table",
       "<mtable><mtr><mtd><mn>1</mn></mtd><mtd><mn>2</mn></mtd></mtr></mtable>",
       "[grid1x2{[1][2]}]"},
      {"one-row matrix stays a table",
       "<mrow><mo>(</mo><mtable><mtr><mtd><mn>1</mn></mtd></mtr></mtable>"
       "<mo>)</mo></mrow>",
       "[br[grid1x1{[1]}]]"},
      {"Temml's overline is decoration",
       "<menclose notation=\"top\"><mrow><mi>A</mi><mi>B</mi></mrow>"
       "</menclose>",
       "[AB]"},
      {"overline accents as one character",
       "<mover><mi>x</mi><mo>&#x203E;</mo></mover><mover><mi>y</mi>"
       "<mo>&#x2015;</mo></mover>",
       "[xtwo[][¯]ytwo[][¯]]"},
      {"odd multiscripts read with <none/>",
       "<mmultiscripts><mi>x</mi><mi>i</mi><mprescripts/><mi>n</mi>"
       "</mmultiscripts>",
       "[two[n][]xtwo[i][]]"},
      {"bars that do not pair around one group",
       "<mrow><mo>|</mo><mi>x</mi><mo>|</mo><mo>=</mo><mo>|</mo><mi>y</mi>"
       "<mo>|</mo></mrow>",
       "[|x|=|y|]"},
      {"stretched square brackets stay characters",
       "<mrow><mo>[</mo><mi>a</mi><mo>]</mo></mrow>", "[[a]]"},
      {"angle brackets stay characters",
       "<mrow><mo>&#x27E8;</mo><mi>a</mi><mo>&#x27E9;</mo></mrow>", "[⟨a⟩]"},
      {"mfenced of other fences",
       "<mfenced open=\"[\" close=\")\"><mn>0</mn><mn>1</mn></mfenced>",
       "[[0single[,]1)]"},
      {"round bracket without its closing fence",
       "<mrow><mo>(</mo><mi>x</mi><mo fence=\"true\"></mo></mrow>", "[(x]"},
      {"number sets",
       "<mi mathvariant=\"double-struck\">R</mi><mi>&#x2124;</mi>", "[ℝℤ]"},
  };
  ExpectRecords(cases);
}

// What document tools write for one meaning, read as that meaning (the
// forms of pandoc, LaTeXML and LibreOffice among them), with the near
// forms that mean something else beside them.
TEST(FromMathmlTest, ReadsEachIdiomByItsMeaning) {
  const Case cases[] = {
      // A function name in any token.
      {"function name in mo", "<mo>cos</mo><mi>x</mi>", "[fn31pow[][x]]"},
      {"function name in mo with a power",
       "<msup><mo lspace=\"0em\" rspace=\"0em\">sin</mo><mn>2</mn></msup>"
       "<mi>x</mi>",
       "[fn30pow[2][x]]"},
      {"other name in mo stays letters", "<mo>max</mo>", "[max]"},
      // f's parentheses, whatever their form.
      {"stretchy parentheses after f",
       "<mi>f</mi><mrow><mo stretchy=\"true\" form=\"prefix\">(</mo><mi>x</mi>"
       "<mo stretchy=\"true\" form=\"postfix\">)</mo></mrow>",
       "[fnf[x]]"},
      {"fence parentheses after f in nested rows",
       "<mrow><mi>f</mi><mrow><mrow><mo fence=\"true\" stretchy=\"true\">(</mo>"
       "<mrow><mi>x</mi></mrow><mo fence=\"true\" stretchy=\"true\">)</mo>"
       "</mrow><mo>=</mo><mn>3</mn></mrow></mrow>",
       "[fnf[x]=3]"},
      {"invisible times between f and its parentheses",
       "<mrow><mi>f</mi><mo>&#x2062;</mo><mrow><mo stretchy=\"false\">(</mo>"
       "<mi>x</mi><mo stretchy=\"false\">)</mo></mrow></mrow>",
       "[fnf[x]]"},
      {"invisible times after a primed letter",
       "<msup><mi>g</mi><mo>&#x2032;</mo></msup><mo>&#x2062;</mo><mrow>"
       "<mo stretchy=\"false\">(</mo><mi>x</mi><mo stretchy=\"false\">)</mo>"
       "</mrow>",
       "[fng[′][x]]"},
      {"prime as an identifier in the power",
       "<msup><mi>f</mi><mi>&#x2032;</mi></msup><mrow>"
       "<mo stretchy=\"true\">(</mo><mi>x</mi><mo stretchy=\"true\">)</mo>"
       "</mrow>",
       "[fnf[′][x]]"},
      {"double prime as an identifier after the letter",
       "<mi>f</mi><mi>&#x2033;</mi><mrow><mo>(</mo><mi>x</mi><mo>)</mo></mrow>",
       "[fnf[′′][x]]"},
      {"mfenced after f, as Word writes it",
       "<mi>f</mi><mfenced separators=\"|\"><mrow><mi>x</mi></mrow></mfenced>",
       "[fnf[x]]"},
      {"mfenced after a primed letter",
       "<msup><mi>f</mi><mo>&#x2032;</mo></msup><mfenced><mi>x</mi></mfenced>",
       "[fnf[′][x]]"},
      {"other letter keeps its bracket group",
       "<mi>a</mi><mrow><mo>(</mo><mi>b</mi><mo>)</mo></mrow>", "[abr[b]]"},
      {"other letter after invisible times",
       "<mi>a</mi><mo>&#x2062;</mo><mrow><mo>(</mo><mi>b</mi><mo>)</mo></mrow>",
       "[abr[b]]"},
      // Signs in mi, look-alikes.
      {"operators in mi",
       "<mn>4</mn><mi>&#x22C5;</mi><mn>6</mn><mi>&#x2212;</mi>"
       "<mn>1</mn><mi>&#xD7;</mi><mn>2</mn>",
       "[4*6-1*2]"},
      {"comma in mi after a number is a separator",
       "<mn>3</mn><mi>,</mi><mn>5</mn>", "[3single[,]5]"},
      {"bullet operator is a product", "<mn>3</mn><mo>&#x2219;</mo><mn>2</mn>",
       "[3*2]"},
      {"small element-of", "<mi>x</mi><mo>&#x220A;</mo><mi>A</mi>", "[x∈A]"},
      {"backslash operator is the set minus", "<mi>A</mi><mo>\\</mo><mi>B</mi>",
       "[A∖B]"},
      // Scripts on nothing.
      {"ring on nothing after a number",
       "<mn>60</mn><msup><mi></mi>"
       "<mo>&#x2218;</mo></msup>",
       "[60°]"},
      {"ring on nothing after a letter stays a power",
       "<mi>f</mi><msup><mrow/><mo>&#x2218;</mo></msup>", "[fpow[∘]]"},
      {"superscript on nothing before log is its base",
       "<msup><mrow></mrow><mn>2</mn></msup><mo>log</mo><mrow>"
       "<mo stretchy=\"true\">(</mo><mn>8</mn><mo stretchy=\"true\">)</mo>"
       "</mrow>",
       "[fn27pow[][2]br[8]]"},
      {"log with a prescript",
       "<mmultiscripts><mi>log</mi><mprescripts/><mrow/><mn>2</mn>"
       "</mmultiscripts><mo>&#x2061;</mo><mrow><mo stretchy=\"false\">(</mo>"
       "<mn>8</mn><mo stretchy=\"false\">)</mo></mrow>",
       "[fn27pow[][2]br[8]]"},
      {"placeholder base before log",
       "<msup><mi mathvariant=\"normal\">&#x2751;</mi><mn>2</mn></msup>"
       "<mi>log</mi><mi>x</mi>",
       "[fn27pow[][2]br[x]]"},
      {"superscript on nothing before a letter stays a power",
       "<msup><mrow/><mn>2</mn></msup><mi>x</mi>", "[pow[2]x]"},
      {"zero-width space as the empty base before log",
       "<msup><mi>&#x200B;</mi><mn>2</mn></msup><mi>log</mi><mi>x</mi>",
       "[fn27pow[][2]br[x]]"},
      {"empty scripts of multiscripts are none",
       "<mmultiscripts><mi>C</mi><mi>k</mi><mrow/><mprescripts/><mi>n</mi>"
       "<mrow/></mmultiscripts>",
       "[two[n][]Ctwo[k][]]"},
      {"invisible times inside a function's argument",
       "<mi>sin</mi><mo>&#x2061;</mo><mn>2</mn><mo>&#x2062;</mo><mi>x</mi>"
       "<mo>+</mo><mn>1</mn>",
       "[fn30pow[][2x]+1]"},
      // A mixed number's fraction written with a slash in a row of its own.
      {"slash fraction in a row after a number",
       "<mn>3</mn><mrow><mn>3</mn><mo>/</mo><mn>4</mn></mrow>",
       "[3frac[3][4]]"},
      // MathJax's decimal comma before a script.
      {"decimal comma of a script's base",
       "<mn>1</mn><mrow data-mjx-texclass=\"ORD\"><mo>,</mo></mrow>"
       "<msup><mn>05</mn><mn>3</mn></msup>",
       "[1,05pow[3]]"},
  };
  ExpectRecords(cases);
}

// The TeX a tool keeps beside its MathML tells a decimal comma ({,}) from a
// separator, and says nothing where it is not the same formula's.
TEST(FromMathmlTest, TakesTheAuthorsTexAsWitnessOfTheDecimalComma) {
  const Case cases[] = {
      {"alttext",
       "<math alttext=\"3{,}5\"><mn>3</mn><mo>,</mo><mn>5</mn></math>",
       "[3,5]"},
      {"TeX annotation, a separator and a decimal comma",
       "<math><semantics><mrow><mi>f</mi><mo>(</mo><mn>2</mn><mo>,</mo>"
       "<mn>5</mn><mo>)</mo><mo>=</mo><mn>3</mn><mo>,</mo><mn>5</mn></mrow>"
       "<annotation encoding=\"application/x-tex\">f(2,5)=3{,}5</annotation>"
       "</semantics></math>",
       "[fnf[2single[,]5]=3,5]"},
      {"number in a token counts in the matching",
       "<math alttext=\"2{,}5+0{,}5\"><mn>2,5</mn><mo>+</mo><mn>0</mn>"
       "<mo>,</mo><mn>5</mn></math>",
       "[2,5+0,5]"},
      {"decimal comma before a script",
       "<math alttext=\"1{,}05^{3}\"><mn>1</mn><mo>,</mo><msup><mn>05</mn>"
       "<mn>3</mn></msup></math>",
       "[1,05pow[3]]"},
      {"thin space is no comma",
       "<math alttext=\"1\\,000{,}5\"><mn>1</mn><mspace width=\"0.17em\"/>"
       "<mn>000</mn><mo>,</mo><mn>5</mn></math>",
       "[1000,5]"},
      {"another formula's TeX says nothing",
       "<math alttext=\"3{,}5\"><mn>1</mn><mo>,</mo><mn>2</mn><mo>,</mo>"
       "<mn>3</mn></math>",
       "[1single[,]2single[,]3]"},
      {"annotation in another notation says nothing",
       "<math><semantics><mrow><mn>3</mn><mo>,</mo><mn>5</mn></mrow>"
       "<annotation encoding=\"StarMath 5.0\">3{,}5</annotation></semantics>"
       "</math>",
       "[3single[,]5]"},
  };
  for (const Case& c : cases) {
    host::Formula formula;
    MathmlError error;
    host::Formula::Node root = FromMathml(c.mathml, formula, &error);
    ASSERT_NE(root, nullptr) << c.name << ": " << error.message;
    EXPECT_EQ(Picture(root), c.records) << c.name;
  }
}

// Malformed MathML that editors write is read by its evident meaning with
// one warning naming its form; with `strict` it is refused.
TEST(FromMathmlTest, ReadsMalformedFormsLenientlyWithAWarning) {
  struct Lenient {
    const char* name;
    const char* mathml;
    const char* records;
    const char* key;
    int column;  // of the warning
  };
  const Lenient cases[] = {
      {"invisible operator as an extra script child",
       "<msup><mi>f</mi><mo>&#x2061;</mo><mi>&#x2032;</mi></msup><mo>(</mo>"
       "<mi>x</mi><mo>)</mo>",
       "[fnf[′][x]]", "mathml.extra-invisible-child", 7},
      {"cells without mtd",
       "<mrow><mo>(</mo><mtable><mtr><mn>1</mn><mn>2</mn></"
       "mtr><mtr><mtd><mn>3</mn>"
       "</mtd><mtd><mn>4</mn></mtd></mtr></mtable><mo>)</mo></mrow>",
       "[br[grid2x2{[1][2][3][4]}]]", "mathml.cell-without-mtd", 31},
      {"bare text in mover", "<mover><mi>v</mi>&#x2192;</mover>", "[vtwo[][→]]",
       "mathml.bare-text", 7},
      {"bare text in munderover",
       "<munderover>&#x2211;<mi>i</mi><mi>n</mi></munderover>", "[∑two[i][n]]",
       "mathml.bare-text", 7},
      {"msup of one child", "<msup><mi>x</mi></msup><mo>+</mo><mn>1</mn>",
       "[x+1]", "mathml.script-without-script", 7},
      {"empty merror for a tag", "<mi>x</mi><mo>=</mo><mn>2</mn><merror/>",
       "[x=2]", "mathml.empty-merror", 37},
  };
  std::set<std::string> keys;
  for (const Lenient& c : cases) {
    host::Formula formula;
    MathmlError error;
    std::vector<MathmlWarning> warnings;
    host::Formula::Node root =
        FromMathml(Math(c.mathml), formula, &error, {}, &warnings);
    ASSERT_NE(root, nullptr) << c.name << ": " << error.message;
    EXPECT_EQ(Picture(root), c.records) << c.name;
    ASSERT_EQ(warnings.size(), 1u) << c.name;
    EXPECT_EQ(warnings[0].key, c.key) << c.name;
    EXPECT_EQ(warnings[0].line, 1) << c.name;
    EXPECT_EQ(warnings[0].column, c.column) << c.name;
    const LenientForm* form = FindLenientForm(c.key);
    ASSERT_NE(form, nullptr) << c.name;
    EXPECT_NE(warnings[0].message.find(form->assumed), std::string::npos)
        << warnings[0].message;
    keys.insert(c.key);

    MathmlOptions strict;
    strict.strict = true;
    host::Formula again;
    EXPECT_EQ(FromMathml(Math(c.mathml), again, &error, strict), nullptr)
        << c.name;
  }
  EXPECT_EQ(keys.size(), kLenientForms.size()) << "a form without a case";

  // What has no evident meaning is still refused, leniently too.
  const char* refused[] = {
      "<merror><mtext>undefined \\foo</mtext></merror>",
      "<mover>&#x2192;</mover>",
      "<mfrac><mn>1</mn><mn>2</mn><mn>3</mn></mfrac>",
      ("<semantics><mrow/><annotation encoding=\"application/x-tex\">"
       "</annotation></semantics>"),
  };
  for (const char* mathml : refused) {
    host::Formula formula;
    MathmlError error;
    std::vector<MathmlWarning> warnings;
    EXPECT_EQ(FromMathml(Math(mathml), formula, &error, {}, &warnings), nullptr)
        << mathml;
  }
  host::Formula formula;
  MathmlError error;
  FromMathml(Math("<semantics><mrow/></semantics>"), formula, &error);
  EXPECT_EQ(error.message, "the formula is empty: nothing to read");
}

TEST(FromMathmlTest, TakesDocumentsAsToolsWriteThem) {
  const char* documents[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>x</mi></math>",
      "<mml:math xmlns:mml=\"http://www.w3.org/1998/Math/MathML\">"
      "<mml:mi>x</mml:mi></mml:math>",
      "<!DOCTYPE math PUBLIC \"-//W3C//DTD MathML 2.0//EN\" "
      "\"http://www.w3.org/Math/DTD/mathml2/mathml2.dtd\">\n"
      "<!-- from a web page --><math display=\"block\">\n  <mi>x</mi>\n"
      "</math>",
      "\xEF\xBB\xBF<math><mi><![CDATA[x]]></mi></math>",
      "<math><!-- &#0; is not a reference here --><mi>&#x78;</mi></math>",
  };
  for (const char* document : documents) {
    host::Formula formula;
    MathmlError error;
    host::Formula::Node root = FromMathml(document, formula, &error);
    ASSERT_NE(root, nullptr) << document << "\n" << error.message;
    EXPECT_EQ(Picture(root), "[x]") << document;
  }
}

struct BadCase {
  const char* name;
  std::string_view document;
  int line;
  int column;
  const char* message;  // a part of the message
};

TEST(FromMathmlTest, RefusesBadInputNamingTheElementAndItsPlace) {
  const BadCase cases[] = {
      {"not XML", "x+1", 1, 1, "not MathML"},
      {"unclosed element", "<math><mi>x</mi>", 1, 16, "not well-formed XML"},
      {"mismatched tags", "<math>\n<mi>x</mo></math>", 2, 8,
       "not well-formed XML"},
      {"not MathML", "<html><p>x</p></html>", 1, 1, "<html>, not <math>"},
      {"no element", "<!-- nothing -->", 1, 1, "no <math> element"},
      {"second element", "<math/><math/>", 1, 8, "a second element"},
      {"text after the element", "<math><mi>x</mi></math>y", 1, 24,
       "text outside the <math> element"},
      {"text before the element", "1 <math><mi>x</mi></math>", 1, 1,
       "text outside the <math> element"},
      {"unknown element", "<math>\n  <mi>x</mi><mfoo/></math>", 2, 13,
       "unknown element <mfoo>"},
      {"HTML inside", "<math><span>x</span></math>", 1, 7,
       "unknown element <span>"},
      {"Content MathML", "<math><apply><plus/></apply></math>", 1, 7,
       "Content MathML <apply>"},
      {"mfrac with one child", "<math><mfrac><mn>1</mn></mfrac></math>", 1, 7,
       "<mfrac> needs 2 children (numerator, denominator), found 1"},
      {"msup with three",
       "<math><msup><mi>x</mi><mn>1</mn><mn>2</mn></msup>"
       "</math>",
       1, 7, "<msup> needs 2 children"},
      {"mroot with one", "<math><mroot><mi>x</mi></mroot></math>", 1, 7,
       "<mroot> needs 2 children"},
      {"msubsup with two",
       "<math><msubsup><mi>x</mi><mi>i</mi></msubsup>"
       "</math>",
       1, 7, "<msubsup> needs 3 children"},
      {"munderover with two",
       "<math><munderover><mi>x</mi><mi>i</mi>"
       "</munderover></math>",
       1, 7, "<munderover> needs 3 children"},
      {"mtd outside a table", "<math><mtd/></math>", 1, 7,
       "<mtd> outside <mtable>"},
      {"row of a table not mtr", "<math><mtable><mi>x</mi></mtable></math>", 1,
       15, "<mi> inside <mtable>"},
      {"none outside multiscripts", "<math><none/></math>", 1, 7,
       "outside <mmultiscripts>"},
      {"merror", "<math><merror><mtext>Undefined</mtext></merror></math>", 1, 7,
       "<merror>"},
      {"elementary layout", "<math><mstack/></math>", 1, 7, "<mstack>"},
      {"text outside tokens", "<math><mrow>x</mrow></math>", 1, 13,
       "text directly inside <mrow>"},
      {"element in a token", "<math><mi><b>x</b></mi></math>", 1, 11,
       "<b> inside the token <mi>"},
      {"unknown entity", "<math>\n<mi>&foo;</mi></math>", 2, 5,
       "unknown entity &foo;"},
      {"lone ampersand", "<math><mi>a & b</mi></math>", 1, 13,
       "\"&\" begins no entity"},
      {"declared entity", "<!DOCTYPE math [<!ENTITY a \"b\">]><math/>", 1, 17,
       "declares an entity"},
      {"declared entity after a quoted ]>",
       "<!DOCTYPE math [<!ATTLIST math a CDATA \"]>\"><!ENTITY b \"c\">]>"
       "<math><mi>&b;</mi></math>",
       1, 45, "declares an entity"},
      {"declared entity after a comment holding ]>",
       "<!DOCTYPE math [<!-- ]> --><!ENTITY b \"c\">]><math/>", 1, 28,
       "declares an entity"},
      {"place after an entity",
       "<math><mi>&InvisibleTimes;&ApplyFunction;</mi><mfrac/></math>", 1, 47,
       "<mfrac> needs 2"},
      {"beyond the BMP", "<math><mi>&#x1F600;</mi></math>", 1, 7,
       "does not fit one host character"},
      // Characters XML forbids, referred to or written, at their place.
      {"control character", "<math><mi>&#x1;</mi></math>", 1, 11,
       "&#x1; names U+0001, a character XML forbids"},
      {"reference to NUL", "<math><mi>a&#0;</mi></math>", 1, 12,
       "&#0; names U+0000"},
      {"reference to a surrogate", "<math>\n<mi>&#xD800;</mi></math>", 2, 5,
       "&#xD800; names U+D800"},
      {"reference past U+10FFFF", "<math><mi>&#x110000;</mi></math>", 1, 11,
       "&#x110000; lies past U+10FFFF"},
      {"reference to a noncharacter", "<math><mo>&#65534;</mo></math>", 1, 11,
       "&#65534; names U+FFFE"},
      {"reference in an attribute", "<math alttext=\"&#xFFFF;\"/>", 1, 16,
       "names U+FFFF"},
      {"malformed reference", "<math><mi>&#x;</mi></math>", 1, 11,
       "malformed character reference"},
      {"NUL byte", std::string_view("<math><mi>a\0</mi></math>", 25), 1, 12,
       "not well-formed XML: a NUL character"},
      {"raw control character", "<math><mi>\x01</mi></math>", 1, 11,
       "the control character U+0001"},
      {"raw noncharacter", "<math><mi>x\xEF\xBF\xBF</mi></math>", 1, 12,
       "the character U+FFFF"},
      {"invalid UTF-8", "<math><mi>\xC3(</mi></math>", 1, 11,
       "not valid UTF-8"},
      // Ill-formed UTF-8 anywhere is the fault, before any other.
      {"invalid UTF-8 after an unknown entity",
       "<math><mi>&foo;</mi>\n<mi>\xC3(</mi></math>", 2, 5, "not valid UTF-8"},
      {"invalid UTF-8 in a DOCTYPE before its entity",
       "<!DOCTYPE m [\xFF<!ENTITY a \"b\">]><math/>", 1, 14, "not valid UTF-8"},
      {"invalid UTF-8 in a comment", "<math><!-- \xE2\x88 --><mi/></math>", 1,
       12, "not valid UTF-8"},
      {"place on a later line after entities",
       "<math><mi>&pi;&InvisibleTimes;</mi>\n  "
       "<mi>\xC3\xA9</mi><mfrac/></math>",
       2, 13, "<mfrac> needs 2"},
      {"semantics without presentation",
       "<math><semantics><annotation>x</annotation></semantics></math>", 1, 7,
       "no presentation"},
  };
  for (const BadCase& c : cases) {
    host::Formula formula;
    MathmlError error;
    EXPECT_EQ(FromMathml(c.document, formula, &error), nullptr) << c.name;
    EXPECT_EQ(error.line, c.line) << c.name << ": " << error.message;
    EXPECT_EQ(error.column, c.column) << c.name << ": " << error.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos)
        << c.name << ": " << error.message;
  }
}

// Every refusal is a row of the message table, in English as the reader
// gives it and in Dutch for the preview page and --lang nl; each row of
// the MathML refusals is reached by some document.
TEST(FromMathmlTest, EveryRefusalHasItsMessageInBothLanguages) {
  const std::pair<const char*, std::string> cases[] = {
      {"mathml.invalid_utf8", "<math><mi>\xC3(</mi></math>"},
      {"mathml.too_large", std::string(kMaxMathmlBytes + 1, ' ')},
      {"mathml.doctype_entity", "<!DOCTYPE m [<!ENTITY a \"b\">]><math/>"},
      {"mathml.lone_ampersand", "<math><mi>a & b</mi></math>"},
      {"mathml.unknown_entity", "<math><mi>&foo;</mi></math>"},
      {"mathml.not_well_formed", "<math><mi>x</mi>"},
      {"mathml.too_deep",
       [] {
         std::string deep = "<math>";
         for (int i = 0; i < kMaxDepth; ++i) deep += "<mrow>";
         for (int i = 0; i < kMaxDepth; ++i) deep += "</mrow>";
         return deep + "</math>";
       }()},
      {"mathml.no_math", "<!-- nothing -->"},
      {"mathml.not_math_root", "<html/>"},
      {"mathml.second_element", "<math/><math/>"},
      {"mathml.text_outside", "<math/>x"},
      {"mathml.empty", "<math></math>"},
      {"mathml.text_in_element", "<math><mrow>x</mrow></math>"},
      {"mathml.element_in_token", "<math><mi><b>x</b></mi></math>"},
      {"mathml.control_character", "<math><mi>a&#x7F;b</mi></math>"},
      {"mathml.beyond_bmp", "<math><mi>&#x1F600;</mi></math>"},
      {"mathml.row_not_mtr", "<math><mtable><mi>x</mi></mtable></math>"},
      {"mathml.cell_not_mtd",
       "<math><mtable><mtr><mi>x</mi></mtr></mtable></math>"},
      {"mathml.children_mfrac", "<math><mfrac><mn>1</mn></mfrac></math>"},
      {"mathml.children_mroot", "<math><mroot><mi>x</mi></mroot></math>"},
      {"mathml.children_msup", "<math><msup><mi>x</mi></msup></math>"},
      {"mathml.children_msub", "<math><msub><mi>x</mi></msub></math>"},
      {"mathml.children_msubsup", "<math><msubsup><mi>x</mi></msubsup></math>"},
      {"mathml.children_munder", "<math><munder><mi>x</mi></munder></math>"},
      {"mathml.children_mover", "<math><mover><mi>x</mi></mover></math>"},
      {"mathml.children_munderover",
       "<math><munderover><mi>x</mi></munderover></math>"},
      {"mathml.semantics_empty",
       "<math><semantics><annotation>x</annotation></semantics></math>"},
      {"mathml.merror", "<math><merror><mtext>x</mtext></merror></math>"},
      {"mathml.outside_table", "<math><mtd/></math>"},
      {"mathml.outside_multiscripts", "<math><none/></math>"},
      {"mathml.multiscripts_base", "<math><mmultiscripts/></math>"},
      {"mathml.elementary_layout", "<math><mstack/></math>"},
      {"mathml.content", "<math><apply><plus/></apply></math>"},
      {"mathml.unknown_element", "<math><mfoo/></math>"},
  };
  std::set<std::string> reached;
  for (const auto& [key, document] : cases) {
    host::Formula formula;
    MathmlError error;
    MathmlOptions strict;
    strict.strict = true;
    ASSERT_EQ(FromMathml(document, formula, &error, strict), nullptr) << key;
    EXPECT_EQ(error.text.key, key) << error.message;
    EXPECT_EQ(Render(error.text, Language::kEnglish), error.message) << key;
    EXPECT_NE(Render(error.text, Language::kDutch), error.message) << key;
    reached.insert(error.text.key);
  }
  // The canonical form completes an odd count of scripts with <none/>, so
  // no document reaches the refusal of unpaired scripts.
  reached.insert("mathml.multiscripts_pairs");
  for (const MessageText& row : MessageTable()) {
    if (row.key.starts_with("mathml.") && FindLenientForm(row.key) == nullptr) {
      EXPECT_TRUE(reached.count(std::string(row.key))) << row.key;
    }
  }
}

TEST(FromMathmlTest, KeepsToItsLimits) {
  auto nested = [](int depth) {
    std::string text = "<math>";  // the <math> element counts one
    // Rows, and a letter as the innermost element: a formula has something
    // to read.
    for (int i = 2; i < depth; ++i) text += "<mrow>";
    text += "<mi>x</mi>";
    for (int i = 2; i < depth; ++i) text += "</mrow>";
    return text + "</math>";
  };
  host::Formula formula;
  MathmlError error;
  EXPECT_NE(FromMathml(nested(kMaxDepth), formula, &error), nullptr)
      << error.message;
  EXPECT_EQ(FromMathml(nested(kMaxDepth + 1), formula, &error), nullptr);
  EXPECT_NE(error.message.find("nested deeper than 1000"), std::string::npos);
  EXPECT_EQ(error.column, 7 + 6 * (kMaxDepth - 1));  // the 1001st element

  // The first fault in the text is the one reported.
  std::string deep_then_bad = nested(kMaxDepth + 1);
  deep_then_bad.insert(deep_then_bad.size() - 7, "<mi>&#0;</mi>");
  EXPECT_EQ(FromMathml(deep_then_bad, formula, &error), nullptr);
  EXPECT_NE(error.message.find("nested deeper"), std::string::npos);
  std::string bad_then_deep = nested(kMaxDepth + 1);
  bad_then_deep.insert(6, "<mi>&#0;</mi>");
  EXPECT_EQ(FromMathml(bad_then_deep, formula, &error), nullptr);
  EXPECT_EQ(error.column, 11) << error.message;

  // Far deeper nesting is refused as quickly: the parser and the depth
  // check run without recursion.
  std::string deep = "<math>";
  for (int i = 0; i < 150000; ++i) deep += "<mrow>";
  EXPECT_EQ(FromMathml(deep, formula, &error), nullptr);

  std::string big = "<math>" + std::string(kMaxMathmlBytes, ' ') + "</math>";
  EXPECT_EQ(FromMathml(big, formula, &error), nullptr);
  EXPECT_NE(error.message.find("at most 1 MiB"), std::string::npos);

  // An entity expansion bomb is refused before anything is expanded, and
  // an external entity is never read.
  EXPECT_EQ(FromMathml("<!DOCTYPE m [<!ENTITY a \"aaaa\"><!ENTITY b "
                       "\"&a;&a;&a;\">]><math><mi>&b;</mi></math>",
                       formula, &error),
            nullptr);
  EXPECT_NE(error.message.find("declares an entity"), std::string::npos);
  EXPECT_EQ(FromMathml("<!DOCTYPE m [<!ENTITY x SYSTEM \"/etc/passwd\">]>"
                       "<math><mi>&x;</mi></math>",
                       formula, &error),
            nullptr);
  EXPECT_NE(error.message.find("declares an entity"), std::string::npos);
}

TEST(FromMathmlTest, SplitsAStreamIntoItsFormulas) {
  const std::string input =
      "<math><mi>a</mi></math>\n"
      "<?xml version=\"1.0\"?>\n<math>\n  <mi>b</mi>\n</math>  <math/>\n"
      "stray text\n"
      "<m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><m:mi>c</m:mi>"
      "<!-- </math> --></m:math>\n"
      "<math><mi>never closed</mi>\n"
      "<math><mi>d</mi></math>\n"
      "<math alttext=\"x/>y\" title='a>b'><mi>e</mi></math>\n";
  std::vector<MathmlPiece> pieces = SplitMathml(input);
  ASSERT_EQ(pieces.size(), 8u);
  const int lines[] = {1, 2, 5, 6, 7, 8, 9, 10};
  const int columns[] = {1, 1, 10, 1, 1, 1, 1, 1};
  // <math/> has nothing to read.
  const char* records[] = {"[a]", "[b]",   nullptr, nullptr,
                           "[c]", nullptr, "[d]",   "[e]"};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].line, lines[i]) << i << ": " << pieces[i].text;
    EXPECT_EQ(pieces[i].column, columns[i]) << i << ": " << pieces[i].text;
    host::Formula formula;
    MathmlError error;
    host::Formula::Node root = FromMathml(pieces[i].text, formula, &error);
    if (records[i] == nullptr) {
      EXPECT_EQ(root, nullptr) << i << ": " << pieces[i].text;
    } else {
      ASSERT_NE(root, nullptr) << i << ": " << error.message;
      EXPECT_EQ(Picture(root), records[i]) << i;
    }
  }
  EXPECT_EQ(OneLine(pieces[1].text),
            "<?xml version=\"1.0\"?><math><mi>b</mi></math>");
}

// Records read, written and read again are the same records, for the
// families that broke this: rows that hold bracket characters, commas after
// digits, rings, large operators, one-row tables, chains of powers.
TEST(FromMathmlTest, WrittenMathmlReadsBackAsTheSameRecords) {
  const char* notations[] = {
      "\\left( (l \\right)",
      "\\left( a) \\right)",
      "((l)",
      "1,2,3",
      "2,+1",
      "(2,x)",
      "2^∘",
      "(1)^∘",
      "∑^2",
      "∫_0",
      "\\matrix{x}",
      "\\matrix{1&2}",
      "2^2^2^2",
      "x^2_1",
  };
  const char* documents[] = {
      "<math><mrow><mo>{</mo><mo>(l</mo><mo>)</mo></mrow></math>",
      "<math><mrow><mo>(</mo><mo>(l</mo><mo>)</mo></mrow></math>",
      "<math><mrow><mo>(</mo><mo stretchy=\"false\">)</mo><mi>a</mi>"
      "<mo>)</mo></mrow></math>",
      "<math><mn>12</mn><mo>,</mo><mn>18</mn><mn>1,2,3</mn></math>",
      "<math><msup><mn>45</mn><mo>&#x2218;</mo></msup><msubsup><mo>&sum;</mo>"
      "<mi>i</mi><mi>n</mi></msubsup></math>",
      "<math><mtable><mtr><mtd><mi>x</mi></mtd><mtd><mo>=</mo><mn>1</mn>"
      "</mtd></mtr></mtable></math>",
  };
  auto round_trip = [](host::Formula& formula, host::Formula::Node root,
                       const std::string& what) {
    std::string mathml = ToMathml(formula, root);
    host::Formula again;
    MathmlError error;
    host::Formula::Node back = FromMathml(mathml, again, &error);
    ASSERT_NE(back, nullptr) << what << ": " << error.message << "\n" << mathml;
    EXPECT_EQ(Picture(back), Picture(root)) << what << "\n" << mathml;
  };
  for (const char* notation : notations) {
    host::Formula formula;
    ParseError error;
    host::Formula::Node root = Parse(notation, formula, &error);
    ASSERT_NE(root, nullptr) << notation << ": " << error.message;
    round_trip(formula, root, notation);
  }
  for (const char* document : documents) {
    host::Formula formula;
    MathmlError error;
    host::Formula::Node root = FromMathml(document, formula, &error);
    ASSERT_NE(root, nullptr) << document << ": " << error.message;
    round_trip(formula, root, document);
  }
}

TEST(FromMathmlTest, NotationThroughMathmlBuildsTheSameRecords) {
  for (const BuildCase& c : kNotationCases) {
    for (int32_t style : {0, 2}) {
      host::Formula formula;
      ParseError parse_error;
      ParseOptions options;
      options.style = style;
      host::Formula::Node root =
          Parse(c.formula, formula, &parse_error, options);
      ASSERT_NE(root, nullptr) << c.name;
      std::string mathml = ToMathml(formula, root);
      host::Formula again;
      MathmlError error;
      host::Formula::Node back = FromMathml(mathml, again, &error);
      if (Picture(root) == "[]") {
        // MathML with nothing to read is an error, not silence.
        EXPECT_EQ(back, nullptr) << c.name;
        continue;
      }
      ASSERT_NE(back, nullptr) << c.name << ": " << error.message << "\n"
                               << mathml;
      EXPECT_EQ(Picture(back), Picture(root)) << c.name << "\n" << mathml;
    }
  }
}

}  // namespace
}  // namespace dutch::speak
