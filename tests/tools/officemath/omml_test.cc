// Office Math mapped into MathML and read: hand-made formulas in the forms
// Word writes (and pandoc never does), each beside the MathML that means
// the same, and the parts of a Word document the formulas are found in.
#include "tools/speak/officemath/omml.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/formula.h"
#include "host/module.h"
#include "host/utf8.h"
#include "tools/speak/mathml/from_mathml.h"
#include "tools/speak/notation/notation.h"
#include "tools/speak/officemath/word.h"
#include "tools/speak/reading/reading.h"

namespace dutch::speak::officemath {
namespace {

constexpr const char* kNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/"
    "2006\"";

// `body` as the body of a document part.
std::string Part(const std::string& body) {
  return std::string("<w:document ") + kNamespaces + "><w:body>" + body +
         "</w:body></w:document>";
}

// `omml` (the content of one m:oMath) in a paragraph of its own.
std::string OneFormula(const std::string& omml) {
  return Part("<w:p><m:oMath>" + omml + "</m:oMath></w:p>");
}

// What a listener learns of a reading: the fragments heard and the parts
// that are not spoken, by kind and form.
std::string Describe(host::Formula& formula, host::Formula::Node root) {
  Reading reading = ReadFormula(host::SharedModule(), formula, root, "");
  std::string out;
  for (const std::u16string& fragment : Heard(reading)) {
    out += (out.empty() ? "" : " ") + host::ToUtf8(fragment);
  }
  for (const SilentPart& part : reading.silent) {
    out += " [" + std::to_string(part.kind) + " " + part.form + "]";
  }
  return out;
}

// The reading of the one formula of `part`, or its refusal.
std::string Read(const std::string& part) {
  std::vector<WordFormula> formulas;
  WordPartError part_error;
  if (!ReadWordPart(part, &formulas, &part_error)) {
    return "part refused: " + part_error.message;
  }
  if (formulas.size() != 1) {
    return std::to_string(formulas.size()) + " formulas";
  }
  host::Formula formula;
  MathmlError error;
  host::Formula::Node root = FromOmml(formulas[0].omml, formula, &error);
  if (root == nullptr) return "refused: " + error.message;
  return Describe(formula, root);
}

std::string ReadMathml(const std::string& mathml) {
  host::Formula formula;
  MathmlError error;
  host::Formula::Node root =
      FromMathml("<math>" + mathml + "</math>", formula, &error);
  if (root == nullptr) return "refused: " + error.message;
  return Describe(formula, root);
}

std::string R(const std::string& text) {
  return "<m:r><m:t>" + text + "</m:t></m:r>";
}

struct Case {
  const char* what;
  std::string omml;
  const char* mathml;  // the same formula in MathML
};

// Each Office Math structure, in Word's forms and with its defaults, is
// read as the MathML that means the same.
TEST(OmmlTest, StructuresReadAsTheirMathml) {
  const std::vector<Case> cases = {
      {"a run of numbers, letters and signs", R("2x+3,5=y"),
       "<mn>2</mn><mi>x</mi><mo>+</mo><mn>3,5</mn><mo>=</mo><mi>y</mi>"},
      {"a comma in a run of its own separates", R("3") + R(",") + R("5"),
       "<mn>3</mn><mo>,</mo><mn>5</mn>"},
      {"italic letters are letters, upright ones a name",
       R("sin") +
           "<m:r><m:rPr><m:sty m:val=\"p\"/></m:rPr><m:t>sin</m:t>"
           "</m:r>" +
           R("x"),
       "<mi>s</mi><mi>i</mi><mi>n</mi><mi>sin</mi><mi>x</mi>"},
      {"plain text (m:nor) maps no sign",
       "<m:r><m:rPr><m:nor/></m:rPr><m:t>a\u2212b</m:t></m:r>",
       "<mtext>a\u2212b</mtext>"},
      {"Word's own run in a formula is plain text",
       "<w:r><w:rPr><w:b/></w:rPr><w:t>als</w:t></w:r>" + R("x"),
       "<mtext>als</mtext><mi>x</mi>"},
      {"double-struck R names the reals",
       R("x\u2208") +
           "<m:r><m:rPr><m:scr m:val=\"double-struck\"/><m:sty m:val=\"p\"/>"
           "</m:rPr><m:t>R</m:t></m:r>",
       "<mi>x</mi><mo>\u2208</mo><mi>\u211D</mi>"},
      {"bar fraction",
       "<m:f><m:num>" + R("1") + "</m:num><m:den>" + R("2") + "</m:den></m:f>",
       "<mfrac><mn>1</mn><mn>2</mn></mfrac>"},
      {"skewed and linear fractions are fractions",
       "<m:f><m:fPr><m:type m:val=\"skw\"/></m:fPr><m:num>" + R("1") +
           "</m:num><m:den>" + R("2") +
           "</m:den></m:f><m:f><m:fPr><m:type "
           "m:val=\"lin\"/></m:fPr><m:num>" +
           R("a") + "</m:num><m:den>" + R("b") + "</m:den></m:f>",
       "<mfrac><mn>1</mn><mn>2</mn></mfrac><mfrac><mi>a</mi><mi>b</mi>"
       "</mfrac>"},
      {"a fraction without a bar is two lines",
       "<m:f><m:fPr><m:type m:val=\"noBar\"/></m:fPr><m:num>" + R("n") +
           "</m:num><m:den>" + R("k") + "</m:den></m:f>",
       "<mfrac linethickness=\"0\"><mi>n</mi><mi>k</mi></mfrac>"},
      {"a root with its degree",
       "<m:rad><m:deg>" + R("3") + "</m:deg><m:e>" + R("27") + "</m:e></m:rad>",
       "<mroot><mn>27</mn><mn>3</mn></mroot>"},
      {"a hidden degree is a square root",
       "<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg>" + R("3") +
           "</m:deg><m:e>" + R("x") + "</m:e></m:rad>",
       "<msqrt><mi>x</mi></msqrt>"},
      {"degHide without a value hides",
       "<m:rad><m:radPr><m:degHide/></m:radPr><m:deg>" + R("3") +
           "</m:deg><m:e>" + R("x") + "</m:e></m:rad>",
       "<msqrt><mi>x</mi></msqrt>"},
      {"an empty degree is a square root",
       "<m:rad><m:deg/><m:e>" + R("2") + "</m:e></m:rad>",
       "<msqrt><mn>2</mn></msqrt>"},
      {"a power and a subscript",
       "<m:sSup><m:e>" + R("x") + "</m:e><m:sup>" + R("2") +
           "</m:sup></m:sSup><m:sSub><m:e>" + R("a") + "</m:e><m:sub>" +
           R("1") + "</m:sub></m:sSub>",
       "<msup><mi>x</mi><mn>2</mn></msup><msub><mi>a</mi><mn>1</mn></msub>"},
      {"both scripts",
       "<m:sSubSup><m:e>" + R("x") + "</m:e><m:sub>" + R("i") +
           "</m:sub><m:sup>" + R("2") + "</m:sup></m:sSubSup>",
       "<msubsup><mi>x</mi><mi>i</mi><mn>2</mn></msubsup>"},
      {"scripts before the base",
       "<m:sPre><m:sub>" + R("n") + "</m:sub><m:sup/><m:e>" + R("C") +
           "</m:e></m:sPre>" + R("=1"),
       "<mmultiscripts><mi>C</mi><mprescripts/><mi>n</mi><none/>"
       "</mmultiscripts><mo>=</mo><mn>1</mn>"},
      {"brackets by default round, several arguments with bars between",
       "<m:d><m:e>" + R("a") + "</m:e><m:e>" + R("b") + "</m:e></m:d>",
       "<mrow><mo>(</mo><mi>a</mi><mo>|</mo><mi>b</mi><mo>)</mo></mrow>"},
      {"other characters and empty ones",
       "<m:d><m:dPr><m:begChr m:val=\"[\"/><m:sepChr m:val=\";\"/><m:endChr "
       "m:val=\"\"/></m:dPr><m:e>" +
           R("0") + "</m:e><m:e>" + R("1") + "</m:e></m:d>",
       "<mo>[</mo><mn>0</mn><mo>;</mo><mn>1</mn>"},
      {"brackets after f make a function",
       R("f") + "<m:d><m:e>" + R("x") + "</m:e></m:d>" + R("+g\u2032") +
           "<m:d><m:e>" + R("x") + "</m:e></m:d>",
       "<mi>f</mi><mo stretchy=\"false\">(</mo><mi>x</mi><mo "
       "stretchy=\"false\">)</mo><mo>+</mo><msup><mi>g</mi><mo>\u2032</mo>"
       "</msup><mo stretchy=\"false\">(</mo><mi>x</mi><mo "
       "stretchy=\"false\">)</mo>"},
      {"a brace before an equation array is a system",
       "<m:d><m:dPr><m:begChr m:val=\"{\"/><m:endChr m:val=\"\"/></m:dPr>"
       "<m:e><m:eqArr><m:e>" +
           R("x+y&amp;=5") + "</m:e><m:e>" + R("x\u2212y&amp;=1") +
           "</m:e></m:eqArr></m:e></m:d>",
       "<mrow><mo>{</mo><mtable><mtr><mtd><mi>x</mi><mo>+</mo><mi>y</mi>"
       "<mo>=</mo><mn>5</mn></mtd></mtr><mtr><mtd><mi>x</mi><mo>-</mo>"
       "<mi>y</mi><mo>=</mo><mn>1</mn></mtd></mtr></mtable></mrow>"},
      {"an equation array of one equation is that equation",
       "<m:eqArr><m:e>" + R("2x&amp;=8") + "</m:e></m:eqArr>",
       "<mn>2</mn><mi>x</mi><mo>=</mo><mn>8</mn>"},
      {"a matrix in brackets",
       "<m:d><m:e><m:m><m:mr><m:e>" + R("1") + "</m:e><m:e>" + R("2") +
           "</m:e></m:mr><m:mr><m:e>" + R("3") +
           "</m:e><m:e/></m:mr></m:m>"
           "</m:e></m:d>",
       "<mrow><mo>(</mo><mtable><mtr><mtd><mn>1</mn></mtd><mtd><mn>2</mn>"
       "</mtd></mtr><mtr><mtd><mn>3</mn></mtd><mtd/></mtr></mtable><mo>)</mo>"
       "</mrow>"},
      {"a sum with its limits",
       "<m:nary><m:naryPr><m:chr m:val=\"\u2211\"/></m:naryPr><m:sub>" +
           R("i=1") + "</m:sub><m:sup>" + R("n") + "</m:sup><m:e>" + R("i") +
           "</m:e></m:nary>",
       "<munderover><mo>\u2211</mo><mrow><mi>i</mi><mo>=</mo><mn>1</mn>"
       "</mrow><mi>n</mi></munderover><mi>i</mi>"},
      {"limits as scripts are limits; the default sign is the integral",
       "<m:nary><m:naryPr><m:limLoc m:val=\"subSup\"/></m:naryPr><m:sub>" +
           R("0") + "</m:sub><m:sup>" + R("1") + "</m:sup><m:e>" + R("x") +
           "</m:e></m:nary>",
       "<msubsup><mo>\u222B</mo><mn>0</mn><mn>1</mn></msubsup><mi>x</mi>"},
      {"hidden and empty limits",
       "<m:nary><m:naryPr><m:chr m:val=\"\u222C\"/><m:supHide m:val=\"1\"/>"
       "</m:naryPr><m:sub>" +
           R("D") + "</m:sub><m:sup>" + R("9") + "</m:sup><m:e>" + R("f") +
           "</m:e></m:nary><m:nary><m:naryPr>"
           "<m:subHide/></m:naryPr><m:sub>" +
           R("0") +
           "</m:sub><m:sup/>"
           "<m:e>" +
           R("g") + "</m:e></m:nary>",
       "<msub><mo>\u222C</mo><mi>D</mi></msub><mi>f</mi><mo>\u222B</mo>"
       "<mi>g</mi>"},
      {"a named function with a power",
       "<m:func><m:fName><m:sSup><m:e>" + R("sin") + "</m:e><m:sup>" + R("2") +
           "</m:sup></m:sSup></m:fName><m:e>" + R("x") + "</m:e></m:func>" +
           R("+1"),
       "<msup><mi>sin</mi><mn>2</mn></msup><mo>\u2061</mo><mi>x</mi>"
       "<mo>+</mo><mn>1</mn>"},
      {"a limit under its name",
       "<m:func><m:fName><m:limLow><m:e>" + R("lim") + "</m:e><m:lim>" +
           R("n\u2192\u221E") + "</m:lim></m:limLow></m:fName><m:e>" + R("a") +
           "</m:e></m:func>",
       "<munder><mi>lim</mi><mrow><mi>n</mi><mo>\u2192</mo><mo>\u221E</mo>"
       "</mrow></munder><mi>a</mi>"},
      {"accents, bars and group characters over and under",
       "<m:acc><m:e>" + R("a") +
           "</m:e></m:acc><m:bar><m:barPr><m:pos "
           "m:val=\"top\"/></m:barPr><m:e>" +
           R("AB") +
           "</m:e></m:bar><m:bar>"
           "<m:e>" +
           R("c") + "</m:e></m:bar><m:groupChr><m:e>" + R("d") +
           "</m:e></m:groupChr><m:limUpp><m:e>" + R("e") + "</m:e><m:lim>" +
           R("2") + "</m:lim></m:limUpp>",
       "<mover><mi>a</mi><mo>^</mo></mover><mover><mrow><mi>A</mi><mi>B</mi>"
       "</mrow><mo>\u00AF</mo></mover><munder><mi>c</mi><mo>_</mo></munder>"
       "<munder><mi>d</mi><mo>\u23DF</mo></munder><mover><mi>e</mi><mn>2</mn>"
       "</mover>"},
      {"boxes, frames and shown phantoms are their content; hidden "
       "phantoms nothing",
       "<m:box><m:e>" + R("x") + "</m:e></m:box><m:borderBox><m:e>" + R("=2") +
           "</m:e></m:borderBox><m:phant><m:e>" + R("+") +
           "</m:e></m:phant><m:phant><m:phantPr><m:show m:val=\"0\"/>"
           "</m:phantPr><m:e>" +
           R("9") + "</m:e></m:phant>",
       "<mi>x</mi><mo>=</mo><mn>2</mn><mo>+</mo>"},
      {"tracked deletions, bookmarks and argument sizes say nothing",
       "<w:bookmarkStart w:id=\"0\" w:name=\"a\"/>" + R("x") +
           "<w:del><m:r><m:t>9</m:t></m:r></w:del><w:ins>" + R("+1") +
           "</w:ins>",
       "<mi>x</mi><mo>+</mo><mn>1</mn>"},
  };
  for (const Case& c : cases) {
    std::string expected = ReadMathml(c.mathml);
    ASSERT_EQ(expected.find("refused"), std::string::npos) << expected;
    EXPECT_EQ(Read(OneFormula(c.omml)), expected) << c.what;
  }
}

// What has no mapping is refused by name, and the part's other formulas
// are still read.
TEST(OmmlTest, UnmappedElementsAreRefusedByName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<m:foo/>", "unknown element <m:foo> in a formula"},
      {"<m:f><m:num/><m:den/><m:rad/></m:f>",
       "unknown element <m:rad> in <m:f>"},
      {"<m:r><w:drawing/></m:r>", "unknown element <w:drawing> in <m:r>"},
      {"<w:r><w:object/></w:r>", "unknown element <w:object> in <w:r>"},
      {"<m:sSup><m:e>x</m:e><m:sup/></m:sSup>",
       "text directly inside <m:e> (text belongs in a run, <m:r>)"},
      {"<m:oMath/>", "unknown element <m:oMath> in a formula"},
  };
  for (const auto& [omml, message] : cases) {
    std::string part =
        Part("<w:p>" + std::string("<m:oMath>") + omml +
             "</m:oMath></w:p><w:p><m:oMath>" + R("1") + "</m:oMath></w:p>");
    std::vector<WordFormula> formulas;
    WordPartError error;
    ASSERT_TRUE(ReadWordPart(part, &formulas, &error)) << error.message;
    ASSERT_EQ(formulas.size(), 2u) << omml;
    xml::Node math;
    MathmlError refusal;
    EXPECT_FALSE(ParseOmml(formulas[0].omml, &math, &refusal)) << omml;
    EXPECT_EQ(refusal.message, message) << omml;
    EXPECT_EQ(formulas[0].paragraph, 1);
    EXPECT_TRUE(ParseOmml(formulas[1].omml, &math, &refusal));
    EXPECT_EQ(formulas[1].paragraph, 2);
  }
}

// Formulas are found in document order with the paragraph they stand in:
// paragraphs of tables and text boxes count, a display paragraph's lines
// are formulas of their own, and neither the fallback of alternate content
// nor deleted text is read. Names are told by namespace, not by prefix.
TEST(OmmlTest, FormulasOfAPartInDocumentOrder) {
  std::string part =
      "<w:document "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
      "main\" "
      "xmlns:mm=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "math\" "
      "xmlns:m=\"urn:not-office-math\" "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/"
      "2006\"><w:body>"
      "<w:p><w:r><w:t>Opgave 1</w:t></w:r></w:p>"
      "<w:p><mm:oMath><mm:r><mm:t>1</mm:t></mm:r></mm:oMath><m:oMath/></w:p>"
      "<w:tbl><w:tr><w:tc><w:p/><w:p><mm:oMath><mm:r><mm:t>2</mm:t></mm:r>"
      "</mm:oMath></w:p></w:tc></w:tr></w:tbl>"
      "<w:p><mm:oMathPara><mm:oMath><mm:r><mm:t>3</mm:t></mm:r></mm:oMath>"
      "<mm:oMath><mm:r><mm:t>4</mm:t></mm:r></mm:oMath></mm:oMathPara></w:p>"
      "<w:p><w:r><mc:AlternateContent><mc:Choice><w:drawing><w:txbxContent>"
      "<w:p><mm:oMath><mm:r><mm:t>5</mm:t></mm:r></mm:oMath></w:p>"
      "</w:txbxContent></w:drawing></mc:Choice><mc:Fallback><w:txbxContent>"
      "<w:p><mm:oMath><mm:r><mm:t>5</mm:t></mm:r></mm:oMath></w:p>"
      "</w:txbxContent></mc:Fallback></mc:AlternateContent></w:r></w:p>"
      "<w:p><w:del><w:r><mm:oMath><mm:r><mm:t>0</mm:t></mm:r></mm:oMath>"
      "</w:r></w:del></w:p>"
      "</w:body></w:document>";
  std::vector<WordFormula> formulas;
  WordPartError error;
  ASSERT_TRUE(ReadWordPart(part, &formulas, &error)) << error.message;
  std::vector<std::pair<int, std::string>> found;
  for (const WordFormula& formula : formulas) {
    xml::Node math;
    MathmlError refusal;
    found.emplace_back(formula.paragraph,
                       ParseOmml(formula.omml, &math, &refusal)
                           ? WriteXml(math)
                           : refusal.message);
  }
  EXPECT_EQ(found, (std::vector<std::pair<int, std::string>>{
                       {2, "<math><mn>1</mn></math>"},
                       {4, "<math><mn>2</mn></math>"},
                       {5, "<math><mn>3</mn></math>"},
                       {5, "<math><mn>4</mn></math>"},
                       {7, "<math><mn>5</mn></math>"},
                   }));
}

// A formula may nest its elements kMaxDepth deep (its m:oMath the first
// level), as a MathML document may; a part that cannot be read is refused
// whole.
TEST(OmmlTest, NestingLimitAndPartsRefused) {
  // m:oMath is level 1, each <m:box><m:e> adds two, a tracked insertion
  // one, the run and its text two: 1 + 2 * 498 + 1 + 2 = kMaxDepth.
  std::string open, close;
  for (int k = 0; k < 498; ++k) {
    open += "<m:box><m:e>";
    close = "</m:e></m:box>" + close;
  }
  std::string at_limit =
      OneFormula(open + "<w:ins>" + R("7") + "</w:ins>" + close);
  std::string past_limit =
      OneFormula(open + "<w:ins><w:ins>" + R("7") + "</w:ins></w:ins>" + close);
  EXPECT_EQ(Read(at_limit), ReadMathml("<mn>7</mn>"));
  EXPECT_EQ(Read(past_limit),
            "refused: elements nested deeper than 1000; speak does not read "
            "it");

  // A part nests kPartDepth levels more around its formulas.
  auto deep_part = [](int depth) {
    std::string open, close;
    for (int level = 1; level < depth; ++level) {
      open += "<w:sdt>";
      close = "</w:sdt>" + close;
    }
    return std::string("<w:document ") + kNamespaces + ">" + open + close +
           "</w:document>";
  };
  EXPECT_EQ(Read(deep_part(kMaxDepth + kPartDepth)), "0 formulas");
  EXPECT_EQ(Read(deep_part(kMaxDepth + kPartDepth + 1)),
            "part refused: elements nested deeper than 1064");

  EXPECT_EQ(
      Read("<!DOCTYPE w:document [<!ENTITY a \"b\">]>" + OneFormula(R("1"))),
      "part refused: a DOCTYPE, which no Word document carries");
  EXPECT_EQ(Read(OneFormula(R("1")).substr(1))
                .rfind("part refused: not "
                       "well-formed XML",
                       0),
            0u);
  EXPECT_EQ(Read(Part("<w:p><w:r><w:t>geen formule</w:t></w:r></w:p>")),
            "0 formulas");
  // A part in Latin-1, not UTF-8 as its declaration says, even around no
  // formula.
  EXPECT_EQ(Read(Part("<w:p><w:r><w:t>caf\xE9</w:t></w:r></w:p>")),
            "part refused: not well-formed XML: not valid UTF-8");
}

}  // namespace
}  // namespace dutch::speak::officemath
