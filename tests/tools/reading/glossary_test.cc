// The glosses of fragment names, the inventory and the splitting of texts.
#include "tools/speak/reading/glossary.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/formula.h"
#include "host/module.h"
#include "tools/speak/notation/notation.h"
#include "tools/speak/reading/reading.h"

namespace dutch::speak {
namespace {

using host::FromUtf8;
using host::ToUtf8;

TEST(GlossaryTest, SplitsTextsAtTheJoiningCommas) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> fragments;
  };
  const Case cases[] = {
      {"one name", "Znaki\\pl", {"Znaki\\pl"}},
      {"power", "Znaki\\st,M_MN_C\\002_p", {"Znaki\\st", "M_MN_C\\002_p"}},
      {"comma letter", "Bukvi\\,_b", {"Bukvi\\,_b"}},
      {"comma letter then a name",
       "Bukvi\\,_b,Znaki\\pl",
       {"Bukvi\\,_b", "Znaki\\pl"}},
      {"second decimal comma",
       "M_MN_C\\003_p,M_P_GN\\celoe,M_MN_C\\001_p,M_MN_C\\00,_p,M_MN_C\\004_p",
       {"M_MN_C\\003_p", "M_P_GN\\celoe", "M_MN_C\\001_p", "M_MN_C\\00,_p",
        "M_MN_C\\004_p"}},
      {"comma in a mixed number",
       "M_MN_C\\300_b,M_MN_C\\0,0_b,M_MN_C\\005_p",
       {"M_MN_C\\300_b", "M_MN_C\\0,0_b", "M_MN_C\\005_p"}},
      {"digit groups end with a comma",
       "M_MN_C\\001_p,,M_MN_C\\002_p,",
       {"M_MN_C\\001_p", "M_MN_C\\002_p"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const std::u16string& f : SplitText(FromUtf8(c.text))) {
      got.push_back(ToUtf8(f));
    }
    EXPECT_EQ(got, c.fragments) << c.name;
  }
}

// The splitting rule against the names themselves: all of them joined into
// one text, with the empty pieces of digit groups between some, come back
// whole and in order; and every text that the module writes for the
// inventory's examples splits into listed names, the example's own among
// them. Splitting at every "," breaks seven names.
TEST(GlossaryTest, EveryNameAndEveryExampleTextSplitsIntoListedNames) {
  std::vector<std::u16string> names = Inventory(kDefaultTriads);
  std::u16string joined;
  for (std::size_t i = 0; i < names.size(); ++i) {
    joined += names[i] + (i % 3 == 0 ? u",," : u",");
  }
  EXPECT_EQ(SplitText(joined), names);
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::u16string& name) {
                            return name.find(u',') != std::u16string::npos;
                          }),
            7);

  const std::set<std::u16string> listed(names.begin(), names.end());
  int examples = 0;
  for (const std::u16string& name : names) {
    std::string example = Example(name);
    if (example.empty()) continue;
    ++examples;
    host::Formula formula;
    ParseError error;
    host::Formula::Node root = Parse(example, formula, &error);
    ASSERT_NE(root, nullptr) << example << ": " << error.message;
    Reading reading = ReadFormula(host::SharedModule(), formula, root, example);
    bool heard = false;
    for (const host::ReadText& text : reading.texts) {
      for (const std::u16string& fragment : SplitText(text.text)) {
        EXPECT_TRUE(listed.count(fragment))
            << example << ": " << ToUtf8(text.text) << " gives "
            << ToUtf8(fragment);
        heard = heard || fragment == name;
      }
    }
    EXPECT_TRUE(heard) << example << " does not say " << ToUtf8(name);
  }
  EXPECT_GE(examples, 150);
}

