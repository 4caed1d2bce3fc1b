// Fragment files of a sound bank: names that cannot be files, letter case,
// and the CSV quoting of the recording script.
#include "tools/speak/bank/names.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/utf8.h"
#include "tools/speak/bank/script.h"

namespace dutch::speak::bank {
namespace {

using host::FromUtf8;
using host::ToUtf8;

TEST(BankNamesTest, FileOfEveryKindOfName) {
  struct Case {
    const char* name;
    const char* file;     // relative file, or "" when it has none
    const char* problem;  // a part of the reason
  };
  const Case cases[] = {
      {"Znaki\\pl", "Znaki/pl.wav", ""},
      {"M_MN_C\\00,_p", "M_MN_C/00,_p.wav", ""},
      {"Bukvi\\._b", "Bukvi/._b.wav", ""},
      {"Bukvi\\π_b", "Bukvi/π_b.wav", ""},
      {"M_MN_O\\_1", "M_MN_O/_1.wav", ""},
      {"Bukvi\\?_b", "", "? (U+003F) on Windows"},
      {"Bukvi\\\"_b", "", "(U+0022)"},
      {"Bukvi\\/_b", "", "on Windows or Linux"},
      {"Bukvi\\\\_b", "", "(U+005C)"},
      {"Bukvi\\|_b", "", "(U+007C)"},
      {"Znaki\\nul", "", "device name"},
      {"Znaki\\", "", "empty"},
      {"plain", "", "no folder"},
  };
  for (const Case& c : cases) {
    SoundFile file = FileOf(FromUtf8(c.name));
    EXPECT_EQ(file.ok() ? file.Relative() : "", c.file) << c.name;
    EXPECT_NE(file.problem.find(c.problem), std::string::npos)
        << c.name << ": " << file.problem;
  }
}

TEST(BankNamesTest, CaseCollisionsAsAFileSystemWithoutCaseSeesThem) {
  // One unit for one unit: "ß" has no capital of its own.
  EXPECT_EQ(ToUtf8(UpperCase(u"aß_bσςΣæ")), "Aß_BΣΣΣÆ");
  EXPECT_EQ(UpperCase(u"σς"), u"ΣΣ");
  EXPECT_EQ(UpperCase(u"x_b"), u"X_B");
  std::vector<std::u16string> names = {
      u"Bukvi\\a_b", u"Bukvi\\A_b", u"Bukvi\\σ_b", u"Bukvi\\ς_b",
      u"Bukvi\\Σ_b", u"Bukvi\\?_b", u"Znaki\\pl",  u"M_MN_C\\002_p",
      u"Bukvi\\ϑ_b", u"Bukvi\\θ_b"};
  std::vector<std::vector<std::u16string>> expected = {
      {u"Bukvi\\a_b", u"Bukvi\\A_b"},
      {u"Bukvi\\σ_b", u"Bukvi\\ς_b", u"Bukvi\\Σ_b"},
      {u"Bukvi\\ϑ_b", u"Bukvi\\θ_b"}};
  EXPECT_EQ(CaseCollisions(names), expected);
}

TEST(BankNamesTest, CsvFieldsQuotedAsSpreadsheetsReadThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"Znaki\\pl", "Znaki\\pl"},
      {"Bukvi\\,_b", "\"Bukvi\\,_b\""},
      {"Bukvi\\\"_b", "\"Bukvi\\\"\"_b\""},
      {"two\nlines", "\"two\nlines\""},
      {" space", "\" space\""},
      {"", ""},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(CsvField(text), field);
}

}  // namespace
}  // namespace dutch::speak::bank
