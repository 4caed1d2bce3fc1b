// Powers, square roots and roots with an index.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/speech/speech_testing.h"

namespace dutch {
namespace {

using namespace speech_testing;  // NOLINT: test vocabulary

// Texts of a line's elements, in order; null for an element with no text.
void ExpectElementTexts(Node line, const std::vector<const char16_t*>& texts,
                        std::vector<Expected>& want) {
  ASSERT_EQ(line->Get(model::line::kCount), static_cast<int>(texts.size()))
      << "malformed case";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] != nullptr) want.push_back({At(line, i), texts[i]});
  }
}

TEST(RootsPowersTest, Powers) {
  struct Case {
    const char* name;
    std::u16string exponent;
    const char16_t* power_text;
    std::vector<const char16_t*> exponent_texts;
  };
  const Case cases[] = {
      {"2", u"2", u"Znaki\\st,M_MN_C\\002_p", {nullptr}},
      {"3", u"3", u"Znaki\\st,M_MN_C\\003_p", {nullptr}},
      {"10", u"10", u"Znaki\\st,M_MN_C\\010_p", {nullptr, nullptr}},
      {"007", u"007", u"Znaki\\st,M_MN_C\\007_p", {nullptr, nullptr, nullptr}},
      {"0", u"0", u"Znaki\\st,M_MN_C\\000_b", {nullptr}},
      {"00", u"00", u"Znaki\\st,M_MN_C\\000_b", {nullptr, nullptr}},
      {"1234",
       u"1234",
       u"Znaki\\st,M_MN_C\\001_p,M_GN_P\\2_p,M_MN_C\\200_b,M_MN_C\\030_b,"
       u"M_MN_C\\004_p",
       {nullptr, nullptr, nullptr, nullptr}},
      {"0000",
       u"0000",
       u"Znaki\\st,M_MN_C\\000_b",
       {nullptr, nullptr, nullptr, nullptr}},
      {"n", u"n", u"Znaki\\st", {u"Bukvi\\n_b"}},
      {"-1", u"-1", u"Znaki\\st", {u"Znaki\\mi", u"M_MN_C\\001_p"}},
      {"2,5",
       u"2,5",
       u"Znaki\\st",
       {nullptr, nullptr, u"M_MN_C\\002_p,M_P_GN\\celoe,M_MN_C\\005_p"}},
      {"empty", u"", u"Znaki\\st", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Formula f;
    Node base = f.Character(u'x');
    Node exponent = f.Text(c.exponent);
    Node power = f.Power(exponent);
    Node line = f.Line({base, power});
    SpeakChecked(f, line);
    std::vector<Expected> want = {{base, u"Bukvi\\x_b"}, {power, c.power_text}};
    ExpectElementTexts(exponent, c.exponent_texts, want);
    ExpectTexts(f, want);
  }
}

TEST(RootsPowersTest, PowerWithAStructureInItsExponent) {
  Formula f;
  Node two = f.Character(u'2');
  Node root = f.SquareRoot(f.Line({two}));
  Node power = f.Power(f.Line({root}));
  SpeakChecked(f, f.Line({power}));
  ExpectTexts(f, {{power, u"Znaki\\st"},
                  {root, u"Znaki\\koren2,Znaki\\iz"},
                  {two, u"M_MN_C\\002_p"}});
}

TEST(RootsPowersTest, SquareRoots) {
  struct Case {
    const char* name;
    std::u16string radicand;
    std::vector<const char16_t*> radicand_texts;
  };
  const Case cases[] = {
      {"x+1", u"x+1", {u"Bukvi\\x_b", u"Znaki\\pl", u"M_MN_C\\001_p"}},
      {"2", u"2", {u"M_MN_C\\002_p"}},
      {"empty", u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Formula f;
    Node radicand = f.Text(c.radicand);
    Node root = f.SquareRoot(radicand);
    SpeakChecked(f, f.Line({root}));
    std::vector<Expected> want = {{root, u"Znaki\\koren2,Znaki\\iz"}};
    ExpectElementTexts(radicand, c.radicand_texts, want);
    ExpectTexts(f, want);
  }
}

TEST(RootsPowersTest, IndexedRoots) {
  struct Case {
    const char* name;
    Node (*index)(Formula&);
    const char16_t* index_text;
  };
  const Case cases[] = {
      {"3", [](Formula& f) { return f.Text(u"3"); },
       u"M_MN_O\\003_1,Znaki\\korenn"},
      {"2", [](Formula& f) { return f.Text(u"2"); },
       u"M_MN_O\\002_2,Znaki\\korenn"},
      {"4", [](Formula& f) { return f.Text(u"4"); },
       u"M_MN_O\\004_1,Znaki\\korenn"},
      {"10", [](Formula& f) { return f.Text(u"10"); },
       u"M_MN_O\\010_1,Znaki\\korenn"},
      {"21", [](Formula& f) { return f.Text(u"21"); },
       u"M_MN_C\\020_p,M_MN_O\\001_1,Znaki\\korenn"},
      {"n", [](Formula& f) { return f.Text(u"n"); },
       u"M_MN_O\\00n_1,Znaki\\korenn"},
      {"n+1", [](Formula& f) { return f.Text(u"n+1"); },
       u"M_MN_C\\n00_b,M_MN_C\\0+0_p,M_MN_O\\001_1,Znaki\\korenn"},
      {"empty", [](Formula& f) { return f.Text(u""); }, u"Znaki\\korenn"},
      {"1000", [](Formula& f) { return f.Text(u"1000"); }, u"Znaki\\korenn"},
      // Elements of other kinds are passed over, and nothing inside them is
      // spoken: the index text is "2x".
      {"2, a fraction, x",
       [](Formula& f) {
         return f.Line({f.Character(u'2'),
                        f.Fraction(f.Text(u"1"), f.Text(u"2")),
                        f.Character(u'x')});
       },
       u"M_MN_C\\020_p,M_MN_O\\00x_1,Znaki\\korenn"},
      {"only a power",
       [](Formula& f) { return f.Line({f.Power(f.Text(u"2"))}); },
       u"Znaki\\korenn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Formula f;
    Node index = c.index(f);
    Node x = f.Character(u'x');
    Node radicand = f.Line({x});
    Node root = f.IndexedRoot(index, radicand);
    SpeakChecked(f, f.Line({root}));
    // The root's own text and the index's elements stay silent.
    ExpectTexts(
        f,
        {{index, c.index_text}, {radicand, u"Znaki\\iz"}, {x, u"Bukvi\\x_b"}});
  }
}

}  // namespace
}  // namespace dutch
