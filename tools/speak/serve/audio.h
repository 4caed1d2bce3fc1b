// The sound of a reading for the preview page: every heard fragment in
// order with a short silence between each two, and where each one lies in
// the sound, so that a page can follow along while it plays.
#ifndef TOOLS_SPEAK_SERVE_AUDIO_H_
#define TOOLS_SPEAK_SERVE_AUDIO_H_

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/speak/bank/playback.h"

namespace dutch::speak::serve {

struct FragmentTime {
  double start = 0;     // seconds from the start of the sound
  double duration = 0;  // seconds
};

struct Audio {
  std::string wav;                      // a whole WAV file
  double seconds = 0;                   // its length
  std::vector<FragmentTime> fragments;  // one per heard fragment, in order
};

// How making a sound ended.
enum class SoundResult {
  kMade,
  kTooLong,  // it would last more than was allowed
  kBusy,     // too many sounds are being made at once
  kFailed,   // some fragment has no sound
};

// Where sounds come from: recordings of a bank folder, or espeak-ng's
// Dutch voice saying each fragment's gloss. Safe to use from many threads.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // "bank" or "espeak-ng".
  virtual std::string Kind() const = 0;
  // The sound of `heard`, of at most `max_seconds`: a bank judges the
  // length from its files' headers before it reads a sound. Anything but
  // kMade comes with `*error` (one line).
  virtual SoundResult Play(const std::vector<std::u16string>& heard,
                           double max_seconds, Audio* audio,
                           std::string* error) = 0;
  // Makes Play calls under way, and later ones, give up soon: the server
  // is stopping. Safe from any thread.
  virtual void Stop() {}
};

// Each fragment's gloss spoken by espeak-ng on its own and made ready as
// `speak bank make` makes a placeholder; the latest sounds are kept, up to
// kMaxCachedSoundBytes of samples. Linux build only (espeak-ng).
std::unique_ptr<SoundSource> EspeakSource();
inline constexpr std::size_t kMaxCachedSoundBytes = 32 * 1024 * 1024;

// The recordings of the bank in `folder`, played as the host plays them;
// null in a build without bank playback (PlaysBanks() false).
std::unique_ptr<SoundSource> BankSource(const std::filesystem::path& folder);
bool PlaysBanks();

// The sound, its length and the fragments' times of a playback. False with
// `*error` when the WAV file cannot be made.
bool ToAudio(const bank::Playback& playback, Audio* audio, std::string* error);

// Silence between two fragments, as the host leaves it.
inline constexpr double kGapSeconds = 0.04;

}  // namespace dutch::speak::serve

#endif  // TOOLS_SPEAK_SERVE_AUDIO_H_
