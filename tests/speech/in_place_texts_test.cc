// The texts that fractions, powers, root indices and mixed numbers write
// straight into the host's buffers, against the list readers that build the
// same texts in the FragmentList: through the exports, with the protocol
// checks, for digit strings on both sides of the value-read length (nine
// digits) and of 256 (past which the characters once went to the heap).
#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/fragment_list.h"
#include "speech/numbers/cardinal.h"
#include "speech/numbers/decimal.h"
#include "speech/numbers/ordinal.h"
#include "tests/speech/speech_testing.h"

namespace dutch {
namespace {

using namespace speech_testing;  // NOLINT: test vocabulary

// What the list readers give for `text`, the list left empty.
std::u16string CardinalOf(const std::u16string& text) {
  speech::ReadCardinal(text);
  return speech::Fragments().TakeJoined();
}
std::u16string OrdinalOf(const std::u16string& text) {
  speech::ReadOrdinal(text);
  return speech::Fragments().TakeJoined();
}

// Digit strings: the empty one, zeros, teens and tails of every length up
// to the thousands, each value-read length and the lengths around 256.
std::vector<std::u16string> DigitStrings() {
  std::vector<std::u16string> strings = {
      u"",          u"0",          u"00",          u"000",         u"0000",
      u"1",         u"2",          u"9",           u"10",          u"11",
      u"12",        u"19",         u"20",          u"21",          u"100",
      u"101",       u"111",        u"112",         u"120",         u"200",
      u"1000",      u"1001",       u"1002",        u"1011",        u"1012",
      u"1100",      u"12000",      u"0100",        u"0012",        u"0002",
      u"999999",    u"1000000",    u"123456789",   u"100000000",   u"000000012",
      u"987654312", u"1234567890", u"10000000002", u"000000000012"};
  for (const std::size_t length : {255, 256, 257, 300}) {
    std::u16string digits(length, u'0');
    for (std::size_t i = 0; i < length; ++i) {
      digits[i] = static_cast<char16_t>(u'0' + (7 * i + 3) % 10);
    }
    strings.push_back(digits);
    strings.push_back(u"1" + std::u16string(length - 2, u'0') + u"2");
  }
  return strings;
}

std::string Name(const std::u16string& text) {
  return text.size() > 20 ? std::to_string(text.size()) + " digits"
                          : "\"" + host::ToUtf8(text) + "\"";
}

TEST(InPlaceTextsTest, NumericFractionsReadLikeTheReaders) {
  const std::vector<std::u16string> strings = DigitStrings();
  for (const std::u16string& top : {std::u16string(u"3"), std::u16string()}) {
    for (const std::u16string& bottom : strings) {
      SCOPED_TRACE(Name(top) + " over " + Name(bottom));
      if (!speech::HasOrdinalWord(bottom)) continue;  // divided-by form
      Formula f;
      Node numerator = f.Text(top);
      Node denominator = f.Text(bottom);
      Node line = f.Line({f.Fraction(numerator, denominator)});
      SpeakChecked(f, line);
      ExpectTexts(
          f, {{numerator, CardinalOf(top)}, {denominator, OrdinalOf(bottom)}});
    }
  }
  for (const std::u16string& top : strings) {
    SCOPED_TRACE(Name(top) + " over 4");
    Formula f;
    Node numerator = f.Text(top);
    Node denominator = f.Text(u"4");
    Node line = f.Line({f.Fraction(numerator, denominator)});
    SpeakChecked(f, line);
    ExpectTexts(
        f, {{numerator, CardinalOf(top)}, {denominator, u"M_MN_O\\004_1"}});
  }
}

TEST(InPlaceTextsTest, NumericPowersAndIndicesReadLikeTheReaders) {
  for (const std::u16string& digits : DigitStrings()) {
    SCOPED_TRACE(Name(digits));
    Formula f;
    Node power = f.Power(f.Text(digits));
    Node index = f.Text(digits);
    Node radicand = f.Text(u"x");
    Node line =
        f.Line({f.Character(u'x'), power, f.IndexedRoot(index, radicand)});
    SpeakChecked(f, line);
    std::vector<Expected> want = {
        {At(line, 0), u"Bukvi\\x_b"},
        {index, digits.empty() ? u"Znaki\\korenn"
                : OrdinalOf(digits).empty()
                    ? u"Znaki\\korenn"
                    : OrdinalOf(digits) + u",Znaki\\korenn"},
        {radicand, u"Znaki\\iz"},
        {At(radicand, 0), u"Bukvi\\x_b"}};
    if (digits.empty()) {
      want.push_back({power, u"Znaki\\st"});
    } else {
      speech::Fragments().Append(u"Znaki\\st");
      want.push_back({power, speech::ReadDecimal(digits)});
    }
    ExpectTexts(f, want);
  }
}

TEST(InPlaceTextsTest, IndicesOfOtherCharactersAndMixedNumbersWithAComma) {
  // Characters other than digits go into the names by the readers' rules;
  // a non-character element in the index is passed over.
  const std::u16string indices[] = {u"n",   u"n+1", u"2x",
                                    u"ab1", u"1n0", u"-3",
                                    u"3,5", u"x00", u"12345678901n"};
  for (const std::u16string& characters : indices) {
    SCOPED_TRACE(host::ToUtf8(characters));
    Formula f;
    Node index = f.Text(characters);
    Node radicand = f.Text(u"");
    Node line = f.Line({f.IndexedRoot(index, radicand)});
    SpeakChecked(f, line);
    const std::u16string ordinal = OrdinalOf(characters);
    ExpectTexts(f, {{index, (ordinal.empty() ? u"" : ordinal + u",") +
                                std::u16string(u"Znaki\\korenn")},
                    {radicand, u"Znaki\\iz"}});
  }
  {
    Formula f;
    Node index =
        f.Line({f.Character(u'2'), f.Fraction(f.Text(u"1"), f.Text(u"2")),
                f.Character(u'x')});
    Node radicand = f.Text(u"");
    Node line = f.Line({f.IndexedRoot(index, radicand)});
    SpeakChecked(f, line);
    ExpectTexts(f, {{index, OrdinalOf(u"2x") + u",Znaki\\korenn"},
                    {radicand, u"Znaki\\iz"}});
  }
  // A run with separators before a digit fraction is read whole by the
  // cardinal, each "," like a digit from 2 to 9.
  for (const std::u16string& run :
       {std::u16string(u"3,5"), std::u16string(u"1,"), std::u16string(u"0,0,0"),
        std::u16string(u"12,345,6789"),
        u"1" + std::u16string(300, u',') + u"2"}) {
    SCOPED_TRACE(Name(run));
    Formula f;
    Node numerator = f.Text(u"1");
    Node denominator = f.Text(u"2");
    std::vector<Node> elements;
    for (const char16_t ch : run) elements.push_back(f.Character(ch));
    elements.push_back(f.Fraction(numerator, denominator));
    Node line = f.Line(elements);
    SpeakChecked(f, line);
    ExpectTexts(f,
                {{At(line, static_cast<int>(run.size()) - 1), CardinalOf(run)},
                 {numerator, u"M_MN_C\\001_p"},
                 {denominator, u"M_MN_O\\002_2"}});
  }
}

// A line of one fraction of `top` over `bottom`; returns its numerator line
// when `want_top`, else its denominator line.
Node FractionLine(Formula& f, Node& line, const char16_t* top,
                  const char16_t* bottom, bool want_top) {
  Node numerator = f.Text(top);
  Node denominator = f.Text(bottom);
  line = f.Line({f.Fraction(numerator, denominator)});
  return want_top ? numerator : denominator;
}

// A line of x and a power of `exponent`; returns the power.
Node PowerLine(Formula& f, Node& line, const char16_t* exponent) {
  Node power = f.Power(f.Text(exponent));
  line = f.Line({f.Character(u'x'), power});
  return power;
}

// A line of a root of index `index` over x; returns the index line.
Node IndexLine(Formula& f, Node& line, const char16_t* index) {
  Node index_line = f.Text(index);
  line = f.Line({f.IndexedRoot(index_line, f.Text(u"x"))});
  return index_line;
}

// The fill pass writes these texts from the size the measure pass left,
// without measuring them again: a host that lowers that size between the
// passes gets an empty text and nothing at or past the size; one that
// raises it (with a buffer of that size) gets the whole text. Texts read
// from a value, from the characters in place and by the word code.
TEST(InPlaceTextsTest, FillPassWritesWithinTheSizeTheHostLeft) {
  struct Case {
    const char* name;
    // Builds the formula's line and returns the record whose text is sized.
    Node (*build)(Formula&, Node& line);
  };
  const Case cases[] = {
      {"short numerator",
       [](Formula& f, Node& line) {
         return FractionLine(f, line, u"12", u"5", true);
       }},
      {"short denominator",
       [](Formula& f, Node& line) {
         return FractionLine(f, line, u"12", u"5", false);
       }},
      {"long numerator",
       [](Formula& f, Node& line) {
         return FractionLine(f, line, u"123456789012", u"5", true);
       }},
      {"long denominator",
       [](Formula& f, Node& line) {
         return FractionLine(f, line, u"3", u"123456789013", false);
       }},
      {"short exponent",
       [](Formula& f, Node& line) { return PowerLine(f, line, u"25"); }},
      {"long exponent",
       [](Formula& f, Node& line) {
         return PowerLine(f, line, u"1234567890123");
       }},
      {"short index",
       [](Formula& f, Node& line) { return IndexLine(f, line, u"3"); }},
      {"long index",
       [](Formula& f, Node& line) {
         return IndexLine(f, line, u"123456789012");
       }},
      {"index of characters",
       [](Formula& f, Node& line) { return IndexLine(f, line, u"n+1"); }},
      {"mixed number with a comma",
       [](Formula& f, Node& line) {
         Node last = f.Character(u'5');
         line = f.Line({f.Character(u'3'), f.Character(u','), last,
                        f.Fraction(f.Text(u"1"), f.Text(u"2"))});
         return last;
       }},
  };
  host::Module& module = host::SharedModule();
  constexpr char16_t kGuard = u'#';
  for (const Case& c : cases) {
    Formula reference;
    Node reference_line = nullptr;
    Node reference_record = c.build(reference, reference_line);
    reference.Speak(reference_line, module.PrepareSound, module.Sound);
    const std::u16string text = reference.TextOf(reference_record);
    ASSERT_FALSE(text.empty()) << c.name;
    const auto measured = static_cast<int32_t>(text.size() + 1);
    for (const int32_t size : {1, measured - 1, measured + 1, measured + 40}) {
      SCOPED_TRACE(std::string(c.name) + ", size " + std::to_string(size) +
                   " for " + std::to_string(measured));
      Formula f;
      Node line = nullptr;
      Node record = c.build(f, line);
      f.ResetSpeech();
      module.PrepareSound(line);
      ASSERT_EQ(record->Get(model::common::kTextSize), measured);
      std::u16string buffer(static_cast<std::size_t>(size) + 8, kGuard);
      record->Set(model::common::kTextBuffer, buffer.data());
      record->Set(model::common::kTextSize, size);
      module.Sound(line);
      if (size < measured) {
        EXPECT_EQ(buffer[0], u'\0');
      } else {
        EXPECT_EQ(buffer.substr(0, text.size() + 1), text + u'\0');
      }
      EXPECT_EQ(buffer.substr(static_cast<std::size_t>(size)),
                std::u16string(8, kGuard));
    }
  }
}

}  // namespace
}  // namespace dutch
