// Digit runs: the number's text in the run's last element, the reader chosen
// by that element's style, and mixed numbers before a digit fraction.
#include "speech/digit_run.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/speak_line.h"
#include "tests/speech/speech_testing.h"

namespace dutch {
namespace {

using namespace speech_testing;  // NOLINT: test vocabulary

TEST(DigitRunTest, RunsOfCharacters) {
  const CharacterLineCase cases[] = {
      {"12+x=3,5",
       u"12+x=3,5",
       {nullptr, u"M_MN_C\\012_p", u"Znaki\\pl", u"Bukvi\\x_b", u"Znaki\\equal",
        nullptr, nullptr, u"M_MN_C\\003_p,M_P_GN\\celoe,M_MN_C\\005_p"}},
      {"x<=10",
       u"x\u226410",
       {u"Bukvi\\x_b", u"Znaki\\menr", nullptr, u"M_MN_C\\010_p"}},
      {"1000000",
       u"1000000",
       {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        u"M_MN_C\\001_p,M_GN_P\\3_b"}},
      {"007", u"007", {nullptr, nullptr, u"M_MN_C\\007_p"}},
      {"0000 outside a mixed number",
       u"0000",
       {nullptr, nullptr, nullptr, u"M_MN_C\\000_b"}},
      {"run ending in a separator",
       u"3,+1",
       {nullptr, u"M_MN_C\\003_p,M_P_GN\\celoe", u"Znaki\\pl",
        u"M_MN_C\\001_p"}},
      {"separator before the digit", u",5", {u"Bukvi\\,_b", u"M_MN_C\\005_p"}},
      {"digit groups, style 2 on the last",
       u"1,2,3",
       {nullptr, nullptr, nullptr, nullptr,
        u"M_MN_C\\001_p,M_MN_C\\002_p,M_MN_C\\003_p,"},
       u"00002"},
      {"style 2 on the first only: a decimal",
       u"1,2,3",
       {nullptr, nullptr, nullptr, nullptr,
        u"M_MN_C\\001_p,M_P_GN\\celoe,M_MN_C\\002_p,M_MN_C\\00,_p,"
        u"M_MN_C\\003_p"},
       u"20000"},
      {"123+4, style 2 on the 3",
       u"123+4",
       {nullptr, nullptr, u"M_MN_C\\100_b,M_MN_C\\020_b,M_MN_C\\003_p,",
        u"Znaki\\pl", u"M_MN_C\\004_p"},
       u"00200"},
      {"styles of elements other than the last play no part",
       u"12+34",
       {nullptr, u"M_MN_C\\012_p", u"Znaki\\pl", nullptr,
        u"M_MN_C\\030_b,M_MN_C\\004_p"},
       u"20220"},
      {"5!", u"5!", {u"M_MN_C\\005_p", nullptr}},
      {"y!=-1",
       u"y\u2260-1",
       {u"Bukvi\\y_b", u"Znaki\\nr", u"Znaki\\mi", u"M_MN_C\\001_p"}},
      {"a point is no decimal separator",
       u"3.5",
       {u"M_MN_C\\003_p", u"Bukvi\\._b", u"M_MN_C\\005_p"}},
      {"a point inside a decimal",
       u"1,5.25",
       {nullptr, nullptr, u"M_MN_C\\001_p,M_P_GN\\celoe,M_MN_C\\005_p",
        u"Bukvi\\._b", nullptr, u"M_MN_C\\020_b,M_MN_C\\005_p"}},
      {"a point between digit groups",
       u"1.2,3",
       {u"M_MN_C\\001_p", u"Bukvi\\._b", nullptr, nullptr,
        u"M_MN_C\\002_p,M_MN_C\\003_p,"},
       u"00002"},
      {"a letter ends a run",
       u"2x3",
       {u"M_MN_C\\002_p", u"Bukvi\\x_b", u"M_MN_C\\003_p"}},
  };
  for (const CharacterLineCase& c : cases) CheckCharacterLine(c);
}

TEST(DigitRunTest, OnlyStyleTwoOnTheLastElementReadsDigitGroups) {
  // Every other value reads a decimal, also those whose low byte or low
  // half is 2.
  const int32_t styles[] = {INT32_MIN, -2,        -1,    0,        1,
                            2,         3,         4,     10,       0x102,
                            0x10002,   0x2000000, 0x202, INT32_MAX};
  for (int32_t style : styles) {
    SCOPED_TRACE("style " + std::to_string(style));
    Formula f;
    Node last = f.Character(u'3', style);
    Node line = f.Line({f.Character(u'1'), f.Character(u','), f.Character(u'2'),
                        f.Character(u','), last});
    SpeakChecked(f, line);
    EXPECT_EQ(host::ToUtf8(f.TextOf(last)),
              style == 2 ? "M_MN_C\\001_p,M_MN_C\\002_p,M_MN_C\\003_p,"
                         : "M_MN_C\\001_p,M_P_GN\\celoe,M_MN_C\\002_p,"
                           "M_MN_C\\00,_p,M_MN_C\\003_p");
  }
}

TEST(DigitRunTest, ElementCountIsReadBeforeEveryStepOfARun) {
  // The second digit's GetKind changes the line's count: the run ends where
  // the new count says, and its text is that of the digits up to there.
  struct Case {
    int32_t count_before, count_after;
    int last_index;          // the run's last element
    std::u16string read_as;  // the digits the run then holds
  };
  const Case cases[] = {
      {5, 2, 1, u"12"},
      {5, 3, 2, u"123"},
      {2, 5, 4, u"12345"},
      {3, 4, 3, u"1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count_before) + " becomes " +
                 std::to_string(c.count_after));
    Formula reference;
    Node reference_line = reference.Text(c.read_as);
    reference.Speak(reference_line, host::SharedModule().PrepareSound,
                    host::SharedModule().Sound);
    const int32_t size =
        At(reference_line, static_cast<int>(c.read_as.size()) - 1)
            ->Get(model::common::kTextSize);

    Formula f;
    Node line = f.Text(u"1x345");
    line->Set(model::line::kCount, c.count_before);
    Recounting two(line, model::line::kCount, c.count_after, u'2');
    line->Get(model::line::kElements)[1] = &two;
    f.ResetSpeech();
    speech::SpeakLine(line, speech::kMeasurePass);
    const int32_t two_size = model::Get(&two, model::common::kTextSize);
    EXPECT_EQ(two_size, c.last_index == 1 ? size : host::kUnsized);
    for (int i = 2; i < 5; ++i) {
      EXPECT_EQ(At(line, i)->Get(model::common::kTextSize),
                i == c.last_index ? size : host::kUnsized)
          << "element " << i;
    }
  }
}

TEST(DigitRunTest, LongRunsAreReadWhole) {
  // Runs longer than any batch the walk or the readers work in, with the
  // separator and the run's end on either side of such boundaries.
  const std::u16string zeros_999(999, u'0');
  const std::u16string ones_300(300, u'1');
  std::u16string fraction_words;
  for (int i = 0; i < 299; ++i) fraction_words += u",M_MN_C\\001_p";
  const std::u16string expected_decimal =
      u"M_MN_C\\001_p,M_GN_P\\2_p,M_MN_C\\100_b,M_MN_C\\011_p,"
      u"M_P_GN\\celoe,M_MN_C\\001_p" +
      fraction_words;
  struct Case {
    const char* name;
    std::u16string run;
    std::u16string text;
  };
  const Case cases[] = {
      {"1 and 999 zeros", u"1" + zeros_999, u"M_MN_C\\001_p,M_GN_P\\334_b"},
      {"1111,1 and 299 ones", u"1111," + ones_300, expected_decimal},
      {"a separator past the first chunk",
       u"1" + std::u16string(299, u'0') + u",5",
       u"M_MN_C\\100_p,M_GN_P\\100_b,M_P_GN\\celoe,M_MN_C\\005_p"},
      {"a separator first in the second chunk",
       u"1" + std::u16string(255, u'0') + u",05",
       u"M_MN_C\\001_p,M_GN_P\\86_b,M_P_GN\\celoe,M_MN_C\\000_p,"
       u"M_MN_C\\005_p"},
  };
  for (const Case& c : cases) {
    std::vector<const char16_t*> texts(c.run.size() + 1, nullptr);
    texts[c.run.size() - 1] = c.text.c_str();
    texts[c.run.size()] = u"Znaki\\pl";
    CheckCharacterLine({c.name, c.run + u"+", texts});
  }
}

TEST(DigitRunTest, MoreLongRunsInALineThanTheMeasurePassNotes) {
  // The measure pass notes the last 8 runs of 2,048 digits or more; the
  // first of 9 is read again from its elements, the others from the notes.
  const std::u16string ends_in_one = u"1" + std::u16string(2046, u'0') + u"1";
  const std::u16string ends_in_zero = u"1" + std::u16string(2047, u'0');
  std::u16string line;
  std::vector<std::u16string> words;
  std::vector<std::size_t> ends;
  for (int i = 0; i < 9; ++i) {
    const bool one = i % 2 == 0;
    line += (one ? ends_in_one : ends_in_zero) + u"+";
    ends.push_back(line.size() - 2);
    words.push_back(one ? u"M_MN_C\\010_p,M_GN_P\\683_p,M_MN_C\\001_p"
                        : u"M_MN_C\\010_p,M_GN_P\\683_b");
  }
  std::vector<const char16_t*> texts(line.size(), nullptr);
  for (std::size_t i = 0; i < ends.size(); ++i) {
    texts[ends[i]] = words[i].c_str();
    texts[ends[i] + 1] = u"Znaki\\pl";
  }
  CheckCharacterLine({"9 long runs", line, texts});
}

// The fill pass writes a run's text from the size the measure pass left,
// without measuring it again: a host that lowers that size between the
// passes gets an empty text and nothing at or past the size; one that
// raises it (with a buffer of that size) gets the whole text. Runs read
// from their value and from their characters, in each reading.
TEST(DigitRunTest, FillPassWritesARunWithinTheSizeTheHostLeft) {
  const struct {
    const char* name;
    std::u16string run;
    int32_t style;
  } runs[] = {
      {"short decimal", u"120", 0},
      {"short digit groups", u"7", model::character::kDigitGroupsStyle},
      {"long decimal", u"3,25", 0},
      {"long digit groups", u"1,20,300", model::character::kDigitGroupsStyle},
      {"past the stack chunk", u"9" + std::u16string(300, u'0') + u"1", 0},
      {"written as it is walked", u"9" + std::u16string(3000, u'0') + u"1", 0},
      {"digit groups written as they are walked",
       u"7" + std::u16string(3000, u'5'), model::character::kDigitGroupsStyle},
  };
  host::Module& module = host::SharedModule();
  constexpr char16_t kGuard = u'#';
  for (const auto& r : runs) {
    Formula reference;
    Node reference_line = reference.Text(r.run, r.style);
    reference.Speak(reference_line, module.PrepareSound, module.Sound);
    const std::u16string text = reference.TextOf(
        At(reference_line, static_cast<int>(r.run.size()) - 1));
    for (const int32_t change : {-1, +1, +40}) {
      SCOPED_TRACE(std::string(r.name) + ", size changed by " +
                   std::to_string(change));
      Formula f;
      Node line = f.Text(r.run, r.style);
      Node last = At(line, static_cast<int>(r.run.size()) - 1);
      f.ResetSpeech();
      module.PrepareSound(line);
      const int32_t measured = last->Get(model::common::kTextSize);
      ASSERT_EQ(measured, static_cast<int32_t>(text.size() + 1));
      const auto size = static_cast<std::size_t>(measured + change);
      std::u16string buffer(size + 8, kGuard);
      last->Set(model::common::kTextBuffer, buffer.data());
      last->Set(model::common::kTextSize, measured + change);
      module.Sound(line);
      if (change < 0) {
        EXPECT_EQ(buffer[0], u'\0');
      } else {
        EXPECT_EQ(buffer.substr(0, text.size() + 1), text + u'\0');
      }
      EXPECT_EQ(buffer.substr(size), std::u16string(8, kGuard));
    }
  }
}

// The fill pass writes a long run's text as it walks the run, from what the
// measure pass found of it; a host that changes the line between the
// passes gets the text of the line as it then stands where it fits the
// size (an empty text where it does not), and nothing at or past the size.
TEST(DigitRunTest, FillPassWritesALongRunThatChangedSinceTheMeasurePass) {
  // Long enough to be written as it is walked. The run's element `kRun`,
  // past its end, is a "5" or a digit fraction, hidden by the count until
  // a change shows it.
  constexpr int kRun = 3000;
  const auto digits = [] {
    std::u16string run(kRun, u'0');
    for (int i = 0; i < kRun; ++i) {
      run[i] = static_cast<char16_t>(u'0' + (7 * i + 3) % 10);
    }
    run.replace(kRun - 5, 5, u"40000");  // the last digit not "0"
    return run;
  }();
  using Change = void (*)(Node line);
  const auto set = [](Node line, int index, char16_t ch) {
    At(line, index)->Set(model::character::kCharacter, ch);
  };
  static const auto kSet = set;
  const struct {
    const char* name;
    bool fraction_after;  // the hidden element
    Change change;
    bool same_last;      // the measured last element still ends the run
    bool shown = false;  // the element after the run shown from the start
    int32_t style = 0;   // of the run's last element
  } cases[] = {
      {"unchanged", false, [](Node) {}, true},
      {"unchanged digit groups", false, [](Node) {}, true, false,
       model::character::kDigitGroupsStyle},
      {"unchanged before a digit fraction", true, [](Node) {}, true, true},
      {"the digit fraction taken away", true,
       [](Node l) { l->Set(model::line::kCount, kRun); }, true, true},
      {"a digit in the middle", false, [](Node l) { kSet(l, 1500, u'9'); },
       true},
      {"the first digit", false, [](Node l) { kSet(l, 0, u'0'); }, true},
      {"the last digit not 0 made 0", false,
       [](Node l) { kSet(l, kRun - 5, u'0'); }, true},
      {"a 0 after it made 1", false, [](Node l) { kSet(l, kRun - 2, u'1'); },
       true},
      {"a separator", false, [](Node l) { kSet(l, 2500, u','); }, true},
      {"a letter splits the run", false, [](Node l) { kSet(l, 2500, u'x'); },
       true},
      {"the last element's style", false,
       [](Node l) {
         At(l, kRun - 1)
             ->Set(model::character::kNumberStyle,
                   model::character::kDigitGroupsStyle);
       },
       true},
      {"a digit after the run", false,
       [](Node l) { l->Set(model::line::kCount, kRun + 1); }, false},
      {"a shorter line", false,
       [](Node l) { l->Set(model::line::kCount, kRun - 1); }, false},
      {"a digit fraction after the run", true,
       [](Node l) { l->Set(model::line::kCount, kRun + 1); }, true},
  };
  host::Module& module = host::SharedModule();
  constexpr char16_t kGuard = u'#';
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto build = [&](Formula& f) {
      std::vector<Node> elements;
      for (const char16_t ch : digits) elements.push_back(f.Character(ch));
      elements.push_back(c.fraction_after
                             ? f.Fraction(f.Text(u"1"), f.Text(u"2"))
                             : f.Character(u'5'));
      elements[kRun - 1]->Set(model::character::kNumberStyle, c.style);
      Node line = f.Line(elements);
      line->Set(model::line::kCount, c.shown ? kRun + 1 : kRun);
      return line;
    };
    Formula reference;
    Node reference_line = build(reference);
    c.change(reference_line);
    reference.Speak(reference_line, module.PrepareSound, module.Sound);
    const std::u16string text = reference.TextOf(At(reference_line, kRun - 1));

    Formula f;
    Node line = build(f);
    Node last = At(line, kRun - 1);
    f.ResetSpeech();
    module.PrepareSound(line);
    const int32_t size = last->Get(model::common::kTextSize);
    std::u16string buffer(static_cast<std::size_t>(size) + 8, kGuard);
    last->Set(model::common::kTextBuffer, buffer.data());
    c.change(line);
    module.Sound(line);
    const bool fits = text.size() + 1 <= static_cast<std::size_t>(size);
    if (c.same_last) {
      EXPECT_EQ(host::ToUtf8(buffer.substr(0, fits ? text.size() + 1 : 1)),
                host::ToUtf8(fits ? text + u'\0' : std::u16string(1, 0)));
    } else {
      EXPECT_TRUE(buffer[0] == u'\0' || buffer[0] == kGuard);
    }
    EXPECT_EQ(buffer.substr(static_cast<std::size_t>(size)),
              std::u16string(8, kGuard));
  }
}

// A run, then a fraction or another element; checks the run's last element
// and, where given, the fraction's line texts.
TEST(DigitRunTest, MixedNumbersAndTheirNeighbours) {
  struct Case {
    const char* name;
    std::u16string run;
    int32_t last_style;
    std::u16string numerator, denominator;
    const char16_t* run_text;
    // The fraction's numeric-form texts, or null for the other forms.
    const char16_t* numerator_text;
    const char16_t* denominator_text;
  };
  const Case cases[] = {
      {"2 3/4", u"2", 0, u"3", u"4", u"M_MN_C\\002_p", u"M_MN_C\\003_p",
       u"M_MN_O\\004_1"},
      {"12 1/2", u"12", 0, u"1", u"2", u"M_MN_C\\012_p", u"M_MN_C\\001_p",
       u"M_MN_O\\002_2"},
      {"style 2 plays no part before a digit fraction", u"12", 2, u"1", u"2",
       u"M_MN_C\\012_p", u"M_MN_C\\001_p", u"M_MN_O\\002_2"},
      {"0000 1/2: the cardinal speaks nothing", u"0000", 0, u"1", u"2", u"",
       u"M_MN_C\\001_p", u"M_MN_O\\002_2"},
      {"3,5 1/2: the separator goes to the cardinal", u"3,5", 0, u"1", u"2",
       u"M_MN_C\\300_b,M_MN_C\\0,0_b,M_MN_C\\005_p", u"M_MN_C\\001_p",
       u"M_MN_O\\002_2"},
      {"empty lines: no mixed number", u"0000", 0, u"", u"", u"M_MN_C\\000_b",
       u"", u"M_MN_O\\_1"},
      {"empty denominator: no mixed number", u"1,2,3", 2, u"1", u"",
       u"M_MN_C\\001_p,M_MN_C\\002_p,M_MN_C\\003_p,", u"M_MN_C\\001_p",
       u"M_MN_O\\_1"},
      {"2 a/3: read as a decimal", u"2", 0, u"a", u"3", u"M_MN_C\\002_p",
       nullptr, nullptr},
      {"0000 a/3: read as a decimal", u"0000", 0, u"a", u"3", u"M_MN_C\\000_b",
       nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Formula f;
    std::vector<Node> elements;
    for (char16_t ch : c.run) elements.push_back(f.Character(ch));
    Node last = elements.back();
    last->Set(model::character::kNumberStyle, c.last_style);
    Node numerator = f.Text(c.numerator);
    Node denominator = f.Text(c.denominator);
    Node fraction = f.Fraction(numerator, denominator);
    elements.push_back(fraction);
    Node line = f.Line(elements);
    SpeakChecked(f, line);
    EXPECT_EQ(host::ToUtf8(f.TextOf(last)), host::ToUtf8(c.run_text));
    for (std::size_t i = 0; i + 1 < c.run.size(); ++i) {
      EXPECT_FALSE(f.HasText(elements[i])) << "run element " << i;
    }
    if (c.numerator_text != nullptr) {
      ExpectTexts(f, {{last, c.run_text},
                      {numerator, c.numerator_text},
                      {denominator, c.denominator_text}});
    } else {
      EXPECT_EQ(f.TextOf(fraction), u"Znaki\\di");
    }
  }
}

TEST(DigitRunTest, NonCharacterElementEndsARun) {
  Formula f;
  Node two = f.Character(u'2');
  Node power = f.Power(f.Text(u"2"));
  Node three = f.Character(u'3');
  Node line = f.Line({two, power, three});
  SpeakChecked(f, line);
  ExpectTexts(f, {{two, u"M_MN_C\\002_p"},
                  {power, u"Znaki\\st,M_MN_C\\002_p"},
                  {three, u"M_MN_C\\003_p"}});
}

TEST(DigitRunTest, DigitLineAndDigitFraction) {
  struct Case {
    const char* name;
    Node (*build)(Formula&);
    bool digit_line;
  };
  const Case cases[] = {
      {"empty", [](Formula& f) { return f.Text(u""); }, false},
      {"0", [](Formula& f) { return f.Text(u"0"); }, true},
      {"0123456789", [](Formula& f) { return f.Text(u"0123456789"); }, true},
      {"1a", [](Formula& f) { return f.Text(u"1a"); }, false},
      {"a1", [](Formula& f) { return f.Text(u"a1"); }, false},
      {"1,5", [](Formula& f) { return f.Text(u"1,5"); }, false},
      {"other-script digit", [](Formula& f) { return f.Text(u"\u0663"); },
       false},
      {"digit then a power",
       [](Formula& f) {
         return f.Line({f.Character(u'2'), f.Power(f.Text(u"2"))});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Formula f;
    Node line = c.build(f);
    EXPECT_EQ(speech::IsDigitLine(line), c.digit_line);
    EXPECT_EQ(speech::IsDigitFraction(f.Fraction(line, f.Text(u"7"))),
              c.digit_line);
    EXPECT_EQ(speech::IsDigitFraction(f.Fraction(f.Text(u"7"), line)),
              c.digit_line);
  }
}

}  // namespace
}  // namespace dutch
