#include "tools/speak/serve/audio.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

#include "host/utf8.h"
#include "tools/common/write_whole.h"
#include "tools/speak/bank/espeak.h"
#include "tools/speak/bank/make.h"
#include "tools/speak/bank/playback.h"
#include "tools/speak/bank/sound.h"
#include "tools/speak/reading/glossary.h"
#include "tools/speak/serve/cache.h"

namespace dutch::speak::serve {
namespace {

class Espeak final : public SoundSource {
 public:
  std::string Kind() const override { return "espeak-ng"; }

  SoundResult Play(const std::vector<std::u16string>& heard, double max_seconds,
                   Audio* audio, std::string* error) override {
    std::vector<std::shared_ptr<const bank::Sound>> sounds;
    std::vector<const bank::Sound*> parts;
    int64_t frames = 0;
    for (const std::u16string& name : heard) {
      if (stopped_) {
        *error = "the server is stopping";
        return SoundResult::kFailed;
      }
      std::shared_ptr<const bank::Sound> sound = SoundOf(name, error);
      if (sound == nullptr) return SoundResult::kFailed;
      // Judged as it grows: espeak-ng's sounds have no length before they
      // are made.
      frames += sound->frames();
      if (static_cast<double>(frames) / sound->format.rate > max_seconds) {
        *error = "the sound would last over " +
                 std::to_string(static_cast<long>(max_seconds)) + " s";
        return SoundResult::kTooLong;
      }
      parts.push_back(sound.get());
      sounds.push_back(std::move(sound));
    }
    bank::Playback playback = bank::Assemble(
        heard, parts,
        bank::FramesOf(bank::kDefaultGapMs, sounds.empty()
                                                ? bank::BankFormat().rate
                                                : sounds.front()->format.rate));
    return ToAudio(playback, audio, error) ? SoundResult::kMade
                                           : SoundResult::kFailed;
  }

  void Stop() override { stopped_ = true; }

 private:
  // The sound of one fragment, made once. Two threads that ask for the same
  // new fragment at once may both make it; the first kept wins.
  std::shared_ptr<const bank::Sound> SoundOf(const std::u16string& name,
                                             std::string* error) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto found = sounds_.find(name);
      if (found != sounds_.end()) return found->second;
    }
    // espeak-ng's file goes into a folder of this process's own (made with
    // an unpredictable name, readable by this user alone), which no other
    // user can plant a link in.
    static std::atomic<int> counter{0};
    std::filesystem::path folder = tools::PrivateFolder(error);
    if (folder.empty()) return nullptr;
    std::filesystem::path path =
        folder / ("sound-" + std::to_string(counter++) + ".wav");
    std::string gloss = host::ToUtf8(Gloss(name));
    bool not_installed = false, silent = false;
    auto sound = std::make_shared<bank::Sound>();
    *error =
        bank::MakePlaceholder(name, path, sound.get(), &not_installed, &silent);
    if (silent) {
      // Nothing audible: a short silence keeps the fragment's place.
      sound->samples.assign(
          bank::FramesOf(100, sound->format.rate) * sound->format.channels, 0);
      error->clear();
    }
    if (!error->empty()) {
      *error = "espeak-ng cannot say \"" + gloss + "\": " + *error;
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return sounds_.emplace(name, std::move(sound)).first->second;
  }

  struct SampleBytes {
    std::size_t operator()(const std::shared_ptr<const bank::Sound>& sound) {
      return sound->samples.size() * sizeof(int16_t);
    }
  };

  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  LruCache<std::u16string, std::shared_ptr<const bank::Sound>, SampleBytes>
      sounds_{kMaxCachedSoundBytes};
};

}  // namespace

std::unique_ptr<SoundSource> EspeakSource() {
  return std::make_unique<Espeak>();
}

}  // namespace dutch::speak::serve
