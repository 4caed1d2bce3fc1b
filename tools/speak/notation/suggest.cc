// The "did you mean" of an unknown command: a lookup over the commands the
// notation knows, whatever its tables hold.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tools/speak/notation/notation.h"

namespace dutch::speak {
namespace {

// Words that teachers, pupils and other formula editors type for a
// command of the notation: suggested when that command is known.
struct Alias {
  std::string_view typed;
  std::string_view meant;
};
constexpr std::array<Alias, 17> kAliases{{
    {"elem", "in"},
    {"element", "in"},
    {"isin", "in"},
    {"wortel", "sqrt"},
    {"root", "sqrt"},
    {"breuk", "frac"},
    {"maal", "cdot"},
    {"keer", "cdot"},
    {"gedeelddoor", "div"},
    {"graden", "degree"},
    {"infinity", "infty"},
    {"oneindig", "infty"},
    {"leqslant", "le"},
    {"geqslant", "ge"},
    {"unequal", "ne"},
    {"plusmin", "pm"},
    {"interval", "left"},
}};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return Lower(x) == Lower(y); });
}

// Edits from `a` to `b`: a letter added, dropped or changed, or two next to
// each other swapped.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(
      a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] =
          std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

bool IsWord(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

}  // namespace

std::string SuggestCommand(std::string_view typed,
                           const std::vector<KnownCommand>& known) {
  // Names far longer than any command are no typing slip; the edit table
  // stays small.
  constexpr std::size_t kLongestName = 32;
  if (!IsWord(typed) || typed.size() > kLongestName) return {};
  auto find = [&](std::string_view name) -> const KnownCommand* {
    for (const KnownCommand& command : known) {
      if (command.name == name) return &command;
    }
    return nullptr;
  };
  for (const Alias& alias : kAliases) {
    // A word for a command that this notation lacks is no slip of the
    // keys: no other command is suggested for it.
    if (SameIgnoringCase(alias.typed, typed)) {
      const KnownCommand* command = find(alias.meant);
      return command != nullptr ? command->shown : std::string();
    }
  }
  for (const KnownCommand& command : known) {
    if (SameIgnoringCase(command.name, typed)) return command.shown;
  }
  // One edit for short names (two would turn "ne" into any two letters),
  // two for longer ones; never an edit for every letter of either name.
  const std::size_t most = typed.size() <= 3 ? 1 : 2;
  const KnownCommand* best = nullptr;
  std::size_t best_distance = most + 1;
  for (const KnownCommand& command : known) {
    if (!IsWord(command.name)) continue;
    std::size_t distance = Distance(typed, command.name);
    if (distance < best_distance && distance < command.name.size() &&
        distance < typed.size()) {
      best = &command;
      best_distance = distance;
    }
  }
  return best != nullptr ? best->shown : std::string();
}

}  // namespace dutch::speak
