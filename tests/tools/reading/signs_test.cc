// The signs of the inventory held against what formulas can hold: every
// character that a command of the notation, an entity of MathML or a
// converter's output puts into a formula and that the module speaks as a
// letter ("Bukvi\" + the character + "_b") has a row of its own in
// glosses.tsv, so that a bank can play it and the studio is asked for it.
// A sign added to the notation's or the MathML reader's tables without a
// gloss fails here.
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/utf8.h"
#include "nlohmann/json.hpp"
#include "tests/tools/speak_process.h"
#include "tools/speak/mathml/entities.h"
#include "tools/speak/notation/notation.h"
#include "tools/speak/reading/glossary.h"

namespace dutch::speak {
namespace {

using testing::Lines;
using testing::Result;
using testing::Speak;

// The letter fragments heard in speak's JSON lines that the data file does
// not list, with the formula they came from.
std::set<std::string> Unlisted(const Result& result) {
  std::set<std::string> unlisted;
  for (const std::string& line : Lines(result.out)) {
    nlohmann::json reading = nlohmann::json::parse(line);
    if (!reading.contains("sequence")) continue;
    for (const nlohmann::json& fragment : reading["sequence"]) {
      std::string name = fragment.get<std::string>();
      if (name.rfind("Bukvi\\", 0) == 0 && !Listed(host::FromUtf8(name))) {
        unlisted.insert(name + " (from " + reading["formula"].dump() + ")");
      }
    }
  }
  return unlisted;
}

TEST(SignsTest, EveryCommandOfTheNotationIsListed) {
  std::string input;
  for (const std::string& name : CharacterCommandNames()) {
    input += "x\\" + name + " y\n";
  }
  Result result = Speak({"--json"}, input);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Unlisted(result), std::set<std::string>{});
}

// Characters that converters write for school formulas beside those that
// entities name (MathJax, KaTeX, Temml and Word write them as they are).
constexpr const char* kConverterSigns[] = {
    "∑", "∏", "∫", "∬", "∭", "∮", "∈", "∉", "∪", "∩", "⋃", "⋂", "⊂",
    "⊆", "⊄", "⊊", "∅", "∠", "⟨", "⟩", "∘", "′", "″", "⇒", "⟹", "⇔",
    "⟺", "∨", "∧", "¬", "→", "⟶", "↦", "ℕ", "ℤ", "ℚ", "ℝ", "ℂ", "∀",
    "∃", "∄", "∥", "⊥", "△", "∆", "∂", "∇", "ℓ", "≡", "≅", "∼", "∝",
    "∓", "⌊", "⌋", "⌈", "⌉", "‖", "⋯", "∖", "∣", "∤", "⟂"};

TEST(SignsTest, EveryConverterSignIsListed) {
  std::string input;
  for (const char* sign : kConverterSigns)
    input += std::string("x") + sign + "y\n";
  Result result = Speak({"--json"}, input);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Unlisted(result), std::set<std::string>{});
}

TEST(SignsTest, EveryEntityOfTheMathmlReaderIsListed) {
  std::string input;
  for (const NamedEntity& entity : kNamedEntities) {
    std::string name(entity.name);
    input += "<math><mi>x</mi><mo>&" + name + ";</mo><mi>y</mi></math>\n";
    input += "<math><mi>&" + name + ";</mi><mi>y</mi></math>\n";
  }
  Result result = Speak({"--mathml", "--json"}, input);
  EXPECT_EQ(Unlisted(result), std::set<std::string>{});
  // A formula that does not read hides its signs from the check.
  for (const std::string& line : Lines(result.out)) {
    EXPECT_EQ(line.find("\"error\""), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace dutch::speak
