// Runs the built speak as a user runs it, for the end-to-end tests of its
// commands: the program beside the module, arguments quoted for the shell,
// standard input from a file, standard output and error captured.
#ifndef TESTS_TOOLS_SPEAK_PROCESS_H_
#define TESTS_TOOLS_SPEAK_PROCESS_H_

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/module.h"
#include "host/utf8.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace dutch::testing {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder of this test program, removed at exit.
inline const fs::path& Scratch() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() /
                    ("speak_test_" + std::to_string(std::random_device{}()) +
                     "_" + std::to_string(reinterpret_cast<uintptr_t>(&Slurp)));
    fs::create_directories(path);
    return path;
  }();
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } cleanup;
  return folder;
}

inline std::string Quote(const std::string& arg) {
#if defined(_WIN32)
  return "\"" + arg + "\"";
#else
  std::string quoted = "'";
  for (char c : arg)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

// A path as speak takes it in an argument: its bytes on Linux, UTF-8 of its
// UTF-16 with backslashes on Windows.
inline std::string Native(const fs::path& path) {
#if defined(_WIN32)
  std::string text = host::ToUtf8(path.u16string());
  for (char& c : text) c = c == '/' ? '\\' : c;
  return text;
#else
  return path.string();
#endif
}

inline fs::path SpeakProgram() {
  fs::path module = host::Module::DefaultPath();
#if defined(_WIN32)
  return module.parent_path() / "speak.exe";
#else
  return module.parent_path() / "speak";
#endif
}

// Runs speak with `args` (passed without a shell's help on Windows, so only
// plain options and paths) and `input` on standard input.
inline Result Speak(const std::vector<std::string>& args,
                    const std::string& input = "",
                    const std::string& environment = "") {
  static int runs = 0;
  std::string id = std::to_string(++runs);
  fs::path in = Scratch() / ("in" + id + ".txt");
  fs::path err = Scratch() / ("err" + id + ".txt");
  std::ofstream(in, std::ios::binary) << input;
  std::string command = environment + Quote(Native(SpeakProgram()));
  for (const std::string& arg : args) command += " " + Quote(arg);
  command += " < " + Quote(Native(in)) + " 2> " + Quote(Native(err));
  Result result;
#if defined(_WIN32)
  // cmd /c drops the outermost quotes of the whole line; the line goes as
  // UTF-16, so that arguments keep every character.
  std::u16string wide = host::FromUtf8("\"" + command + "\"");
  FILE* pipe = _wpopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"rb");
#else
  FILE* pipe = popen(command.c_str(), "r");
#endif
  if (pipe == nullptr) return result;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
    result.out.append(chunk, got);
  }
#if defined(_WIN32)
  result.status = _pclose(pipe);
#else
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  result.err = Slurp(err);
  return result;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace dutch::testing

#endif  // TESTS_TOOLS_SPEAK_PROCESS_H_
