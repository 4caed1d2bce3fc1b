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

// The memory that the playbacks under way in one process hold together
// at most (a server plays many at once); a playback waits up to
// kPlaybackWaitSeconds for its share, then is refused. One playback at
// its bound needs about 300 MiB.
inline constexpr int64_t kPlaybackMemoryBytes = int64_t{512} << 20;
inline constexpr double kPlaybackWaitSeconds = 10;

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

// `sounds` (one per heard name, all of one rate and channel count, which
// the playback takes) one after another with `gap` frames of silence
// between each two: the one assembly of the bank's playback and the
// preview page's spoken sound.
Playback Assemble(const std::vector<std::u16string>& heard,
                  const std::vector<const Sound*>& sounds, int64_t gap);

struct PlayOptions {
  double gap_ms = kDefaultGapMs;
  // The longest playback, in seconds; 0: only kMaxPlaybackSamples.
  double max_seconds = 0;
  // Also play takes that `bank check` rejects for their format (8-bit,
  // 24-bit, float), each named in a warning, where their samples can be
  // read.
  bool any_format = false;
};

// Why a playback was refused.
enum class PlayRefusal {
  kNone,
  kUnplayable,  // a fragment has no sound that can be played
  kTooLong,     // over max_seconds or kMaxPlaybackSamples
  kBusy,        // no memory for it within kPlaybackWaitSeconds
};

// Plays `heard` from the bank in `bank`: the length is taken from the
// files' headers and judged before any sound is read, then every take is
// read and judged as `bank check` judges its file (missing, unreadable,
// empty, not the delivery format), and all must share one rate and
// channel count. False with `*error` naming every fragment that cannot be
// played, or the bound passed, and `*refusal` saying which (when not
// null); `*warnings` gets a line per take played despite its format
// (any_format). Never throws.
bool Play(const std::filesystem::path& bank,
          const std::vector<std::u16string>& heard, const PlayOptions& options,
          Playback* playback, std::string* error,
          PlayRefusal* refusal = nullptr,
          std::vector<std::string>* warnings = nullptr);

// Writes the playback as one WAV file (atomically, as WriteWav).
bool WritePlayback(const Playback& playback, const std::filesystem::path& out,
                   std::string* error);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_PLAYBACK_H_
