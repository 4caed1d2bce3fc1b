#include "tools/speak/serve/audio.h"

#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/utf8.h"
#include "tools/speak/reading/glossary.h"

extern char** environ;

namespace dutch::speak::serve {
namespace {

struct Samples {
  int rate = 0;
  std::vector<int16_t> mono;
};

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

// `mono` as a 16-bit PCM WAV file.
std::string WavBytes(const std::vector<int16_t>& mono, int rate) {
  SF_VIRTUAL_IO io = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite,
                      MemoryTell};
  MemoryFile file;
  SF_INFO info = {};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  if (out == nullptr) return {};
  sf_writef_short(out, mono.data(), static_cast<sf_count_t>(mono.size()));
  sf_close(out);
  return file.bytes;
}

// Reads a WAV file as 16-bit mono (channels mixed down).
bool ReadMono(const std::string& path, Samples* samples, std::string* error) {
  SF_INFO info = {};
  SNDFILE* in = sf_open(path.c_str(), SFM_READ, &info);
  if (in == nullptr) {
    *error = std::string("cannot read the sound: ") + sf_strerror(nullptr);
    return false;
  }
  std::vector<int16_t> frames(static_cast<std::size_t>(info.frames) *
                              info.channels);
  sf_count_t got = sf_readf_short(in, frames.data(), info.frames);
  sf_close(in);
  samples->rate = info.samplerate;
  samples->mono.resize(static_cast<std::size_t>(got));
  for (sf_count_t i = 0; i < got; ++i) {
    int sum = 0;
    for (int c = 0; c < info.channels; ++c)
      sum += frames[i * info.channels + c];
    samples->mono[i] = static_cast<int16_t>(sum / info.channels);
  }
  return true;
}

// Cuts the silence before and after the voice, keeping 10 ms on each side:
// espeak-ng pads every utterance, and the gaps between fragments are the
// player's to set.
void Trim(Samples* samples) {
  constexpr int kQuiet = 300;
  std::vector<int16_t>& s = samples->mono;
  std::size_t first = 0;
  while (first < s.size() && std::abs(s[first]) < kQuiet) ++first;
  std::size_t last = s.size();
  while (last > first && std::abs(s[last - 1]) < kQuiet) --last;
  if (first == last) return;  // silent throughout: kept as it is
  std::size_t keep = static_cast<std::size_t>(samples->rate / 100);
  first = first > keep ? first - keep : 0;
  last = std::min(s.size(), last + keep);
  s = std::vector<int16_t>(s.begin() + first, s.begin() + last);
}

// espeak-ng's Dutch voice saying `text` into a temporary file, read back.
bool Synthesize(const std::string& text, Samples* samples, std::string* error) {
  static std::atomic<int> counter{0};
  std::error_code ignored;
  std::string path = (std::filesystem::temp_directory_path(ignored) /
                      ("speak-serve-" + std::to_string(getpid()) + "-" +
                       std::to_string(counter++) + ".wav"))
                         .string();
  // A text that starts with "-" would be taken for an option.
  std::vector<std::string> args = {"espeak-ng", "-v", "nl",
                                   "-w",        path, " " + text};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child;
  int spawned =
      posix_spawnp(&child, "espeak-ng", nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) {
    *error = spawned == ENOENT
                 ? "espeak-ng is not installed (apt-get install espeak-ng)"
                 : "cannot run espeak-ng";
    return false;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
            ReadMono(path, samples, error);
  if (!ok && error->empty()) {
    *error = WIFEXITED(status) && WEXITSTATUS(status) == 127
                 ? "espeak-ng is not installed (apt-get install espeak-ng)"
                 : "espeak-ng failed";
  }
  std::filesystem::remove(path, ignored);
  if (ok) Trim(samples);
  return ok;
}

class Espeak final : public SoundSource {
 public:
  std::string Kind() const override { return "espeak-ng"; }

  bool Play(const std::vector<std::u16string>& heard, Audio* audio,
            std::string* error) override {
    std::vector<std::shared_ptr<const Samples>> sounds;
    for (const std::u16string& name : heard) {
      std::shared_ptr<const Samples> sound = SoundOf(name, error);
      if (sound == nullptr) return false;
      sounds.push_back(std::move(sound));
    }
    int rate = sounds.empty() ? 22050 : sounds.front()->rate;
    std::size_t gap = static_cast<std::size_t>(rate * kGapSeconds);
    std::vector<int16_t> all;
    audio->fragments.clear();
    for (std::size_t i = 0; i < sounds.size(); ++i) {
      if (i > 0) all.resize(all.size() + gap, 0);
      audio->fragments.push_back(
          {static_cast<double>(all.size()) / rate,
           static_cast<double>(sounds[i]->mono.size()) / rate});
      all.insert(all.end(), sounds[i]->mono.begin(), sounds[i]->mono.end());
    }
    audio->seconds = static_cast<double>(all.size()) / rate;
    audio->wav = WavBytes(all, rate);
    if (audio->wav.empty()) {
      *error = "cannot make the WAV file";
      return false;
    }
    return true;
  }

 private:
  // The sound of one fragment, made once. Two threads that ask for the same
  // new fragment at once may both make it; the first kept wins.
  std::shared_ptr<const Samples> SoundOf(const std::u16string& name,
                                         std::string* error) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto found = sounds_.find(name);
      if (found != sounds_.end()) return found->second;
    }
    auto sound = std::make_shared<Samples>();
    if (!Synthesize(host::ToUtf8(Gloss(name)), sound.get(), error)) {
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return sounds_.emplace(name, std::move(sound)).first->second;
  }

  std::mutex mutex_;
  std::map<std::u16string, std::shared_ptr<const Samples>> sounds_;
};

}  // namespace

std::unique_ptr<SoundSource> EspeakSource() {
  return std::make_unique<Espeak>();
}

}  // namespace dutch::speak::serve
