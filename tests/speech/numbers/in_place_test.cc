// The readers on views (AppendCardinal, AppendDecimal, AppendDigitGroups,
// AppendOrdinal) against the readers that take their own copy, digit runs'
// texts measured and written in place against the readers, and the number
// words of every triad against the word rules spelled out here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "speech/fragment_list.h"
#include "speech/numbers/cardinal.h"
#include "speech/numbers/decimal.h"
#include "speech/numbers/ordinal.h"

namespace dutch::speech {
namespace {

using ::testing::PrintToString;

class InPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override { Fragments().Clear(); }
  void TearDown() override { Fragments().Clear(); }
};

// Number texts of many shapes: zeros, teens, letters and signs, commas,
// lengths around the triad boundaries, and texts long enough for the words
// of one call to be handed to the list in several batches.
std::u16string Long(std::size_t length) {
  static constexpr char16_t kCycle[] = u"1234567890001011120905";
  std::u16string text(length, u'0');
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = kCycle[i % (std::size(kCycle) - 1)];
  }
  return text;
}

const std::u16string kTexts[] = {
    u"",
    u"0",
    u"00",
    u"000",
    u"0000",
    u"7",
    u"10",
    u"11",
    u"19",
    u"21",
    u"100",
    u"110",
    u"121",
    u"999",
    u"1000",
    u"1001",
    u"2002",
    u"12000",
    u"007",
    u"0100",
    u"1000001",
    u"n",
    u"1n",
    u"2n",
    u"n+1",
    u"3,5",
    u"0,5",
    u"3,",
    u"3,00",
    u"12,05",
    u"3,1,4",
    u",5",
    u"1,,2",
    u"007,0",
    u"12,345",
    Long(40),
    Long(301),
    Long(1000),
    Long(999) + u"," + Long(500),
    u"1" + std::u16string(3000, u'0'),
};

TEST_F(InPlaceTest, ViewsReadLikeCopies) {
  for (const std::u16string& text : kTexts) {
    // The text inside a longer string, so that a view reader that looked
    // past its end would read "9".
    const std::u16string around = u"9" + text + u"9";
    const std::u16string_view view(around.data() + 1, text.size());

    ReadCardinal(text);
    const std::u16string cardinal = Fragments().TakeJoined();
    AppendCardinal(view);
    EXPECT_EQ(Fragments().TakeJoined(), cardinal)
        << "cardinal of " << PrintToString(text);

    ReadOrdinal(text);
    const std::u16string ordinal = Fragments().TakeJoined();
    AppendOrdinal(view);
    EXPECT_EQ(Fragments().TakeJoined(), ordinal)
        << "ordinal of " << PrintToString(text);

    const std::u16string decimal = ReadDecimal(text);
    AppendDecimal(view);
    EXPECT_EQ(Fragments().TakeJoined(), decimal)
        << "decimal of " << PrintToString(text);

    const std::u16string groups = ReadDigitGroups(text);
    AppendDigitGroups(view);
    EXPECT_EQ(Fragments().TakeJoined(), groups)
        << "digit groups of " << PrintToString(text);
  }
}

TEST_F(InPlaceTest, ViewsAppendAfterEntriesAlreadyInTheList) {
  for (const std::u16string& text : kTexts) {
    Fragments().Append(uR"(Znaki\st)");
    const std::u16string decimal = ReadDecimal(text);
    Fragments().Append(uR"(Znaki\st)");
    AppendDecimal(text);
    EXPECT_EQ(Fragments().TakeJoined(), decimal)
        << "decimal of " << PrintToString(text);

    if (text.empty()) continue;  // ReadDigitGroups leaves the list alone.
    Fragments().Append(uR"(Znaki\st)");
    const std::u16string groups = ReadDigitGroups(text);
    Fragments().Append(uR"(Znaki\st)");
    AppendDigitGroups(text);
    EXPECT_EQ(Fragments().TakeJoined(), groups)
        << "digit groups of " << PrintToString(text);
  }
}

// Runs as SpeakDigitRun gathers them ("0" to "9" and ","): the texts of
// kTexts that are runs, and every power of ten up to 10^40 and around
// 10^300, where the scale numbers gain a digit.
std::vector<std::u16string> Runs() {
  std::vector<std::u16string> runs;
  for (const std::u16string& text : kTexts) {
    if (text.find_first_not_of(u"0123456789,") == std::u16string::npos) {
      runs.push_back(text);
    }
  }
  for (std::size_t zeros = 0; zeros <= 40; ++zeros) {
    runs.push_back(u"1" + std::u16string(zeros, u'0'));
  }
  for (const char16_t* run :
       {u"999999999", u"100000000", u"001000000", u"1001000", u"000000000",
        u"0000", u"123000456", u"10000001", u"110011011"}) {
    runs.push_back(run);
  }
  for (std::size_t zeros = 296; zeros <= 303; ++zeros) {
    runs.push_back(u"9" + std::u16string(zeros, u'0') + u"1");
    runs.push_back(u"1" + std::u16string(zeros, u'0'));
  }
  return runs;
}

