#include "tools/speak/bank/espeak.h"

#include <vector>

#include "host/utf8.h"
#include "tools/speak/app.h"
#include "tools/speak/bank/names.h"
#include "tools/speak/reading/glossary.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/common/write_whole.h"
#include "tools/speak/bank/sound.h"
extern char** environ;
#endif

namespace dutch::speak::bank {

#if defined(_WIN32)

std::string Synthesize(const std::string&, const std::filesystem::path&,
                       bool* not_installed) {
  *not_installed = true;
  return "espeak-ng is not available in the Windows build";
}

std::string EspeakSource() { return "espeak-ng, voice nl"; }

int WriteWav(const std::string&, const std::string&) {
  return Complain(kUsageError, "--wav is not available in the Windows build");
}

#else

namespace {

// A new empty file named from `pattern` (ending in XXXXXX) in this
// process's private folder; empty when none can be made.
std::string TempFile(const char* pattern) {
  std::string ignored;
  std::filesystem::path folder = tools::PrivateFolder(&ignored);
  if (folder.empty()) return "";
  std::string path = (folder / pattern).string();
  int fd = mkstemp(path.data());
  if (fd < 0) return "";
  close(fd);
  return path;
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Runs `args` with standard input from /dev/null, standard output to
// `out_file` (or /dev/null) and standard error to `err_file`. Returns the
// exit code, 127 when the program cannot be started (`*spawn_error` set).
int Run(std::vector<std::string> args, const std::string& out_file,
        const std::string& err_file, int* spawn_error) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(
      &actions, 1, out_file.empty() ? "/dev/null" : out_file.c_str(),
      O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(),
                                   O_WRONLY | O_TRUNC, 0);
  pid_t child;
  *spawn_error =
      posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (*spawn_error != 0) return 127;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

std::string Synthesize(const std::string& text,
                       const std::filesystem::path& out, bool* not_installed) {
  *not_installed = false;
  std::string text_file = TempFile("speak_text_XXXXXX");
  std::string err_file = TempFile("speak_err_XXXXXX");
  if (text_file.empty() || err_file.empty()) {
    std::remove(text_file.c_str());
    return "cannot make a temporary file: " + std::string(std::strerror(errno));
  }
  std::string message;
  {
    std::ofstream(text_file, std::ios::binary) << text << "\n";
    int spawn_error = 0;
    int code =
        Run({"espeak-ng", "-v", "nl", "-w", out.string(), "-f", text_file}, "",
            err_file, &spawn_error);
    std::string said = FirstLine(err_file);
    WavInfo info;
    std::string wav_error;
    if (spawn_error == ENOENT || code == 127) {
      *not_installed = true;
      message = "espeak-ng is not installed (apt-get install espeak-ng)";
    } else if (spawn_error != 0) {
      message =
          std::string("cannot run espeak-ng: ") + std::strerror(spawn_error);
    } else if (code != 0) {
      message = "espeak-ng failed" + (said.empty() ? "" : ": " + said);
    } else if (!ReadWavInfo(out, &info, &wav_error)) {
      // espeak-ng reports a file it cannot write and still exits with 0.
      message = "espeak-ng wrote no sound" + (said.empty() ? "" : ": " + said);
    }
  }
  std::remove(text_file.c_str());
  std::remove(err_file.c_str());
  return message;
}

std::string EspeakSource() {
  static const std::string source = [] {
    std::string out_file = TempFile("speak_version_XXXXXX");
    std::string err_file = TempFile("speak_err_XXXXXX");
    int spawn_error = 0;
    std::string version;
    if (!out_file.empty() && !err_file.empty() &&
        Run({"espeak-ng", "--version"}, out_file, err_file, &spawn_error) ==
            0) {
      // "eSpeak NG text-to-speech: 1.51  Data at: ..."
      std::string line = FirstLine(out_file);
      std::size_t colon = line.find(": ");
      if (colon != std::string::npos) {
        version = line.substr(colon + 2);
        version = version.substr(0, version.find(' '));
      }
    }
    std::remove(out_file.c_str());
    std::remove(err_file.c_str());
    return "espeak-ng" + (version.empty() ? "" : " " + version) + ", voice nl";
  }();
  return source;
}

int WriteWav(const std::string& file, const std::string& text) {
  // Spoken into a file of this process's own, then written whole.
  std::string sound_file = TempFile("speak_sound_XXXXXX");
  if (sound_file.empty()) {
    return Complain(kFailure, "cannot make a temporary file: " +
                                  std::string(std::strerror(errno)) +
                                  "; no WAV written");
  }
  bool not_installed = false;
  std::string error = Synthesize(text, sound_file, &not_installed);
  if (error.empty()) {
    std::ifstream in(sound_file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (!in.good() && !in.eof()) {
      error = "cannot read espeak-ng's sound";
    } else {
      tools::WriteWhole(PathFromArgument(file), bytes, &error);
    }
  }
  std::remove(sound_file.c_str());
  if (!error.empty()) return Complain(kFailure, error + "; no WAV written");
  return kSuccess;
}

#endif

std::string SpokenWords(const std::vector<std::u16string>& heard) {
  std::string words;
  for (const std::u16string& name : heard) {
    if (IsPause(name)) {
      words += ",";
      continue;
    }
    words += (words.empty() ? "" : " ") + host::ToUtf8(Gloss(name));
  }
  return words;
}

}  // namespace dutch::speak::bank
