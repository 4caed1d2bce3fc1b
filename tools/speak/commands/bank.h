// The sound bank commands of speak: `speak bank script|make|check`, and
// playback from a bank for the read command (`speak --bank DIR`).
#ifndef TOOLS_SPEAK_COMMANDS_BANK_H_
#define TOOLS_SPEAK_COMMANDS_BANK_H_

#include <string>
#include <vector>

#include "CLI/CLI.hpp"

namespace dutch::speak::bank {

// Adds `speak bank` and its subcommands; the run sets `*status`.
void AddBankCommand(CLI::App& app, int* status);

// Refuses `--bank FOLDER` before anything is read when `folder` is not a
// folder. Returns 0 when it can be used, else the exit status (with the
// message printed).
int RefuseBank(const std::string& folder);

// `speak bank check FOLDER` and `speak --check-sounds FOLDER`: prints the
// findings (and with `update` writes bank.tsv anew) and returns the exit
// status.
int CheckSounds(const std::string& folder, int triads, bool update = false);

// Plays `heard` from the bank in `folder` with `gap_ms` between fragments:
// into the WAV file `wav`, or, when `wav` is empty, prints every fragment's
// start and duration (one JSON line when `json`). Returns the exit status:
// 2 when a fragment cannot be played (nothing written), 1 when the file
// cannot be written.
int PlayFromBank(const std::string& folder,
                 const std::vector<std::u16string>& heard, double gap_ms,
                 const std::string& wav, bool json);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_COMMANDS_BANK_H_