TEST(GlossaryTest, GlossesByTableAndByRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"Znaki\\pl", "plus"},
      {"Znaki\\drob", "breuk"},
      {"M_MN_C\\002_p", "twee"},
      {"M_MN_C\\020_b", "twintig"},
      {"M_MN_C\\700_b", "zevenhonderd"},
      {"M_MN_C\\000_b", "nul"},
      {"M_MN_C\\000_p", "nul"},
      {"M_MN_O\\004_1", "vierde"},
      {"M_MN_O\\002_2", "tweede"},
      {"M_MN_O\\090_1", "negentigste"},
      {"M_P_GN\\celoe", "komma"},
      {"M_GN_P\\2_p", "duizend"},
      {"M_GN_P\\3_b", "miljoen"},
      {"M_GN_P\\4_p", "miljard"},
      {"M_GN_P\\5_b", "biljoen"},
      {"M_GN_P\\6_b", "biljard"},
      {"M_GN_P\\22_p", "deciljard"},
      {"M_GN_P\\23_b", "tien tot de macht 66"},
      {"Bukvi\\x_b", "iks"},
      {"Bukvi\\Y_b", "hoofdletter i-grec"},
      {"Bukvi\\π_b", "pi"},
      {"Bukvi\\Ω_b", "hoofdletter omega"},
      {"Bukvi\\ς_b", "sigma"},
      {"Bukvi\\%_b", "procent"},
      {"Bukvi\\°_b", "graden"},
      {"Bukvi\\”_b", "aanhalingsteken sluiten"},
      {"Bukvi\\ж_b", "ж"},
      {"M_MN_O\\00n_1", "n-de"},
      {"M_MN_O\\01n_1", "1n-de"},
      {"M_MN_C\\n00_b", "n"},
      {"Other\\thing", "Other\\thing"},
  };
  for (const auto& [name, gloss] : cases) {
    EXPECT_EQ(ToUtf8(Gloss(FromUtf8(name))), gloss) << name;
  }
}

TEST(GlossaryTest, InventoryIsGlossedOnceEachAndHonoursTriads) {
  std::vector<std::u16string> names = Inventory(kDefaultTriads);
  std::set<std::u16string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size()) << "a name is listed twice";
  for (const std::u16string& name : names) {
    std::u16string gloss = Gloss(name);
    EXPECT_FALSE(gloss.empty()) << ToUtf8(name);
    EXPECT_NE(gloss, name) << ToUtf8(name) << " has no gloss";
  }
  auto has = [](const std::vector<std::u16string>& list, const char* name) {
    return std::find(list.begin(), list.end(), FromUtf8(name)) != list.end();
  };
  std::vector<std::u16string> two = Inventory(2);
  EXPECT_TRUE(has(two, "M_GN_P\\2_b"));
  EXPECT_FALSE(has(two, "M_GN_P\\3_p"));
  std::vector<std::u16string> many = Inventory(30);
  EXPECT_TRUE(has(many, "M_GN_P\\22_b"));
  EXPECT_TRUE(has(many, "M_GN_P\\30_p"));
  EXPECT_FALSE(has(many, "M_GN_P\\31_p"));
  EXPECT_EQ(many.size(), names.size() + 2 * (30 - kDefaultTriads));
}

// A studio reads the glosses aloud: every listed character, Greek letters
// and signs included, has Dutch words, never the bare symbol.
TEST(GlossaryTest, EveryListedCharacterHasDutchWords) {
  const std::u16string kDutchLetters =
      u"abcdefghijklmnopqrstuvwxyzèëé -";
  const char* required[] = {"%", "°", "€", "$", "|", "'", "\"", ";", ".",
                            "?", "…", "·", "‘", "’", "“", "”", "„", "α",
                            "ω", "Γ", "Ω", "ς"};
  std::vector<std::u16string> names = Inventory(kDefaultTriads);
  for (const char* character : required) {
    std::u16string name = u"Bukvi\\" + FromUtf8(character) + u"_b";
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
        << character << " is not in the inventory";
  }
  for (const std::u16string& name : names) {
    if (name.substr(0, 6) != u"Bukvi\\") continue;
    std::u16string gloss = Gloss(name);
    EXPECT_EQ(gloss.find_first_not_of(kDutchLetters), std::u16string::npos)
        << ToUtf8(name) << " is glossed " << ToUtf8(gloss);
  }
}

}  // namespace
}  // namespace dutch::speak