// A text written without measuring it first, `write(buffer, capacity)`,
// for the capacities a host may leave: the text's own (length + 1) and more
// give the text; less gives an empty text and false. Either way no
// character at or past the capacity is written.
template <typename Write>
void ExpectWrittenWithin(Write write, const std::u16string& expected,
                         const std::string& name) {
  constexpr char16_t kGuard = u'#';
  const std::size_t exact = expected.size() + 1;
  for (const std::size_t capacity :
       {exact, exact + 1, exact + 40, exact - 1, std::size_t{1}}) {
    if (capacity == 0) continue;  // the fill pass writes into none
    SCOPED_TRACE(name + ", capacity " + std::to_string(capacity) + " for " +
                 std::to_string(exact));
    std::u16string buffer(exact + 48, kGuard);
    const bool fits = capacity >= exact;
    EXPECT_EQ(write(buffer.data(), capacity), fits);
    if (fits) {
      EXPECT_EQ(std::u16string(buffer.c_str()), expected);
    } else {
      EXPECT_EQ(buffer[0], u'\0');
    }
    EXPECT_EQ(buffer.substr(capacity),
              std::u16string(buffer.size() - capacity, kGuard));
  }
}

// The run's text measured and written in place, against the reader that
// builds it in the list: the same length, and exactly the text and its
// terminator in a buffer of that size, nothing written past it.
void ExpectRunText(const std::u16string& run, RunReading reading) {
  std::u16string expected;
  const char* name = "";
  switch (reading) {
    case RunReading::kDecimal:
      expected = ReadDecimal(run);
      name = "decimal";
      break;
    case RunReading::kDigitGroups:
      expected = ReadDigitGroups(run);
      name = "digit groups";
      break;
    case RunReading::kWholeNumber:
      AppendCardinal(run);
      expected = Fragments().TakeJoined();
      name = "whole number";
      break;
  }
  constexpr char16_t kGuard = u'#';
  const std::size_t length = RunTextLength(run, run.find(u','), reading);
  ASSERT_EQ(length, expected.size()) << name << " of " << PrintToString(run);
  std::u16string buffer(length + 4, kGuard);
  WriteRunText(run, run.find(u','), reading, buffer.data(), length);
  EXPECT_EQ(buffer, expected + u'\0' + std::u16string(3, kGuard))
      << name << " of " << PrintToString(run);
  EXPECT_TRUE(Fragments().empty()) << name << " of " << PrintToString(run);
  ExpectWrittenWithin(
      [&](char16_t* to, std::size_t capacity) {
        return WriteRunTextWithin(run, run.find(u','), reading, to, capacity);
      },
      expected, name + (" of " + PrintToString(run)));

  // A short run without a separator also reads from its value.
  if (run.empty() || run.size() > 9 || run.find(u',') != std::u16string::npos) {
    return;
  }
  std::uint32_t value = 0;
  for (const char16_t digit : run) value = 10 * value + (digit - u'0');
  ASSERT_EQ(ShortRunTextLength(value, run.size(), reading), expected.size())
      << name << " of the value of " << PrintToString(run);
  std::u16string short_buffer(length + 4, kGuard);
  WriteShortRunText(value, run.size(), reading, short_buffer.data(), length);
  EXPECT_EQ(short_buffer, expected + u'\0' + std::u16string(3, kGuard))
      << name << " of the value of " << PrintToString(run);
  ExpectWrittenWithin(
      [&](char16_t* to, std::size_t capacity) {
        return WriteShortRunTextWithin(value, run.size(), reading, to,
                                       capacity);
      },
      expected, name + (" of the value of " + PrintToString(run)));
}

TEST_F(InPlaceTest, RunTextsMeasureAndWriteLikeTheReaders) {
  for (const std::u16string& run : Runs()) {
    ExpectRunText(run, RunReading::kDecimal);
    ExpectRunText(run, RunReading::kDigitGroups);
    if (run.find(u',') == std::u16string::npos) {
      ExpectRunText(run, RunReading::kWholeNumber);
    }
  }
}

