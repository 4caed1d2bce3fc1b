#include "tools/speak/bank/check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>

#include "host/utf8.h"
#include "tools/common/write_whole.h"
#include "tools/speak/app.h"
#include "tools/speak/bank/listen.h"
#include "tools/speak/bank/manifest.h"
#include "tools/speak/bank/names.h"
#include "tools/speak/reading/glossary.h"

namespace dutch::speak::bank {
namespace {

constexpr double kFullScale = 32768;

double Db(double level) {
  return level > 0 ? 20 * std::log10(level / kFullScale) : -200;
}

std::string Fixed(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t half = values.size() / 2;
  return values.size() % 2 != 0 ? values[half]
                                : (values[half - 1] + values[half]) / 2;
}

// The syllables of a Dutch gloss, as its groups of vowels ("vierkantswortel"
// has 3); at least 1. The length a word takes grows with them.
int Syllables(const std::u16string& gloss) {
  constexpr std::u16string_view kVowels = u"aeiouyAEIOUYàáâäèéêëìíîïòóôöùúûü";
  int count = 0;
  bool in_vowel = false;
  for (char16_t ch : gloss) {
    bool vowel = kVowels.find(ch) != std::u16string_view::npos;
    if (vowel && !in_vowel) ++count;
    in_vowel = vowel;
  }
  return std::max(count, 1);
}

std::string Ms(double ms) { return Fixed("%.0f ms", ms); }

}  // namespace

std::string DeliveryProblem(const Format& format) {
  if (format.tag != kTagPcm || format.bits != 16 || format.extensible) {
    return format.Encoding() + ": the host needs 16-bit PCM";
  }
  if (format.channels != 1 && format.channels != 2) {
    return std::to_string(format.channels) +
           " channels: the host needs mono or stereo";
  }
  for (int rate : kDeliveryRates) {
    if (format.rate == rate) return "";
  }
  return std::to_string(format.rate) +
         " Hz: not a rate every player takes (8000, 11025, 16000, 22050, "
         "32000, 44100 or 48000 Hz)";
}

std::string FormatFault(const Format& format) {
  std::string problem = DeliveryProblem(format);
  if (problem.empty()) return "";
  return format.Describe() + ": " + problem.substr(problem.find(": ") + 2);
}

FileVerdict JudgeFile(ReadResult result, const WavInfo& info,
                      const std::string& why) {
  switch (result) {
    case ReadResult::kMissing:
      return {"missing", why};
    case ReadResult::kEmpty:
      return {"empty", why};
    case ReadResult::kUnreadable:
      return {"unreadable", why};
    case ReadResult::kRead:
      break;
  }
  if (std::string fault = FormatFault(info.format); !fault.empty()) {
    return {"format", fault};
  }
  if (info.frames == 0) return {"empty", "no samples"};
  return {};
}

Measures Measure(const Sound& sound) {
  Measures m;
  int channels = std::max(sound.format.channels, 1);
  int64_t frames = sound.frames();
  if (frames == 0) return m;
  std::vector<int> runs(channels, 0);
  double sum = 0;
  for (std::size_t i = 0; i < sound.samples.size(); ++i) {
    int sample = sound.samples[i];
    m.peak = std::max(m.peak, std::abs(sample));
    sum += sample;
    int& run = runs[i % channels];
    run = sample == 32767 || sample == -32768 ? run + 1 : 0;
    m.full_scale_run = std::max(m.full_scale_run, run);
  }
  m.mean = sum / static_cast<double>(sound.samples.size()) / kFullScale;

  // The level of each window of kWindowMs; the sound lies between the
  // first and the last window that reaches kQuietDb.
  int64_t window = std::max<int64_t>(1, FramesOf(kWindowMs, sound.format.rate));
  double quiet = kFullScale * std::pow(10.0, kQuietDb / 20);
  int64_t first = -1, last = -1;
  for (int64_t start = 0; start < frames; start += window) {
    int64_t end = std::min(frames, start + window);
    double energy = 0;
    for (int64_t i = start * channels; i < end * channels; ++i) {
      energy += static_cast<double>(sound.samples[i]) * sound.samples[i];
    }
    double rms =
        std::sqrt(energy / static_cast<double>((end - start) * channels));
    if (rms >= quiet) {
      if (first < 0) first = start;
      last = end;
    }
  }
  double ms_per_frame = sound.format.rate > 0 ? 1000.0 / sound.format.rate : 0;
  m.audible = first >= 0;
  if (!m.audible) {
    first = 0;
    last = frames;
  } else {
    // To the frame: the first and last sample of the loud windows that
    // reach the quiet level themselves.
    auto loud = [&](int64_t frame) {
      for (int c = 0; c < channels; ++c) {
        if (std::abs(sound.samples[frame * channels + c]) >= quiet) return true;
      }
      return false;
    };
    int64_t window_end = std::min(frames, first + window);
    while (first < window_end - 1 && !loud(first)) ++first;
    int64_t window_start = std::max(first + 1, last - window);
    while (last > window_start && !loud(last - 1)) --last;
  }
  m.lead_ms = m.audible ? first * ms_per_frame : 0;
  m.trail_ms = m.audible ? (frames - last) * ms_per_frame : 0;
  double energy = 0;
  for (int64_t i = first * channels; i < last * channels; ++i) {
    energy += static_cast<double>(sound.samples[i]) * sound.samples[i];
  }
  m.rms_db =
      Db(std::sqrt(energy / static_cast<double>((last - first) * channels)));
  return m;
}

int CheckReport::Count(const std::string& kind) const {
  return static_cast<int>(std::count_if(
      findings.begin(), findings.end(),
      [&](const Finding& finding) { return finding.kind == kind; }));
}

CheckReport CheckBank(const std::filesystem::path& bank,
                      const std::vector<std::u16string>& names) {
  CheckReport report;

  // The files in the bank's folders, by their names in capitals: where a
  // misspelt or miscased file is found.
  std::set<std::filesystem::path> known;
  std::map<std::u16string, std::vector<std::u16string>> listed;  // folder/FILE
  std::set<std::u16string> folders;
  std::map<std::u16string, std::filesystem::path> known_by_case;
  for (const std::u16string& name : names) {
    const SoundFile* delivery = DeliveryFileOf(name);
    for (const SoundFile& file :
         {FileOf(name), delivery ? *delivery : SoundFile{{}, {}, "none"}}) {
      if (!file.ok()) continue;
      folders.insert(file.folder);
      known.insert(file.In(bank).lexically_normal());
      known_by_case.emplace(UpperCase(file.folder + u"/" + file.file),
                            file.In(bank));
    }
  }
  for (const std::u16string& folder : folders) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             bank / std::filesystem::path(folder), error)) {
      std::u16string file = entry.path().filename().u16string();
      listed[UpperCase(folder + u"/" + file)].push_back(file);
    }
  }
  std::set<std::filesystem::path> claimed;  // miscased files of a name

  struct Read {
    std::u16string name;
    std::string file;
    WavInfo info;
    Measures measures;
    std::vector<ListenerFault> heard;
    bool measured = false;
  };
  std::vector<Read> reads;
  for (const std::u16string& name : names) {
    SoundFile file = TakeIn(bank, name);
    if (!file.ok()) {
      report.no_file.push_back(name);
      continue;
    }
    ++report.names;
    std::filesystem::path path = file.In(bank);
    Read read{name, file.Relative(), {}, {}, {}, false};
    Sound sound;
    std::string why;
    ReadResult result = ReadSoundFile(path, &sound, &read.info, &why);
    if (result == ReadResult::kMissing) {
      // A file of another letter case that no other name owns.
      std::string other;
      auto at = listed.find(UpperCase(file.folder + u"/" + file.file));
      if (at != listed.end()) {
        for (const std::u16string& candidate : at->second) {
          std::filesystem::path candidate_path =
              bank / std::filesystem::path(file.folder) /
              std::filesystem::path(candidate);
          if (known.count(candidate_path.lexically_normal()) == 0) {
            other = host::ToUtf8(file.folder + u"/" + candidate);
            claimed.insert(candidate_path.lexically_normal());
            break;
          }
        }
      }
      if (!other.empty()) {
        report.findings.push_back(
            {name, read.file, "case",
             "saved as " + other + "; the host looks for " + read.file});
      } else {
        report.findings.push_back({name, read.file, "missing", ""});
      }
      continue;
    }
    if (result == ReadResult::kEmpty) {
      report.findings.push_back({name, read.file, "empty", why});
      continue;
    }
    if (result == ReadResult::kUnreadable) {
      report.findings.push_back({name, read.file, "unreadable", why});
      continue;
    }
    if (IsPlaceholder(read.info)) ++report.placeholders;
    if (read.info.format.Decodable()) {
      read.measures = Measure(sound);
      read.measured = true;
      if (read.measures.peak >= kSilentPeak && !IsPause(name)) {
        read.heard = Listen(sound);
      }
    }
    reads.push_back(std::move(read));
  }

  // The bank's format: the delivery format most files have; a bank made
  // here when there is a tie or none.
  std::map<std::tuple<int, int, int, int, bool>, int> counts;
  auto key = [](const Format& f) {
    return std::tuple(f.rate, f.channels, f.bits, f.tag, f.extensible);
  };
  for (const Read& read : reads) {
    if (DeliveryProblem(read.info.format).empty())
      ++counts[key(read.info.format)];
  }
  report.format = BankFormat();
  int most = counts[key(report.format)];
  for (const Read& read : reads) {
    int count = counts[key(read.info.format)];
    if (count > most) {
      most = count;
      report.format = read.info.format;
    }
  }

  // The medians the checks compare with: the bank's level, and each
  // folder's length and syllables.
  std::vector<double> levels;
  std::map<std::u16string, std::vector<double>> seconds, syllables;
  for (const Read& read : reads) {
    if (!read.measured || read.measures.peak < kSilentPeak ||
        IsPause(read.name)) {
      continue;
    }
    levels.push_back(read.measures.rms_db);
    std::u16string folder = FileOf(read.name).folder;
    seconds[folder].push_back(static_cast<double>(read.info.frames) /
                              read.info.format.rate);
    syllables[folder].push_back(Syllables(Gloss(read.name)));
  }
  report.median_db = Median(levels);

  for (const Read& read : reads) {
    std::size_t before = report.findings.size();
    auto add = [&](const char* kind, const std::string& detail) {
      report.findings.push_back({read.name, read.file, kind, detail});
    };
    const Format& format = read.info.format;
    if (std::string fault = FormatFault(format); !fault.empty()) {
      add("format", fault);
    } else if (!(format == report.format)) {
      add("format",
          format.Describe() + ", not the bank's " + report.format.Describe());
    }
    const Measures& m = read.measures;
    double take_seconds = static_cast<double>(read.info.frames) / format.rate;
    if (read.info.frames == 0) {
      add("empty", "no samples");
    } else if (IsPause(read.name)) {
      // A pause is the room's quiet: nothing heard, and about as long as
      // a pause between two items of a list.
      if (read.measured && m.peak > kPauseLoudest) {
        add("pause", "a pause holds sound: its loudest sample is at " +
                         Fixed("%.1f", Db(m.peak)) + " dBFS, above -40 dBFS");
      }
      if (take_seconds < kPauseSeconds[0] || take_seconds > kPauseSeconds[1]) {
        add("long", Fixed("%.2f s", take_seconds) +
                        ", where a pause lasts 0.10 to 0.40 s");
      }
    } else if (read.measured && m.peak < kSilentPeak) {
      add("silent", "loudest sample below -60 dBFS");
    } else if (read.measured) {
      if (m.full_scale_run >= kClippedRun) {
        add("clipped", std::to_string(m.full_scale_run) +
                           " samples in a row at full scale");
      }
      if (std::abs(m.mean) > kDcFraction) {
        add("dc", "mean " + Fixed("%.1f", 100 * m.mean) +
                      " % of full scale (DC offset)");
      }
      if (m.lead_ms > kPaddedMs || m.trail_ms > kPaddedMs) {
        add("padded", Ms(m.lead_ms) + " below -50 dBFS before the sound, " +
                          Ms(m.trail_ms) + " after it");
      }
      double off = m.rms_db - report.median_db;
      if (std::abs(off) > kLoudnessDb) {
        add("loudness", "RMS " + Fixed("%.1f", m.rms_db) + " dBFS, " +
                            Fixed("%.1f", std::abs(off)) + " dB " +
                            (off > 0 ? "above" : "below") +
                            " the bank's median of " +
                            Fixed("%.1f", report.median_db) + " dBFS");
      }
      for (const ListenerFault& fault : read.heard) {
        add(fault.kind.c_str(), fault.detail);
      }
      double length = static_cast<double>(read.info.frames) / format.rate;
      std::u16string folder = FileOf(read.name).folder;
      double median = Median(seconds[folder]);
      double scale = std::max(
          1.0, Syllables(Gloss(read.name)) / Median(syllables[folder]));
      if (length > kLongSeconds) {
        add("long", Fixed("%.2f s", length) + ", over 5 s");
      } else if (length > kLongFactor * median * scale) {
        add("long", Fixed("%.2f s", length) +
                        ", over 3 times this folder's "
                        "median of " +
                        Fixed("%.2f s", median) +
                        (scale > 1 ? " (scaled by " + Fixed("%.1f", scale) +
                                         " for its syllables)"
                                   : std::string()));
      }
    }
    if (report.findings.size() == before) ++report.good;
  }

  // Sounds in the bank's folders that no name plays (a misspelt file).
  for (const std::u16string& folder : folders) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             bank / std::filesystem::path(folder), error)) {
      std::filesystem::path path = entry.path().lexically_normal();
      if (tools::IsLeftoverName(path.filename().string())) {
        report.leftovers.push_back(
            host::ToUtf8(path.lexically_relative(bank).generic_u16string()));
        continue;
      }
      if (path.extension() != ".wav" || known.count(path) ||
          claimed.count(path)) {
        continue;
      }
      // A name's own file listed in another letter case, where the file
      // system ignores case (Windows): the name plays it.
      auto same = known_by_case.find(
          UpperCase(folder + u"/" + path.filename().u16string()));
      if (same != known_by_case.end() &&
          std::filesystem::equivalent(path, same->second, error)) {
        continue;
      }
      if (path.filename().u16string().front() == u'.') continue;
      report.unknown.push_back(
          host::ToUtf8(path.lexically_relative(bank).generic_u16string()));
    }
  }
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(bank, error)) {
    if (tools::IsLeftoverName(entry.path().filename().string())) {
      report.leftovers.push_back(entry.path().filename().string());
    }
  }
  std::sort(report.unknown.begin(), report.unknown.end());
  std::sort(report.leftovers.begin(), report.leftovers.end());
  return report;
}

