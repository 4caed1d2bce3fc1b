// The line walker: characters and their sign words, dispatch by kind, and
// the kinds that speech passes over.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/fragment_list.h"
#include "speech/speak_line.h"
#include "tests/speech/speech_testing.h"

namespace dutch {
namespace {

using namespace speech_testing;  // NOLINT: test vocabulary

TEST(WalkerTest, CharactersSpeakTheirSignWords) {
  const CharacterLineCase cases[] = {
      {"(a+b)*c",
       u"(a+b)*c",
       {u"Znaki\\skobk1", u"Bukvi\\a_b", u"Znaki\\pl", u"Bukvi\\b_b",
        u"Znaki\\skobk3", u"Znaki\\mu", u"Bukvi\\c_b"}},
      {"x<=y", u"x\u2264y", {u"Bukvi\\x_b", u"Znaki\\menr", u"Bukvi\\y_b"}},
      {"a!=-b",
       u"a\u2260-b",
       {u"Bukvi\\a_b", u"Znaki\\nr", u"Znaki\\mi", u"Bukvi\\b_b"}},
      {"a>b:c",
       u"a>b:c",
       {u"Bukvi\\a_b", u"Znaki\\bol", u"Bukvi\\b_b", u"Znaki\\di",
        u"Bukvi\\c_b"}},
      {"a=b", u"a=b", {u"Bukvi\\a_b", u"Znaki\\equal", u"Bukvi\\b_b"}},
      {"every sign word",
       u"=><\u2260\u2265\u2264+-*:()",
       {u"Znaki\\equal", u"Znaki\\bol", u"Znaki\\men", u"Znaki\\nr",
        u"Znaki\\bolr", u"Znaki\\menr", u"Znaki\\pl", u"Znaki\\mi",
        u"Znaki\\mu", u"Znaki\\di", u"Znaki\\skobk1", u"Znaki\\skobk3"}},
      {"n! leaves the ! silent", u"n!", {u"Bukvi\\n_b", nullptr}},
      {"only exclamation marks", u"!!", {nullptr, nullptr}},
      {"separator before any digit", u",x", {u"Bukvi\\,_b", u"Bukvi\\x_b"}},
      {"pi/2",
       u"\u03c0/2",
       {u"Bukvi\\\u03c0_b", u"Bukvi\\/_b", u"M_MN_C\\002_p"}},
      {"characters without a sign word",
       u".^/ \u0436A\u2211",
       {u"Bukvi\\._b", u"Bukvi\\^_b", u"Bukvi\\/_b", u"Bukvi\\ _b",
        u"Bukvi\\\u0436_b", u"Bukvi\\A_b", u"Bukvi\\\u2211_b"}},
      // Only "0" to "9" start a number; other scripts' digits are letters.
      {"arabic-indic digit", u"\u0663", {u"Bukvi\\\u0663_b"}},
      {"empty line", u"", {}},
  };
  for (const CharacterLineCase& c : cases) CheckCharacterLine(c);
}

// A line x, <element>, y: the element's kind is passed over, whatever lines
// with digits and letters it holds.
TEST(WalkerTest, IgnoredAndSkippedKindsStoreNothing) {
  struct Case {
    const char* name;
    Node (*build)(Formula&);
  };
  const Case cases[] = {
      {"BlockElement",
       [](Formula& f) { return f.Block(f.MultiLine({f.Text(u"12a")})); }},
      {"BlockVariantElement",
       [](Formula& f) {
         return f.Block(f.MultiLine({f.Text(u"3+b")}), model::kBlockVariant);
       }},
      {"PairElement",
       [](Formula& f) { return f.Pair(f.Text(u"1"), f.Character(u'a')); }},
      {"InertElement", [](Formula& f) { return f.Inert(); }},
      {"LineHolderElement",
       [](Formula& f) { return f.LineHolder(f.Text(u"45")); }},
      {"TwoLineElement",
       [](Formula& f) { return f.TwoLine(f.Text(u"4"), f.Text(u"b")); }},
      {"FormulaLine as an element", [](Formula& f) { return f.Text(u"5c"); }},
      {"EnclosureElement",
       [](Formula& f) { return f.Enclosure(f.Text(u"6")); }},
      {"BasedFunctionElement",
       [](Formula& f) {
         return f.BasedFunction(f.Power(f.Text(u"2")), f.Text(u"10"),
                                f.Bracket(f.Text(u"x")));
       }},
      {"BracketedFunctionElement 28",
       [](Formula& f) {
         return f.BracketedFunction(28, f.Power(f.Text(u"2")),
                                    f.Bracket(f.Text(u"x")));
       }},
      {"BracketedFunctionElement 29",
       [](Formula& f) {
         return f.BracketedFunction(29, f.Power(f.Text(u"n")),
                                    f.Bracket(f.Text(u"1")));
       }},
      {"LineFunctionElement 30",
       [](Formula& f) {
         return f.LineFunction(30, f.Power(f.Text(u"2")), f.Text(u"x"));
       }},
      {"LineFunctionElement 41",
       [](Formula& f) {
         return f.LineFunction(41, f.Power(f.Text(u"3")), f.Text(u"7"));
       }},
      {"GridElement",
       [](Formula& f) {
         return f.Grid(1, 2, {f.Character(u'7'), nullptr});
       }},
      {"ThreeLineElement",
       [](Formula& f) {
         return f.ThreeLine(f.Text(u"1"), f.Text(u"a"), f.Text(u"+"));
       }},
      {"LinePairElement",
       [](Formula& f) { return f.LinePair(f.Text(u"8"), f.Text(u"d")); }},
      // Kinds without a record: their bytes are the host's pattern, so
      // entering one would read garbage pointers.
      {"kind 4", [](Formula& f) { return f.Other(4); }},
      {"kind 6", [](Formula& f) { return f.Other(6); }},
      {"kind 15", [](Formula& f) { return f.Other(15); }},
      {"kind 26", [](Formula& f) { return f.Other(26); }},
      {"kind 46", [](Formula& f) { return f.Other(46); }},
      {"kind -1", [](Formula& f) { return f.Other(-1); }},
      {"kind 1000", [](Formula& f) { return f.Other(1000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Formula f;
    Node x = f.Character(u'x');
    Node y = f.Character(u'y');
    Node line = f.Line({x, c.build(f), y});
    SpeakChecked(f, line);
    ExpectTexts(f, {{x, u"Bukvi\\x_b"}, {y, u"Bukvi\\y_b"}});
  }
}

// One element of every spoken kind, in each of its forms.
std::vector<Node> EverySpokenKind(Formula& f) {
  return {f.Character(u'2'),
          f.Fraction(f.Text(u"3"), f.Text(u"4")),
          f.Bracket(f.Line(
              {f.Character(u'x'), f.Fraction(f.Text(u"1"), f.Text(u"2"))})),
          f.Fraction(f.Text(u"a"), f.Text(u"3")),
          f.Fraction(f.Text(u"x+1"), f.Text(u"2")),
          f.Power(f.Text(u"12")),
          f.Power(f.Text(u"n")),
          f.SquareRoot(f.Text(u"3,5")),
          f.IndexedRoot(f.Text(u"3"), f.Text(u"y")),
          f.SingleLine(f.Text(u"1,2,3", 2)),
          f.MultiLine({f.Text(u"x=1"), f.Text(u"y=2")}),
          f.Function(f.Character(u'f'), f.Argument({f.Character(u'x')})),
          f.PrimedFunction(f.Character(u'g'), f.Text(u"''"),
                           f.Argument({f.Character(u'7')})),
          f.Block(f.MultiLine({f.Text(u"9")})),
          f.Character(u'!'),
          f.Character(u'+')};
}

// The unit tests run the core directly: its own list must be empty after
// every walk, in either pass, whichever element spoke last.
TEST(WalkerTest, CoreLeavesItsFragmentListEmpty) {
  Formula f;
  for (Node element : EverySpokenKind(f)) {
    SCOPED_TRACE(Describe(element));
    Node line = f.Line({element});
    f.ResetSpeech();
    speech::SpeakLine(line, speech::kMeasurePass);
    EXPECT_TRUE(speech::Fragments().empty()) << "after the measure pass";
    f.AllocateBuffers();
    speech::SpeakLine(line, speech::kFillPass);
    EXPECT_TRUE(speech::Fragments().empty()) << "after the fill pass";
    EXPECT_TRUE(f.ProtocolFaults().empty());
    speech::Fragments().Clear();
  }
}

TEST(WalkerTest, EverySpokenKindTogetherKeepsTheProtocol) {
  Formula f;
  Node line = f.Line(EverySpokenKind(f));
  SpeakChecked(f, line);
  // Spot checks; the handlers' own tests hold the full tables.
  EXPECT_EQ(f.TextOf(At(line, 0)), u"M_MN_C\\002_p");
  EXPECT_EQ(f.TextOf(At(line, 5)), u"Znaki\\st,M_MN_C\\012_p");
  EXPECT_EQ(f.TextOf(At(line, 6)), u"Znaki\\st");
  EXPECT_FALSE(f.HasText(At(line, 14)));
  EXPECT_EQ(f.TextOf(At(line, 15)), u"Znaki\\pl");
}

TEST(WalkerTest, ElementCountIsReadBeforeEveryStep) {
  for (int32_t new_count : {1, 3}) {
    SCOPED_TRACE("count becomes " + std::to_string(new_count));
    Formula f;
    Node b = f.Character(u'b');
    Node c = f.Character(u'c');
    Node line = f.Line({nullptr, b, c});
    line->Set(model::line::kCount, 2);
    Recounting a(line, model::line::kCount, new_count);
    line->Get(model::line::kElements)[0] = &a;
    f.ResetSpeech();
    speech::SpeakLine(line, speech::kMeasurePass);
    EXPECT_EQ(model::Get(&a, model::common::kTextSize), 10);
    const int32_t spoken_size = new_count == 3 ? 10 : host::kUnsized;
    EXPECT_EQ(b->Get(model::common::kTextSize), spoken_size);
    EXPECT_EQ(c->Get(model::common::kTextSize), spoken_size);
  }
}

}  // namespace
}  // namespace dutch
