// The WAV answer of a playback, in both builds, and the bank's sound where
// the build plays banks.
#include <cstdint>
#include <string>

#include "tools/speak/serve/audio.h"

namespace dutch::speak::serve {
namespace {

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// `sound` as a 16-bit PCM WAV file: the RIFF header, "fmt " and "data".
// Empty when the samples do not fit a WAV file's 32-bit sizes.
std::string WavBytes(const bank::Sound& sound) {
  constexpr uint64_t kMaxData = 0xFFFFFFFFu - 36;
  const uint64_t data = sound.samples.size() * 2;
  if (data > kMaxData || sound.format.channels <= 0 || sound.format.rate <= 0) {
    return {};
  }
  const auto channels = static_cast<uint32_t>(sound.format.channels);
  const auto rate = static_cast<uint32_t>(sound.format.rate);
  std::string out;
  out.reserve(44 + data);
  out += "RIFF";
  PutLittleEndian(out, static_cast<uint32_t>(36 + data), 4);
  out += "WAVEfmt ";
  PutLittleEndian(out, 16, 4);
  PutLittleEndian(out, 1, 2);  // PCM
  PutLittleEndian(out, channels, 2);
  PutLittleEndian(out, rate, 4);
  PutLittleEndian(out, rate * channels * 2, 4);  // bytes a second
  PutLittleEndian(out, channels * 2, 2);         // bytes a frame
  PutLittleEndian(out, 16, 2);                   // bits a sample
  out += "data";
  PutLittleEndian(out, static_cast<uint32_t>(data), 4);
  for (int16_t sample : sound.samples) {
    PutLittleEndian(out, static_cast<uint16_t>(sample), 2);
  }
  return out;
}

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
  audio->wav = WavBytes(playback.sound);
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
