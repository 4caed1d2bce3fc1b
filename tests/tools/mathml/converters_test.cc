// The school formulas of fixtures/formulas.tsv as six tools write them
// (converters/convert.cjs and converters/producers.py made the fixtures):
// each tool's MathML of a formula is heard as MathJax's is, but for the
// differences listed with their reason, and every fragment heard is one a
// sound bank holds.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "host/formula.h"
#include "host/module.h"
#include "host/utf8.h"
#include "tools/speak/mathml/from_mathml.h"
#include "tools/speak/reading/glossary.h"
#include "tools/speak/reading/reading.h"

namespace dutch::speak {
namespace {

// Every producer is heard as MathJax's MathML of the same LaTeX is.
constexpr std::array<const char*, 5> kProducers = {"katex", "temml", "pandoc",
                                                   "latexml", "libreoffice"};

// Temml joins digits, a comma written without a space after it and digits
// into one number token (<mn>0,10</mn>), as it does for the decimal comma
// of 3{,}5; one comma in a number token is the decimal comma, while MathJax
// writes the same LaTeX as two numbers and a separator (<mo>,</mo>).
constexpr const char* kTemmlJoins =
    "one number token for digits, comma, digits";

// pandoc's TeX reader (texmath) knows no \cancel and leaves the TeX as
// text; the .docx that LibreOffice opens comes from pandoc too.
constexpr const char* kNotConverted = "the tool cannot convert the LaTeX";
// LibreOffice writes every comma between numbers as <mi>,</mi> and keeps
// no TeX (its annotation is StarMath), so nothing tells 3{,}5 from the
// separator of [2,5]: a comma between numbers is read as a separator.
constexpr const char* kNoWitness = "decimal comma without the author's TeX";
// LibreOffice changes the closing fence of |x| and [0,10] (and of a
// brace's system) into ")".
constexpr const char* kClosingChanged = "the closing bracket changed to )";
// LibreOffice writes \mathbb{R} as a plain R.
constexpr const char* kSetLost = "the number set became a plain letter";
// LibreOffice drops part of the formula: the half-open intervals whole,
// \setminus and its set, \lvert \rvert, the = of an aligned row.
constexpr const char* kPartLost = "part of the formula lost";
// LibreOffice writes \tfrac{1}{2} as 1/2 on the line.
constexpr const char* kSlashFraction = "a fraction written with a slash";

// The formulas a producer writes as another formula (or cannot write), by
// its LaTeX, with the reason.
struct Difference {
  const char* producer;
  const char* formula;
  const char* why;
};

constexpr Difference kDifferences[] = {
    {"temml", "3,14", kTemmlJoins},
    {"temml", "0,5+0,25=0,75", kTemmlJoins},
    {"temml", "f(2,5)", kTemmlJoins},
    {"temml", "\\text{ggd}(12,18)=6", kTemmlJoins},
    {"temml", "\\operatorname{ggd}(12,18)=6", kTemmlJoins},
    {"temml", "\\operatorname{kgv}(4,6)=12", kTemmlJoins},
    {"temml", "\\max(3,7)=7", kTemmlJoins},
    {"temml", "[0,10]", kTemmlJoins},
    {"temml", "[2,5]", kTemmlJoins},
    {"temml", "(0,1)", kTemmlJoins},
    {"temml", "[0,1)", kTemmlJoins},
    {"temml", "x\\in[0,10]", kTemmlJoins},
    {"temml", "\\langle 2,5\\rangle", kTemmlJoins},
    {"temml", "\\left[0,10\\right]", kTemmlJoins},
    {"temml", "[-1,1]", kTemmlJoins},
    {"temml", "(1,2)+(3,4)", kTemmlJoins},
    {"pandoc", "\\cancel{x}", kNotConverted},
    {"libreoffice", "3{,}5", kNoWitness},
    {"libreoffice", "0{,}25", kNoWitness},
    {"libreoffice", "\\pi\\approx 3{,}14", kNoWitness},
    {"libreoffice", "1{,}5\\cdot 10^{3}", kNoWitness},
    {"libreoffice", "6{,}02\\cdot 10^{23}", kNoWitness},
    {"libreoffice", "10^{-3}=0{,}001", kNoWitness},
    {"libreoffice", "1{,}05^{3}", kNoWitness},
    {"libreoffice", "1000\\cdot 1{,}08^t", kNoWitness},
    {"libreoffice", "\\tfrac{1}{2}x", kSlashFraction},
    {"libreoffice", "\\frac{3}{4}=0{,}75", kNoWitness},
    {"libreoffice", "\\sqrt{2}\\approx 1{,}41", kNoWitness},
    {"libreoffice", "\\begin{cases}x+y=5\\\\x-y=1\\end{cases}",
     kClosingChanged},
    {"libreoffice", "\\begin{aligned}2x&=8\\end{aligned}", kPartLost},
    {"libreoffice", "\\cos(60^\\circ)=0{,}5", kNoWitness},
    {"libreoffice", "|x|", kClosingChanged},
    {"libreoffice", "|-5|=5", kClosingChanged},
    {"libreoffice", "|x-1|=3", kClosingChanged},
    {"libreoffice", "\\left|x+1\\right|", kClosingChanged},
    {"libreoffice", "|x-1|=|x+1|", kClosingChanged},
    {"libreoffice", "|a|\\cdot|b|=|ab|", kClosingChanged},
    {"libreoffice", "\\lvert x\\rvert", kPartLost},
    {"libreoffice", "|x|<2", kClosingChanged},
    {"libreoffice", "x\\in\\mathbb{R}", kSetLost},
    {"libreoffice", "\\mathbb{N}\\subset\\mathbb{Z}", kSetLost},
    {"libreoffice", "A\\setminus B", kPartLost},
    {"libreoffice", "\\{x\\in\\mathbb{R}\\mid x>0\\}", kSetLost},
    {"libreoffice", "[0,10]", kClosingChanged},
    {"libreoffice", "[2,5]", kClosingChanged},
    {"libreoffice", "[0,1)", kPartLost},
    {"libreoffice", "(-\\infty,3]", kPartLost},
    {"libreoffice", "x\\in[0,10]", kClosingChanged},
    {"libreoffice", "\\left[0,10\\right]", kClosingChanged},
    {"libreoffice", "[-1,1]", kClosingChanged},
    {"libreoffice", "[0, 10]", kClosingChanged},
    {"libreoffice", "[0;10]", kClosingChanged},
    {"libreoffice", "\\{x\\in\\mathbb{Z}\\mid 0\\leq x\\leq 5\\}", kSetLost},
    {"libreoffice", "9{,}81\\,\\text{m/s}^2", kNoWitness},
    {"libreoffice", "\\cancel{x}", kNotConverted},
};

bool Listed(std::string_view producer, std::string_view formula) {
  return std::any_of(std::begin(kDifferences), std::end(kDifferences),
                     [&](const Difference& d) {
                       return d.producer == producer && d.formula == formula;
                     });
}

std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(DUTCH_SOURCE_DIR "/tests/tools/mathml/fixtures/" + file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The LaTeX of every formula, in order.
std::vector<std::string> Formulas() {
  std::vector<std::string> formulas;
  for (const std::string& line : Lines("formulas.tsv")) {
    if (line.empty() || line[0] == '#') continue;
    formulas.push_back(line.substr(line.find('\t') + 1));
  }
  return formulas;
}

// The fragments heard for one document, joined with spaces, or the
// refusal.
std::string Heard(const std::string& document) {
  host::Formula formula;
  MathmlError error;
  host::Formula::Node root = FromMathml(document, formula, &error);
  if (root == nullptr) return "refused: " + error.message;
  Reading reading = ReadFormula(host::SharedModule(), formula, root, document);
  std::string heard;
  for (const std::u16string& fragment : Heard(reading)) {
    heard += (heard.empty() ? "" : " ") + host::ToUtf8(fragment);
  }
  return heard;
}

// Every fragment of `heard` (fragments joined with spaces) that is not in
// the inventory.
std::vector<std::string> OutsideInventory(const std::string& heard,
                                          const std::set<std::string>& names) {
  std::vector<std::string> outside;
  std::size_t start = 0;
  while (start < heard.size()) {
    std::size_t end = std::min(heard.find(' ', start), heard.size());
    std::string fragment = heard.substr(start, end - start);
    if (!names.count(fragment)) outside.push_back(fragment);
    start = end + 1;
  }
  return outside;
}

TEST(MathmlConvertersTest, EveryProducerIsHeardAsMathJax) {
  std::vector<std::string> formulas = Formulas();
  ASSERT_GE(formulas.size(), 150u);
  std::set<std::string> inventory;
  for (const std::u16string& name : Inventory(kDefaultTriads)) {
    inventory.insert(host::ToUtf8(name));
  }
  std::vector<std::string> reference;
  for (const std::string& document : Lines("mathjax.xml")) {
    reference.push_back(Heard(document));
  }
  ASSERT_EQ(reference.size(), formulas.size());

  for (const char* producer : kProducers) {
    std::vector<std::string> documents = Lines(std::string(producer) + ".xml");
    ASSERT_EQ(documents.size(), formulas.size()) << producer;
    int alike = 0;
    int listed_count = 0;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
      std::string heard = Heard(documents[i]);
      bool same = heard == reference[i];
      bool listed = Listed(producer, formulas[i]);
      alike += same;
      listed_count += listed;
      EXPECT_TRUE(same || listed)
          << producer << ": " << formulas[i] << "\n  MathJax: " << reference[i]
          << "\n  " << producer << ": " << heard;
      EXPECT_FALSE(same && listed) << producer << ": " << formulas[i]
                                   << " is heard alike: take it off the list";
      if (!listed) {
        EXPECT_EQ(heard.rfind("refused", 0), std::string::npos)
            << producer << ": " << formulas[i] << ": " << heard;
      }
      for (const std::string& outside : OutsideInventory(heard, inventory)) {
        if (heard.rfind("refused", 0) == 0) break;
        ADD_FAILURE() << producer << ": " << formulas[i] << ": " << outside
                      << " is not in the inventory";
      }
    }
    std::printf("%-12s %3d/%zu heard as MathJax\n", producer, alike,
                formulas.size());
    // Every formula but those whose MathML means another formula.
    EXPECT_EQ(alike + listed_count, static_cast<int>(formulas.size()))
        << producer;
  }
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    EXPECT_EQ(reference[i].rfind("refused", 0), std::string::npos)
        << "MathJax: " << formulas[i] << ": " << reference[i];
    for (const std::string& outside :
         OutsideInventory(reference[i], inventory)) {
      ADD_FAILURE() << "MathJax: " << formulas[i] << ": " << outside
                    << " is not in the inventory";
    }
  }
}

}  // namespace
}  // namespace dutch::speak
