// The two-language message table: every message in both languages with
// the same arguments, and how a message is made text.
#include "tools/speak/messages/messages.h"

#include <regex>
#include <set>
#include <string>

#include "gtest/gtest.h"
#include "tools/speak/mathml/lenient.h"

namespace dutch::speak {
namespace {

std::set<std::string> Arguments(std::string_view text) {
  std::set<std::string> found;
  static const std::regex kArgument(R"(\{[1-9]\})");
  std::string copy(text);
  for (auto at = std::sregex_iterator(copy.begin(), copy.end(), kArgument);
       at != std::sregex_iterator(); ++at) {
    found.insert(at->str());
  }
  return found;
}

TEST(MessagesTest, EveryMessageHasBothLanguagesWithTheSameArguments) {
  std::set<std::string_view> keys;
  for (const MessageText& row : MessageTable()) {
    EXPECT_TRUE(keys.insert(row.key).second) << "twice: " << row.key;
    EXPECT_FALSE(row.english.empty()) << row.key;
    EXPECT_FALSE(row.dutch.empty()) << row.key;
    EXPECT_NE(row.english, row.dutch) << row.key << " is not translated";
    EXPECT_EQ(Arguments(row.english), Arguments(row.dutch)) << row.key;
    static const std::regex kKey(R"((notation|sound|cli|mathml)\.[a-z0-9_-]+)");
    EXPECT_TRUE(std::regex_match(std::string(row.key), kKey)) << row.key;
  }
}

// Each warning of lenient MathML reading has its row, whose English is the
// reader's own warning.
TEST(MessagesTest, EveryLenientMathmlWarningHasItsRow) {
  for (const LenientForm& form : kLenientForms) {
    ASSERT_NE(FindMessage(form.key), nullptr) << form.key;
    LenientReading reading{&form, 0, "msup"};
    EXPECT_EQ(Render({std::string(form.key), {"<msup>"}}, Language::kEnglish),
              reading.Message());
  }
}

TEST(MessagesTest, RendersArgumentsAndTheFixAfterADash) {
  Message message{"notation.unknown_command",
                  {"\\elem"},
                  {{"notation.did_you_mean", {"\\in (∈)"}}}};
  EXPECT_EQ(Render(message, Language::kDutch),
            "\\elem is geen bekend commando — bedoelt u \\in (∈)?");
  EXPECT_EQ(Render(message, Language::kEnglish),
            "unknown command \\elem — did you mean \\in (∈)?");
  // Braces that are no argument stay; a missing argument is left empty.
  EXPECT_EQ(Render({"notation.frac_needs"}, Language::kDutch),
            "\\frac heeft {teller}{noemer} nodig");
  EXPECT_EQ(Render({"notation.needs_group"}, Language::kEnglish),
            " needs {...}");
  EXPECT_EQ(Render({"no.such_key", {"x"}}, Language::kDutch), "no.such_key");
  EXPECT_EQ(LanguageOf("nl"), Language::kDutch);
  EXPECT_EQ(LanguageOf("en"), Language::kEnglish);
  EXPECT_EQ(LanguageOf("de"), std::nullopt);
}

}  // namespace
}  // namespace dutch::speak
