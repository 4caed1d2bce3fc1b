#include "tools/speak/app.h"

#include <cerrno>
#include <cstdio>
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

bool output_failed = false;
int output_errno = 0;

// A prefix that no valid UTF-8 formula starts with.
constexpr std::string_view kDashMark = "\xFF\xFE";

}  // namespace

int Complain(int status, const std::string& message) {
  std::fprintf(stderr, "speak: %s\n", message.c_str());
  return status;
}

void Print(std::string_view text) {
  if (text.empty() || output_failed) return;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    output_failed = true;
    output_errno = errno;
  }
}

int FinishOutput(int status) {
  if (!output_failed && std::fflush(stdout) != 0) {
    output_failed = true;
    output_errno = errno;
  }
  if (!output_failed && std::ferror(stdout)) output_failed = true;
  if (!output_failed) return status;
  return Complain(kFailure, std::string("cannot write the output: ") +
                                (output_errno != 0 ? std::strerror(output_errno)
                                                   : "write error"));
}

bool StandardInputIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stdin)) != 0;
#else
  return isatty(0) != 0;
#endif
}

bool StandardErrorIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(2) != 0;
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
    } else {
      buffer_.append(chunk, static_cast<std::size_t>(got));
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
