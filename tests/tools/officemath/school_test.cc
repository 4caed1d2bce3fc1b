// The school formulas (tests/tools/mathml/fixtures/formulas.tsv) as pandoc
// writes them in a Word document (fixtures/school.docx, made by
// fixtures/make_fixtures.sh, formula N in paragraph N), read through
// `speak doc`'s document reader: each is heard as the same formula through
// MathJax's MathML (mathjax.xml), but for the differences explained below.
#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "host/formula.h"
#include "host/module.h"
#include "host/utf8.h"
#include "tools/speak/documents/document.h"
#include "tools/speak/mathml/from_mathml.h"
#include "tools/speak/reading/reading.h"

namespace dutch::speak::officemath {
namespace {

// Formulas that pandoc writes as another formula than MathJax, by their
// LaTeX, and why.
struct Difference {
  std::string_view latex;
  std::string_view why;
};
constexpr std::string_view kDecimalComma =
    "pandoc writes TeX's decimal comma {,} as a comma in a run of its own, "
    "as it writes the comma of a list; a comma of its own separates";
constexpr std::array<Difference, 12> kDifferences = {{
    {"3{,}5", kDecimalComma},
    {"0{,}25", kDecimalComma},
    {"\\pi\\approx 3{,}14", kDecimalComma},
    {"1{,}5\\cdot 10^{3}", kDecimalComma},
    {"6{,}02\\cdot 10^{23}", kDecimalComma},
    {"10^{-3}=0{,}001", kDecimalComma},
    {"\\frac{3}{4}=0{,}75", kDecimalComma},
    {"\\sqrt{2}\\approx 1{,}41", kDecimalComma},
    {"\\cos(60^\\circ)=0{,}5", kDecimalComma},
    {"9{,}81\\,\\text{m/s}^2", kDecimalComma},
    {"1{,}05^{3}", kDecimalComma},
    {"1000\\cdot 1{,}08^t", kDecimalComma},
}};

// pandoc leaves these as TeX text: no Office Math.
constexpr std::array<std::string_view, 1> kNotOfficeMath = {"\\cancel{x}"};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The fragments heard, joined with spaces, or the refusal.
std::string Heard(documents::Converter convert, std::string_view markup) {
  host::Formula formula;
  MathmlError error;
  host::Formula::Node root = convert(markup, formula, &error, {}, nullptr);
  if (root == nullptr) return "refused: " + error.message;
  Reading reading = ReadFormula(host::SharedModule(), formula, root, "");
  std::string heard;
  for (const std::u16string& fragment : Heard(reading)) {
    heard += (heard.empty() ? "" : " ") + host::ToUtf8(fragment);
  }
  return heard;
}

TEST(OfficeMathSchoolTest, HeardAsMathjaxMathml) {
  std::vector<std::string> latex;
  for (const std::string& line :
       Lines(DUTCH_SOURCE_DIR "/tests/tools/mathml/fixtures/formulas.tsv")) {
    if (line.empty() || line[0] == '#') continue;
    latex.push_back(line.substr(line.find('\t') + 1));
  }
  std::vector<std::string> mathjax =
      Lines(DUTCH_SOURCE_DIR "/tests/tools/mathml/fixtures/mathjax.xml");
  ASSERT_EQ(latex.size(), mathjax.size());

  documents::Document document;
  std::string error;
  ASSERT_TRUE(documents::ReadDocumentFile(
      DUTCH_SOURCE_DIR "/tests/tools/officemath/fixtures/school.docx", {},
      &document, &error))
      << error;
  EXPECT_EQ(document.format, "DOCX");
  std::map<int, const documents::Formula*> by_paragraph;
  for (const documents::Formula& formula : document.formulas) {
    EXPECT_EQ(formula.part, "word/document.xml");
    EXPECT_TRUE(by_paragraph.emplace(formula.paragraph, &formula).second)
        << "two formulas in paragraph " << formula.paragraph;
  }

  int alike = 0;
  for (std::size_t i = 0; i < latex.size(); ++i) {
    auto found = by_paragraph.find(static_cast<int>(i + 1));
    bool office_math = found != by_paragraph.end();
    EXPECT_EQ(office_math,
              std::find(kNotOfficeMath.begin(), kNotOfficeMath.end(),
                        latex[i]) == kNotOfficeMath.end())
        << latex[i];
    if (!office_math) continue;
    std::string word = Heard(found->second->convert, found->second->markup);
    std::string expected = Heard(FromMathml, mathjax[i]);
    bool listed =
        std::any_of(kDifferences.begin(), kDifferences.end(),
                    [&](const Difference& d) { return d.latex == latex[i]; });
    alike += word == expected;
    EXPECT_TRUE(word == expected || listed)
        << latex[i] << "\n  Word:    " << word << "\n  MathJax: " << expected;
    EXPECT_FALSE(word == expected && listed)
        << latex[i] << " is heard alike: take it off the list";
    EXPECT_EQ(word.rfind("refused", 0), std::string::npos) << latex[i];
  }
  EXPECT_EQ(document.formulas.size(), latex.size() - kNotOfficeMath.size());
  EXPECT_EQ(alike + kDifferences.size(), document.formulas.size());
}

// The same formulas as LibreOffice writes them in a Word file
// (fixtures/libreoffice.docx): its own Office Math, with Word's run
// properties, control properties and display paragraphs. Every formula is
// read but the two that LibreOffice's export leaves empty, which are refused
// as empty. (Heard as MathJax's MathML: 173 of 233; LibreOffice's export
// itself cuts function names to their first letter, drops the bars of |x|,
// nests a sum of fractions in the first denominator and leaves [0,1)
// empty.)
TEST(OfficeMathSchoolTest, LibreOfficeWordFileReadWhole) {
  documents::Document document;
  std::string error;
  ASSERT_TRUE(documents::ReadDocumentFile(
      DUTCH_SOURCE_DIR "/tests/tools/officemath/fixtures/libreoffice.docx", {},
      &document, &error))
      << error;
  EXPECT_EQ(document.format, "DOCX");
  EXPECT_EQ(document.formulas.size(), 235u);
  int empty = 0;
  for (const documents::Formula& formula : document.formulas) {
    std::string heard = Heard(formula.convert, formula.markup);
    if (heard == "refused: the formula is empty: nothing to read") {
      ++empty;
      continue;
    }
    EXPECT_EQ(heard.rfind("refused", 0), std::string::npos)
        << "paragraph " << formula.paragraph << ": " << heard;
  }
  EXPECT_EQ(empty, 2);
}

}  // namespace
}  // namespace dutch::speak::officemath
