// espeak-ng's Dutch voice, run as a program with an argument vector and
// the text in a file (an argument is capped at 128 KiB by the kernel).
#ifndef TOOLS_SPEAK_BANK_ESPEAK_H_
#define TOOLS_SPEAK_BANK_ESPEAK_H_

#include <filesystem>
#include <string>
#include <vector>

namespace dutch::speak::bank {

// Speaks `text` (UTF-8) into the WAV file `out`. Returns an empty string on
// success, else why not; `*not_installed` tells that espeak-ng is missing.
std::string Synthesize(const std::string& text,
                       const std::filesystem::path& out, bool* not_installed);

// What espeak-ng is given to say for the fragments `heard`: their glosses,
// with a comma for a fragment that is a pause (IsPause), where espeak-ng
// pauses rather than say the pause's gloss.
std::string SpokenWords(const std::vector<std::u16string>& heard);

// "espeak-ng 1.51, voice nl": what made a placeholder.
std::string EspeakSource();

// The sentence preview of `speak --wav FILE`: `text` spoken into `file`,
// written whole or not at all. Returns the exit status (kFailure with a
// message when no file was written; kUsageError in the Windows build).
int WriteWav(const std::string& file, const std::string& text);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_ESPEAK_H_
