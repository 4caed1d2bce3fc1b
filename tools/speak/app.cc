#include "tools/speak/app.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/module.h"
#include "host/utf8.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace dutch::speak {
namespace {

FILE* report = stdout;
bool output_failed = false;
int output_errno = 0;

// A prefix that no valid UTF-8 formula starts with.
constexpr std::string_view kDashMark = "\xFF\xFE";

}  // namespace

CLI::Validator NumberIn(double low, double high, bool whole) {
  auto spelled = [](double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  };
  std::string message = std::string("takes a ") + (whole ? "whole " : "") +
                        "number from " + spelled(low) + " to " + spelled(high);
  return CLI::Validator(
      [=](std::string& input) -> std::string {
        // Digits, at most one point (not for a whole number), a sign first.
        static constexpr std::string_view kDigits = "0123456789";
        std::size_t at =
            input.empty() || (input[0] != '-' && input[0] != '+') ? 0 : 1;
        std::size_t digits = input.find_first_not_of(kDigits, at);
        bool point =
            !whole && digits != std::string::npos && input[digits] == '.';
        std::size_t end =
            point ? input.find_first_not_of(kDigits, digits + 1) : digits;
        bool any_digit = input.find_first_of(kDigits, at) != std::string::npos;
        if (end != std::string::npos || !any_digit) return message;
        errno = 0;
        double value = std::strtod(input.c_str(), nullptr);
        if (errno == ERANGE || !(value >= low && value <= high)) {
          return message;
        }
        return std::string();
      },
      "", "number");
}

CLI::Validator NotEmpty() {
  return CLI::Validator(
      [](std::string& input) {
        return input.empty() ? std::string("takes a name, not an empty one")
                             : std::string();
      },
      "", "not empty");
}

int Complain(int status, const std::string& message) {
  std::fprintf(stderr, "speak: %s\n", message.c_str());
  return status;
}

void Print(std::string_view text) {
  if (text.empty() || output_failed) return;
  if (std::fwrite(text.data(), 1, text.size(), report) != text.size()) {
    output_failed = true;
    output_errno = errno;
  }
}

void ReportsToStandardError() { report = stderr; }

int FinishOutput(int status) {
  if (!output_failed && std::fflush(report) != 0) {
    output_failed = true;
    output_errno = errno;
  }
  if (!output_failed && std::ferror(report)) output_failed = true;
  if (!output_failed) return status;
  return Complain(kFailure, std::string("cannot write the output: ") +
                                (output_errno != 0 ? std::strerror(output_errno)
                                                   : "write error"));
}

bool IsTerminal(std::FILE* stream) {
#if defined(_WIN32)
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

std::filesystem::path PathFromArgument(const std::string& argument) {
#if defined(_WIN32)
  return std::filesystem::path(host::FromUtf8(argument));
#else
  return std::filesystem::path(argument);
#endif
}

std::string ReadStandardInput() {
  std::string all;
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), stdin)) > 0) {
    all.append(chunk, got);
  }
  return all;
}

bool InputLines::Next(std::string* line) {
  for (;;) {
    std::size_t newline = buffer_.find('\n', scanned_);
    if (newline != std::string::npos) {
      line->assign(buffer_, start_, newline - start_);
      start_ = scanned_ = newline + 1;
      return true;
    }
    if (end_) {
      if (start_ >= buffer_.size()) return false;
      line->assign(buffer_, start_);
      start_ = scanned_ = buffer_.size();
      return true;
    }
    buffer_.erase(0, start_);
    scanned_ = buffer_.size();
    start_ = 0;
    if (!skipping_ && buffer_.size() > max_line_) {
      buffer_.resize(max_line_ + 1);
      scanned_ = buffer_.size();
      skipping_ = true;
    }
    // What has arrived, not a full chunk: a line is read as soon as it is
    // there. What was printed goes out before speak waits for more, so a
    // program that writes a line and waits for its answer gets it.
    std::fflush(stdout);
    char chunk[65536];
#if defined(_WIN32)
    int got = _read(_fileno(stdin), chunk, sizeof(chunk));
#else
    ssize_t got;
    do {
      got = read(0, chunk, sizeof(chunk));
    } while (got < 0 && errno == EINTR);
#endif
    if (got <= 0) {
      end_ = true;
    } else if (!skipping_) {
      buffer_.append(chunk, static_cast<std::size_t>(got));
    } else if (const char* newline = static_cast<const char*>(
                   std::memchr(chunk, '\n', static_cast<std::size_t>(got)))) {
      // The cut line ends here.
      buffer_.append(newline, static_cast<std::size_t>(chunk + got - newline));
      skipping_ = false;
    }
  }
}

bool OutputFailed() { return output_failed; }

std::string DocsFolder() {
  namespace fs = std::filesystem;
  fs::path program(host::FromUtf8(host::Module::DefaultPath()));
  program = program.parent_path();
  const fs::path candidates[] = {
      program / "docs",
      program,
      program.parent_path() / "share" / "doc" / "dutch",
      fs::path(host::FromUtf8(DUTCH_SOURCE_DIR "/tools/speak")),
  };
  for (const fs::path& folder : candidates) {
    std::error_code error;
    if (fs::is_regular_file(folder / "NOTATION.md", error)) {
      return host::ToUtf8(folder.generic_u16string());
    }
  }
  return "";
}

std::vector<std::string> MarkFormulas(
    std::vector<std::string> args,
    bool (*takes_value)(const std::string& option),
    bool (*other_command)(const std::string& name)) {
  bool options = true;   // before "--"
  bool formulas = true;  // not in another command than reading
  bool first = true;     // the first argument that is no option
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A value of an option ("--gap -5") is the option's to judge.
    bool value = i > 0 && options && takes_value(args[i - 1]);
    if (arg == "--" && options) {
      options = false;
      continue;
    }
    bool option = options && arg.size() >= 2 && arg[0] == '-' &&
                  (arg[1] == '-' || arg == "-h");
    if (value || option) continue;
    if (first && options && other_command(arg)) formulas = false;
    first = false;
    bool dash = options && arg.size() >= 2 && arg[0] == '-';
    // CLI11 reads "[a,b]" given to a list as the list's items.
    bool list =
        formulas && arg.size() >= 2 && arg.front() == '[' && arg.back() == ']';
    if (dash || list) args[i].insert(0, kDashMark);
  }
  return args;
}

std::string UnmarkFormula(std::string formula) {
  if (formula.rfind(kDashMark, 0) == 0) formula.erase(0, kDashMark.size());
  return formula;
}

}  // namespace dutch::speak
