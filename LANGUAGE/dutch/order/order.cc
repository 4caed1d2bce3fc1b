#include "order/order.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace dutch::order {
namespace {

namespace m = dutch::model;
using m::HostObject;

// How a rule numbers one of its children: as a line, by the child's own
// kind, not at all, or by the rule of the kind named here (a function's
// argument is numbered as a bracket whatever kind it answers).
inline constexpr int32_t kByOwnKind = -1;
inline constexpr int32_t kNotEntered = -2;
inline constexpr int32_t kAsLine = m::kFormulaLine;
// A child whose order its parent does not write (a line holder's line).
inline constexpr int32_t kNoOrder = -1;

enum class Shape : uint8_t {
  kNothing,    // leaves and kinds without a rule
  kFixed,      // fixed positions, then a fixed list of children
  kLine,       // own text 0, then elements 1 to n
  kMultiLine,  // own text 0, then lines 1 to n
  kGrid,       // column positions, row positions and cells in one numbering
};

struct Position {
  m::Field<int32_t> field;
  int32_t value;
};

struct Child {
  m::Field<HostObject*> field;
  int32_t order;        // kNoOrder: not written
  int32_t numbered_as;  // a kind, kByOwnKind or kNotEntered
};

struct Rule {
  Shape shape = Shape::kNothing;
  uint8_t position_count = 0;
  uint8_t child_count = 0;
  std::array<Position, 3> positions{};
  std::array<Child, 3> children{};
};

constexpr Rule Fixed(std::initializer_list<Position> positions,
                     std::initializer_list<Child> children) {
  Rule rule;
  rule.shape = Shape::kFixed;
  for (const Position& position : positions) {
    rule.positions[rule.position_count++] = position;
  }
  for (const Child& child : children) {
    rule.children[rule.child_count++] = child;
  }
  return rule;
}

constexpr Rule OfShape(Shape shape) {
  Rule rule;
  rule.shape = shape;
  return rule;
}

inline constexpr int32_t kLastRuledKind = m::kLinePair;

// The rule of every kind from 0 to kLastRuledKind; a kind left out keeps
// Shape::kNothing, as do the leaves (characters and inert elements).
constexpr std::array<Rule, kLastRuledKind + 1> MakeRules() {
  std::array<Rule, kLastRuledKind + 1> rules{};
  namespace b = m::bracket;
  rules[m::kBracket] =
      Fixed({{b::kOwnText, 0}, {b::kOpenPosition, 1}, {b::kClosePosition, 3}},
            {{b::kInner, 2, kAsLine}});
  rules[m::kFraction] = Fixed({{m::fraction::kOwnText, 0}},
                              {{m::fraction::kNumerator, 1, kAsLine},
                               {m::fraction::kDenominator, 2, kAsLine}});
  rules[m::kSingleLine] = Fixed({{m::single_line::kOwnText, 0}},
                                {{m::single_line::kLine, 1, kAsLine}});
  rules[m::kMultiLine] = OfShape(Shape::kMultiLine);
  // The index is read before the root sign.
  rules[m::kIndexedRoot] = Fixed({{m::indexed_root::kOwnText, 1}},
                                 {{m::indexed_root::kIndex, 0, kAsLine},
                                  {m::indexed_root::kRadicand, 2, kAsLine}});
  rules[m::kPower] =
      Fixed({{m::power::kOwnText, 0}}, {{m::power::kExponent, 1, kAsLine}});
  rules[m::kSquareRoot] = Fixed({{m::square_root::kOwnText, 0}},
                                {{m::square_root::kRadicand, 1, kAsLine}});
  rules[m::kFormulaLine] = OfShape(Shape::kLine);
  rules[m::kBlock] =
      Fixed({{m::block::kOwnText, 0}}, {{m::block::kBlock, 1, m::kMultiLine}});
  rules[m::kBlockVariant] =
      Fixed({{m::block_variant::kOwnText, 0}},
            {{m::block_variant::kBlock, 1, m::kMultiLine}});
  namespace pf = m::primed_function;
  rules[m::kPrimedFunction] =
      Fixed({{pf::kOwnText, 0}}, {{pf::kName, 1, kNotEntered},
                                  {pf::kPrimes, 2, kAsLine},
                                  {pf::kArgument, 3, m::kBracket}});
  rules[m::kFunction] = Fixed({{m::function::kOwnText, 0}},
                              {{m::function::kName, 1, kNotEntered},
                               {m::function::kArgument, 2, m::kBracket}});
  rules[m::kPair] = Fixed(
      {{m::pair::kOwnText, 0}},
      {{m::pair::kFirst, 1, kByOwnKind}, {m::pair::kSecond, 2, kByOwnKind}});
  rules[m::kLineHolder] =
      Fixed({}, {{m::line_holder::kLine, kNoOrder, kAsLine}});
  namespace e = m::enclosure;
  rules[m::kEnclosure] =
      Fixed({{e::kOwnText, 0}, {e::kOpenPosition, 1}, {e::kClosePosition, 3}},
            {{e::kInner, 2, kAsLine}});
  // The base is read before the function's sign.
  namespace bf = m::based_function;
  rules[m::kBasedFunction] =
      Fixed({{bf::kOwnText, 1}}, {{bf::kBase, 0, kAsLine},
                                  {bf::kPower, 2, m::kPower},
                                  {bf::kArgument, 3, m::kBracket}});
  namespace bkf = m::bracketed_function;
  for (int32_t kind = m::kBracketedFunctionFirst;
       kind <= m::kBracketedFunctionLast; ++kind) {
    rules[kind] =
        Fixed({{bkf::kOwnText, 0}},
              {{bkf::kPower, 1, m::kPower}, {bkf::kArgument, 2, m::kBracket}});
  }
  namespace lf = m::line_function;
  for (int32_t kind = m::kLineFunctionFirst; kind <= m::kLineFunctionLast;
       ++kind) {
    rules[kind] = Fixed({{lf::kOwnText, 0}}, {{lf::kPower, 1, m::kPower},
                                              {lf::kArgument, 2, kAsLine}});
  }
  rules[m::kTwoLine] = Fixed(
      {{m::two_line::kOwnText, 0}},
      {{m::two_line::kFirst, 1, kAsLine}, {m::two_line::kSecond, 2, kAsLine}});
  rules[m::kGrid] = OfShape(Shape::kGrid);
  rules[m::kThreeLine] = Fixed({{m::three_line::kOwnText, 0}},
                               {{m::three_line::kFirst, 1, kAsLine},
                                {m::three_line::kSecond, 2, kAsLine},
                                {m::three_line::kThird, 3, kAsLine}});
  rules[m::kLinePair] = Fixed({{m::line_pair::kOwnText, 0}},
                              {{m::line_pair::kFirst, 1, kAsLine},
                               {m::line_pair::kSecond, 2, kAsLine}});
  return rules;
}

inline constexpr std::array<Rule, kLastRuledKind + 1> kRules = MakeRules();

void SetOrder(HostObject* part, int32_t order) {
  m::Set(part, m::common::kOrder, order);
}

void ApplyRule(HostObject* record, int32_t kind);

// Numbers `record` by the rule of `kKind` (a fixed one): every position
// first, then the children's orders, then the children in the rule's order.
// The rule is a compile-time constant here, so each kind's numbering is
// straight-line code with its offsets in the instructions, and a child
// numbered as a line goes to OrderLine without the kind dispatch.
template <int32_t kKind>
void ApplyFixed(HostObject* record) {
  [&]<std::size_t... kP>(std::index_sequence<kP...>) {
    (m::Set(record, kRules[kKind].positions[kP].field,
            kRules[kKind].positions[kP].value),
     ...);
  }
  (std::make_index_sequence<kRules[kKind].position_count>());
  [&]<std::size_t... kC>(std::index_sequence<kC...>) {
    (
        [&] {
          if constexpr (kRules[kKind].children[kC].order != kNoOrder) {
            SetOrder(m::Get(record, kRules[kKind].children[kC].field),
                     kRules[kKind].children[kC].order);
          }
        }(),
        ...);
    (
        [&] {
          constexpr int32_t numbered_as =
              kRules[kKind].children[kC].numbered_as;
          if constexpr (numbered_as != kNotEntered) {
            HostObject* child =
                m::Get(record, kRules[kKind].children[kC].field);
            if constexpr (numbered_as == kAsLine) {
              OrderLine(child);
            } else if constexpr (numbered_as == kByOwnKind) {
              ApplyRule(child, m::KindOf(child));
            } else {
              ApplyRule(child, numbered_as);
            }
          }
        }(),
        ...);
  }
  (std::make_index_sequence<kRules[kKind].child_count>());
}

// Own text 0; the line at index i gets i + 1 and is numbered at once.
void OrderMultiLine(HostObject* multi_line) {
  m::Set(multi_line, m::multi_line::kOwnText, 0);
  const m::Elements lines = m::Get(multi_line, m::multi_line::kLines);
  const int32_t count = m::Get(multi_line, m::multi_line::kCount);
  for (int32_t i = 0; i < count; ++i) {
    SetOrder(lines[i], i + 1);
    OrderLine(lines[i]);
  }
}

// One numbering over the column positions (1 to C + 1), the row positions
// (C + 2 to C + R + 2) and the cells, row-major from C + R + 3. A null cell
// keeps its number unused, so the cells after it do not shift.
void OrderGrid(void* grid, const m::GridLayout& layout) {
  const int32_t rows = m::Get(grid, layout.rows);
  const int32_t columns = m::Get(grid, layout.columns);
  m::Set(grid, layout.own_text, 0);
  const m::Positions column_positions = m::Get(grid, layout.column_positions);
  for (int32_t k = 0; k <= columns; ++k) column_positions[k] = k + 1;
  const m::Positions row_positions = m::Get(grid, layout.row_positions);
  for (int32_t k = 0; k <= rows; ++k) row_positions[k] = columns + k + 2;
  const m::Elements cells = m::Get(grid, layout.cells);
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      HostObject* cell = cells[static_cast<std::size_t>(i) * columns + j];
      if (cell == nullptr) continue;
      SetOrder(cell, (i + 1) * columns + rows + j + 3);
      OrderElement(cell);
    }
  }
}

