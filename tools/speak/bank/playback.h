// Playback from a sound bank, as the host plays a reading: the sound of
// every heard fragment in order, with a short silence between each two.
#ifndef TOOLS_SPEAK_BANK_PLAYBACK_H_
#define TOOLS_SPEAK_BANK_PLAYBACK_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/speak/bank/sound.h"

namespace dutch::speak::bank {

inline constexpr double kDefaultGapMs = 40;

// The most samples one playback holds: 2^26, 50 minutes at the bank's
// 22050 Hz mono (128 MiB of samples). A reading is seconds long; what
// would pass this is refused rather than let exhaust the memory.
inline constexpr int64_t kMaxPlaybackSamples = int64_t{1} << 26;

struct Segment {
  std::u16string name;
  int64_t start = 0;   // first frame in the playback
  int64_t frames = 0;  // the whole sound of the fragment
};

struct Playback {
  Sound sound;                    // the bank's format, every segment and gap
  std::vector<Segment> segments;  // in the order heard
  int64_t gap = 0;                // frames of silence between two segments

  double Seconds(int64_t frames) const {
    return sound.format.rate > 0
               ? static_cast<double>(frames) / sound.format.rate
               : 0;
  }
};

// Plays `heard` from the bank in `bank` with `gap_ms` of silence between
// each two fragments (none before the first or after the last). False
// with `*error` naming every fragment that has no file, cannot be read or
// differs from the others' rate or channels, or when the playback would
// hold more than kMaxPlaybackSamples. Never throws.
bool Play(const std::filesystem::path& bank,
          const std::vector<std::u16string>& heard, double gap_ms,
          Playback* playback, std::string* error);

// Writes the playback as one WAV file (atomically, as WriteWav).
bool WritePlayback(const Playback& playback, const std::filesystem::path& out,
                   std::string* error);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_PLAYBACK_H_
