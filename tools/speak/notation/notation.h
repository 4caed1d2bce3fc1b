// The formula notation of speak (see NOTATION.md): a LaTeX-like text turned
// into the host's formula records, built with the test host.
#ifndef TOOLS_SPEAK_NOTATION_H_
#define TOOLS_SPEAK_NOTATION_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/formula.h"
#include "tools/speak/messages/messages.h"

namespace dutch::speak {

// Open groups a formula may nest: every "{", "[", "\left", function
// argument, "\begin" and command argument counts one. The module's speech
// recurses once per nested line and is checked to this depth on a 1 MiB
// stack; the parser itself keeps its groups on the heap.
inline constexpr int kMaxDepth = 1000;

struct ParseOptions {
  // Number-reading style of every CharacterElement ("\groups{..}" gives 2).
  int32_t style = 0;
};

struct ParseError {
  int column = 0;       // 1-based, in characters (code points) of the input
  std::string message;  // `text` in English
  Message text;         // the message by key, for any language
};

// Parses `utf8` and builds its records in `formula`. Returns the root
// FormulaLine, or null with `error` set (the formula may then hold records
// of the part that was read).
host::Formula::Node Parse(std::string_view utf8, host::Formula& formula,
                          ParseError* error, const ParseOptions& options = {});

// The names of the commands that stand for one character ("alpha" for
// \alpha), in the notation's order: what the inventory's signs are held
// against.
std::vector<std::string> CharacterCommandNames();

// A command the notation knows, as a suggestion names it: "\in (∈)" for
// one that stands for a character, "\sqrt" for any other.
struct KnownCommand {
  std::string name;  // without the backslash
  std::string shown;
};

// Every command the notation takes, in the order of its tables.
std::vector<KnownCommand> KnownCommands();

// The command among `known` that someone who typed "\`typed`" most likely
// meant, as shown: a word for it that teachers or other editors use
// ("elem" for "in"), the same name in other letter case, or a name one or
// two edits away (a letter missing, extra, changed or two swapped). Empty
// when none is close.
std::string SuggestCommand(std::string_view typed,
                           const std::vector<KnownCommand>& known);

// The sign that the LaTeX command `name` (without its backslash) names in
// the public table of sign commands (sign_commands.h, from MathJax's TeX
// tables): U+2208 for "in", U+00D7 for "times"; 0 when the table has no
// such command. The notation reads the sign as the sign table means it (×
// as *).
char32_t SignCommandCharacter(std::string_view name);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_NOTATION_H_
