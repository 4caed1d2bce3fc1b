#include "tools/speak/reading/silent.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "host/utf8.h"
#include "model/host_records.h"
#include "tools/speak/notation/named_functions.h"

namespace dutch::speak {
namespace {

namespace m = dutch::model;
using host::Record;

Record* At(const Record* record, m::Field<m::HostObject*> field) {
  return static_cast<Record*>(record->Get(field));
}

std::vector<Record*> Items(const Record* owner, m::Field<m::Elements> elements,
                           m::Field<int32_t> count) {
  std::vector<Record*> out;
  m::Elements items = owner->Get(elements);
  for (int32_t i = 0; i < owner->Get(count); ++i) {
    out.push_back(static_cast<Record*>(items[i]));
  }
  return out;
}

// A line's content when it is a few characters, else "..".
std::string Preview(const Record* line) {
  std::u16string text;
  for (const Record* e : Items(line, m::line::kElements, m::line::kCount)) {
    if (e->kind() != m::kCharacter || text.size() >= 12) return "..";
    text.push_back(e->Get(m::character::kCharacter));
  }
  return text.empty() ? "" : host::ToUtf8(text);
}

std::string Form(const Record* e) {
  int32_t kind = e->kind();
  std::string name(NamedFunctionName(kind));
  auto raised = [&](const Record* power) {
    std::string exponent = Preview(At(power, m::power::kExponent));
    return exponent.empty() ? "" : "^{" + exponent + "}";
  };
  if (kind >= m::kLineFunctionFirst && kind <= m::kLineFunctionLast) {
    return name + raised(At(e, m::line_function::kPower)) + "(" +
           Preview(At(e, m::line_function::kArgument)) + ")";
  }
  if (kind >= m::kBracketedFunctionFirst && kind <= m::kBracketedFunctionLast) {
    return name + raised(At(e, m::bracketed_function::kPower)) + "(" +
           Preview(At(At(e, m::bracketed_function::kArgument),
                      m::bracket::kInner)) +
           ")";
  }
  switch (kind) {
    case m::kBasedFunction:
      return "log_{" + Preview(At(e, m::based_function::kBase)) + "}" +
             raised(At(e, m::based_function::kPower)) + "(" +
             Preview(
                 At(At(e, m::based_function::kArgument), m::bracket::kInner)) +
             ")";
    case m::kTwoLine: {
      std::string first = Preview(At(e, m::two_line::kFirst));
      std::string second = Preview(At(e, m::two_line::kSecond));
      if (second.empty()) return "_{" + first + "}";
      return "stack{" + first + "}{" + second + "}";
    }
    case m::kLinePair:
      return "{" + Preview(At(e, m::line_pair::kFirst)) + "} over {" +
             Preview(At(e, m::line_pair::kSecond)) + "} without a line";
    case m::kGrid:
      return "matrix " + std::to_string(e->Get(m::kGridElement.rows)) + "x" +
             std::to_string(e->Get(m::kGridElement.columns));
    case m::kEnclosure:
      return "box{" + Preview(At(e, m::enclosure::kInner)) + "}";
    case m::kFormulaLine:
      return "line{" + Preview(e) + "}";
    default:
      return "kind " + std::to_string(kind);
  }
}

struct Child {
  int32_t position;
  Record* record;
};

// The parts of a spoken container that hold elements, with their places.
std::vector<Child> Children(const Record* record) {
  std::vector<Child> children;
  auto add = [&](Record* child) {
    children.push_back({child->Get(m::common::kOrder), child});
  };
  auto all = [&](m::Field<m::Elements> elements, m::Field<int32_t> count) {
    for (Record* child : Items(record, elements, count)) add(child);
  };
  switch (record->kind()) {
    case m::kFormulaLine:
      all(m::line::kElements, m::line::kCount);
      break;
    case m::kBracket:
      add(At(record, m::bracket::kInner));
      break;
    case m::kFraction:
      add(At(record, m::fraction::kNumerator));
      add(At(record, m::fraction::kDenominator));
      break;
    case m::kSingleLine:
      add(At(record, m::single_line::kLine));
      break;
    case m::kMultiLine:
      all(m::multi_line::kLines, m::multi_line::kCount);
      break;
    case m::kIndexedRoot:
      add(At(record, m::indexed_root::kRadicand));
      break;
    case m::kPower:
      add(At(record, m::power::kExponent));
      break;
    case m::kSquareRoot:
      add(At(record, m::square_root::kRadicand));
      break;
    case m::kFunction:
      add(At(record, m::function::kArgument));
      break;
    case m::kPrimedFunction:
      add(At(record, m::primed_function::kArgument));
      break;
    default:
      break;
  }
  std::stable_sort(
      children.begin(), children.end(),
      [](const Child& a, const Child& b) { return a.position < b.position; });
  return children;
}

}  // namespace

bool PlaceBefore(const std::string& a, const std::string& b) {
  auto key = [](const std::string& place) {
    std::vector<long> numbers;
    std::size_t end = place.find(' ');
    std::string digits = place.substr(0, end);
    for (std::size_t at = 0; at < digits.size();) {
      std::size_t dot = digits.find('.', at);
      if (dot == std::string::npos) dot = digits.size();
      numbers.push_back(std::strtol(digits.c_str() + at, nullptr, 10));
      at = dot + 1;
    }
    return numbers;
  };
  return key(a) < key(b);
}

bool IsSpokenKind(int32_t kind) {
  switch (kind) {
    case m::kBracket:
    case m::kFraction:
    case m::kSingleLine:
    case m::kMultiLine:
    case m::kIndexedRoot:
    case m::kPower:
    case m::kSquareRoot:
    case m::kCharacter:
    case m::kPrimedFunction:
    case m::kFunction:
      return true;
    default:
      return false;
  }
}

std::vector<SilentPart> SilentParts(Record* root) {
  std::vector<SilentPart> parts;
  // Containers still to walk, with their places; the heap keeps deep
  // formulas off the call stack.
  std::vector<std::pair<Record*, std::string>> stack = {{root, ""}};
  while (!stack.empty()) {
    auto [record, place] = std::move(stack.back());
    stack.pop_back();
    std::vector<Child> children = Children(record);
    // Lines inside a container are walked, not judged: only elements of a
    // line can be silent.
    bool line = record->kind() == m::kFormulaLine;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      std::string here = place.empty()
                             ? std::to_string(it->position)
                             : place + "." + std::to_string(it->position);
      int32_t kind = it->record->kind();
      if (line && !IsSpokenKind(kind)) {
        parts.push_back({here, kind, Form(it->record)});
      } else if (kind != m::kCharacter) {
        stack.push_back({it->record, here});
      }
    }
  }
  std::stable_sort(parts.begin(), parts.end(),
                   [&](const SilentPart& a, const SilentPart& b) {
                     return PlaceBefore(a.place, b.place);
                   });
  return parts;
}

}  // namespace dutch::speak
