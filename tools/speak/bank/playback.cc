#include "tools/speak/bank/playback.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>

#include "host/utf8.h"
#include "tools/speak/bank/check.h"
#include "tools/speak/bank/names.h"

namespace dutch::speak::bank {

namespace {

// The memory of the playbacks under way in this process: each takes its
// share before it reads a sound and gives it back when done.
class MemoryBudget {
 public:
  // Takes `bytes`, waiting up to `seconds` for them; false if they did not
  // come free.
  bool Take(int64_t bytes, double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return freed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
      return used_ + bytes <= kPlaybackMemoryBytes;
    }) && (used_ += bytes, true);
  }
  void Give(int64_t bytes) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      used_ -= bytes;
    }
    freed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  int64_t used_ = 0;
};

MemoryBudget& Budget() {
  static MemoryBudget budget;
  return budget;
}

struct Share {
  int64_t bytes = 0;
  ~Share() {
    if (bytes > 0) Budget().Give(bytes);
  }
};

std::string Whole(double seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.0f s", seconds);
  return text;
}

struct Take {
  SoundFile file;
  WavInfo info;
  Sound sound;
  std::string problem;
};

bool PlayOrThrow(const std::filesystem::path& bank,
                 const std::vector<std::u16string>& heard,
                 const PlayOptions& options, Playback* playback,
                 std::string* error, PlayRefusal* refusal,
                 std::vector<std::string>* warnings) {
  *refusal = PlayRefusal::kUnplayable;
  std::map<std::u16string, Take> takes;
  std::vector<std::u16string> order;  // distinct names, first heard first
  std::map<std::pair<int, int>, int> layouts;  // (rate, channels): how many

  // The headers first: what can be played, and how long it would be.
  for (const std::u16string& name : heard) {
    auto [at, fresh] = takes.try_emplace(name);
    if (!fresh) continue;
    order.push_back(name);
    Take& take = at->second;
    take.file = TakeIn(bank, name);
    if (!take.file.ok()) {
      take.problem = "has no file: " + take.file.problem;
      continue;
    }
    std::string why;
    ReadResult result =
        ReadSoundFile(take.file.In(bank), nullptr, &take.info, &why);
    FileVerdict verdict = JudgeFile(result, take.info, why);
    bool play_anyway = options.any_format && verdict.kind == "format" &&
                       take.info.format.Decodable() && take.info.frames > 0;
    if (!verdict.kind.empty() && !play_anyway) {
      take.problem = take.file.Relative() + ": " +
                     (verdict.kind == "empty" ? "empty: " : "") +
                     verdict.detail;
      continue;
    }
    if (play_anyway && warnings != nullptr) {
      warnings->push_back(host::ToUtf8(name) + " (" + take.file.Relative() +
                          ": " + verdict.detail + ") played as 16-bit");
    }
    ++layouts[{take.info.format.rate, take.info.format.channels}];
  }
  // The layout most fragments share (the first heard of equals) is the
  // bank's; the others are named.
  std::pair<int, int> common = {BankFormat().rate, BankFormat().channels};
  int most = 0;
  for (const std::u16string& name : order) {
    const Take& take = takes[name];
    if (!take.problem.empty()) continue;
    std::pair<int, int> key = {take.info.format.rate,
                               take.info.format.channels};
    if (layouts[key] > most) {
      most = layouts[key];
      common = key;
    }
  }
  std::string problems;
  int bad = 0;
  for (const std::u16string& name : order) {
    Take& take = takes[name];
    if (take.problem.empty() &&
        std::pair(take.info.format.rate, take.info.format.channels) != common) {
      Format bank_format{common.first, common.second, 0};
      take.problem = take.file.Relative() + ": " + take.info.format.Layout() +
                     ", not " + bank_format.Layout();
    }
    if (take.problem.empty()) continue;
    problems +=
        (bad == 0 ? "" : "; ") + host::ToUtf8(name) + " (" + take.problem + ")";
    ++bad;
  }
  if (bad > 0) {
    *error = std::to_string(bad) + " fragment" + (bad == 1 ? "" : "s") +
             " cannot be played from " + bank.string() + ": " + problems;
    return false;
  }

  int64_t gap = FramesOf(options.gap_ms, common.first);
  int64_t total = 0;
  int64_t largest = 0;  // the largest file, read whole for a moment
  for (std::size_t i = 0; i < heard.size(); ++i) {
    total += takes[heard[i]].info.frames + (i > 0 ? gap : 0);
    if (total * common.second > kMaxPlaybackSamples) break;
  }
  for (const auto& [name, take] : takes)
    largest = std::max(largest, take.info.bytes);
  double seconds = static_cast<double>(total) / common.first;
  *refusal = PlayRefusal::kTooLong;
  if (total * common.second > kMaxPlaybackSamples) {
    *error = "the playback from " + bank.string() + " would last over " +
             Whole(static_cast<double>(kMaxPlaybackSamples) / common.second /
                   common.first) +
             ", the bound of one playback";
    return false;
  }
  if (options.max_seconds > 0 && seconds > options.max_seconds) {
    char text[64];
    std::snprintf(text, sizeof(text), "the sound would last %.3f s",
                  std::ceil(seconds * 1000) / 1000);  // never shown as less
    *error = text;
    return false;
  }

  // Its share of memory: the takes' samples and the playback's (each at
  // most the playback's length), and a file's bytes and their decoding.
  Share share;
  share.bytes = 4 * total * common.second + 3 * largest;
  *refusal = PlayRefusal::kBusy;
  if (!Budget().Take(share.bytes, kPlaybackWaitSeconds)) {
    share.bytes = 0;
    *error = "too many sounds are being made at once; try again";
    return false;
  }

  *refusal = PlayRefusal::kUnplayable;
  std::vector<const Sound*> sounds;
  for (const std::u16string& name : order) {
    Take& take = takes[name];
    WavInfo info;
    std::string why;
    ReadResult result =
        ReadSoundFile(take.file.In(bank), &take.sound, &info, &why);
    if (result != ReadResult::kRead || !(info.format == take.info.format) ||
        info.frames != take.info.frames) {
      // Changed since its header was read.
      *error = "1 fragment cannot be played from " + bank.string() + ": " +
               host::ToUtf8(name) + " (" + take.file.Relative() + ": " +
               (result != ReadResult::kRead ? why : "changed while read") + ")";
      return false;
    }
  }
  for (const std::u16string& name : heard) sounds.push_back(&takes[name].sound);
  *playback = Assemble(heard, sounds, gap);
  *refusal = PlayRefusal::kNone;
  return true;
}

}  // namespace

