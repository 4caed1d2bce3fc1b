// The school formulas of fixtures/formulas.tsv as MathJax 3, KaTeX and
// Temml write them (converters/convert.cjs made the fixtures): the three
// converters' MathML of a formula is heard alike, and every fragment heard
// is one a sound bank holds.
#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <string>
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

constexpr std::array<const char*, 3> kConverters = {"mathjax", "katex",
                                                    "temml"};

// Formulas whose MathML differs in meaning between the converters, by
// their LaTeX. Temml joins digits, a comma written without a space after
// it and digits into one number token (<mn>0,10</mn>), as it does for the
// decimal comma of 3{,}5; one comma in a number token is the decimal comma,
// while MathJax and KaTeX write the same LaTeX as two numbers and a
// separator (<mo>,</mo>).
constexpr std::array<const char*, 16> kTemmlJoinsNumbers = {
    "3,14",
    "0,5+0,25=0,75",
    "f(2,5)",
    "\\text{ggd}(12,18)=6",
    "\\operatorname{ggd}(12,18)=6",
    "\\operatorname{kgv}(4,6)=12",
    "\\max(3,7)=7",
    "[0,10]",
    "[2,5]",
    "(0,1)",
    "[0,1)",
    "x\\in[0,10]",
    "\\langle 2,5\\rangle",
    "\\left[0,10\\right]",
    "[-1,1]",
    "(1,2)+(3,4)",
};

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
  for (const std::u16string& fragment : reading.heard) {
    heard += (heard.empty() ? "" : " ") + host::ToUtf8(fragment);
  }
  return heard;
}

TEST(MathmlConvertersTest, ThreeConvertersAreHeardAlike) {
  std::vector<std::string> formulas = Formulas();
  ASSERT_GE(formulas.size(), 150u);
  std::vector<std::vector<std::string>> heard;
  for (const char* converter : kConverters) {
    std::vector<std::string> documents = Lines(std::string(converter) + ".xml");
    ASSERT_EQ(documents.size(), formulas.size()) << converter;
    heard.emplace_back();
    for (const std::string& document : documents) {
      heard.back().push_back(Heard(document));
    }
  }
  std::set<std::string> inventory;
  for (const std::u16string& name : Inventory(kDefaultTriads)) {
    inventory.insert(host::ToUtf8(name));
  }

  int alike = 0;
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    bool same = heard[0][i] == heard[1][i] && heard[1][i] == heard[2][i];
    bool listed =
        std::find(kTemmlJoinsNumbers.begin(), kTemmlJoinsNumbers.end(),
                  formulas[i]) != kTemmlJoinsNumbers.end();
    alike += same;
    EXPECT_TRUE(same || listed)
        << formulas[i] << "\n  MathJax: " << heard[0][i]
        << "\n  KaTeX:   " << heard[1][i] << "\n  Temml:   " << heard[2][i];
    EXPECT_FALSE(same && listed)
        << formulas[i] << " is heard alike: take it off the list";
    for (std::size_t c = 0; c < kConverters.size(); ++c) {
      EXPECT_EQ(heard[c][i].rfind("refused", 0), std::string::npos)
          << kConverters[c] << ": " << formulas[i] << ": " << heard[c][i];
      std::size_t start = 0;
      const std::string& text = heard[c][i];
      while (start < text.size()) {
        std::size_t end = std::min(text.find(' ', start), text.size());
        std::string fragment = text.substr(start, end - start);
        EXPECT_TRUE(inventory.count(fragment))
            << kConverters[c] << ": " << formulas[i] << ": " << fragment
            << " is not in the inventory";
        start = end + 1;
      }
    }
  }
  // Every formula but those whose MathML means another formula.
  EXPECT_EQ(alike + static_cast<int>(kTemmlJoinsNumbers.size()),
            static_cast<int>(formulas.size()));
}

}  // namespace
}  // namespace dutch::speak
