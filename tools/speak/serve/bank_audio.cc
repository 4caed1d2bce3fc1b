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

  SoundResult Play(const std::vector<std::u16string>& heard, double max_seconds,
                   Audio* audio, std::string* error) override {
    bank::Playback playback;
    bank::PlayOptions options;
    options.max_seconds = max_seconds;
    bank::PlayRefusal refusal = bank::PlayRefusal::kNone;
    if (!bank::Play(folder_, heard, options, &playback, error, &refusal)) {
      return refusal == bank::PlayRefusal::kTooLong ? SoundResult::kTooLong
             : refusal == bank::PlayRefusal::kBusy  ? SoundResult::kBusy
                                                    : SoundResult::kFailed;
    }
    return ToAudio(playback, audio, error) ? SoundResult::kMade
                                           : SoundResult::kFailed;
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
