// What a bank says of itself: placeholders told from recordings, and the
// manifest bank.tsv beside the sounds.
#ifndef TOOLS_SPEAK_BANK_MANIFEST_H_
#define TOOLS_SPEAK_BANK_MANIFEST_H_

#include <filesystem>
#include <string>
#include <vector>

#include "tools/speak/bank/sound.h"

namespace dutch::speak::bank {

// The "software" text of every placeholder: files without it are
// recordings, which make never replaces.
std::string PlaceholderSoftware();

// Whether the file described by `info` is a placeholder made here
// (libsndfile adds its own name to the software text).
bool IsPlaceholder(const WavInfo& info);

// Writes bank.tsv in `bank` anew, whole or not at all: a row per name of
// `names` whose file is there (name, file, duration, gloss, source), a
// placeholder's source naming espeak-ng, a studio's file "recording".
bool UpdateManifest(const std::filesystem::path& bank,
                    const std::vector<std::u16string>& names,
                    std::string* error);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_MANIFEST_H_
