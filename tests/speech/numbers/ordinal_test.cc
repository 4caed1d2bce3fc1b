#include "speech/numbers/ordinal.h"

#include <gtest/gtest.h>

#include <string>

#include "speech/fragment_list.h"

namespace dutch::speech {
namespace {

using ::testing::PrintToString;

class OrdinalTest : public ::testing::Test {
 protected:
  void SetUp() override { Fragments().Clear(); }
  void TearDown() override { Fragments().Clear(); }

  // The fragments that ReadOrdinal appends to an empty list, joined.
  static std::u16string Spoken(const std::u16string& digits) {
    Fragments().Clear();
    ReadOrdinal(digits);
    return Fragments().TakeJoined();
  }
};

struct Case {
  std::u16string digits;
  std::u16string spoken;  // The fragments appended, joined with ",".
};

TEST_F(OrdinalTest, ReadsWorkedExamples) {
  // clang-format off
  const Case kCases[] = {
      {u"1", uR"(M_MN_O\001_1)"},
      {u"2", uR"(M_MN_O\002_2)"},
      {u"3", uR"(M_MN_O\003_1)"},
      {u"4", uR"(M_MN_O\004_1)"},
      {u"5", uR"(M_MN_O\005_1)"},
      {u"6", uR"(M_MN_O\006_1)"},
      {u"7", uR"(M_MN_O\007_1)"},
      {u"8", uR"(M_MN_O\008_1)"},
      {u"9", uR"(M_MN_O\009_1)"},
      {u"10", uR"(M_MN_O\010_1)"},
      {u"11", uR"(M_MN_O\011_1)"},
      {u"12", uR"(M_MN_O\012_1)"},
      {u"13", uR"(M_MN_O\013_1)"},
      {u"14", uR"(M_MN_O\014_1)"},
      {u"15", uR"(M_MN_O\015_1)"},
      {u"16", uR"(M_MN_O\016_1)"},
      {u"17", uR"(M_MN_O\017_1)"},
      {u"18", uR"(M_MN_O\018_1)"},
      {u"19", uR"(M_MN_O\019_1)"},
      {u"20", uR"(M_MN_O\020_1)"},
      {u"21", uR"(M_MN_C\020_p,M_MN_O\001_1)"},
      {u"22", uR"(M_MN_C\020_p,M_MN_O\002_2)"},
      {u"23", uR"(M_MN_C\020_p,M_MN_O\003_1)"},
      {u"24", uR"(M_MN_C\020_p,M_MN_O\004_1)"},
      {u"25", uR"(M_MN_C\020_p,M_MN_O\005_1)"},
      {u"30", uR"(M_MN_O\030_1)"},
      {u"40", uR"(M_MN_O\040_1)"},
      {u"50", uR"(M_MN_O\050_1)"},
      {u"60", uR"(M_MN_O\060_1)"},
      {u"70", uR"(M_MN_O\070_1)"},
      {u"80", uR"(M_MN_O\080_1)"},
      {u"90", uR"(M_MN_O\090_1)"},
      {u"99", uR"(M_MN_C\090_p,M_MN_O\009_1)"},
      {u"100", uR"(M_MN_O\100_1)"},
      {u"101", uR"(M_MN_C\100_p,M_MN_O\001_1)"},
      {u"102", uR"(M_MN_C\100_p,M_MN_O\002_2)"},
      {u"110", uR"(M_MN_C\100_p,M_MN_O\010_1)"},
      {u"111", uR"(M_MN_C\100_p,M_MN_O\011_1)"},
      {u"112", uR"(M_MN_C\100_p,M_MN_O\012_1)"},
      {u"120", uR"(M_MN_C\100_p,M_MN_O\020_1)"},
      {u"121", uR"(M_MN_C\100_b,M_MN_C\020_p,M_MN_O\001_1)"},
      {u"200", uR"(M_MN_O\200_1)"},
      {u"999", uR"(M_MN_C\900_b,M_MN_C\090_p,M_MN_O\009_1)"},
      {u"1000", u""},
      {u"1001", uR"(M_MN_C\001_p,M_GN_P\2_b,M_MN_O\001_1)"},
      {u"1002", uR"(M_MN_C\001_p,M_GN_P\2_b,M_MN_O\002_2)"},
      {u"1010", uR"(M_MN_C\001_p,M_GN_P\2_b,M_MN_O\010_1)"},
      {u"1011", uR"(M_MN_C\001_p,M_GN_P\2_b,M_MN_O\011_1)"},
      {u"1100", uR"(M_MN_C\001_p,M_GN_P\2_b,M_MN_O\100_1)"},
      {u"2000", u""},
      {u"2002", uR"(M_MN_C\002_p,M_GN_P\2_b,M_MN_O\002_2)"},
      {u"10000", u""},
      {u"12000", uR"(M_MN_C\010_p,M_GN_P\2_b)"},
      {u"1000000", u""},
      {u"0", uR"(M_MN_O\000_1)"},
      {u"00", uR"(M_MN_O\000_1)"},
      {u"000", uR"(M_MN_O\000_1)"},
      {u"0000", u""},
      {u"007", uR"(M_MN_O\007_1)"},
      {u"0100", uR"(M_MN_O\100_1)"},
      {u"n", uR"(M_MN_O\00n_1)"},
      {u"1n", uR"(M_MN_O\01n_1)"},
      {u"2n", uR"(M_MN_C\020_p,M_MN_O\00n_1)"},
      {u"", uR"(M_MN_O\_1)"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    EXPECT_EQ(Spoken(c.digits), c.spoken)
        << "digits " << PrintToString(c.digits);
  }
}

TEST_F(OrdinalTest, ReadsEdgeCases) {
  // clang-format off
  const Case kCases[] = {
      // 11 to 19 are one tail only at the very end.
      {u"1110", uR"(M_MN_C\001_p,M_GN_P\2_p,M_MN_C\100_p,M_MN_O\010_1)"},
      {u"211", uR"(M_MN_C\200_p,M_MN_O\011_1)"},
      {u"0011", uR"(M_MN_O\011_1)"},
      // The head keeps the places that the tail left, zeros included.
      {u"1000001", uR"(M_MN_C\001_p,M_GN_P\3_b,M_MN_O\001_1)"},
      {u"1234", uR"(M_MN_C\001_p,M_GN_P\2_p,M_MN_C\200_b,M_MN_C\030_p,M_MN_O\004_1)"},
      {u"1000000000000000000000000000002", uR"(M_MN_C\001_p,M_GN_P\11_b,M_MN_O\002_2)"},
      // A tail of four or more characters has no word; the head still speaks.
      {u"00000", u""},
      {u"21000", uR"(M_MN_C\020_p,M_GN_P\2_b)"},
      {u"1000000000000000000000000000000", u""},
      // Letters and signs are places that are not zero.
      {u"n+1", uR"(M_MN_C\n00_b,M_MN_C\0+0_p,M_MN_O\001_1)"},
      {u"n0", uR"(M_MN_O\0n0_1)"},
      {u"n00", uR"(M_MN_O\n00_1)"},
      {u"n000", u""},
      {u"1n0", uR"(M_MN_C\100_p,M_MN_O\0n0_1)"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    EXPECT_EQ(Spoken(c.digits), c.spoken)
        << "digits " << PrintToString(c.digits);
  }
}

// HasOrdinalWord answers for the reader itself: true exactly when the
// fragments hold a word of the ordinal folder.
TEST_F(OrdinalTest, HasOrdinalWordAgreesWithTheReading) {
  const std::u16string kDigits[] = {
      u"1",       u"2",       u"11",   u"21",   u"100",   u"999",   u"1000",
      u"1001",    u"1011",    u"1100", u"2000", u"10000", u"11000", u"12000",
      u"1000000", u"1000001", u"0",    u"000",  u"0000",  u"00000", u"0100",
      u"01000",   u"n",       u"n000", u"1n0",  u"",
  };
  for (const std::u16string& digits : kDigits) {
    const std::u16string spoken = Spoken(digits);
    const bool speaks_word =
        spoken.rfind(uR"(M_MN_O\)") != std::u16string::npos;
    EXPECT_EQ(HasOrdinalWord(digits), speaks_word)
        << "digits " << PrintToString(digits) << " read "
        << PrintToString(spoken);
  }
}

TEST_F(OrdinalTest, AppendsAfterEntriesAlreadyInTheList) {
  Fragments().Append(uR"(M_MN_C\003_p)");
  ReadOrdinal(u"121");
  EXPECT_EQ(Fragments().Joined(),
            uR"(M_MN_C\003_p,M_MN_C\100_b,M_MN_C\020_p,M_MN_O\001_1)");

  // A number with nothing to say leaves the list alone.
  ReadOrdinal(u"2000");
  EXPECT_EQ(Fragments().size(), 4u);
}

}  // namespace
}  // namespace dutch::speech
