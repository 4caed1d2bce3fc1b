// The audit of a sound bank: which names of the inventory have no sound,
// an unreadable one, one of another format, an empty or silent one, or
// share their file with another name.
#ifndef TOOLS_SPEAK_BANK_CHECK_H_
#define TOOLS_SPEAK_BANK_CHECK_H_

#include <filesystem>
#include <string>
#include <vector>

#include "tools/speak/bank/sound.h"

namespace dutch::speak::bank {

struct Finding {
  std::u16string name;
  std::string file;    // "Znaki/pl.wav"
  std::string kind;    // missing, unreadable, format, empty, silent, shared
  std::string detail;  // the reason, the file's format, the other name
};

struct CheckReport {
  int names = 0;         // names checked (those that can be files)
  int good = 0;          // names whose file is readable, whole and uniform
  int placeholders = 0;  // files made by `speak bank make`
  Format format;         // the format most files have
  std::vector<Finding> findings;
  std::vector<std::u16string> no_file;  // names that cannot be files
  std::vector<std::vector<std::u16string>> collisions;  // by letter case
  std::vector<std::string> unknown;  // .wav files that belong to no name

  // Every name that can be a file has a good sound of its own.
  bool complete() const { return findings.empty(); }
  int Count(const std::string& kind) const;
};

// Audits the bank in `bank` for `names`.
CheckReport CheckBank(const std::filesystem::path& bank,
                      const std::vector<std::u16string>& names);

// `speak bank check DIR` (and `speak --check-sounds DIR`): prints a line
// per finding ("NAME<tab>KIND<tab>FILE<tab>DETAIL") and a summary on
// standard error. Returns 0 when the bank is complete and uniform, 1 when
// it is not, 2 when `folder` is not a folder.
int RunCheck(const std::string& folder, int triads);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_CHECK_H_
