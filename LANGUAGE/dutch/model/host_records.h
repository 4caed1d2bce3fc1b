// The host's formula records, as the module sees them.
//
// Host and module are built apart and meet only in these records, so this
// file is the one place that knows their byte offsets. Every field is named
// once, with its offset in the host's 32-bit layout and the side that writes
// it. Bytes not named here belong to the host: the module neither reads nor
// writes them.
#ifndef LANGUAGE_DUTCH_MODEL_HOST_RECORDS_H_
#define LANGUAGE_DUTCH_MODEL_HOST_RECORDS_H_

#include <cstdint>
#include <cstring>

namespace dutch::model {

static_assert(sizeof(void*) == 4, "the host records have 32-bit pointers");
static_assert(sizeof(char16_t) == 2);

// The int that every record answers through GetKind.
enum ElementKind : int32_t {
  kBracket = 0,
  kFraction = 1,
  kSingleLine = 2,
  kMultiLine = 3,
  kIndexedRoot = 5,
  kPower = 7,
  kSquareRoot = 8,
  kFormulaLine = 9,
  kCharacter = 10,
  kBlock = 11,
  kBlockVariant = 12,
  kPrimedFunction = 13,
  kFunction = 14,
  kPair = 18,
  kInert = 19,
  kLineHolder = 20,
  kEnclosure = 25,
  kBasedFunction = 27,
  kBracketedFunctionFirst = 28,
  kBracketedFunctionLast = 29,
  kLineFunctionFirst = 30,
  kLineFunctionLast = 41,
  kTwoLine = 42,
  kGrid = 43,
  kThreeLine = 44,
  kLinePair = 45,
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
inline constexpr Field<char16_t*> kTextBuffer{36};
// Characters the speech text needs, terminator included; written by the
// measure pass.
inline constexpr Field<int32_t> kTextSize{40};
// Position among the parent's parts; written by reading order (and for the
// numerator line of a divided-by fraction, by speech). Read only for
// comment entries.
inline constexpr Field<int32_t> kOrder{52};
}  // namespace common

// FormulaLine (kind 9).
namespace line {
inline constexpr Field<Elements> kElements{64};  // host; read
inline constexpr Field<int32_t> kCount{68};      // host; read
inline constexpr Field<int32_t> kOwnText{80};    // reading order writes 0
}  // namespace line

// CharacterElement (kind 10).
namespace character {
inline constexpr Field<char16_t> kCharacter{64};  // host; read
// 2: a digit run ending here is read as digit groups; else as a decimal.
inline constexpr Field<int32_t> kNumberStyle{264};  // host; read
inline constexpr int32_t kDigitGroupsStyle = 2;
}  // namespace character

// BracketElement (kind 0). Its own text buffer and size are not used.
namespace bracket {
inline constexpr Field<HostObject*> kInner{156};       // host; a line
inline constexpr Field<char16_t*> kOpenBuffer{164};   // host sets
inline constexpr Field<char16_t*> kCloseBuffer{168};  // host sets
inline constexpr Field<int32_t> kOpenSize{172};       // measure pass writes
inline constexpr Field<int32_t> kCloseSize{176};      // measure pass writes
inline constexpr Field<int32_t> kOwnText{180};        // reading order: 0
inline constexpr Field<int32_t> kOpenPosition{184};   // reading order: 1
inline constexpr Field<int32_t> kClosePosition{188};  // reading order: 3
}  // namespace bracket

// FractionElement (kind 1).
namespace fraction {
inline constexpr Field<HostObject*> kNumerator{60};    // host; a line
inline constexpr Field<HostObject*> kDenominator{64};  // host; a line
// Reading order writes 0; speech writes 1 for the divided-by form.
inline constexpr Field<int32_t> kOwnText{164};
}  // namespace fraction

// The records below are written only in their own-text position, by
// reading order; every pointer is the host's and only read.
namespace single_line {  // SingleLineElement (kind 2)
inline constexpr Field<HostObject*> kLine{60};
inline constexpr Field<int32_t> kOwnText{64};
}  // namespace single_line

namespace multi_line {  // MultiLineElement (kind 3)
inline constexpr Field<Elements> kLines{64};
inline constexpr Field<int32_t> kCount{68};
inline constexpr Field<int32_t> kOwnText{84};
}  // namespace multi_line

namespace indexed_root {  // IndexedRootElement (kind 5)
inline constexpr Field<HostObject*> kRadicand{60};
inline constexpr Field<HostObject*> kIndex{64};
inline constexpr Field<int32_t> kOwnText{72};
}  // namespace indexed_root

namespace power {  // PowerElement (kind 7)
inline constexpr Field<HostObject*> kExponent{152};
inline constexpr Field<int32_t> kOwnText{156};
}  // namespace power

namespace square_root {  // SquareRootElement (kind 8)
inline constexpr Field<HostObject*> kRadicand{64};
inline constexpr Field<int32_t> kOwnText{68};
}  // namespace square_root

namespace block {  // BlockElement (kind 11): holds a MultiLineElement
inline constexpr Field<HostObject*> kBlock{60};
inline constexpr Field<int32_t> kOwnText{76};
}  // namespace block

namespace block_variant {  // BlockVariantElement (kind 12)
inline constexpr Field<HostObject*> kBlock{60};
inline constexpr Field<int32_t> kOwnText{68};
}  // namespace block_variant

// The argument of a (primed) function is walked as a FormulaLine by speech
// and numbered as a BracketElement by reading order: the host's object
// carries both sets of fields.
namespace primed_function {  // PrimedFunctionElement (kind 13)
inline constexpr Field<HostObject*> kName{60};    // a CharacterElement
inline constexpr Field<HostObject*> kPrimes{64};  // line, one per prime
inline constexpr Field<HostObject*> kArgument{68};
inline constexpr Field<int32_t> kOwnText{72};
}  // namespace primed_function

namespace function {  // FunctionElement (kind 14)
inline constexpr Field<HostObject*> kName{60};  // a CharacterElement
inline constexpr Field<HostObject*> kArgument{64};
inline constexpr Field<int32_t> kOwnText{68};
}  // namespace function

namespace pair {  // PairElement (kind 18)
inline constexpr Field<HostObject*> kFirst{60};  // any element
inline constexpr Field<HostObject*> kSecond{64};
inline constexpr Field<int32_t> kOwnText{84};
}  // namespace pair

namespace line_holder {  // LineHolderElement (kind 20)
inline constexpr Field<HostObject*> kLine{60};
}  // namespace line_holder

namespace enclosure {  // EnclosureElement (kind 25)
inline constexpr Field<HostObject*> kInner{156};
inline constexpr Field<int32_t> kOwnText{160};
inline constexpr Field<int32_t> kOpenPosition{164};
inline constexpr Field<int32_t> kClosePosition{168};
}  // namespace enclosure

namespace based_function {  // BasedFunctionElement (kind 27)
inline constexpr Field<HostObject*> kPower{60};     // a PowerElement
inline constexpr Field<HostObject*> kBase{64};      // a line
inline constexpr Field<HostObject*> kArgument{68};  // a BracketElement
inline constexpr Field<int32_t> kOwnText{72};
}  // namespace based_function

namespace bracketed_function {  // BracketedFunctionElement (kinds 28, 29)
inline constexpr Field<HostObject*> kPower{64};     // a PowerElement
inline constexpr Field<HostObject*> kArgument{68};  // a BracketElement
inline constexpr Field<int32_t> kOwnText{72};
}  // namespace bracketed_function

namespace line_function {  // LineFunctionElement (kinds 30 to 41)
inline constexpr Field<HostObject*> kPower{64};     // a PowerElement
inline constexpr Field<HostObject*> kArgument{68};  // a line
inline constexpr Field<int32_t> kOwnText{72};
}  // namespace line_function

namespace two_line {  // TwoLineElement (kind 42)
inline constexpr Field<HostObject*> kFirst{152};
inline constexpr Field<HostObject*> kSecond{156};
inline constexpr Field<int32_t> kOwnText{160};
}  // namespace two_line

namespace three_line {  // ThreeLineElement (kind 44)
inline constexpr Field<HostObject*> kFirst{60};
inline constexpr Field<HostObject*> kSecond{64};
inline constexpr Field<HostObject*> kThird{68};
inline constexpr Field<int32_t> kOwnText{76};
}  // namespace three_line

namespace line_pair {  // LinePairElement (kind 45)
inline constexpr Field<HostObject*> kFirst{64};
inline constexpr Field<HostObject*> kSecond{68};
inline constexpr Field<int32_t> kOwnText{72};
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
inline constexpr GridLayout kTableGrid{{60}, {64}, {84}, {104}, {108}, {112}};
inline constexpr GridLayout kGridElement{{68}, {72}, {92}, {112}, {116}, {120}};

// Table, Graph2D and Axis: parts like a line's elements. Their parts'
// orders (common::kOrder) are written by reading order.
namespace table {  // Table; its first part is its TableGrid
inline constexpr Field<Elements> kParts{64};
inline constexpr Field<int32_t> kOwnText{80};
}  // namespace table

namespace graph {  // Graph2D; only its first part is used
inline constexpr Field<Elements> kParts{64};
inline constexpr Field<int32_t> kOwnText{80};
}  // namespace graph

namespace axis {  // Axis
inline constexpr Field<Elements> kParts{64};
inline constexpr Field<int32_t> kCount{68};
inline constexpr Field<int32_t> kOwnText{80};
}  // namespace axis

namespace comment {  // CommentEntry; its order (common::kOrder) is read too
inline constexpr Field<Elements> kParts{64};
inline constexpr Field<int32_t> kCount{68};
}  // namespace comment

// The largest offset any record uses, plus its width: host records of this
// size carry every field above.
inline constexpr uint32_t kLargestRecordEnd = 268;

inline int32_t KindOf(HostObject* object) { return object->GetKind(); }

}  // namespace dutch::model

#endif  // LANGUAGE_DUTCH_MODEL_HOST_RECORDS_H_
