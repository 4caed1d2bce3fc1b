// Fractions in their three forms, with the texts each form writes and the
// reading positions of the divided-by form.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/speech/speech_testing.h"

namespace dutch {
namespace {

using namespace speech_testing;  // NOLINT: test vocabulary

// Values the host left in the two positions; speech overwrites them only in
// the divided-by form.
constexpr int32_t kHostOrder = 71;
constexpr int32_t kHostOwnText = 72;

struct Spoken {
  Node line, fraction, numerator, denominator;
};

// Speaks a line holding only the fraction, with the positions set to the
// host's values before each pass, so that each pass's own writes show.
Spoken SpeakFractionOf(Formula& f, Node numerator, Node denominator,
                       bool* positions_in_measure, bool* positions_in_fill) {
  Node fraction = f.Fraction(numerator, denominator);
  Node line = f.Line({fraction});
  auto set_host_positions = [&] {
    numerator->Set(model::common::kOrder, kHostOrder);
    fraction->Set(model::fraction::kOwnText, kHostOwnText);
  };
  auto written = [&] {
    const int32_t order = numerator->Get(model::common::kOrder);
    const int32_t own = fraction->Get(model::fraction::kOwnText);
    EXPECT_TRUE((order == kHostOrder && own == kHostOwnText) ||
                (order == 0 && own == 1))
        << "positions " << order << ", " << own;
    return order == 0 && own == 1;
  };
  set_host_positions();
  SpeakChecked(
      f, line,
      [&] {
        *positions_in_measure = written();
        set_host_positions();
      },
      [&] { *positions_in_fill = written(); });
  return {line, fraction, numerator, denominator};
}

TEST(FractionTest, NumericForm) {
  struct Case {
    std::u16string numerator, denominator;
    const char16_t* numerator_text;
    const char16_t* denominator_text;
  };
  const Case cases[] = {
      {u"3", u"4", u"M_MN_C\\003_p", u"M_MN_O\\004_1"},
      {u"1", u"2", u"M_MN_C\\001_p", u"M_MN_O\\002_2"},
      {u"2", u"3", u"M_MN_C\\002_p", u"M_MN_O\\003_1"},
      {u"5", u"8", u"M_MN_C\\005_p", u"M_MN_O\\008_1"},
      {u"7", u"10", u"M_MN_C\\007_p", u"M_MN_O\\010_1"},
      {u"11", u"12", u"M_MN_C\\011_p", u"M_MN_O\\012_1"},
      {u"12", u"100", u"M_MN_C\\012_p", u"M_MN_O\\100_1"},
      {u"25", u"7", u"M_MN_C\\020_b,M_MN_C\\005_p", u"M_MN_O\\007_1"},
      {u"40", u"3", u"M_MN_C\\040_p", u"M_MN_O\\003_1"},
      {u"1", u"21", u"M_MN_C\\001_p", u"M_MN_C\\020_p,M_MN_O\\001_1"},
      {u"0", u"5", u"M_MN_C\\000_b", u"M_MN_O\\005_1"},
      {u"1001", u"1002", u"M_MN_C\\001_p,M_GN_P\\2_p,M_MN_C\\001_p",
       u"M_MN_C\\001_p,M_GN_P\\2_b,M_MN_O\\002_2"},
      {u"1", u"1001", u"M_MN_C\\001_p",
       u"M_MN_C\\001_p,M_GN_P\\2_b,M_MN_O\\001_1"},
      {u"1", u"1011", u"M_MN_C\\001_p",
       u"M_MN_C\\001_p,M_GN_P\\2_b,M_MN_O\\011_1"},
      {u"1", u"0100", u"M_MN_C\\001_p", u"M_MN_O\\100_1"},
      {u"1", u"000", u"M_MN_C\\001_p", u"M_MN_O\\000_1"},
      {u"0000", u"5", u"", u"M_MN_O\\005_1"},
      {u"", u"", u"", u"M_MN_O\\_1"},
      {u"", u"4", u"", u"M_MN_O\\004_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(host::ToUtf8(c.numerator + u" / " + c.denominator));
    Formula f;
    bool in_measure = false, in_fill = false;
    Spoken s = SpeakFractionOf(f, f.Text(c.numerator), f.Text(c.denominator),
                               &in_measure, &in_fill);
    // Neither the fraction nor the lines' elements get a text.
    ExpectTexts(f, {{s.numerator, c.numerator_text},
                    {s.denominator, c.denominator_text}});
    EXPECT_FALSE(in_measure);
    EXPECT_FALSE(in_fill);
  }
}

// Digits over a denominator with no ordinal word (a last place that is not
// "0" at thousands or above, or four or more zeros only) take the divided-by
// form: each line is read as a number, in its last element, and "Znaki\di"
// between them; the lines get no text of their own.
TEST(FractionTest, DigitsOverAThousandOrMoreAreDividedBy) {
  struct Case {
    std::u16string numerator, denominator;
    // Texts of the lines' last elements; null for an empty line.
    const char16_t* numerator_text;
    const char16_t* denominator_text;
  };
  const Case cases[] = {
      {u"1", u"1000", u"M_MN_C\\001_p", u"M_MN_C\\001_p,M_GN_P\\2_b"},
      {u"3", u"2000", u"M_MN_C\\003_p", u"M_MN_C\\002_p,M_GN_P\\2_b"},
      {u"1", u"10000", u"M_MN_C\\001_p", u"M_MN_C\\010_p,M_GN_P\\2_b"},
      {u"1", u"11000", u"M_MN_C\\001_p", u"M_MN_C\\011_p,M_GN_P\\2_b"},
      {u"1", u"12000", u"M_MN_C\\001_p", u"M_MN_C\\012_p,M_GN_P\\2_b"},
      {u"7", u"1000000", u"M_MN_C\\007_p", u"M_MN_C\\001_p,M_GN_P\\3_b"},
      {u"5", u"0000", u"M_MN_C\\005_p", u"M_MN_C\\000_b"},
      {u"12", u"01000", u"M_MN_C\\012_p", u"M_MN_C\\001_p,M_GN_P\\2_b"},
      {u"0000", u"1000", u"M_MN_C\\000_b", u"M_MN_C\\001_p,M_GN_P\\2_b"},
      {u"", u"2000", nullptr, u"M_MN_C\\002_p,M_GN_P\\2_b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(host::ToUtf8(c.numerator + u" / " + c.denominator));
    Formula f;
    bool in_measure = false, in_fill = false;
    Spoken s = SpeakFractionOf(f, f.Text(c.numerator), f.Text(c.denominator),
                               &in_measure, &in_fill);
    std::vector<Expected> want = {{s.fraction, u"Znaki\\di"}};
    if (c.numerator_text != nullptr) {
      want.push_back({At(s.numerator, static_cast<int>(c.numerator.size()) - 1),
                      c.numerator_text});
    }
    want.push_back(
        {At(s.denominator, static_cast<int>(c.denominator.size()) - 1),
         c.denominator_text});
    ExpectTexts(f, want);
    EXPECT_TRUE(in_measure);
    EXPECT_TRUE(in_fill);
  }
}

// The run before a fraction of digits is a whole number whatever the
// fraction's form: read by the cardinal reader, which speaks nothing for
// "0000", where a run elsewhere is read "nul".
TEST(FractionTest, MixedNumberBeforeDigitsOverAThousand) {
  struct Case {
    std::u16string whole;
    const char16_t* whole_text;
  };
  const Case cases[] = {
      {u"2", u"M_MN_C\\002_p"},
      {u"0000", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(host::ToUtf8(c.whole));
    Formula f;
    std::vector<Node> elements;
    for (char16_t ch : c.whole) elements.push_back(f.Character(ch));
    Node numerator = f.Text(u"1");
    Node denominator = f.Text(u"1000");
    Node fraction = f.Fraction(numerator, denominator);
    elements.push_back(fraction);
    Node line = f.Line(elements);
    SpeakChecked(f, line);
    ExpectTexts(f, {{elements[c.whole.size() - 1], c.whole_text},
                    {fraction, u"Znaki\\di"},
                    {At(numerator, 0), u"M_MN_C\\001_p"},
                    {At(denominator, 3), u"M_MN_C\\001_p,M_GN_P\\2_b"}});
    EXPECT_EQ(numerator->Get(model::common::kOrder), 0);
    EXPECT_EQ(fraction->Get(model::fraction::kOwnText), 1);
  }
}

// Divided-by and general forms: what the fraction stores itself, with the
// lines' elements spoken by the walker.
TEST(FractionTest, DividedByAndGeneralForms) {
  struct Case {
    const char* name;
    Node (*numerator)(Formula&);
    Node (*denominator)(Formula&);
    bool divided_by;
    // Texts of the lines' elements, in line order, numerator first; null
    // for an element with no text.
    std::vector<const char16_t*> element_texts;
  };
  const Case cases[] = {
      {"a / b",
       [](Formula& f) { return f.Text(u"a"); },
       [](Formula& f) { return f.Text(u"b"); },
       true,
       {u"Bukvi\\a_b", u"Bukvi\\b_b"}},
      {"A / B",
       [](Formula& f) { return f.Text(u"A"); },
       [](Formula& f) { return f.Text(u"B"); },
       true,
       {u"Bukvi\\A_b", u"Bukvi\\B_b"}},
      {"z / Z",
       [](Formula& f) { return f.Text(u"z"); },
       [](Formula& f) { return f.Text(u"Z"); },
       true,
       {u"Bukvi\\z_b", u"Bukvi\\Z_b"}},
      {"2a / 3",
       [](Formula& f) { return f.Text(u"2a"); },
       [](Formula& f) { return f.Text(u"3"); },
       true,
       {u"M_MN_C\\002_p", u"Bukvi\\a_b", u"M_MN_C\\003_p"}},
      {"10 / n",
       [](Formula& f) { return f.Text(u"10"); },
       [](Formula& f) { return f.Text(u"n"); },
       true,
       {nullptr, u"M_MN_C\\010_p", u"Bukvi\\n_b"}},
      {"a / 2",
       [](Formula& f) { return f.Text(u"a"); },
       [](Formula& f) { return f.Text(u"2"); },
       true,
       {u"Bukvi\\a_b", u"M_MN_C\\002_p"}},
      {"empty / x",
       [](Formula& f) { return f.Text(u""); },
       [](Formula& f) { return f.Text(u"x"); },
       true,
       {u"Bukvi\\x_b"}},
      {"x+1 / 2",
       [](Formula& f) { return f.Text(u"x+1"); },
       [](Formula& f) { return f.Text(u"2"); },
       false,
       {u"Bukvi\\x_b", u"Znaki\\pl", u"M_MN_C\\001_p", u"M_MN_C\\002_p"}},
      {"1,5 / 2",
       [](Formula& f) { return f.Text(u"1,5"); },
       [](Formula& f) { return f.Text(u"2"); },
       false,
       {nullptr, nullptr, u"M_MN_C\\001_p,M_P_GN\\celoe,M_MN_C\\005_p",
        u"M_MN_C\\002_p"}},
      {"pi / 2",
       [](Formula& f) { return f.Text(u"\u03c0"); },
       [](Formula& f) { return f.Text(u"2"); },
       false,
       {u"Bukvi\\\u03c0_b", u"M_MN_C\\002_p"}},
      {"2 / (",
       [](Formula& f) { return f.Text(u"2"); },
       [](Formula& f) { return f.Text(u"("); },
       false,
       {u"M_MN_C\\002_p", u"Znaki\\skobk1"}},
      {"a / b-",
       [](Formula& f) { return f.Text(u"a"); },
       [](Formula& f) { return f.Text(u"b-"); },
       false,
       {u"Bukvi\\a_b", u"Bukvi\\b_b", u"Znaki\\mi"}},
      {"x / power",
       [](Formula& f) { return f.Text(u"x"); },
       [](Formula& f) { return f.Line({f.Power(f.Text(u"2"))}); },
       false,
       {u"Bukvi\\x_b", u"Znaki\\st,M_MN_C\\002_p"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Formula f;
    bool in_measure = false, in_fill = false;
    Node numerator = c.numerator(f);
    Node denominator = c.denominator(f);
    Spoken s =
        SpeakFractionOf(f, numerator, denominator, &in_measure, &in_fill);
    std::vector<Expected> want;
    if (c.divided_by) {
      want.push_back({s.fraction, u"Znaki\\di"});
    } else {
      want.push_back({s.fraction, u"Znaki\\drob"});
      want.push_back({numerator, u"Znaki\\chisl"});
      want.push_back({denominator, u"Znaki\\znamen"});
    }
    std::vector<Node> elements;
    for (Node line : {numerator, denominator}) {
      for (int i = 0; i < line->Get(model::line::kCount); ++i) {
        elements.push_back(At(line, i));
      }
    }
    ASSERT_EQ(elements.size(), c.element_texts.size()) << "malformed case";
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (c.element_texts[i] != nullptr) {
        want.push_back({elements[i], c.element_texts[i]});
      }
    }
    ExpectTexts(f, want);
    EXPECT_EQ(in_measure, c.divided_by);
    EXPECT_EQ(in_fill, c.divided_by);
  }
}

TEST(FractionTest, NestedFractionInTheNumeratorIsGeneral) {
  Formula f;
  Node inner_top = f.Text(u"1");
  Node inner_bottom = f.Text(u"2");
  Node inner = f.Fraction(inner_top, inner_bottom);
  Node numerator = f.Line({inner});
  Node denominator = f.Text(u"2");
  Node outer = f.Fraction(numerator, denominator);
  Node line = f.Line({outer});
  SpeakChecked(f, line);
  ExpectTexts(f, {{outer, u"Znaki\\drob"},
                  {numerator, u"Znaki\\chisl"},
                  {denominator, u"Znaki\\znamen"},
                  {inner_top, u"M_MN_C\\001_p"},
                  {inner_bottom, u"M_MN_O\\002_2"},
                  {At(denominator, 0), u"M_MN_C\\002_p"}});
}

}  // namespace
}  // namespace dutch
