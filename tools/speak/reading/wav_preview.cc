#include "tools/speak/reading/wav_preview.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "tools/speak/app.h"

#if !defined(_WIN32)
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace dutch::speak {

int WriteWav(const std::string& file, std::string text) {
#if defined(_WIN32)
  (void)file;
  (void)text;
  return Complain(kUsageError, "--wav is not available in the Windows build");
#else
  // A text that starts with "-" would be taken for an option.
  text.insert(0, " ");
  std::vector<std::string> args = {"espeak-ng", "-v", "nl", "-w", file, text};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child;
  int spawned =
      posix_spawnp(&child, "espeak-ng", nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) {
    std::fprintf(stderr,
                 spawned == ENOENT
                     ? "speak: espeak-ng is not installed (apt-get install "
                       "espeak-ng); no WAV written\n"
                     : "speak: cannot run espeak-ng; no WAV written\n");
    return kFailure;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, WIFEXITED(status) && WEXITSTATUS(status) == 127
                             ? "speak: espeak-ng is not installed; no WAV "
                               "written\n"
                             : "speak: espeak-ng failed; no WAV written\n");
    return kFailure;
  }
  return 0;
#endif
}

}  // namespace dutch::speak