int RunCheck(const std::string& folder, int triads, bool update) {
  std::filesystem::path bank = PathFromArgument(folder);
  std::error_code error;
  if (!std::filesystem::is_directory(bank, error)) {
    return Complain(kUsageError, folder + " is not a folder");
  }
  std::vector<std::u16string> names = Inventory(triads);
  CheckReport report;
  try {
    report = CheckBank(bank, names);
  } catch (const std::exception& failure) {
    return Complain(kUsageError,
                    "cannot check " + folder + ": " + failure.what());
  }
  std::string out;
  for (const Finding& finding : report.findings) {
    out += host::ToUtf8(finding.name) + "\t" + finding.kind + "\t" +
           finding.file +
           (finding.detail.empty() ? "" : "\t" + finding.detail) + "\n";
  }
  Print(out);
  int status = FinishOutput(report.complete() ? kSuccess : kFailure);

  std::string summary = folder + ": ";
  int missing = report.Count("missing") + report.Count("case");
  if (report.complete()) {
    summary += "complete, " + std::to_string(report.names) + " sounds in " +
               report.format.Describe();
  } else {
    summary += std::to_string(missing) + " of " + std::to_string(report.names) +
               " fragment names have no recording";
    for (const char* kind : kFindingKinds) {
      if (std::string(kind) == "missing") continue;
      if (int count = report.Count(kind); count > 0) {
        summary += ", " + std::to_string(count) + " " + kind;
      }
    }
    summary += "; the bank's format is " + report.format.Describe();
  }
  summary += "; " + std::to_string(report.placeholders) + " placeholders, " +
             std::to_string(report.names - missing - report.placeholders) +
             " other files";
  Complain(status, summary);
  if (!report.no_file.empty()) {
    std::string list;
    for (const std::u16string& name : report.no_file) {
      list += (list.empty() ? "" : " ") + host::ToUtf8(name);
    }
    Complain(status, std::to_string(report.no_file.size()) +
                         " names have no file and are not checked: " + list);
  }
  // The names whose takes are saved under a delivery file, and how many of
  // them this bank holds under their own file instead.
  int delivered = 0, own = 0;
  for (const std::u16string& name : names) {
    if (const SoundFile* file = DeliveryFileOf(name); file != nullptr) {
      ++delivered;
      if (TakeIn(bank, name).file != file->file) ++own;
    }
  }
  if (delivered > 0) {
    Complain(status,
             std::to_string(delivered) +
                 " names cannot be files or differ from another only in "
                 "letter case: their takes are saved under delivery files "
                 "(bank script lists them), " +
                 std::to_string(own) + " of them here under their own name");
  }
  if (!report.unknown.empty()) {
    std::string list;
    for (const std::string& file : report.unknown) {
      list += (list.empty() ? "" : " ") + file;
    }
    Complain(status, std::to_string(report.unknown.size()) +
                         " files belong to no fragment name: " + list);
  }
  if (!report.leftovers.empty()) {
    std::string list;
    for (const std::string& file : report.leftovers) {
      list += (list.empty() ? "" : " ") + file;
    }
    Complain(status, std::to_string(report.leftovers.size()) +
                         " files were left by a write that did not finish "
                         "(the next write of their file removes them): " +
                         list);
  }
  if (update) {
    std::string why;
    if (!UpdateManifest(bank, names, &why)) {
      Complain(kFailure, why);
      status = kFailure;
    } else {
      Complain(status, "bank.tsv brought up to date");
    }
  }
  return status;
}

}  // namespace dutch::speak::bank
