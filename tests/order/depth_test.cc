// Deep formulas fit the stack of the host's thread: a formula nested 1,000
// levels deep, through every kind that holds lines, is numbered on a thread
// with a 1 MiB stack.
#include <cstddef>
#include <functional>
#include <iterator>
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

using Wrapper = Node (*)(host::Formula&, Node line, int level);

// One element of each kind that holds lines, with `line` as the child
// through which the nesting goes on.
const Wrapper kWrappers[] = {
    [](host::Formula& f, Node line, int) { return f.Bracket(line); },
    [](host::Formula& f, Node line, int) {
      return f.Fraction(line, f.Text(u"2"));
    },
    [](host::Formula& f, Node line, int) { return f.SingleLine(line); },
    [](host::Formula& f, Node line, int) {
      return f.MultiLine({f.Text(u"a"), line});
    },
    [](host::Formula& f, Node line, int) {
      return f.IndexedRoot(f.Text(u"3"), line);
    },
    [](host::Formula& f, Node line, int) { return f.Power(line); },
    [](host::Formula& f, Node line, int) { return f.SquareRoot(line); },
    [](host::Formula& f, Node line, int) {
      return f.Block(f.MultiLine({line}));
    },
    [](host::Formula& f, Node line, int) {
      return f.Block(f.MultiLine({line}), m::kBlockVariant);
    },
    [](host::Formula& f, Node line, int) {
      return f.PrimedFunction(f.Character(u'f'), f.Text(u"'"), f.Bracket(line));
    },
    [](host::Formula& f, Node line, int) {
      return f.Function(f.Character(u'g'), f.Bracket(line));
    },
    [](host::Formula& f, Node line, int) {
      return f.Pair(line, f.Character(u'y'));
    },
    [](host::Formula& f, Node line, int) { return f.LineHolder(line); },
    [](host::Formula& f, Node line, int) { return f.Enclosure(line); },
    [](host::Formula& f, Node line, int) {
      return f.BasedFunction(f.Power(f.Text(u"2")), line,
                             f.Bracket(f.Text(u"z")));
    },
    [](host::Formula& f, Node line, int level) {
      return f.BracketedFunction(28 + level % 2, f.Power(line),
                                 f.Bracket(f.Text(u"z")));
    },
    [](host::Formula& f, Node line, int level) {
      return f.LineFunction(30 + level % 12, f.Power(f.Text(u"2")), line);
    },
    [](host::Formula& f, Node line, int) {
      return f.TwoLine(f.Text(u"a"), line);
    },
    [](host::Formula& f, Node line, int) {
      return f.Grid(1, 2, {f.Text(u"b"), line});
    },
    [](host::Formula& f, Node line, int) {
      return f.ThreeLine(f.Text(u"a"), f.Text(u"b"), line);
    },
    [](host::Formula& f, Node line, int) {
      return f.LinePair(f.Text(u"a"), line);
    },
};

// Puts `line` one level deeper: inside an element of the level's kind,
// inside a new line.
Node Wrap(host::Formula& f, Node line, int level) {
  const int kinds = static_cast<int>(std::size(kWrappers));
  Node e = kWrappers[level % kinds](f, line, level / kinds);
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
