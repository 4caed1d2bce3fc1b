#include "tools/speak/notation/picture.h"

#include "host/utf8.h"
#include "model/host_records.h"

namespace dutch::speak {
namespace {

namespace m = dutch::model;
using host::Record;

const Record* At(const Record* record, m::Field<m::HostObject*> field) {
  return static_cast<const Record*>(record->Get(field));
}

std::string Elements(const Record* owner, m::Field<m::Elements> elements,
                     m::Field<int32_t> count) {
  std::string out;
  m::Elements items = owner->Get(elements);
  for (int32_t i = 0; i < owner->Get(count); ++i) {
    out += Picture(static_cast<const Record*>(items[i]));
  }
  return out;
}

// A function argument answers as a line; its picture is that line's.
std::string Argument(const Record* argument) {
  return "[" + Elements(argument, m::line::kElements, m::line::kCount) + "]";
}

}  // namespace

std::string Picture(const Record* record) {
  if (record == nullptr) return "-";
  int32_t kind = record->kind();
  if (kind >= m::kLineFunctionFirst && kind <= m::kLineFunctionLast) {
    return "fn" + std::to_string(kind) +
           Picture(At(record, m::line_function::kPower)) +
           Picture(At(record, m::line_function::kArgument));
  }
  if (kind >= m::kBracketedFunctionFirst && kind <= m::kBracketedFunctionLast) {
    return "fn" + std::to_string(kind) +
           Picture(At(record, m::bracketed_function::kPower)) +
           Picture(At(record, m::bracketed_function::kArgument));
  }
  switch (kind) {
    case m::kFormulaLine:
      return "[" + Elements(record, m::line::kElements, m::line::kCount) + "]";
    case m::kCharacter: {
      std::string out = host::ToUtf8(
          std::u16string(1, record->Get(m::character::kCharacter)));
      if (record->Get(m::character::kNumberStyle) == 2) out += "²";
      return out;
    }
    case m::kFraction:
      return "frac" + Picture(At(record, m::fraction::kNumerator)) +
             Picture(At(record, m::fraction::kDenominator));
    case m::kPower:
      return "pow" + Picture(At(record, m::power::kExponent));
    case m::kSquareRoot:
      return "sqrt" + Picture(At(record, m::square_root::kRadicand));
    case m::kIndexedRoot:
      return "root" + Picture(At(record, m::indexed_root::kIndex)) +
             Picture(At(record, m::indexed_root::kRadicand));
    case m::kBracket:
      return "br" + Picture(At(record, m::bracket::kInner));
    case m::kFunction:
      return "fn" + Picture(At(record, m::function::kName)) +
             Argument(At(record, m::function::kArgument));
    case m::kPrimedFunction:
      return "fn" + Picture(At(record, m::primed_function::kName)) +
             Picture(At(record, m::primed_function::kPrimes)) +
             Argument(At(record, m::primed_function::kArgument));
    case m::kSingleLine:
      return "single" + Picture(At(record, m::single_line::kLine));
    case m::kMultiLine:
      return "lines{" +
             Elements(record, m::multi_line::kLines, m::multi_line::kCount) +
             "}";
    case m::kEnclosure:
      return "encl" + Picture(At(record, m::enclosure::kInner));
    case m::kBasedFunction:
      return "fn27" + Picture(At(record, m::based_function::kPower)) +
             Picture(At(record, m::based_function::kBase)) +
             Picture(At(record, m::based_function::kArgument));
    case m::kTwoLine:
      return "two" + Picture(At(record, m::two_line::kFirst)) +
             Picture(At(record, m::two_line::kSecond));
    case m::kLinePair:
      return "pair" + Picture(At(record, m::line_pair::kFirst)) +
             Picture(At(record, m::line_pair::kSecond));
    case m::kGrid: {
      int32_t rows = record->Get(m::kGridElement.rows);
      int32_t columns = record->Get(m::kGridElement.columns);
      std::string out =
          "grid" + std::to_string(rows) + "x" + std::to_string(columns) + "{";
      m::Elements cells = record->Get(m::kGridElement.cells);
      for (int32_t i = 0; i < rows * columns; ++i) {
        out += Picture(static_cast<const Record*>(cells[i]));
      }
      return out + "}";
    }
    default:
      return "?" + std::to_string(kind);
  }
}

}  // namespace dutch::speak