TEST_F(InPlaceTest, EveryTriadInEveryPlaceMeasuresAndWritesLikeTheReaders) {
  // Each triad value as the units, the thousands and the millions of a
  // number of up to nine digits, with zeros or digits after it, with and
  // without leading zeros and a fractional part.
  for (std::uint32_t triad = 0; triad < 1000; ++triad) {
    for (const std::uint32_t value :
         {triad, 1000 * triad, 1000 * triad + 7, 1000000 * triad,
          1000000 * triad + 7, 1000000 * triad + 5000}) {
      std::u16string digits;
      for (const char ch : std::to_string(value)) digits += char16_t(ch);
      ExpectRunText(digits, RunReading::kDecimal);
      ExpectRunText(digits, RunReading::kWholeNumber);
      if (triad % 37 == 0) {
        ExpectRunText(u"00" + digits, RunReading::kWholeNumber);
        ExpectRunText(u"0," + digits, RunReading::kDecimal);
        ExpectRunText(digits + u"," + digits, RunReading::kDigitGroups);
      }
    }
  }
}

TEST_F(InPlaceTest, LongAndShortTextsInTurnLeaveTheListEmpty) {
  // A long text leaves the list with its buffer or without it; either way
  // the next text is read whole and the list ends empty.
  const std::u16string long_text = Long(5000);
  AppendDecimal(long_text);
  const std::u16string expected_long = Fragments().TakeJoined();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(ReadDecimal(long_text), expected_long) << "round " << round;
    EXPECT_TRUE(Fragments().empty()) << "round " << round;
    EXPECT_EQ(ReadDecimal(u"21"), uR"(M_MN_C\020_b,M_MN_C\001_p)")
        << "round " << round;
    EXPECT_TRUE(Fragments().empty()) << "round " << round;
  }
}

// The words of the triad h t u, by the word table of whole numbers: the
// hundreds word, the teen or tens word, the units word, each "_b" when
// another word of the triad follows it.
std::u16string TriadWords(char16_t h, char16_t t, char16_t u) {
  std::u16string words;
  const auto add = [&words](std::u16string body, char16_t suffix) {
    if (!words.empty()) words += u',';
    words += uR"(M_MN_C\)";
    words += body;
    words += u'_';
    words += suffix;
  };
  if (h != u'0') add({h, u'0', u'0'}, t == u'0' && u == u'0' ? u'p' : u'b');
  if (t == u'1') add({u'0', u'1', u}, u'p');
  if (t != u'0' && t != u'1') add({u'0', t, u'0'}, u == u'0' ? u'p' : u'b');
  if (t != u'1' && u != u'0') add({u'0', u'0', u}, u'p');
  return words;
}

TEST_F(InPlaceTest, EveryTriadSpeaksItsWords) {
  for (int value = 1; value < 1000; ++value) {
    const char16_t h = static_cast<char16_t>(u'0' + value / 100);
    const char16_t t = static_cast<char16_t>(u'0' + value / 10 % 10);
    const char16_t u = static_cast<char16_t>(u'0' + value % 10);
    const std::u16string triad = {h, t, u};
    ReadCardinal(triad);
    EXPECT_EQ(Fragments().TakeJoined(), TriadWords(h, t, u))
        << "triad " << PrintToString(triad);
  }
}

TEST_F(InPlaceTest, TriadsWithOtherCharactersSpeakTheirWords) {
  // Each place in turn holds a character that is not a digit.
  for (const char16_t other : {u'n', u',', u'+'}) {
    for (const std::u16string_view digits : {u"000", u"010", u"105", u"230"}) {
      for (int place = 0; place < 3; ++place) {
        std::u16string triad(digits);
        triad[place] = other;
        ReadCardinal(triad);
        EXPECT_EQ(Fragments().TakeJoined(),
                  TriadWords(triad[0], triad[1], triad[2]))
            << "triad " << PrintToString(triad);
      }
    }
  }
}

TEST_F(InPlaceTest, ReadTriadSpeaksAZeroTriadsScaleWord) {
  // ReadTriad is the step for triads that ReadCardinal does not skip; on
  // its own it speaks what it is given.
  ReadTriad(u"000123", 0, 5);
  EXPECT_EQ(Fragments().TakeJoined(), uR"(M_GN_P\2_p)");
  ReadTriad(u"000", 0, std::u16string_view::npos);
  EXPECT_EQ(Fragments().TakeJoined(), uR"(M_MN_C\000_b)");
  ReadTriad(u"021000", 0, 2);
  EXPECT_EQ(Fragments().TakeJoined(),
            uR"(M_MN_C\020_b,M_MN_C\001_p,M_GN_P\2_b)");
}

}  // namespace
}  // namespace dutch::speech
