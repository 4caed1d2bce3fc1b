// Whole speech requests: the host's usual sequence with reading order, the
// guarded copy of the fill pass, and deep nesting on a small stack.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/small_stack.h"
#include "speech/store.h"
#include "tests/speech/speech_testing.h"

namespace dutch {
namespace {

using namespace speech_testing;  // NOLINT: test vocabulary

std::vector<std::string> TextsInReadingOrder(const Formula& f, Node line) {
  std::vector<std::string> texts;
  for (const host::ReadText& read : host::ReadInOrder(f, line)) {
    texts.push_back(host::ToUtf8(read.text));
  }
  return texts;
}

// 2, the fraction 3/4, "+", "x", a power with exponent 2: numbered, measured,
// given buffers, filled, then read in order.
TEST(SpeechTest, TypicalRequest) {
  Formula f;
  Node two = f.Character(u'2');
  Node numerator = f.Text(u"3");
  Node denominator = f.Text(u"4");
  Node plus = f.Character(u'+');
  Node x = f.Character(u'x');
  Node power = f.Power(f.Text(u"2"));
  Node line = f.Line({two, f.Fraction(numerator, denominator), plus, x, power});
  host::SharedModule().OrderFormula(line);
  SpeakChecked(f, line);

  ExpectTexts(f, {{two, u"M_MN_C\\002_p"},
                  {numerator, u"M_MN_C\\003_p"},
                  {denominator, u"M_MN_O\\004_1"},
                  {plus, u"Znaki\\pl"},
                  {x, u"Bukvi\\x_b"},
                  {power, u"Znaki\\st,M_MN_C\\002_p"}});
  const struct {
    Node record;
    int32_t size;
  } sizes[] = {{two, 13}, {numerator, 13}, {denominator, 13},
               {plus, 9}, {x, 10},         {power, 22}};
  for (const auto& s : sizes) {
    EXPECT_EQ(s.record->Get(model::common::kTextSize), s.size)
        << Describe(s.record);
  }
  EXPECT_EQ(TextsInReadingOrder(f, line),
            (std::vector<std::string>{
                "M_MN_C\\002_p", "M_MN_C\\003_p", "M_MN_O\\004_1", "Znaki\\pl",
                "Bukvi\\x_b", "Znaki\\st,M_MN_C\\002_p"}));
}

// The positions speech writes put the divided-by sign between the lines;
// the texts of roots and functions stand where they are heard.
TEST(SpeechTest, TextsAreHeardInReadingOrder) {
  struct Case {
    const char* name;
    Node (*build)(Formula&);
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"a/b",
       [](Formula& f) {
         return f.Line({f.Fraction(f.Text(u"a"), f.Text(u"b"))});
       },
       {"Bukvi\\a_b", "Znaki\\di", "Bukvi\\b_b"}},
      {"x+1 over 2",
       [](Formula& f) {
         return f.Line({f.Fraction(f.Text(u"x+1"), f.Text(u"2"))});
       },
       {"Znaki\\drob", "Znaki\\chisl", "Bukvi\\x_b", "Znaki\\pl",
        "M_MN_C\\001_p", "Znaki\\znamen", "M_MN_C\\002_p"}},
      {"cube root of x",
       [](Formula& f) {
         return f.Line({f.IndexedRoot(f.Text(u"3"), f.Text(u"x"))});
       },
       {"M_MN_O\\003_1,Znaki\\korenn", "Znaki\\iz", "Bukvi\\x_b"}},
      {"f''(x)",
       [](Formula& f) {
         return f.Line({f.PrimedFunction(f.Character(u'f'), f.Text(u"''"),
                                         f.Argument({f.Character(u'x')}))});
       },
       {"Bukvi\\f_b", "Znaki\\strih2,Znaki\\ot", "Bukvi\\x_b"}},
      {"(x)^n",
       [](Formula& f) {
         return f.Line({f.Bracket(f.Text(u"x")), f.Power(f.Text(u"n"))});
       },
       {"Znaki\\skobk1", "Bukvi\\x_b", "Znaki\\skobk3", "Znaki\\st",
        "Bukvi\\n_b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Formula f;
    Node line = c.build(f);
    host::SharedModule().OrderFormula(line);
    SpeakChecked(f, line);
    EXPECT_EQ(TextsInReadingOrder(f, line), c.heard);
  }
}

// A host that changes a size field or a buffer between the passes gets no
// text in that object rather than a write past its buffer.
TEST(SpeechTest, FillPassWritesOnlyWhereTheMeasuredTextFits) {
  Formula f;
  Node a = f.Character(u'a');
  Node plus = f.Character(u'+');
  Node b = f.Character(u'b');
  Node bracket = f.Bracket(f.Text(u""));
  Node line = f.Line({a, plus, b, bracket});
  host::Module& module = host::SharedModule();
  f.ResetSpeech();
  module.PrepareSound(line);
  f.AllocateBuffers();

  char16_t* a_buffer = a->Get(model::common::kTextBuffer);
  a->Set(model::common::kTextSize, int32_t{9});  // "Bukvi\a_b" needs 10
  char16_t* plus_buffer = plus->Get(model::common::kTextBuffer);
  plus->Set(model::common::kTextBuffer, static_cast<char16_t*>(nullptr));
  b->Set(model::common::kTextSize, int32_t{40});  // more than it needs
  char16_t* open_buffer = bracket->Get(model::bracket::kOpenBuffer);
  bracket->Set(model::bracket::kOpenSize, int32_t{12});  // needs 13
  module.Sound(line);

  const struct {
    const char* name;
    const char16_t* buffer;
    std::u16string expected;  // the buffer's characters, guards included
  } cases[] = {
      {"shrunk size", a_buffer,
       std::u16string(10 + host::kGuardLength, host::kGuard)},
      {"nulled buffer", plus_buffer,
       std::u16string(9 + host::kGuardLength, host::kGuard)},
      {"grown size", b->Get(model::common::kTextBuffer),
       std::u16string(u"Bukvi\\b_b\0", 10) +
           std::u16string(host::kGuardLength, host::kGuard)},
      {"shrunk bracket size", open_buffer,
       std::u16string(13 + host::kGuardLength, host::kGuard)},
      {"closing bracket as measured",
       bracket->Get(model::bracket::kCloseBuffer),
       std::u16string(u"Znaki\\skobk3\0", 13) +
           std::u16string(host::kGuardLength, host::kGuard)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::ToUtf8(std::u16string(c.buffer, c.expected.size())),
              host::ToUtf8(c.expected))
        << c.name;
  }
}

// StoreText in both forms, on one record: what each pass writes for each
// capacity the size field may hold in the fill pass.
TEST(SpeechTest, StoreTextByPassAndCapacity) {
  constexpr std::u16string_view kText = u"Znaki\\pl";  // 8 characters
  struct Case {
    const char* name;
    int32_t pass;
    int32_t capacity;  // the size field before the call
    bool null_buffer;
    int32_t size_after;
    bool copied;
  };
  const Case cases[] = {
      {"measure", 0, 0, false, 9, false},
      {"measure over an old size", 0, 500, false, 9, false},
      {"measure with no buffer", 0, 0, true, 9, false},
      {"fill, exact capacity", 1, 9, false, 9, true},
      {"fill, larger capacity", 1, 12, false, 12, true},
      {"fill, any non-zero pass", -1, 9, false, 9, true},
      {"fill, pass 7", 7, 9, false, 9, true},
      {"fill, one short", 1, 8, false, 8, false},
      {"fill, capacity 1", 1, 1, false, 1, false},
      {"fill, capacity 0", 1, 0, false, 0, false},
      {"fill, capacity -1", 1, -1, false, -1, false},
      {"fill, lowest capacity", 1, INT32_MIN, false, INT32_MIN, false},
      {"fill, no buffer", 1, 100, true, 100, false},
  };
  const speech::TextFields kFields[] = {speech::kOwnText,
                                        speech::kOpeningBracketText,
                                        speech::kClosingBracketText};
  for (const Case& c : cases) {
    for (const speech::TextFields& fields : kFields) {
      SCOPED_TRACE(std::string(c.name) + ", size at " +
                   std::to_string(fields.size.offset));
      Formula f;
      Node record = f.Bracket(f.Text(u""));
      std::u16string buffer(16, host::kGuard);
      record->Set(fields.buffer, c.null_buffer ? nullptr : buffer.data());
      record->Set(fields.size, c.capacity);
      const Formula::Snapshot before = f.Take();
      speech::StoreText(record, fields, kText, c.pass);
      EXPECT_EQ(record->Get(fields.size), c.size_after);
      std::u16string expected(16, host::kGuard);
      if (c.copied) expected.replace(0, 9, std::u16string(kText) + u'\0');
      EXPECT_EQ(host::ToUtf8(buffer), host::ToUtf8(expected));
      for (const host::Change& change : f.ChangesSince(before)) {
        EXPECT_TRUE(change.offset >= fields.size.offset &&
                    change.offset < fields.size.offset + 4)
            << "wrote byte " << change.offset;
      }
    }
  }
}

// Each level wraps the line below it in one structure; the innermost line
// is "x". Which structure depends on the level, so that every handler's
// frame is on the stack many times.
Node Nest(Formula& f, int depth, bool mixed) {
  Node line = f.Text(u"x");
  for (int level = 0; level < depth; ++level) {
    Node element;
    switch (mixed ? level % 9 : 0) {
      case 0:
        element = f.Bracket(line);
        break;
      case 1:
        element = f.Fraction(line, f.Text(u"+"));
        break;
      case 2:
        element = f.SquareRoot(line);
        break;
      case 3:
        element = f.Power(line);
        break;
      case 4:
        element = f.IndexedRoot(f.Text(u"3"), line);
        break;
      case 5:
        element = f.SingleLine(line);
        break;
      case 6:
        element = f.MultiLine({f.Text(u"1"), line});
        break;
      case 7: {
        std::vector<Node> inner;
        for (int i = 0; i < line->Get(model::line::kCount); ++i) {
          inner.push_back(At(line, i));
        }
        element = f.Function(f.Character(u'f'), f.Argument(inner));
        break;
      }
      default: {
        std::vector<Node> inner;
        for (int i = 0; i < line->Get(model::line::kCount); ++i) {
          inner.push_back(At(line, i));
        }
        element = f.PrimedFunction(f.Character(u'g'), f.Text(u"'"),
                                   f.Argument(inner));
        break;
      }
    }
    line = f.Line({element});
  }
  return line;
}

TEST(SpeechTest, ThousandLevelsOfNestingFitInOneMebibyte) {
  constexpr std::size_t kStack = 1 << 20;
  constexpr int kDepth = 1000;
  for (bool mixed : {false, true}) {
    SCOPED_TRACE(mixed ? "every structure" : "brackets");
    Formula f;
    Node line = Nest(f, kDepth, mixed);
    host::Module& module = host::SharedModule();
    f.ResetSpeech();
    std::size_t stack_used = 0;
    host::RunOnStack(kStack, [&] {
      stack_used = host::CurrentStackSize();
      module.PrepareSound(line);
    });
    // The walk must really have had no more than the stack it claims.
    EXPECT_GT(stack_used, 0u);
    EXPECT_LE(stack_used, kStack);
    f.AllocateBuffers();
    host::RunOnStack(kStack, [&] { module.Sound(line); });
    EXPECT_TRUE(f.ProtocolFaults().empty());
    for (const Record& record : f.records()) {
      if (record.kind() == model::kCharacter &&
          record.Get(model::character::kCharacter) == u'x') {
        EXPECT_EQ(f.TextOf(&record), u"Bukvi\\x_b");
      }
    }
    int brackets_spoken = 0;
    for (const Record& record : f.records()) {
      if (record.kind() == model::kBracket &&
          f.TextOf(&record, Slot::kOpen) == u"Znaki\\skobk1") {
        ++brackets_spoken;
      }
    }
    // Function arguments are brackets too, walked as lines.
    EXPECT_EQ(brackets_spoken, mixed ? (kDepth + 8) / 9 : kDepth);
  }
}

}  // namespace
}  // namespace dutch
