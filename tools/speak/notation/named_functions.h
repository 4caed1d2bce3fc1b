// The named functions of the host's palette and the element kinds the host
// holds them in, shared by the notation, the MathML reader and writer.
#ifndef TOOLS_SPEAK_NOTATION_NAMED_FUNCTIONS_H_
#define TOOLS_SPEAK_NOTATION_NAMED_FUNCTIONS_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "model/host_records.h"

namespace dutch::speak {

struct NamedFunction {
  std::string_view name;
  int32_t kind;
};

// The twelve trigonometric functions take the line-function kinds in the
// order of the palette's trigonometry strip; log and ln, drawn with their
// bracketed slot, the bracketed-function kinds. A logarithm with a base is
// the based-function kind (kLogWithBase), the base written before "log".
inline constexpr std::array<NamedFunction, 14> kNamedFunctions{{
    {"sin", model::kLineFunctionFirst + 0},
    {"cos", model::kLineFunctionFirst + 1},
    {"arcsin", model::kLineFunctionFirst + 2},
    {"arccos", model::kLineFunctionFirst + 3},
    {"tan", model::kLineFunctionFirst + 4},
    {"cot", model::kLineFunctionFirst + 5},
    {"arctan", model::kLineFunctionFirst + 6},
    {"arccot", model::kLineFunctionFirst + 7},
    {"sec", model::kLineFunctionFirst + 8},
    {"csc", model::kLineFunctionFirst + 9},
    {"arcsec", model::kLineFunctionFirst + 10},
    {"arccsc", model::kLineFunctionFirst + 11},
    {"log", model::kBracketedFunctionFirst},
    {"ln", model::kBracketedFunctionLast},
}};
inline constexpr int32_t kLogWithBase = model::kBasedFunction;

// The function of `name`, or null.
inline const NamedFunction* FindNamedFunction(std::string_view name) {
  for (const NamedFunction& function : kNamedFunctions) {
    if (function.name == name) return &function;
  }
  return nullptr;
}

// The name of a named-function kind ("log" for kLogWithBase), or empty.
inline std::string_view NamedFunctionName(int32_t kind) {
  if (kind == kLogWithBase) return "log";
  for (const NamedFunction& function : kNamedFunctions) {
    if (function.kind == kind) return function.name;
  }
  return {};
}

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_NOTATION_NAMED_FUNCTIONS_H_