Playback Assemble(const std::vector<std::u16string>& heard,
                  const std::vector<const Sound*>& sounds, int64_t gap) {
  Playback playback;
  playback.sound.format = BankFormat();
  if (!sounds.empty()) {
    playback.sound.format.rate = sounds.front()->format.rate;
    playback.sound.format.channels = sounds.front()->format.channels;
  }
  playback.gap = gap;
  int channels = playback.sound.format.channels;
  std::size_t total = 0;
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    total += sounds[i]->samples.size() + (i > 0 ? gap * channels : 0);
  }
  std::vector<int16_t>& out = playback.sound.samples;
  out.reserve(total);
  int64_t at = 0;
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    if (i > 0) {
      out.insert(out.end(), gap * channels, 0);
      at += gap;
    }
    out.insert(out.end(), sounds[i]->samples.begin(), sounds[i]->samples.end());
    playback.segments.push_back({heard[i], at, sounds[i]->frames()});
    at += sounds[i]->frames();
  }
  return playback;
}

bool Play(const std::filesystem::path& bank,
          const std::vector<std::u16string>& heard, const PlayOptions& options,
          Playback* playback, std::string* error, PlayRefusal* refusal,
          std::vector<std::string>* warnings) {
  PlayRefusal ignored;
  if (refusal == nullptr) refusal = &ignored;
  try {
    return PlayOrThrow(bank, heard, options, playback, error, refusal,
                       warnings);
  } catch (const std::exception& failure) {
    *refusal = PlayRefusal::kUnplayable;
    *error = "cannot play from " + bank.string() + ": " + failure.what();
    return false;
  }
}

bool WritePlayback(const Playback& playback, const std::filesystem::path& out,
                   std::string* error) {
  return WriteWav(out, playback.sound, "", "", error);
}

}  // namespace dutch::speak::bank
