// Where each fragment's sound lies in a sound bank: "folder/name.wav"
// under the bank's folder, the name split at its first backslash. Names
// that cannot be a file on Windows or Linux, and names that share one file
// on a case-insensitive file system (the host's), are told apart here.
#ifndef TOOLS_SPEAK_BANK_NAMES_H_
#define TOOLS_SPEAK_BANK_NAMES_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dutch::speak::bank {

struct SoundFile {
  std::u16string folder;  // "Znaki"
  std::u16string file;    // "pl.wav"
  // Why the name has no file of its own ("a file name cannot hold \"|\""),
  // empty when it has one.
  std::string problem;

  bool ok() const { return problem.empty(); }
  // "Znaki/pl.wav": the file relative to the bank, "/" between the parts.
  std::string Relative() const;
  std::filesystem::path In(const std::filesystem::path& bank) const;
};

// The file of fragment `name`. The file part must be a valid file name on
// both systems, because a bank made here is meant to be played by the
// host on Windows.
SoundFile FileOf(std::u16string_view name);

// The file a studio saves `name`'s take as when the name's own file
// cannot be saved beside the others, or null for every other name. Names
// that cannot be files get their bad characters as code points
// (`Bukvi\|_b` is Bukvi/U+007C_b.wav); of names that differ only in
// letter case the first in the inventory keeps its file and the others
// say what they are (`Bukvi\A_b` is Bukvi/hoofdletter_A_b.wav, `Bukvi\ς_b`
// is Bukvi/U+03C2_b.wav), so that no two takes share a file on a file
// system that ignores case. The host's own names stay as they are.
const SoundFile* DeliveryFileOf(std::u16string_view name);

// The file that holds `name`'s take in `bank`: the delivery file where the
// name has one and it is there (or the name's own file is another name's
// under a file system that ignores case, or no file at all), else the
// name's own file. Check, playback and the preview page all read a take
// from here, so a bank may hold a take under either name.
SoundFile TakeIn(const std::filesystem::path& bank, std::u16string_view name);

// Whether `name`'s take is a short pause rather than a word: the list
// comma ("1, 2, 3"), which a teacher reads as a pause, since "komma" is
// heard as the decimal comma. Its take is kPauseTakeMs of the room's quiet.
bool IsPause(std::u16string_view name);
inline constexpr double kPauseTakeMs = 200;

// `text` in capitals, one UTF-16 unit at a time by the simple mappings of
// Unicode: how a case-insensitive file system compares names ("σ", "ς"
// and "Σ" are one).
std::u16string UpperCase(std::u16string_view text);

// The groups of `names` (two or more each, in the order given) whose files
// differ only in letter case. Names that cannot be files are left out.
std::vector<std::vector<std::u16string>> CaseCollisions(
    const std::vector<std::u16string>& names);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_NAMES_H_