using Applier = void (*)(HostObject*);

template <int32_t kKind>
void ApplyByShape(HostObject* record) {
  constexpr Shape shape = kRules[kKind].shape;
  if constexpr (shape == Shape::kFixed) {
    ApplyFixed<kKind>(record);
  } else if constexpr (shape == Shape::kLine) {
    OrderLine(record);
  } else if constexpr (shape == Shape::kMultiLine) {
    OrderMultiLine(record);
  } else if constexpr (shape == Shape::kGrid) {
    OrderGrid(record, m::kGridElement);
  }
}

// The numbering of every kind from 0 to kLastRuledKind, made from kRules; a
// kind of Shape::kNothing gets a function that does nothing.
constexpr std::array<Applier, kLastRuledKind + 1> MakeAppliers() {
  return []<std::size_t... kK>(std::index_sequence<kK...>) {
    return std::array<Applier, kLastRuledKind + 1>{
        &ApplyByShape<static_cast<int32_t>(kK)>...};
  }
  (std::make_index_sequence<kLastRuledKind + 1>());
}

inline constexpr std::array<Applier, kLastRuledKind + 1> kAppliers =
    MakeAppliers();

// Numbers `record` by the rule of `kind`, whatever kind `record` answers.
void ApplyRule(HostObject* record, int32_t kind) {
  if (kind < 0 || kind > kLastRuledKind) return;
  kAppliers[kind](record);
}

}  // namespace

