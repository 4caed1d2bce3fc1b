#include "speech/numbers/decimal.h"

#include <gtest/gtest.h>

#include <string>

#include "speech/fragment_list.h"
#include "speech/numbers/digit.h"

namespace dutch::speech {
namespace {

using ::testing::PrintToString;

struct Case {
  std::u16string text;
  std::u16string spoken;
};

class DecimalTest : public ::testing::Test {
 protected:
  void SetUp() override { Fragments().Clear(); }
  void TearDown() override { Fragments().Clear(); }
};

TEST_F(DecimalTest, ReadsWorkedExamples) {
  // clang-format off
  const Case kCases[] = {
      {u"0", uR"(M_MN_C\000_b)"},
      {u"7", uR"(M_MN_C\007_p)"},
      {u"007", uR"(M_MN_C\007_p)"},
      {u"10", uR"(M_MN_C\010_p)"},
      {u"1000", uR"(M_MN_C\001_p,M_GN_P\2_b)"},
      {u"0,5", uR"(M_MN_C\000_b,M_P_GN\celoe,M_MN_C\005_p)"},
      {u"3,14", uR"(M_MN_C\003_p,M_P_GN\celoe,M_MN_C\001_p,M_MN_C\004_p)"},
      {u"12,05", uR"(M_MN_C\012_p,M_P_GN\celoe,M_MN_C\000_p,M_MN_C\005_p)"},
      {u"0,125", uR"(M_MN_C\000_b,M_P_GN\celoe,M_MN_C\001_p,M_MN_C\002_p,M_MN_C\005_p)"},
      {u"3,", uR"(M_MN_C\003_p,M_P_GN\celoe)"},
      {u"3,00", uR"(M_MN_C\003_p,M_P_GN\celoe)"},
      {u"3,10", uR"(M_MN_C\003_p,M_P_GN\celoe,M_MN_C\001_p)"},
      {u"10,01", uR"(M_MN_C\010_p,M_P_GN\celoe,M_MN_C\000_p,M_MN_C\001_p)"},
      {u"007,50", uR"(M_MN_C\007_p,M_P_GN\celoe,M_MN_C\005_p)"},
      {u"00,5", uR"(M_MN_C\000_b,M_P_GN\celoe,M_MN_C\005_p)"},
      {u"0,0", uR"(M_MN_C\000_b,M_P_GN\celoe)"},
      {u"1000,5", uR"(M_MN_C\001_p,M_GN_P\2_b,M_P_GN\celoe,M_MN_C\005_p)"},
      {u"3,1,4", uR"(M_MN_C\003_p,M_P_GN\celoe,M_MN_C\001_p,M_MN_C\00,_p,M_MN_C\004_p)"},
      {u",5", uR"(M_P_GN\celoe,M_MN_C\005_p)"},
      {u"", u""},
  };
  // clang-format on
  for (const Case& c : kCases) {
    EXPECT_EQ(ReadDecimal(c.text), c.spoken)
        << "text " << PrintToString(c.text);
    EXPECT_TRUE(Fragments().empty()) << "text " << PrintToString(c.text);
  }
}

TEST_F(DecimalTest, ReadsEdgeCases) {
  // clang-format off
  const Case kCases[] = {
      // Leading zeros go down to one character, never further.
      {u"0000", uR"(M_MN_C\000_b)"},
      {u"0001000", uR"(M_MN_C\001_p,M_GN_P\2_b)"},
      {u"000,5", uR"(M_MN_C\000_b,M_P_GN\celoe,M_MN_C\005_p)"},
      {u"0000,5", uR"(M_MN_C\000_b,M_P_GN\celoe,M_MN_C\005_p)"},
      // Zeros at the end of the fraction are silent, those inside are not.
      {u"1,000", uR"(M_MN_C\001_p,M_P_GN\celoe)"},
      {u"1,0100", uR"(M_MN_C\001_p,M_P_GN\celoe,M_MN_C\000_p,M_MN_C\001_p)"},
      {u",", uR"(M_P_GN\celoe)"},
      {u"3,,", uR"(M_MN_C\003_p,M_P_GN\celoe,M_MN_C\00,_p)"},
      {u"2,x", uR"(M_MN_C\002_p,M_P_GN\celoe,M_MN_C\00x_p)"},
      // 31 digits before the comma.
      {u"1000000000000000000000000000000,5", uR"(M_MN_C\001_p,M_GN_P\11_b,M_P_GN\celoe,M_MN_C\005_p)"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    EXPECT_EQ(ReadDecimal(c.text), c.spoken)
        << "text " << PrintToString(c.text);
  }
}

TEST_F(DecimalTest, ReturnsEntriesAlreadyInTheListFirstAndEmptiesIt) {
  Fragments().Append(uR"(Znaki\st)");
  EXPECT_EQ(ReadDecimal(u"2"), uR"(Znaki\st,M_MN_C\002_p)");
  EXPECT_TRUE(Fragments().empty());

  Fragments().Append(uR"(Znaki\st)");
  Fragments().Append(uR"(Znaki\pl)");
  EXPECT_EQ(ReadDecimal(u""), uR"(Znaki\st,Znaki\pl)");
  EXPECT_TRUE(Fragments().empty());
}

TEST_F(DecimalTest, FractionDigitsDropTrailingZerosOnly) {
  // clang-format off
  const Case kCases[] = {
      {u"", u""},
      {u"0", u""},
      {u"000", u""},
      {u"50", uR"(M_MN_C\005_p)"},
      {u"05", uR"(M_MN_C\000_p,M_MN_C\005_p)"},
      {u"1,0", uR"(M_MN_C\001_p,M_MN_C\00,_p)"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    Fragments().Clear();
    ReadFractionDigits(c.text);
    EXPECT_EQ(Fragments().Joined(), c.spoken)
        << "part " << PrintToString(c.text);
  }

  // It appends; only ReadDecimal joins and clears.
  Fragments().Clear();
  Fragments().Append(uR"(M_P_GN\celoe)");
  ReadFractionDigits(u"7");
  EXPECT_EQ(Fragments().Joined(), uR"(M_P_GN\celoe,M_MN_C\007_p)");
}

class DigitGroupsTest : public DecimalTest {};

TEST_F(DigitGroupsTest, ReadsWorkedExamples) {
  // clang-format off
  const Case kCases[] = {
      {u"5", uR"(M_MN_C\005_p,)"},
      {u"1,2,3", uR"(M_MN_C\001_p,M_MN_C\002_p,M_MN_C\003_p,)"},
      {u"12,345", uR"(M_MN_C\012_p,M_MN_C\300_b,M_MN_C\040_b,M_MN_C\005_p,)"},
      {u"10,20", uR"(M_MN_C\010_p,M_MN_C\020_p,)"},
      {u"007,0", uR"(M_MN_C\007_p,M_MN_C\000_b,)"},
      {u"1,,2", uR"(M_MN_C\001_p,,M_MN_C\002_p,)"},
      {u"3,", uR"(M_MN_C\003_p,)"},
      {u"", u""},
  };
  // clang-format on
  for (const Case& c : kCases) {
    EXPECT_EQ(ReadDigitGroups(c.text), c.spoken)
        << "run " << PrintToString(c.text);
    EXPECT_TRUE(Fragments().empty()) << "run " << PrintToString(c.text);
  }
}

TEST_F(DigitGroupsTest, ReadsEdgeCases) {
  // clang-format off
  const Case kCases[] = {
      // A separator in front is an empty group; one at the end adds none.
      {u",5", uR"(,M_MN_C\005_p,)"},
      {u",", u","},
      {u",,", u",,"},
      {u"1,,", uR"(M_MN_C\001_p,,)"},
      // Any character that is not a digit separates, and is not spoken.
      {u"1;2", uR"(M_MN_C\001_p,M_MN_C\002_p,)"},
      {u"12x34", uR"(M_MN_C\012_p,M_MN_C\030_b,M_MN_C\004_p,)"},
      // Digits of other scripts are separators too (ARABIC-INDIC DIGIT ONE,
      // FULLWIDTH DIGIT ONE).
      {u"2\u06613", uR"(M_MN_C\002_p,M_MN_C\003_p,)"},
      {u"2\uFF113", uR"(M_MN_C\002_p,M_MN_C\003_p,)"},
      // Groups are whole numbers: zeros read as zero, thousands with scale.
      {u"0000,1000", uR"(M_MN_C\000_b,M_MN_C\001_p,M_GN_P\2_b,)"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    EXPECT_EQ(ReadDigitGroups(c.text), c.spoken)
        << "run " << PrintToString(c.text);
  }
}

TEST_F(DigitGroupsTest, FirstGroupCarriesEntriesAlreadyInTheList) {
  Fragments().Append(uR"(Znaki\st)");
  EXPECT_EQ(ReadDigitGroups(u"1,2"), uR"(Znaki\st,M_MN_C\001_p,M_MN_C\002_p,)");
  EXPECT_TRUE(Fragments().empty());

  // Also when the first group is empty.
  Fragments().Append(uR"(Znaki\st)");
  EXPECT_EQ(ReadDigitGroups(u",2"), uR"(Znaki\st,M_MN_C\002_p,)");
}

TEST_F(DigitGroupsTest, EmptyRunLeavesTheListAsItWas) {
  Fragments().Append(uR"(Znaki\st)");
  EXPECT_EQ(ReadDigitGroups(u""), u"");
  EXPECT_EQ(Fragments().Joined(), uR"(Znaki\st)");
}

// The one digit test of the module: ASCII digits only.
static_assert(IsDigit(u'0') && IsDigit(u'5') && IsDigit(u'9'));
static_assert(!IsDigit(u'/') && !IsDigit(u':') && !IsDigit(u','));
static_assert(!IsDigit(u'\u0660') && !IsDigit(u'\u06F1'));  // Arabic-Indic.
static_assert(!IsDigit(u'\uFF10') &&
              !IsDigit(u'\u00B2'));  // Fullwidth, superscript two.

}  // namespace
}  // namespace dutch::speech
