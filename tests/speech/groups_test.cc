// Brackets, single and multi-line elements, and function application.
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "speech/speak_line.h"
#include "tests/speech/speech_testing.h"

namespace dutch {
namespace {

using namespace speech_testing;  // NOLINT: test vocabulary

TEST(GroupsTest, Brackets) {
  struct Case {
    const char* name;
    std::u16string inner;
    std::vector<const char16_t*> inner_texts;
  };
  const Case cases[] = {
      {"x+1", u"x+1", {u"Bukvi\\x_b", u"Znaki\\pl", u"M_MN_C\\001_p"}},
      {"empty", u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Formula f;
    Node inner = f.Text(c.inner);
    Node bracket = f.Bracket(inner);
    SpeakChecked(f, f.Line({bracket}));
    // The bracket's own text is never sized: ExpectTexts would see it.
    std::vector<Expected> want = {
        {bracket, u"Znaki\\skobk1", Slot::kOpen},
        {bracket, u"Znaki\\skobk3", Slot::kClose},
    };
    for (std::size_t i = 0; i < c.inner_texts.size(); ++i) {
      want.push_back({At(inner, i), c.inner_texts[i]});
    }
    ExpectTexts(f, want);
  }
}

TEST(GroupsTest, LinesHeldByElements) {
  Formula f;
  Node first = f.Text(u"x=1");
  Node second = f.Text(u"y=2");
  Node twelve = f.Text(u"12");
  Node line = f.Line(
      {f.MultiLine({first, second}), f.MultiLine({}), f.SingleLine(twelve)});
  SpeakChecked(f, line);
  ExpectTexts(f, {{At(first, 0), u"Bukvi\\x_b"},
                  {At(first, 1), u"Znaki\\equal"},
                  {At(first, 2), u"M_MN_C\\001_p"},
                  {At(second, 0), u"Bukvi\\y_b"},
                  {At(second, 1), u"Znaki\\equal"},
                  {At(second, 2), u"M_MN_C\\002_p"},
                  {At(twelve, 1), u"M_MN_C\\012_p"}});
}

TEST(GroupsTest, MultiLineCountIsReadBeforeEveryLine) {
  // The first line's only element changes the element's line count when
  // asked its kind: the lines spoken are those the count then holds.
  for (const auto& [count_before, count_after] :
       {std::pair{3, 1}, std::pair{3, 2}, std::pair{1, 3}, std::pair{2, 3}}) {
    SCOPED_TRACE("count " + std::to_string(count_before) + " becomes " +
                 std::to_string(count_after));
    Formula f;
    Node first = f.Line({nullptr});
    Node second = f.Text(u"b");
    Node third = f.Text(u"c");
    Node multi = f.MultiLine({first, second, third});
    multi->Set(model::multi_line::kCount, count_before);
    Recounting a(multi, model::multi_line::kCount, count_after);
    first->Get(model::line::kElements)[0] = &a;
    Node line = f.Line({multi});
    f.ResetSpeech();
    speech::SpeakLine(line, speech::kMeasurePass);
    EXPECT_EQ(model::Get(&a, model::common::kTextSize), 10);
    EXPECT_EQ(At(second, 0)->Get(model::common::kTextSize),
              count_after >= 2 ? 10 : host::kUnsized);
    EXPECT_EQ(At(third, 0)->Get(model::common::kTextSize),
              count_after >= 3 ? 10 : host::kUnsized);
  }
}

TEST(GroupsTest, Functions) {
  struct Case {
    const char* name;
    char16_t letter;
    std::u16string argument;
    const char16_t* name_text;
    std::vector<const char16_t*> argument_texts;
  };
  const Case cases[] = {
      {"f(x)", u'f', u"x", u"Bukvi\\f_b,Znaki\\ot", {u"Bukvi\\x_b"}},
      {"g(2x)",
       u'g',
       u"2x",
       u"Bukvi\\g_b,Znaki\\ot",
       {u"M_MN_C\\002_p", u"Bukvi\\x_b"}},
      {"phi(t)",
       u'\u03c6',
       u"t",
       u"Bukvi\\\u03c6_b,Znaki\\ot",
       {u"Bukvi\\t_b"}},
      {"h()", u'h', u"", u"Bukvi\\h_b,Znaki\\ot", {}},
      // The name is used whatever its character, a digit or a sign too.
      {"+(1)", u'+', u"1", u"Bukvi\\+_b,Znaki\\ot", {u"M_MN_C\\001_p"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Formula f;
    Node name = f.Character(c.letter);
    std::vector<Node> argument_elements;
    for (char16_t ch : c.argument) argument_elements.push_back(f.Character(ch));
    Node function = f.Function(name, f.Argument(argument_elements));
    SpeakChecked(f, f.Line({function}));
    std::vector<Expected> want = {{name, c.name_text}};
    for (std::size_t i = 0; i < c.argument_texts.size(); ++i) {
      want.push_back({argument_elements[i], c.argument_texts[i]});
    }
    ExpectTexts(f, want);
  }
}

TEST(GroupsTest, PrimedFunctions) {
  struct Case {
    const char* name;
    std::u16string primes;
    const char16_t* primes_text;
  };
  const Case cases[] = {
      {"one prime", u"'", u"Znaki\\strih,Znaki\\ot"},
      {"two primes", u"''", u"Znaki\\strih2,Znaki\\ot"},
      {"three primes", u"'''", u"Znaki\\strih2,Znaki\\ot"},
      {"no prime", u"", u"Znaki\\strih2,Znaki\\ot"},
      // Only the count matters: the marks' elements are never spoken.
      {"one digit as the mark", u"2", u"Znaki\\strih,Znaki\\ot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Formula f;
    Node name = f.Character(u'f');
    Node primes = f.Text(c.primes);
    Node x = f.Character(u'x');
    Node function = f.PrimedFunction(name, primes, f.Argument({x}));
    SpeakChecked(f, f.Line({function}));
    ExpectTexts(
        f,
        {{name, u"Bukvi\\f_b"}, {primes, c.primes_text}, {x, u"Bukvi\\x_b"}});
  }
}

}  // namespace
}  // namespace dutch
