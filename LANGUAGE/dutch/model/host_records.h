// The host's formula records, as the module sees them.
//
// Host and module are built apart and meet only in these records. Their
// byte offsets and kind numbers come from dutch.h, the public header that
// hosts compile against, so that the module and its hosts read one list;
// this file gives each field its type and the side that writes it. Bytes
// not named here belong to the host: the module neither reads nor writes
// them.
#ifndef LANGUAGE_DUTCH_MODEL_HOST_RECORDS_H_
#define LANGUAGE_DUTCH_MODEL_HOST_RECORDS_H_

#include <cstdint>
#include <cstring>

#include "exports/dutch.h"

namespace dutch::model {

static_assert(sizeof(void*) == 4, "the host records have 32-bit pointers");
static_assert(sizeof(char16_t) == 2);

// The int that every record answers through GetKind.
enum ElementKind : int32_t {
  kBracket = DUTCH_KIND_BRACKET,
  kFraction = DUTCH_KIND_FRACTION,
  kSingleLine = DUTCH_KIND_SINGLE_LINE,
  kMultiLine = DUTCH_KIND_MULTI_LINE,
  kIndexedRoot = DUTCH_KIND_INDEXED_ROOT,
  kPower = DUTCH_KIND_POWER,
  kSquareRoot = DUTCH_KIND_SQUARE_ROOT,
  kFormulaLine = DUTCH_KIND_FORMULA_LINE,
  kCharacter = DUTCH_KIND_CHARACTER,
  kBlock = DUTCH_KIND_BLOCK,
  kBlockVariant = DUTCH_KIND_BLOCK_VARIANT,
  kPrimedFunction = DUTCH_KIND_PRIMED_FUNCTION,
  kFunction = DUTCH_KIND_FUNCTION,
  kPair = DUTCH_KIND_PAIR,
  kInert = DUTCH_KIND_INERT,
  kLineHolder = DUTCH_KIND_LINE_HOLDER,
  kEnclosure = DUTCH_KIND_ENCLOSURE,
  kBasedFunction = DUTCH_KIND_BASED_FUNCTION,
  kBracketedFunctionFirst = DUTCH_KIND_BRACKETED_FUNCTION_FIRST,
  kBracketedFunctionLast = DUTCH_KIND_BRACKETED_FUNCTION_LAST,
  kLineFunctionFirst = DUTCH_KIND_LINE_FUNCTION_FIRST,
  kLineFunctionLast = DUTCH_KIND_LINE_FUNCTION_LAST,
  kTwoLine = DUTCH_KIND_TWO_LINE,
  kGrid = DUTCH_KIND_GRID,
  kThreeLine = DUTCH_KIND_THREE_LINE,
  kLinePair = DUTCH_KIND_LINE_PAIR,
};

// Every host element and line starts with a pointer to the host's virtual
// table. Slot 0 is not used; slot 1 answers the ElementKind. Declared as a
// member function so that the compiler uses the platform's member-call
// convention (on 32-bit Windows the object travels in a register).
class HostObject {
 public:
  virtual void UnusedSlot() = 0;
  virtual int32_t GetKind() = 0;

