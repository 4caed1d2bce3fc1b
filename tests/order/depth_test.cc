// Deep formulas fit the stack of the host's thread: a formula nested 1,000
// levels deep, through every kind that holds lines, is numbered on a thread
// with a 1 MiB stack.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/formula.h"
#include "host/module.h"
#include "host/small_stack.h"

namespace dutch {
namespace {

namespace m = dutch::model;
using Node = host::Formula::Node;

constexpr std::size_t kStack = std::size_t{1} << 20;
constexpr int kDepth = 1000;

// Puts `line` one level deeper: inside an element of the level's kind,
// inside a new line.
Node Wrap(host::Formula& f, Node line, int level) {
  auto text = [&](const char16_t* t) { return f.Text(t); };
  Node e = nullptr;
  switch (level % 21) {
    case 0: e = f.Bracket(line); break;
    case 1: e = f.Fraction(line, text(u"2")); break;
    case 2: e = f.SingleLine(line); break;
    case 3: e = f.MultiLine({text(u"a"), line}); break;
    case 4: e = f.IndexedRoot(text(u"3"), line); break;
    case 5: e = f.Power(line); break;
    case 6: e = f.SquareRoot(line); break;
    case 7: e = f.Block(f.MultiLine({line})); break;
    case 8: e = f.Block(f.MultiLine({line}), m::kBlockVariant); break;
    case 9:
      e = f.PrimedFunction(f.Character(u'f'), text(u"'"), f.Bracket(line));
      break;
    case 10: e = f.Function(f.Character(u'g'), f.Bracket(line)); break;
    case 11: e = f.Pair(line, f.Character(u'y')); break;
    case 12: e = f.LineHolder(line); break;
    case 13: e = f.Enclosure(line); break;
    case 14:
      e = f.BasedFunction(f.Power(text(u"2")), line, f.Bracket(text(u"z")));
      break;
    case 15:
      e = f.BracketedFunction(28 + level % 2, f.Power(line),
                              f.Bracket(text(u"z")));
      break;
    case 16: e = f.LineFunction(30 + level % 12, f.Power(text(u"2")), line); break;
    case 17: e = f.TwoLine(text(u"a"), line); break;
    case 18: e = f.Grid(1, 2, {text(u"b"), line}); break;
    case 19: e = f.ThreeLine(text(u"a"), text(u"b"), line); break;
    case 20: e = f.LinePair(text(u"a"), line); break;
  }
  return f.Line({f.Character(u'+'), e});
}

TEST(OrderDepthTest, ThousandLevelsOnAOneMebibyteStack) {
  host::Formula f;
  Node innermost = f.Character(u'x');
  Node root = f.Line({innermost});
  for (int level = 0; level < kDepth; ++level) root = Wrap(f, root, level);

  std::size_t stack = 0;
  host::RunOnStack(kStack, [&] {
    stack = host::CurrentStackSize();
    host::SharedModule().OrderFormula(root);
  });
  // The numbering really ran on a stack of about the size asked for.
  EXPECT_GT(stack, kStack / 2);
  EXPECT_LE(stack, kStack + 64 * 1024);

  // Every line of this formula is reached, down to the last level.
  int unnumbered = 0;
  for (Node line : f.RecordsOfKind(m::kFormulaLine)) {
    if (line->Get(m::line::kOwnText) != 0) ++unnumbered;
  }
  EXPECT_EQ(unnumbered, 0);
  EXPECT_EQ(innermost->Get(m::common::kOrder), 1);
}

TEST(OrderDepthTest, RunOnStackPassesExceptionsBack) {
  EXPECT_THROW(host::RunOnStack(kStack, [] { throw std::string("thrown"); }),
               std::string);
}

}  // namespace
}  // namespace dutch