void OrderElement(HostObject* element) {
  ApplyRule(element, m::KindOf(element));
}

void OrderLine(HostObject* line) {
  m::Set(line, m::line::kOwnText, 0);
  const m::Elements elements = m::Get(line, m::line::kElements);
  const int32_t count = m::Get(line, m::line::kCount);
  for (int32_t i = 0; i < count; ++i) {
    SetOrder(elements[i], i + 1);
    // Characters, the most common elements, have no rule: nothing to enter.
    const int32_t kind = m::KindOf(elements[i]);
    if (kind != m::kCharacter) ApplyRule(elements[i], kind);
  }
}

void OrderTable(void* table) {
  m::Set(table, m::table::kOwnText, 0);
  HostObject* grid = m::Get(table, m::table::kParts)[0];
  SetOrder(grid, 1);
  OrderGrid(grid, m::kTableGrid);
}

void OrderAxis(void* axis) {
  m::Set(axis, m::axis::kOwnText, 0);
  const m::Elements parts = m::Get(axis, m::axis::kParts);
  const int32_t count = m::Get(axis, m::axis::kCount);
  for (int32_t i = 0; i < count; ++i) SetOrder(parts[i], i + 1);
}

void OrderGraph2D(void* graph) {
  m::Set(graph, m::graph::kOwnText, 0);
  SetOrder(m::Get(graph, m::graph::kParts)[0], 1);
}

void OrderCommentsArray(void** entries, int32_t count) {
  int32_t next = 0;
  for (int32_t i = 0; i < count; ++i) {
    void* entry = entries[i];
    if (m::Get(entry, m::common::kOrder) != 0) {
      m::Set(entry, m::common::kOrder, next++);
      continue;
    }
    const m::Elements parts = m::Get(entry, m::comment::kParts);
    const int32_t part_count = m::Get(entry, m::comment::kCount);
    for (int32_t p = 0; p < part_count; ++p) SetOrder(parts[p], next++);
  }
}

}  // namespace dutch::order
