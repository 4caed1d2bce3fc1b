// `speak bank make`: a complete placeholder bank, every fragment name
// spoken by espeak-ng's Dutch voice from its gloss, trimmed and brought to
// one loudness, with the manifest bank.tsv beside the sounds.
#ifndef TOOLS_SPEAK_BANK_MAKE_H_
#define TOOLS_SPEAK_BANK_MAKE_H_

#include <filesystem>
#include <string>
#include <vector>

#include "tools/speak/bank/manifest.h"
#include "tools/speak/bank/sound.h"

namespace dutch::speak::bank {

// A synthesized sound made ready for the bank: leading and trailing
// silence cut off (a few milliseconds kept, faded), brought to
// an RMS level of -18 dBFS (less where the loudest sample would pass -1
// dBFS). False when the sound is silent throughout.
bool Finish(Sound* sound);

// The placeholder of fragment `name`: its gloss spoken by espeak-ng into
// the file `spoken` (a path of the caller's own, removed again), read in
// the bank's format and made ready by Finish; for a pause (IsPause), its
// silence. Empty when made, else why not; `*not_installed` says that
// espeak-ng is missing and `*silent` that it gave only silence (`sound`
// then holds that silence).
std::string MakePlaceholder(std::u16string_view name,
                            const std::filesystem::path& spoken, Sound* sound,
                            bool* not_installed, bool* silent);

struct MakeOptions {
  int triads = 7;
  std::string only;  // a regular expression; names that match it, if set
  bool force = false;
  int jobs = 0;  // 0: one per core
};

// Makes the bank in `folder` (`speak bank make DIR`) and returns the exit
// status: 0 when every name that can be a file has its sound, 1 when some
// could not be made, 2 for bad options or no espeak-ng.
int RunMake(const std::string& folder, const MakeOptions& options);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_MAKE_H_
