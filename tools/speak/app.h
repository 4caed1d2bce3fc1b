// What every command of speak shares: the exit statuses, one-line
// messages, checked standard output, standard input and the docs' folder.
#ifndef TOOLS_SPEAK_APP_H_
#define TOOLS_SPEAK_APP_H_

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "CLI/CLI.hpp"

namespace dutch::speak {

inline constexpr int kSuccess = 0;
// What was asked for could not be produced: a file not written, recordings
// missing, standard output not written.
inline constexpr int kFailure = 1;
// A bad option or value, input that cannot be read, a module that cannot
// be loaded.
inline constexpr int kUsageError = 2;
// The module broke the call protocol: it wrote a text badly.
inline constexpr int kModuleFault = 3;

// Out of memory: the input or the work asked for more than this machine
// gives.
inline constexpr int kOutOfMemory = 4;

// The check of an option's number: a decimal number from `low` to `high`
// (`whole`: without a fraction). Unlike CLI's own range it refuses NaN,
// infinities, and hexadecimal or octal spellings; its message reads
// "takes a number from LOW to HIGH".
CLI::Validator NumberIn(double low, double high, bool whole = false);

// The check of an option that names a file or folder: not an empty name.
CLI::Validator NotEmpty();

// Prints "speak: `message`" on standard error and returns `status`.
int Complain(int status, const std::string& message);

// Writes `text` to standard output (or, once ReportsToStandardError() was
// called, to standard error). A failure is remembered for FinishOutput.
void Print(std::string_view text);

// What Print writes goes to standard error from now on: standard output
// carries a file's bytes (`--wav -`).
void ReportsToStandardError();

// Flushes standard output. Returns `status`, or kFailure with a message
// when some output could not be written (a full disk, a closed pipe).
int FinishOutput(int status);

// Whether `stream` (stdin, stdout or stderr) is a terminal: progress is
// shown only on one, and a file's bytes are never written to one.
bool IsTerminal(std::FILE* stream);

// The path named by a command-line argument, byte for byte: on Linux the
// argument's bytes whatever they hold, on Windows the UTF-16 the system
// gave (arguments arrive there as UTF-16 and are carried as UTF-8).
std::filesystem::path PathFromArgument(const std::string& argument);

// All of standard input, read as bytes.
std::string ReadStandardInput();

// Standard input one line at a time, as it arrives, so that a long batch
// is never held whole.
class InputLines {
 public:
  // A line longer than `max_line` bytes is given cut to its first
  // max_line + 1: the rest of it is skipped as it arrives, never held.
  explicit InputLines(std::size_t max_line = std::string::npos - 1)
      : max_line_(max_line) {}

  // The next line, without its "\n"; false after the last. A last line
  // without "\n" counts.
  bool Next(std::string* line);

 private:
  const std::size_t max_line_;
  bool skipping_ = false;  // the rest of a line that was cut
  std::string buffer_;
  std::size_t start_ = 0;    // of the next line in buffer_
  std::size_t scanned_ = 0;  // buffer_ holds no "\n" in [start_, scanned_)
  bool end_ = false;
};

// Whether some output could not be written (FinishOutput then fails): no
// use going on with a batch whose reader has gone.
bool OutputFailed();

// The folder of speak's documents (README.md, NOTATION.md): beside the
// program when installed from a package, else in the source tree it was
// built from.
std::string DocsFolder();

// Arguments that the option parser would misread: one that starts with a
// single "-" is a formula ("-x+1"), not a short option, and one in square
// brackets ("[2,5]") is one formula, not a list of two. MarkFormulas hides
// them from the option parser (square brackets only where formulas are
// read, not in the commands that `other_command` names), and UnmarkFormula
// gives a formula back as typed.
std::vector<std::string> MarkFormulas(
    std::vector<std::string> args,
    bool (*takes_value)(const std::string& option),
    bool (*other_command)(const std::string& name));
std::string UnmarkFormula(std::string formula);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_APP_H_
