#include "tools/speak/serve/audio.h"

#include <sndfile.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <system_error>

#include "host/utf8.h"
#include "tools/common/write_whole.h"
#include "tools/speak/bank/espeak.h"
#include "tools/speak/bank/make.h"
#include "tools/speak/bank/playback.h"
#include "tools/speak/bank/sound.h"
#include "tools/speak/reading/glossary.h"

namespace dutch::speak::serve {
namespace {

// libsndfile's virtual I/O over a string: how a WAV file is made in memory.
struct MemoryFile {
  std::string bytes;
  sf_count_t at = 0;
};

sf_count_t MemoryLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR   ? file->at
                    : whence == SEEK_END ? MemoryLength(user)
                                         : 0;
  file->at = base + offset;
  return file->at;
}
sf_count_t MemoryRead(void* out, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  sf_count_t left = MemoryLength(user) - file->at;
  if (count > left) count = left > 0 ? left : 0;
  std::memcpy(out, file->bytes.data() + file->at, count);
  file->at += count;
  return count;
}
sf_count_t MemoryWrite(const void* in, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  std::size_t end = static_cast<std::size_t>(file->at + count);
  if (file->bytes.size() < end) file->bytes.resize(end);
  std::memcpy(file->bytes.data() + file->at, in, count);
  file->at += count;
  return count;
}
sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->at; }

// `sound` as a 16-bit PCM WAV file; empty if libsndfile refuses it.
std::string WavBytes(const bank::Sound& sound) {
  SF_VIRTUAL_IO io = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite,
                      MemoryTell};
  MemoryFile file;
  SF_INFO info = {};
  info.samplerate = sound.format.rate;
  info.channels = sound.format.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  if (out == nullptr) return {};
  sf_count_t written =
      sf_writef_short(out, sound.samples.data(), sound.frames());
  sf_close(out);
  return written == sound.frames() ? file.bytes : std::string();
}

// The sound, its length and the fragments' times of a playback.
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

class Espeak final : public SoundSource {
 public:
  std::string Kind() const override { return "espeak-ng"; }

  bool Play(const std::vector<std::u16string>& heard, Audio* audio,
            std::string* error) override {
    std::vector<std::shared_ptr<const bank::Sound>> sounds;
    for (const std::u16string& name : heard) {
      std::shared_ptr<const bank::Sound> sound = SoundOf(name, error);
      if (sound == nullptr) return false;
      sounds.push_back(std::move(sound));
    }
    bank::Playback playback;
    playback.sound.format =
        sounds.empty() ? bank::BankFormat() : sounds.front()->format;
    playback.gap =
        bank::FramesOf(bank::kDefaultGapMs, playback.sound.format.rate);
    std::vector<int16_t>& all = playback.sound.samples;
    int channels = playback.sound.format.channels;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
      if (i > 0) all.resize(all.size() + playback.gap * channels, 0);
      playback.segments.push_back(
          {heard[i], playback.sound.frames(), sounds[i]->frames()});
      all.insert(all.end(), sounds[i]->samples.begin(),
                 sounds[i]->samples.end());
    }
    return ToAudio(playback, audio, error);
  }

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
    std::error_code ignored;
    std::filesystem::path folder = tools::PrivateFolder(error);
    if (folder.empty()) return nullptr;
    std::filesystem::path path =
        folder / ("sound-" + std::to_string(counter++) + ".wav");
    std::string gloss = host::ToUtf8(Gloss(name));
    bool not_installed = false;
    *error = bank::Synthesize(gloss, path, &not_installed);
    auto sound = std::make_shared<bank::Sound>();
    bank::WavInfo info;
    bool made =
        error->empty() && bank::ReadWav(path, sound.get(), &info, error);
    std::filesystem::remove(path, ignored);
    if (!made) {
      *error = "espeak-ng cannot say \"" + gloss + "\": " + *error;
      return nullptr;
    }
    if (!bank::Finish(sound.get())) {
      // Nothing audible: a short silence keeps the fragment's place.
      sound->samples.assign(
          bank::FramesOf(100, sound->format.rate) * sound->format.channels, 0);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return sounds_.emplace(name, std::move(sound)).first->second;
  }

  std::mutex mutex_;
  std::map<std::u16string, std::shared_ptr<const bank::Sound>> sounds_;
};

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

}  // namespace

std::unique_ptr<SoundSource> EspeakSource() {
  return std::make_unique<Espeak>();
}

std::unique_ptr<SoundSource> BankSource(const std::filesystem::path& folder) {
  return std::make_unique<Bank>(folder);
}

}  // namespace dutch::speak::serve