 protected:
  ~HostObject() = default;
};

// A field of type T at a byte offset of a host record.
template <typename T>
struct Field {
  uint32_t offset;
};

template <typename T>
inline T Get(const void* record, Field<T> field) {
  T value;
  std::memcpy(&value, static_cast<const unsigned char*>(record) + field.offset,
              sizeof(T));
  return value;
}

template <typename T>
inline void Set(void* record, Field<T> field, T value) {
  std::memcpy(static_cast<unsigned char*>(record) + field.offset, &value,
              sizeof(T));
}

using Elements = HostObject**;  // host array of element pointers
using Positions = int32_t*;     // host array of ints

// Common header of every element and line.
namespace common {
// Host buffer for the speech text; the host sets it, the fill pass writes
// the characters it points to.
inline constexpr Field<char16_t*> kTextBuffer{DUTCH_TEXT_BUFFER};
// Characters the speech text needs, terminator included; written by the
// measure pass.
inline constexpr Field<int32_t> kTextSize{DUTCH_TEXT_SIZE};
// Position among the parent's parts; written by reading order (and for the
// numerator line of a divided-by fraction, by speech). Read only for
// comment entries.
inline constexpr Field<int32_t> kOrder{DUTCH_ORDER};
}  // namespace common

// FormulaLine (kind 9).
namespace line {
inline constexpr Field<Elements> kElements{DUTCH_LINE_ELEMENTS};  // host; read
inline constexpr Field<int32_t> kCount{DUTCH_LINE_COUNT};         // host; read
// reading order writes 0
inline constexpr Field<int32_t> kOwnText{DUTCH_LINE_OWN_TEXT};
}  // namespace line

// CharacterElement (kind 10).
namespace character {
// host; read
inline constexpr Field<char16_t> kCharacter{DUTCH_CHARACTER_CODE};
// 2: a digit run ending here is read as digit groups; else as a decimal.
// host; read
inline constexpr Field<int32_t> kNumberStyle{DUTCH_CHARACTER_NUMBER_STYLE};
inline constexpr int32_t kDigitGroupsStyle = DUTCH_DIGIT_GROUPS_STYLE;
}  // namespace character

// BracketElement (kind 0). Its own text buffer and size are not used.
namespace bracket {
// host; a line
inline constexpr Field<HostObject*> kInner{DUTCH_BRACKET_INNER};
// host sets
inline constexpr Field<char16_t*> kOpenBuffer{DUTCH_BRACKET_OPEN_BUFFER};
// host sets
inline constexpr Field<char16_t*> kCloseBuffer{DUTCH_BRACKET_CLOSE_BUFFER};
// measure pass writes
inline constexpr Field<int32_t> kOpenSize{DUTCH_BRACKET_OPEN_SIZE};
// measure pass writes
inline constexpr Field<int32_t> kCloseSize{DUTCH_BRACKET_CLOSE_SIZE};
// reading order: 0
inline constexpr Field<int32_t> kOwnText{DUTCH_BRACKET_OWN_TEXT};
// reading order: 1
inline constexpr Field<int32_t> kOpenPosition{DUTCH_BRACKET_OPEN_POSITION};
// reading order: 3
inline constexpr Field<int32_t> kClosePosition{DUTCH_BRACKET_CLOSE_POSITION};
}  // namespace bracket

// FractionElement (kind 1).
namespace fraction {
// host; a line
inline constexpr Field<HostObject*> kNumerator{DUTCH_FRACTION_NUMERATOR};
// host; a line
inline constexpr Field<HostObject*> kDenominator{DUTCH_FRACTION_DENOMINATOR};
// Reading order writes 0; speech writes 1 for the divided-by form.
inline constexpr Field<int32_t> kOwnText{DUTCH_FRACTION_OWN_TEXT};
}  // namespace fraction

// The records below are written only in their own-text position, by
// reading order; every pointer is the host's and only read.
namespace single_line {  // SingleLineElement (kind 2)
inline constexpr Field<HostObject*> kLine{DUTCH_SINGLE_LINE_LINE};
inline constexpr Field<int32_t> kOwnText{DUTCH_SINGLE_LINE_OWN_TEXT};
}  // namespace single_line

namespace multi_line {  // MultiLineElement (kind 3)
inline constexpr Field<Elements> kLines{DUTCH_MULTI_LINE_LINES};
inline constexpr Field<int32_t> kCount{DUTCH_MULTI_LINE_COUNT};
inline constexpr Field<int32_t> kOwnText{DUTCH_MULTI_LINE_OWN_TEXT};
}  // namespace multi_line

namespace indexed_root {  // IndexedRootElement (kind 5)
inline constexpr Field<HostObject*> kRadicand{DUTCH_INDEXED_ROOT_RADICAND};
inline constexpr Field<HostObject*> kIndex{DUTCH_INDEXED_ROOT_INDEX};
inline constexpr Field<int32_t> kOwnText{DUTCH_INDEXED_ROOT_OWN_TEXT};
}  // namespace indexed_root

namespace power {  // PowerElement (kind 7)
inline constexpr Field<HostObject*> kExponent{DUTCH_POWER_EXPONENT};
inline constexpr Field<int32_t> kOwnText{DUTCH_POWER_OWN_TEXT};
}  // namespace power

namespace square_root {  // SquareRootElement (kind 8)
inline constexpr Field<HostObject*> kRadicand{DUTCH_SQUARE_ROOT_RADICAND};
inline constexpr Field<int32_t> kOwnText{DUTCH_SQUARE_ROOT_OWN_TEXT};
}  // namespace square_root

namespace block {  // BlockElement (kind 11): holds a MultiLineElement
inline constexpr Field<HostObject*> kBlock{DUTCH_BLOCK_BLOCK};
inline constexpr Field<int32_t> kOwnText{DUTCH_BLOCK_OWN_TEXT};
}  // namespace block

namespace block_variant {  // BlockVariantElement (kind 12)
inline constexpr Field<HostObject*> kBlock{DUTCH_BLOCK_VARIANT_BLOCK};
inline constexpr Field<int32_t> kOwnText{DUTCH_BLOCK_VARIANT_OWN_TEXT};
}  // namespace block_variant

// The argument of a (primed) function is walked as a FormulaLine by speech
// and numbered as a BracketElement by reading order: the host's object
// carries both sets of fields.
namespace primed_function {  // PrimedFunctionElement (kind 13)
// a CharacterElement
inline constexpr Field<HostObject*> kName{DUTCH_PRIMED_FUNCTION_NAME};
// line, one per prime
inline constexpr Field<HostObject*> kPrimes{DUTCH_PRIMED_FUNCTION_PRIMES};
inline constexpr Field<HostObject*> kArgument{DUTCH_PRIMED_FUNCTION_ARGUMENT};
inline constexpr Field<int32_t> kOwnText{DUTCH_PRIMED_FUNCTION_OWN_TEXT};
}  // namespace primed_function

namespace function {  // FunctionElement (kind 14)
// a CharacterElement
inline constexpr Field<HostObject*> kName{DUTCH_FUNCTION_NAME};
inline constexpr Field<HostObject*> kArgument{DUTCH_FUNCTION_ARGUMENT};
inline constexpr Field<int32_t> kOwnText{DUTCH_FUNCTION_OWN_TEXT};
}  // namespace function

namespace pair {  // PairElement (kind 18)
inline constexpr Field<HostObject*> kFirst{DUTCH_PAIR_FIRST};  // any element
inline constexpr Field<HostObject*> kSecond{DUTCH_PAIR_SECOND};
inline constexpr Field<int32_t> kOwnText{DUTCH_PAIR_OWN_TEXT};
}  // namespace pair

namespace line_holder {  // LineHolderElement (kind 20)
inline constexpr Field<HostObject*> kLine{DUTCH_LINE_HOLDER_LINE};
}  // namespace line_holder

namespace enclosure {  // EnclosureElement (kind 25)
inline constexpr Field<HostObject*> kInner{DUTCH_ENCLOSURE_INNER};
inline constexpr Field<int32_t> kOwnText{DUTCH_ENCLOSURE_OWN_TEXT};
inline constexpr Field<int32_t> kOpenPosition{DUTCH_ENCLOSURE_OPEN_POSITION};
inline constexpr Field<int32_t> kClosePosition{DUTCH_ENCLOSURE_CLOSE_POSITION};
}  // namespace enclosure

namespace based_function {  // BasedFunctionElement (kind 27)
// a PowerElement
inline constexpr Field<HostObject*> kPower{DUTCH_BASED_FUNCTION_POWER};
inline constexpr Field<HostObject*> kBase{DUTCH_BASED_FUNCTION_BASE};  // a line
// a BracketElement
inline constexpr Field<HostObject*> kArgument{DUTCH_BASED_FUNCTION_ARGUMENT};
inline constexpr Field<int32_t> kOwnText{DUTCH_BASED_FUNCTION_OWN_TEXT};
}  // namespace based_function

namespace bracketed_function {  // BracketedFunctionElement (kinds 28, 29)
// a PowerElement
inline constexpr Field<HostObject*> kPower{DUTCH_BRACKETED_FUNCTION_POWER};
// a BracketElement
inline constexpr Field<HostObject*> kArgument{
    DUTCH_BRACKETED_FUNCTION_ARGUMENT};
inline constexpr Field<int32_t> kOwnText{DUTCH_BRACKETED_FUNCTION_OWN_TEXT};
}  // namespace bracketed_function

namespace line_function {  // LineFunctionElement (kinds 30 to 41)
// a PowerElement
inline constexpr Field<HostObject*> kPower{DUTCH_LINE_FUNCTION_POWER};
// a line
inline constexpr Field<HostObject*> kArgument{DUTCH_LINE_FUNCTION_ARGUMENT};
inline constexpr Field<int32_t> kOwnText{DUTCH_LINE_FUNCTION_OWN_TEXT};
}  // namespace line_function

namespace two_line {  // TwoLineElement (kind 42)
inline constexpr Field<HostObject*> kFirst{DUTCH_TWO_LINE_FIRST};
inline constexpr Field<HostObject*> kSecond{DUTCH_TWO_LINE_SECOND};
inline constexpr Field<int32_t> kOwnText{DUTCH_TWO_LINE_OWN_TEXT};
}  // namespace two_line

namespace three_line {  // ThreeLineElement (kind 44)
inline constexpr Field<HostObject*> kFirst{DUTCH_THREE_LINE_FIRST};
inline constexpr Field<HostObject*> kSecond{DUTCH_THREE_LINE_SECOND};
inline constexpr Field<HostObject*> kThird{DUTCH_THREE_LINE_THIRD};
inline constexpr Field<int32_t> kOwnText{DUTCH_THREE_LINE_OWN_TEXT};
}  // namespace three_line

namespace line_pair {  // LinePairElement (kind 45)
inline constexpr Field<HostObject*> kFirst{DUTCH_LINE_PAIR_FIRST};
inline constexpr Field<HostObject*> kSecond{DUTCH_LINE_PAIR_SECOND};
inline constexpr Field<int32_t> kOwnText{DUTCH_LINE_PAIR_OWN_TEXT};
}  // namespace line_pair

// GridElement (kind 43) and the TableGrid inside a Table share one layout;
// the GridElement's fields lie 8 bytes higher. Counts and arrays are the
// host's; reading order writes the own-text position, the entries of the
// two position arrays and the order of every non-null cell.
struct GridLayout {
  Field<int32_t> rows;
  Field<int32_t> columns;
  Field<Elements> cells;  // rows x columns, row after row; null: empty cell
  Field<int32_t> own_text;
  Field<Positions> row_positions;     // at least rows + 1 ints
  Field<Positions> column_positions;  // at least columns + 1 ints
};
inline constexpr GridLayout kTableGrid{
    {DUTCH_TABLE_GRID_ROWS},          {DUTCH_TABLE_GRID_COLUMNS},
    {DUTCH_TABLE_GRID_CELLS},         {DUTCH_TABLE_GRID_OWN_TEXT},
    {DUTCH_TABLE_GRID_ROW_POSITIONS}, {DUTCH_TABLE_GRID_COLUMN_POSITIONS}};
inline constexpr GridLayout kGridElement{
    {DUTCH_GRID_ROWS},          {DUTCH_GRID_COLUMNS},
    {DUTCH_GRID_CELLS},         {DUTCH_GRID_OWN_TEXT},
    {DUTCH_GRID_ROW_POSITIONS}, {DUTCH_GRID_COLUMN_POSITIONS}};

// Table, Graph2D and Axis: parts like a line's elements. Their parts'
// orders (common::kOrder) are written by reading order.
namespace table {  // Table; its first part is its TableGrid
inline constexpr Field<Elements> kParts{DUTCH_TABLE_PARTS};
inline constexpr Field<int32_t> kOwnText{DUTCH_TABLE_OWN_TEXT};
}  // namespace table

namespace graph {  // Graph2D; only its first part is used
inline constexpr Field<Elements> kParts{DUTCH_GRAPH_PARTS};
inline constexpr Field<int32_t> kOwnText{DUTCH_GRAPH_OWN_TEXT};
}  // namespace graph

namespace axis {  // Axis
inline constexpr Field<Elements> kParts{DUTCH_AXIS_PARTS};
inline constexpr Field<int32_t> kCount{DUTCH_AXIS_COUNT};
inline constexpr Field<int32_t> kOwnText{DUTCH_AXIS_OWN_TEXT};
}  // namespace axis

namespace comment {  // CommentEntry; its order (common::kOrder) is read too
inline constexpr Field<Elements> kParts{DUTCH_COMMENT_PARTS};
inline constexpr Field<int32_t> kCount{DUTCH_COMMENT_COUNT};
}  // namespace comment

// The largest offset any record uses, plus its width: host records of this
// size carry every field above.
inline constexpr uint32_t kLargestRecordEnd = DUTCH_RECORD_END;

inline int32_t KindOf(HostObject* object) { return object->GetKind(); }

}  // namespace dutch::model

#endif  // LANGUAGE_DUTCH_MODEL_HOST_RECORDS_H_
