#include "tools/speak/bank/make.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "host/utf8.h"
#include "tools/speak/app.h"
#include "tools/speak/bank/espeak.h"
#include "tools/speak/bank/manifest.h"
#include "tools/speak/bank/names.h"
#include "tools/speak/reading/glossary.h"

namespace dutch::speak::bank {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPeak = 29205;  // -1 dBFS: no placeholder's sample is louder
// -18 dBFS: every placeholder's RMS level where its peak allows, so that
// the placeholders pass the loudness check as a studio's takes must (a
// common peak left vowels such as "u" 6 dB louder than the median).
constexpr double kRms = 4125;
constexpr double kKeepMs =
    10;                        // kept before the first and after the last sound
constexpr double kFadeMs = 5;  // faded in and out, so no fragment clicks

struct Job {
  std::u16string name;
  SoundFile file;
  std::string error;
  bool done = false;
};

// Removes the temporary files of an interrupted run: ".NAME.wav.XXXXXX".
void RemoveLeftovers(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string file = entry.path().filename().string();
    std::size_t dot = file.rfind(".wav.");
    if (file.front() == '.' && dot != std::string::npos &&
        file.size() == dot + 11) {
      std::filesystem::remove(entry.path(), error);
    }
  }
}

// The progress line on a terminal: count, rate and time left.
class Progress {
 public:
  explicit Progress(int total)
      : total_(total), shown_(isatty(2) != 0), start_(Clock::now()) {}
  void Step() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    if (!shown_) return;
    auto now = Clock::now();
    if (done_ < total_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    double seconds = std::chrono::duration<double>(now - start_).count();
    double rate = seconds > 0 ? done_ / seconds : 0;
    double left = rate > 0 ? (total_ - done_) / rate : 0;
    std::fprintf(stderr,
                 "\rspeak: made %d of %d sounds, %.1f/s, %.0f s left   ", done_,
                 total_, rate, left);
    if (done_ == total_) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

 private:
  std::mutex mutex_;
  int total_;
  int done_ = 0;
  bool shown_;
  Clock::time_point start_;
  Clock::time_point last_;
};

}  // namespace

bool Finish(Sound* sound) {
  int channels = sound->format.channels;
  int64_t frames = sound->frames();
  std::vector<int> loudness(frames, 0);
  int peak = 0;
  for (int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      loudness[i] = std::max(loudness[i],
                             std::abs(int{sound->samples[i * channels + c]}));
    }
    peak = std::max(peak, loudness[i]);
  }
  if (peak < kSilentPeak) return false;
  int threshold = std::max(peak / 50, 16);
  int64_t first = 0, last = frames - 1;
  while (loudness[first] < threshold) ++first;
  while (loudness[last] < threshold) --last;
  int64_t keep = FramesOf(kKeepMs, sound->format.rate);
  int64_t begin = std::max<int64_t>(0, first - keep);
  int64_t end = std::min<int64_t>(frames, last + 1 + keep);
  std::vector<int16_t> kept(sound->samples.begin() + begin * channels,
                            sound->samples.begin() + end * channels);
  int64_t length = end - begin;
  int64_t fade = std::min(FramesOf(kFadeMs, sound->format.rate), length / 2);
  double energy = 0;
  for (int16_t sample : kept) energy += static_cast<double>(sample) * sample;
  double rms = std::sqrt(energy / static_cast<double>(kept.size()));
  double gain = std::min(static_cast<double>(kPeak) / peak, kRms / rms);
  for (int64_t i = 0; i < length; ++i) {
    double g = gain;
    if (i < fade) g *= static_cast<double>(i) / fade;
    if (length - 1 - i < fade) g *= static_cast<double>(length - 1 - i) / fade;
    for (int c = 0; c < channels; ++c) {
      double value = std::round(kept[i * channels + c] * g);
      kept[i * channels + c] =
          static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
    }
  }
  sound->samples = std::move(kept);
  return true;
}

std::string MakePlaceholder(std::u16string_view name,
                            const std::filesystem::path& spoken, Sound* sound,
                            bool* not_installed, bool* silent) {
  *silent = false;
  *not_installed = false;
  if (IsPause(name)) {
    sound->format = BankFormat();
    sound->samples.assign(
        static_cast<std::size_t>(FramesOf(kPauseTakeMs, sound->format.rate)),
        0);
    return "";
  }
  std::string gloss = host::ToUtf8(Gloss(name));
  std::string error = Synthesize(gloss, spoken, not_installed);
  WavInfo info;
  if (error.empty() && !ReadWav(spoken, sound, &info, &error)) {
    error = "espeak-ng's sound: " + error;
  }
  std::error_code ignored;
  std::filesystem::remove(spoken, ignored);
  if (error.empty() && !(sound->format.rate == BankFormat().rate &&
                         sound->format.channels == 1)) {
    error = "espeak-ng spoke " + sound->format.Layout() + ", the bank is " +
            BankFormat().Layout();
  }
  if (error.empty() && !Finish(sound)) {
    *silent = true;
    error = "espeak-ng gave only silence for \"" + gloss + "\"";
  }
  return error;
}

