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

// Where sounds come from: recordings of a bank folder, or espeak-ng's
// Dutch voice saying each fragment's gloss. Safe to use from many threads.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // "bank" or "espeak-ng".
  virtual std::string Kind() const = 0;
  // The sound of `heard`. False with `*error` (one line) when some
  // fragment has no sound.
  virtual bool Play(const std::vector<std::u16string>& heard, Audio* audio,
                    std::string* error) = 0;
};

// Each fragment's gloss spoken by espeak-ng on its own and made ready as
// `speak bank make` makes a placeholder; the sounds are kept for the life
// of the source.
std::unique_ptr<SoundSource> EspeakSource();

// The recordings of the bank in `folder`, played as the host plays them.
std::unique_ptr<SoundSource> BankSource(const std::filesystem::path& folder);

// Silence between two fragments, as the host leaves it.
inline constexpr double kGapSeconds = 0.04;

}  // namespace dutch::speak::serve

#endif  // TOOLS_SPEAK_SERVE_AUDIO_H_
