// Fragment files of a sound bank: names that cannot be files, letter case,
// and the CSV quoting of the recording script.
#include "tools/speak/bank/names.h"

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/utf8.h"
#include "tools/speak/bank/script.h"
#include "tools/speak/reading/glossary.h"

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

// Every take of the inventory has a file a studio can save beside the
// others on any file system: the delivery files, with the names that keep
// their own, are valid names and differ in more than letter case.
TEST(BankNamesTest, DeliveryFilesMakeEveryTakeAFileOfItsOwn) {
  const std::pair<std::u16string, std::string> kCases[] = {
      {u"Bukvi\\a_b", ""},
      {u"Bukvi\\A_b", "Bukvi/hoofdletter_A_b.wav"},
      {u"Bukvi\\Σ_b", "Bukvi/hoofdletter_Σ_b.wav"},
      {u"Bukvi\\ς_b", "Bukvi/U+03C2_b.wav"},
      {u"Bukvi\\µ_b", "Bukvi/U+00B5_b.wav"},
      {u"Bukvi\\|_b", "Bukvi/U+007C_b.wav"},
      {u"Bukvi\\/_b", "Bukvi/U+002F_b.wav"},
      {u"Bukvi\\\\_b", "Bukvi/U+005C_b.wav"},
      {u"Znaki\\pl", ""},
  };
  for (const auto& [name, file] : kCases) {
    const SoundFile* delivery = DeliveryFileOf(name);
    EXPECT_EQ(delivery ? delivery->Relative() : "", file) << ToUtf8(name);
  }
  std::map<std::u16string, std::u16string> taken;  // FILE in capitals: name
  int delivered = 0;
  for (const std::u16string& name : Inventory(kDefaultTriads)) {
    const SoundFile* delivery = DeliveryFileOf(name);
    SoundFile file = delivery != nullptr ? *delivery : FileOf(name);
    delivered += delivery != nullptr;
    ASSERT_TRUE(file.ok()) << ToUtf8(name) << ": " << file.problem;
    auto [at, fresh] =
        taken.emplace(UpperCase(file.folder + u"/" + file.file), name);
    EXPECT_TRUE(fresh) << ToUtf8(name) << " and " << ToUtf8(at->second)
                       << " share a file";
  }
  EXPECT_EQ(delivered, 62);  // 5 that cannot be files, 57 of another case
}

}  // namespace
}  // namespace dutch::speak::bank