int RunMake(const std::string& folder, const MakeOptions& options) {
  auto started = Clock::now();
  std::filesystem::path bank = PathFromArgument(folder);
  std::vector<std::u16string> all = Inventory(options.triads);
  std::vector<std::u16string> names;
  if (options.only.empty()) {
    names = all;
  } else {
    std::regex pattern;
    try {
      pattern = std::regex(options.only);
    } catch (const std::regex_error& error) {
      return Complain(kUsageError,
                      "--only: not a regular expression: " + options.only);
    }
    for (const std::u16string& name : all) {
      if (std::regex_search(host::ToUtf8(name), pattern)) names.push_back(name);
    }
    if (names.empty()) {
      return Complain(kUsageError,
                      "no fragment name matches --only " + options.only);
    }
  }
  std::error_code error;
  std::filesystem::create_directories(bank, error);
  if (!std::filesystem::is_directory(bank, error)) {
    return Complain(kFailure, "cannot make the folder " + folder);
  }

  std::vector<Job> jobs;
  std::vector<std::u16string> no_file;
  std::set<std::u16string> folders;
  for (const std::u16string& name : names) {
    // A name with a delivery file is made there, so that the bank can be
    // copied to a file system that ignores case.
    const SoundFile* delivery = DeliveryFileOf(name);
    SoundFile file = delivery != nullptr ? *delivery : FileOf(name);
    if (!file.ok()) {
      no_file.push_back(name);
      continue;
    }
    folders.insert(file.folder);
    jobs.push_back({name, file, "", false});
  }
  for (const std::u16string& name : folders) {
    std::filesystem::path path = bank / std::filesystem::path(name);
    std::filesystem::create_directories(path, error);
    if (!std::filesystem::is_directory(path, error)) {
      return Complain(kFailure, "cannot make the folder " + path.string());
    }
    RemoveLeftovers(path);
  }

  int up_to_date = 0, recordings = 0;
  std::vector<Job*> to_make;
  for (Job& job : jobs) {
    WavInfo info;
    std::string why;
    std::filesystem::path path = job.file.In(bank);
    if (std::filesystem::exists(path, error)) {
      bool ours = ReadWavInfo(path, &info, &why) && IsPlaceholder(info);
      if (!ours) {
        ++recordings;  // a studio's file, readable or not: never replaced
        continue;
      }
      if (!options.force && info.comment == host::ToUtf8(Gloss(job.name))) {
        ++up_to_date;
        continue;
      }
    }
    to_make.push_back(&job);
  }

  std::string temp_pattern =
      (std::filesystem::temp_directory_path() / "speak_bank_XXXXXX").string();
  if (!to_make.empty() && mkdtemp(temp_pattern.data()) == nullptr) {
    return Complain(kFailure, "cannot make a temporary folder");
  }
  std::filesystem::path temp(temp_pattern);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> no_espeak{false};
  Progress progress(static_cast<int>(to_make.size()));
  auto work = [&] {
    for (std::size_t i = next++; i < to_make.size() && !no_espeak; i = next++) {
      Job& job = *to_make[i];
      std::string gloss = host::ToUtf8(Gloss(job.name));
      std::filesystem::path spoken = temp / (std::to_string(i) + ".wav");
      bool not_installed = false, silent = false;
      Sound sound;
      job.error =
          MakePlaceholder(job.name, spoken, &sound, &not_installed, &silent);
      if (not_installed) no_espeak = true;
      if (job.error.empty()) {
        WriteWav(job.file.In(bank), sound, PlaceholderSoftware(), gloss,
                 &job.error);
      }
      job.done = job.error.empty();
      progress.Step();
    }
  };
  int threads = options.jobs > 0
                    ? options.jobs
                    : std::max(1u, std::thread::hardware_concurrency());
  threads = std::min<int>(threads, std::max<std::size_t>(1, to_make.size()));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& thread : pool) thread.join();
  if (!to_make.empty()) std::filesystem::remove_all(temp, error);
  if (no_espeak) {
    std::string ignored;  // the message below says what matters
    UpdateManifest(bank, all, &ignored);
    return Complain(kFailure,
                    "espeak-ng is not installed (apt-get install espeak-ng); "
                    "no sounds made");
  }

  int made = 0, failed = 0;
  for (const Job& job : jobs) {
    if (job.done) ++made;
    if (!job.error.empty()) {
      ++failed;
      Complain(kFailure, host::ToUtf8(job.name) + ": " + job.error);
    }
  }
  std::string manifest_error;
  bool manifest = UpdateManifest(bank, all, &manifest_error);
  double seconds =
      std::chrono::duration<double>(Clock::now() - started).count();
  char timing[64];
  std::snprintf(timing, sizeof(timing), "%.1f s", seconds);
  if (!to_make.empty()) {
    std::snprintf(timing, sizeof(timing), "%.1f s, %d at a time", seconds,
                  threads);
  }
  std::string summary = folder + ": " + std::to_string(made) + " made, " +
                        std::to_string(up_to_date) + " up to date, " +
                        std::to_string(recordings) + " recordings kept";
  if (failed > 0) summary += ", " + std::to_string(failed) + " failed";
  summary += " (" + std::string(timing) + ")";
  int status = failed > 0 || !manifest ? kFailure : kSuccess;
  Complain(status, summary);
  if (!no_file.empty()) {
    std::string list;
    for (const std::u16string& name : no_file) {
      list += (list.empty() ? "" : " ") + host::ToUtf8(name);
    }
    Complain(status, std::to_string(no_file.size()) +
                         " names cannot be files and have no sound: " + list);
  }
  if (!manifest) Complain(status, manifest_error);
  return status;
}

}  // namespace dutch::speak::bank
