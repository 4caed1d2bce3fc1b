#include "speech/numbers/cardinal.h"

#include <gtest/gtest.h>

#include <string>

#include "speech/fragment_list.h"

namespace dutch::speech {
namespace {

using ::testing::PrintToString;

class CardinalTest : public ::testing::Test {
 protected:
  void SetUp() override { Fragments().Clear(); }
  void TearDown() override { Fragments().Clear(); }

  // The fragments that ReadCardinal appends to an empty list, joined.
  static std::u16string Spoken(const std::u16string& digits) {
    Fragments().Clear();
    ReadCardinal(digits);
    return Fragments().TakeJoined();
  }
};

struct Case {
  std::u16string digits;
  std::u16string spoken;  // The fragments appended, joined with ",".
};

TEST_F(CardinalTest, ReadsWorkedExamples) {
  // clang-format off
  const Case kCases[] = {
      {u"0", uR"(M_MN_C\000_b)"},
      {u"1", uR"(M_MN_C\001_p)"},
      {u"2", uR"(M_MN_C\002_p)"},
      {u"7", uR"(M_MN_C\007_p)"},
      {u"10", uR"(M_MN_C\010_p)"},
      {u"11", uR"(M_MN_C\011_p)"},
      {u"12", uR"(M_MN_C\012_p)"},
      {u"13", uR"(M_MN_C\013_p)"},
      {u"19", uR"(M_MN_C\019_p)"},
      {u"20", uR"(M_MN_C\020_p)"},
      {u"21", uR"(M_MN_C\020_b,M_MN_C\001_p)"},
      {u"22", uR"(M_MN_C\020_b,M_MN_C\002_p)"},
      {u"30", uR"(M_MN_C\030_p)"},
      {u"99", uR"(M_MN_C\090_b,M_MN_C\009_p)"},
      {u"100", uR"(M_MN_C\100_p)"},
      {u"101", uR"(M_MN_C\100_b,M_MN_C\001_p)"},
      {u"110", uR"(M_MN_C\100_b,M_MN_C\010_p)"},
      {u"111", uR"(M_MN_C\100_b,M_MN_C\011_p)"},
      {u"120", uR"(M_MN_C\100_b,M_MN_C\020_p)"},
      {u"121", uR"(M_MN_C\100_b,M_MN_C\020_b,M_MN_C\001_p)"},
      {u"200", uR"(M_MN_C\200_p)"},
      {u"999", uR"(M_MN_C\900_b,M_MN_C\090_b,M_MN_C\009_p)"},
      {u"1000", uR"(M_MN_C\001_p,M_GN_P\2_b)"},
      {u"1001", uR"(M_MN_C\001_p,M_GN_P\2_p,M_MN_C\001_p)"},
      {u"1010", uR"(M_MN_C\001_p,M_GN_P\2_p,M_MN_C\010_p)"},
      {u"1100", uR"(M_MN_C\001_p,M_GN_P\2_p,M_MN_C\100_p)"},
      {u"1234", uR"(M_MN_C\001_p,M_GN_P\2_p,M_MN_C\200_b,M_MN_C\030_b,M_MN_C\004_p)"},
      {u"2000", uR"(M_MN_C\002_p,M_GN_P\2_b)"},
      {u"10000", uR"(M_MN_C\010_p,M_GN_P\2_b)"},
      {u"21000", uR"(M_MN_C\020_b,M_MN_C\001_p,M_GN_P\2_b)"},
      {u"100000", uR"(M_MN_C\100_p,M_GN_P\2_b)"},
      {u"999999", uR"(M_MN_C\900_b,M_MN_C\090_b,M_MN_C\009_p,M_GN_P\2_p,M_MN_C\900_b,M_MN_C\090_b,M_MN_C\009_p)"},
      {u"1000000", uR"(M_MN_C\001_p,M_GN_P\3_b)"},
      {u"1000001", uR"(M_MN_C\001_p,M_GN_P\3_p,M_MN_C\001_p)"},
      {u"1001000", uR"(M_MN_C\001_p,M_GN_P\3_p,M_MN_C\001_p,M_GN_P\2_b)"},
      {u"2000000", uR"(M_MN_C\002_p,M_GN_P\3_b)"},
      {u"21000000", uR"(M_MN_C\020_b,M_MN_C\001_p,M_GN_P\3_b)"},
      {u"1000000000", uR"(M_MN_C\001_p,M_GN_P\4_b)"},
      {u"1000000000000", uR"(M_MN_C\001_p,M_GN_P\5_b)"},
      {u"00", uR"(M_MN_C\000_b)"},
      {u"000", uR"(M_MN_C\000_b)"},
      {u"0000", u""},
      {u"", u""},
      {u"007", uR"(M_MN_C\007_p)"},
      {u"0012", uR"(M_MN_C\012_p)"},
      {u"001000", uR"(M_MN_C\001_p,M_GN_P\2_b)"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    EXPECT_EQ(Spoken(c.digits), c.spoken)
        << "digits " << PrintToString(c.digits);
  }
}

TEST_F(CardinalTest, ReadsEdgeCases) {
  // clang-format off
  const Case kCases[] = {
      // Zeros: any run of four or more is silent.
      {u"000000", u""},
      {u"0000000000", u""},
      {u"0001000", uR"(M_MN_C\001_p,M_GN_P\2_b)"},
      // A zero triad inside a number is silent, scale word included.
      {u"1000000001", uR"(M_MN_C\001_p,M_GN_P\4_p,M_MN_C\001_p)"},
      {u"1000001000", uR"(M_MN_C\001_p,M_GN_P\4_p,M_MN_C\001_p,M_GN_P\2_b)"},
      // Only the characters after a triad decide its scale word's form.
      {u"1001000000", uR"(M_MN_C\001_p,M_GN_P\4_p,M_MN_C\001_p,M_GN_P\3_b)"},
      // The hundreds word is "_b" whenever tens or units follow.
      {u"210", uR"(M_MN_C\200_b,M_MN_C\010_p)"},
      {u"305", uR"(M_MN_C\300_b,M_MN_C\005_p)"},
      {u"340", uR"(M_MN_C\300_b,M_MN_C\040_p)"},
      // Thirteen to fifteen digits reach "5"; longer ones go on.
      {u"999000000000000", uR"(M_MN_C\900_b,M_MN_C\090_b,M_MN_C\009_p,M_GN_P\5_b)"},
      {u"1000000000000000", uR"(M_MN_C\001_p,M_GN_P\6_b)"},
      // 31 digits: eleven triads, the first with ten after it.
      {u"1000000000000000000000000000000", uR"(M_MN_C\001_p,M_GN_P\11_b)"},
      {u"1000000000000000000000000000007", uR"(M_MN_C\001_p,M_GN_P\11_p,M_MN_C\007_p)"},
      // Other characters read like "2" to "9", unchanged in the names.
      {u"3,5", uR"(M_MN_C\300_b,M_MN_C\0,0_b,M_MN_C\005_p)"},
      {u"n+0", uR"(M_MN_C\n00_b,M_MN_C\0+0_p)"},
      {u"x", uR"(M_MN_C\00x_p)"},
      {u"1x", uR"(M_MN_C\01x_p)"},
      {u"x000", uR"(M_MN_C\00x_p,M_GN_P\2_b)"},
      {u"1\u0663", u"M_MN_C\\01\u0663_p"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    EXPECT_EQ(Spoken(c.digits), c.spoken)
        << "digits " << PrintToString(c.digits);
  }
}

TEST_F(CardinalTest, ScaleWordsHaveNoUpperBound) {
  // "1" and 3000 zeros: the first triad has 1000 triads after it.
  EXPECT_EQ(Spoken(u"1" + std::u16string(3000, u'0')),
            uR"(M_MN_C\001_p,M_GN_P\1001_b)");
  // "5", 299 999 zeros and "5": scale word 100 000, then the units.
  EXPECT_EQ(Spoken(u"5" + std::u16string(299999, u'0') + u"5"),
            uR"(M_MN_C\005_p,M_GN_P\100001_p,M_MN_C\005_p)");
}

TEST_F(CardinalTest, ScaleNumbersCountDownAcrossPowersOfTen) {
  // 1001 triads "001": every scale word from 1001 down to 2 is spoken, its
  // number crossing 1000, 100 and 10 on the way.
  std::u16string digits = u"1";
  std::u16string spoken = uR"(M_MN_C\001_p)";
  for (int scale = 1001; scale >= 2; --scale) {
    digits += u"001";
    const std::string number = std::to_string(scale);
    spoken += uR"(,M_GN_P\)" + std::u16string(number.begin(), number.end()) +
              uR"(_p,M_MN_C\001_p)";
  }
  EXPECT_EQ(Spoken(digits), spoken);
}

TEST_F(CardinalTest, AppendsAfterEntriesAlreadyInTheList) {
  Fragments().Append(uR"(Znaki\st)");
  ReadCardinal(u"21");
  EXPECT_EQ(Fragments().Joined(), uR"(Znaki\st,M_MN_C\020_b,M_MN_C\001_p)");
  EXPECT_EQ(Fragments().size(), 3u);

  // Silent numbers leave the list alone.
  ReadCardinal(u"0000");
  ReadCardinal(u"");
  EXPECT_EQ(Fragments().size(), 3u);
}

TEST_F(CardinalTest, EveryTriadReadsLikeTheSameTriadAlone) {
  // A triad's own words never depend on where it stands: reading the
  // triad "abc" before "001" gives abc's words, a scale word, then one.
  for (int value = 1; value < 1000; ++value) {
    std::u16string triad(3, u'0');
    triad[0] = static_cast<char16_t>(u'0' + value / 100);
    triad[1] = static_cast<char16_t>(u'0' + value / 10 % 10);
    triad[2] = static_cast<char16_t>(u'0' + value % 10);
    EXPECT_EQ(Spoken(triad + u"001"),
              Spoken(triad) + uR"(,M_GN_P\2_p,M_MN_C\001_p)")
        << "triad " << PrintToString(triad);
  }
}

}  // namespace
}  // namespace dutch::speech
