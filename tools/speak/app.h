// What every command of speak shares: the exit statuses, one-line
// messages, checked standard output, standard input and the docs' folder.
#ifndef TOOLS_SPEAK_APP_H_
#define TOOLS_SPEAK_APP_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// Prints "speak: `message`" on standard error and returns `status`.
int Complain(int status, const std::string& message);

// Writes `text` to standard output. A failure is remembered for
// FinishOutput.
void Print(std::string_view text);

// Flushes standard output. Returns `status`, or kFailure with a message
// when some output could not be written (a full disk, a closed pipe).
int FinishOutput(int status);

bool StandardInputIsTerminal();
// Whether standard error is a terminal: progress is shown only there.
bool StandardErrorIsTerminal();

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
  // The next line, without its "\n"; false after the last. A last line
  // without "\n" counts.
  bool Next(std::string* line);

 private:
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
