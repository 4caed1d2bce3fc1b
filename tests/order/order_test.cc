// Reading order of formulas through OrderFormula: the positions of every
// element kind, the order in which children are entered, and that nothing
// else is written.
#include <climits>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "host/module.h"
#include "tests/order/scene.h"

namespace dutch {
namespace {

using order_testing::Node;
using order_testing::Scene;
using ::testing::IsEmpty;
namespace m = dutch::model;

constexpr m::Field<int32_t> kOrder = m::common::kOrder;

void OrderFormula(Scene& s, Node root) {
  s.Run([&] { host::SharedModule().OrderFormula(root); });
}

// --- One builder per rule. Each returns the element to number and states
// its writes: those given by ExpectAll hold before any child is entered. ---

Node Bracket(Scene& s, int32_t) {
  Node inner = s.ProbeLine("inner");
  Node e = s.f.Bracket(inner);
  s.ExpectAll(e, {{m::bracket::kOwnText, 0},
                  {m::bracket::kOpenPosition, 1},
                  {m::bracket::kClosePosition, 3}});
  s.Expect(inner, kOrder, 2);
  return e;
}

Node Fraction(Scene& s, int32_t) {
  Node num = s.ProbeLine("num"), den = s.ProbeLine("den");
  Node e = s.f.Fraction(num, den);
  s.ExpectAll(e, {{m::fraction::kOwnText, 0}});
  s.ExpectAll(num, {{kOrder, 1}});
  s.ExpectAll(den, {{kOrder, 2}});
  return e;
}

Node SingleLine(Scene& s, int32_t) {
  Node line = s.ProbeLine("line");
  Node e = s.f.SingleLine(line);
  s.ExpectAll(e, {{m::single_line::kOwnText, 0}});
  s.ExpectAll(line, {{kOrder, 1}});
  return e;
}

// Lines get their order one at a time, each right before it is entered.
Node MultiLine(Scene& s, int32_t) {
  std::vector<Node> lines = {s.ProbeLine("a"), s.ProbeLine("b"),
                             s.ProbeLine("c")};
  Node e = s.f.MultiLine(lines);
  s.ExpectAll(e, {{m::multi_line::kOwnText, 0}});
  s.InTurn({lines.begin(), lines.end()}, {"a", "b", "c"}, 1);
  return e;
}

Node IndexedRoot(Scene& s, int32_t) {
  Node index = s.ProbeLine("index"), radicand = s.ProbeLine("radicand");
  Node e = s.f.IndexedRoot(index, radicand);
  s.ExpectAll(e, {{m::indexed_root::kOwnText, 1}});
  s.ExpectAll(index, {{kOrder, 0}});
  s.ExpectAll(radicand, {{kOrder, 2}});
  return e;
}

Node Power(Scene& s, int32_t) {
  Node exponent = s.ProbeLine("exponent");
  Node e = s.f.Power(exponent);
  s.ExpectAll(e, {{m::power::kOwnText, 0}});
  s.ExpectAll(exponent, {{kOrder, 1}});
  return e;
}

Node SquareRoot(Scene& s, int32_t) {
  Node radicand = s.ProbeLine("radicand");
  Node e = s.f.SquareRoot(radicand);
  s.ExpectAll(e, {{m::square_root::kOwnText, 0}});
  s.ExpectAll(radicand, {{kOrder, 1}});
  return e;
}

// Each element gets its order and is entered before the next gets one.
Node FormulaLine(Scene& s, int32_t) {
  std::vector<m::HostObject*> probes = {s.NewProbe("a"), s.NewProbe("b"),
                                        s.NewProbe("c")};
  Node e = s.LineOf(probes);
  s.ExpectAll(e, {{m::line::kOwnText, 0}});
  s.InTurn(probes, {"a", "b", "c"}, 1);
  return e;
}

Node EmptyLine(Scene& s, int32_t) {
  Node e = s.f.Line({});
  s.ExpectAll(e, {{m::line::kOwnText, 0}});
  return e;
}

Node Character(Scene& s, int32_t) { return s.f.Character(u'7'); }
Node Inert(Scene& s, int32_t) { return s.f.Inert(); }

// The block is a FormulaLine record: only the multi-line rule writes its
// own text at 84.
Node Block(Scene& s, int32_t kind) {
  Node block = s.MultiLineLike({"a", "b"});
  Node e = s.f.Block(block, kind);
  s.ExpectAll(
      e, {{kind == m::kBlock ? m::block::kOwnText : m::block_variant::kOwnText,
           0}});
  s.ExpectAll(block, {{kOrder, 1}});
  return e;
}

// A name that is entered would have its own text and its probe written, and
// its probe asked.
Node Name(Scene& s) { return s.LineOf({s.NewProbe("name")}); }

Node PrimedFunction(Scene& s, int32_t) {
  Node name = Name(s), primes = s.ProbeLine("primes");
  Node argument = s.BracketLike("argument");
  Node e = s.f.PrimedFunction(name, primes, argument);
  s.ExpectAll(e, {{m::primed_function::kOwnText, 0}});
  s.ExpectAll(name, {{kOrder, 1}});
  s.ExpectAll(primes, {{kOrder, 2}});
  s.ExpectAll(argument, {{kOrder, 3}});
  return e;
}

Node Function(Scene& s, int32_t) {
  Node name = Name(s), argument = s.BracketLike("argument");
  Node e = s.f.Function(name, argument);
  s.ExpectAll(e, {{m::function::kOwnText, 0}});
  s.ExpectAll(name, {{kOrder, 1}});
  s.ExpectAll(argument, {{kOrder, 2}});
  return e;
}

// The argument as the host builds it: a bracket that also lists its
// elements as a line does, which reading order leaves alone.
Node FunctionOfHostArgument(Scene& s, int32_t) {
  Node x = s.f.Character(u'x');
  Node argument = s.f.Argument({x});
  Node inner = static_cast<Node>(argument->Get(m::bracket::kInner));
  Node e = s.f.Function(s.f.Character(u'f'), argument);
  s.ExpectAll(e, {{m::function::kOwnText, 0}});
  s.ExpectAll(argument, {{kOrder, 2},
                         {m::bracket::kOwnText, 0},
                         {m::bracket::kOpenPosition, 1},
                         {m::bracket::kClosePosition, 3}});
  s.ExpectAll(inner, {{kOrder, 2}, {m::line::kOwnText, 0}});
  s.ExpectAll(x, {{kOrder, 1}});
  s.ExpectAll(m::Get(e, m::function::kName), {{kOrder, 1}});
  return e;
}

// Children numbered by their own kinds: each is asked its kind.
Node Pair(Scene& s, int32_t) {
  m::HostObject* first = s.NewProbe("first");
  m::HostObject* second = s.NewProbe("second");
  Node e = s.f.Other(m::kPair);
  e->Set(m::pair::kFirst, first);
  e->Set(m::pair::kSecond, second);
  s.ExpectAll(e, {{m::pair::kOwnText, 0}});
  s.ExpectAll(first, {{kOrder, 1}});
  s.ExpectAll(second, {{kOrder, 2}});
  return e;
}

// The holder writes nothing of its own, not even its line's order.
Node LineHolder(Scene& s, int32_t) {
  return s.f.LineHolder(s.ProbeLine("line"));
}

Node Enclosure(Scene& s, int32_t) {
  Node inner = s.ProbeLine("inner");
  Node e = s.f.Enclosure(inner);
  s.ExpectAll(e, {{m::enclosure::kOwnText, 0},
                  {m::enclosure::kOpenPosition, 1},
                  {m::enclosure::kClosePosition, 3}});
  s.ExpectAll(inner, {{kOrder, 2}});
  return e;
}

Node BasedFunction(Scene& s, int32_t) {
  Node power = s.PowerLike("exponent"), base = s.ProbeLine("base");
  Node argument = s.BracketLike("argument");
  Node e = s.f.BasedFunction(power, base, argument);
  s.ExpectAll(e, {{m::based_function::kOwnText, 1}});
  s.ExpectAll(base, {{kOrder, 0}});
  s.ExpectAll(power, {{kOrder, 2}});
  s.ExpectAll(argument, {{kOrder, 3}});
  return e;
}

Node BracketedFunction(Scene& s, int32_t kind) {
  Node power = s.PowerLike("exponent"), argument = s.BracketLike("argument");
  Node e = s.f.BracketedFunction(kind, power, argument);
  s.ExpectAll(e, {{m::bracketed_function::kOwnText, 0}});
  s.ExpectAll(power, {{kOrder, 1}});
  s.ExpectAll(argument, {{kOrder, 2}});
  return e;
}

Node LineFunction(Scene& s, int32_t kind) {
  Node power = s.PowerLike("exponent"), argument = s.ProbeLine("argument");
  Node e = s.f.LineFunction(kind, power, argument);
  s.ExpectAll(e, {{m::line_function::kOwnText, 0}});
  s.ExpectAll(power, {{kOrder, 1}});
  s.ExpectAll(argument, {{kOrder, 2}});
  return e;
}

Node TwoLine(Scene& s, int32_t) {
  Node first = s.ProbeLine("first"), second = s.ProbeLine("second");
  Node e = s.f.TwoLine(first, second);
  s.ExpectAll(e, {{m::two_line::kOwnText, 0}});
  s.ExpectAll(first, {{kOrder, 1}});
  s.ExpectAll(second, {{kOrder, 2}});
  return e;
}

// One row of two cells: column positions 1 to 3, row positions 4 and 5,
// cells 6 and 7, each cell entered before the next gets its order.
Node Grid(Scene& s, int32_t) {
  Node a = s.ProbeLine("a"), b = s.ProbeLine("b");
  Node e = s.Grid(1, 2, {a, b});
  s.ExpectAll(e, {{m::kGridElement.own_text, 0}});
  s.ExpectPositions(e, {1, 2, 3}, {4, 5});
  s.InTurn({a, b}, {"a", "b"}, 6);
  return e;
}

Node ThreeLine(Scene& s, int32_t) {
  Node first = s.ProbeLine("first"), second = s.ProbeLine("second"),
       third = s.ProbeLine("third");
  Node e = s.f.ThreeLine(first, second, third);
  s.ExpectAll(e, {{m::three_line::kOwnText, 0}});
  s.ExpectAll(first, {{kOrder, 1}});
  s.ExpectAll(second, {{kOrder, 2}});
  s.ExpectAll(third, {{kOrder, 3}});
  return e;
}

Node LinePair(Scene& s, int32_t) {
  Node first = s.ProbeLine("first"), second = s.ProbeLine("second");
  Node e = s.f.LinePair(first, second);
  s.ExpectAll(e, {{m::line_pair::kOwnText, 0}});
  s.ExpectAll(first, {{kOrder, 1}});
  s.ExpectAll(second, {{kOrder, 2}});
  return e;
}

struct KindCase {
  const char* name;
  int32_t kind;
  Node (*build)(Scene&, int32_t);
  std::vector<std::string> entered;  // probes, in the order reached
};

using Names = std::vector<std::string>;
const Names kNone;
const Names kExponentThenArgument = {"exponent", "argument"};

const KindCase kKindCases[] = {
    {"bracket", 0, Bracket, {"inner"}},
    {"fraction", 1, Fraction, {"num", "den"}},
    {"single line", 2, SingleLine, {"line"}},
    {"multi-line", 3, MultiLine, {"a", "b", "c"}},
    {"indexed root", 5, IndexedRoot, {"index", "radicand"}},
    {"power", 7, Power, {"exponent"}},
    {"square root", 8, SquareRoot, {"radicand"}},
    {"formula line", 9, FormulaLine, {"a", "b", "c"}},
    {"empty formula line", 9, EmptyLine, kNone},
    {"character", 10, Character, kNone},
    {"block", 11, Block, {"a", "b"}},
    {"block variant", 12, Block, {"a", "b"}},
    {"primed function", 13, PrimedFunction, {"primes", "argument"}},
    {"function", 14, Function, {"argument"}},
    {"function of a host argument", 14, FunctionOfHostArgument, kNone},
    {"pair", 18, Pair, {"first", "second"}},
    {"inert", 19, Inert, kNone},
    {"line holder", 20, LineHolder, {"line"}},
    {"enclosure", 25, Enclosure, {"inner"}},
    {"based function", 27, BasedFunction, {"base", "exponent", "argument"}},
    {"bracketed function 28", 28, BracketedFunction, kExponentThenArgument},
    {"bracketed function 29", 29, BracketedFunction, kExponentThenArgument},
    {"line function 30", 30, LineFunction, kExponentThenArgument},
    {"line function 31", 31, LineFunction, kExponentThenArgument},
    {"line function 32", 32, LineFunction, kExponentThenArgument},
    {"line function 33", 33, LineFunction, kExponentThenArgument},
    {"line function 34", 34, LineFunction, kExponentThenArgument},
    {"line function 35", 35, LineFunction, kExponentThenArgument},
    {"line function 36", 36, LineFunction, kExponentThenArgument},
    {"line function 37", 37, LineFunction, kExponentThenArgument},
    {"line function 38", 38, LineFunction, kExponentThenArgument},
    {"line function 39", 39, LineFunction, kExponentThenArgument},
    {"line function 40", 40, LineFunction, kExponentThenArgument},
    {"line function 41", 41, LineFunction, kExponentThenArgument},
    {"two lines", 42, TwoLine, {"first", "second"}},
    {"grid", 43, Grid, {"a", "b"}},
    {"three lines", 44, ThreeLine, {"first", "second", "third"}},
    {"line pair", 45, LinePair, {"first", "second"}},
};

TEST(OrderFormulaTest, EveryKindWritesItsPositionsThenEntersItsChildren) {
  for (const KindCase& c : kKindCases) {
    Scene s;
    Node root = c.build(s, c.kind);
    ASSERT_EQ(root->kind(), c.kind) << c.name;
    OrderFormula(s, root);
    EXPECT_THAT(s.Faults(), IsEmpty()) << c.name;
    EXPECT_EQ(s.asked(), c.entered) << c.name;
  }
}

// Kinds without a rule: given an order by their line and otherwise left as
// they are. Their child slots point at a line that must stay untouched.
TEST(OrderFormulaTest, KindsWithoutARuleAreLeftAlone) {
  const int32_t kinds[] = {4,  6,  15, 16,  17, 21,      22,     23,
                           24, 26, 46, 100, -1, INT_MIN, INT_MAX};
  for (int32_t kind : kinds) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    for (bool in_line : {true, false}) {
      Scene s;
      Node untouched = s.LineOf({s.NewProbe("inside")});
      Node e = s.f.Other(kind);
      for (uint32_t offset : {60u, 64u, 152u, 156u}) {
        e->Set(m::Field<m::HostObject*>{offset},
               static_cast<m::HostObject*>(untouched));
      }
      Node root = e;
      if (in_line) {
        root = s.LineOf({e});
        s.ExpectAll(root, {{m::line::kOwnText, 0}});
        s.ExpectAll(e, {{kOrder, 1}});
      }
      OrderFormula(s, root);
      EXPECT_THAT(s.Faults(), IsEmpty()) << (in_line ? "in a line" : "alone");
      EXPECT_THAT(s.asked(), IsEmpty());
    }
  }
}

// 2, 3/4, "+", "x", power with exponent 2: the line's elements 1 to 5, and
// every inner line's elements from 1 again.
TEST(OrderFormulaTest, MixedNumberPlusPower) {
  Scene s;
  Node numerator = s.f.Text(u"3"), denominator = s.f.Text(u"4");
  Node exponent = s.f.Text(u"2");
  Node fraction = s.f.Fraction(numerator, denominator);
  Node power = s.f.Power(exponent);
  std::vector<Node> elements = {s.f.Character(u'2'), fraction,
                                s.f.Character(u'+'), s.f.Character(u'x'),
                                power};
  Node line = s.f.Line(elements);
  s.ExpectAll(line, {{m::line::kOwnText, 0}});
  for (int32_t i = 0; i < 5; ++i) s.ExpectAll(elements[i], {{kOrder, i + 1}});
  s.ExpectAll(fraction, {{m::fraction::kOwnText, 0}});
  s.ExpectAll(numerator, {{kOrder, 1}, {m::line::kOwnText, 0}});
  s.ExpectAll(denominator, {{kOrder, 2}, {m::line::kOwnText, 0}});
  s.ExpectAll(power, {{m::power::kOwnText, 0}});
  s.ExpectAll(exponent, {{kOrder, 1}, {m::line::kOwnText, 0}});
  for (Node inner : {numerator, denominator, exponent}) {
    s.ExpectAll(m::Get(inner, m::line::kElements)[0], {{kOrder, 1}});
  }
  OrderFormula(s, line);
  EXPECT_THAT(s.Faults(), IsEmpty());
}

// Numbering again gives the same numbers and changes nothing.
TEST(OrderFormulaTest, NumberingTwiceChangesNothing) {
  Scene s;
  Node root = BasedFunction(s, m::kBasedFunction);
  OrderFormula(s, root);
  ASSERT_THAT(s.Faults(), IsEmpty());
  s.Clear();
  OrderFormula(s, root);
  EXPECT_THAT(s.Faults(), IsEmpty());
  EXPECT_EQ(s.asked(), (Names{"base", "exponent", "argument"}));
}

}  // namespace
}  // namespace dutch
