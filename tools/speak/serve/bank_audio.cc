// The WAV answer of a playback, in both builds, and the bank's sound where
// the build plays banks.
#include <cstdint>
#include <string>

#include "tools/speak/serve/audio.h"

namespace dutch::speak::serve {
namespace {

#if DUTCH_SERVE_BANK_AUDIO
class Bank final : public SoundSource {
 public:
  explicit Bank(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::string Kind() const override { return "bank"; }

  bool Play(const std::vector<std::u16string>& heard, Audio* audio,
            std::string* error) override {
    bank::Playback playback;
    return bank::Play(folder_, heard, bank::kDefaultGapMs, &playback, error) &&
           ToAudio(playback, audio, error);
  }

 private:
  const std::filesystem::path folder_;
};
#endif

}  // namespace

bool ToAudio(const bank::Playback& playback, Audio* audio, std::string* error) {
  audio->wav = bank::WavBytes(playback.sound);
  if (audio->wav.empty()) {
    *error = "cannot make the WAV file";
    return false;
  }
  audio->seconds = playback.Seconds(playback.sound.frames());
  audio->fragments.clear();
  for (const bank::Segment& segment : playback.segments) {
    audio->fragments.push_back(
        {playback.Seconds(segment.start), playback.Seconds(segment.frames)});
  }
  return true;
}

bool PlaysBanks() { return DUTCH_SERVE_BANK_AUDIO; }

std::unique_ptr<SoundSource> BankSource(const std::filesystem::path& folder) {
#if DUTCH_SERVE_BANK_AUDIO
  return std::make_unique<Bank>(folder);
#else
  (void)folder;
  return nullptr;
#endif
}

}  // namespace dutch::speak::serve
