#include "tools/speak/bank/playback.h"

#include <exception>
#include <map>

#include "host/utf8.h"
#include "tools/speak/bank/names.h"

namespace dutch::speak::bank {

namespace {

bool PlayOrThrow(const std::filesystem::path& bank,
                 const std::vector<std::u16string>& heard, double gap_ms,
                 Playback* playback, std::string* error) {
  struct Loaded {
    Sound sound;
    std::string file;
    std::string problem;
  };
  std::map<std::u16string, Loaded> sounds;
  std::vector<std::u16string> order;  // distinct names, first heard first
  std::map<std::pair<int, int>, int> rates;  // (rate, channels): how many
  for (const std::u16string& name : heard) {
    auto [at, fresh] = sounds.try_emplace(name);
    if (!fresh) continue;
    order.push_back(name);
    Loaded& loaded = at->second;
    SoundFile file = FileOf(name);
    if (!file.ok()) {
      loaded.problem = "has no file: " + file.problem;
      continue;
    }
    loaded.file = file.Relative();
    WavInfo info;
    std::string why;
    if (!ReadWav(file.In(bank), &loaded.sound, &info, &why)) {
      loaded.problem = loaded.file + ": " + why;
      continue;
    }
    if (!info.format.Decodable()) {
      loaded.problem = loaded.file + ": " + info.format.Encoding() +
                       " cannot be played (PCM or float only)";
      continue;
    }
    if (loaded.sound.frames() == 0) {
      loaded.problem = loaded.file + ": empty";
      continue;
    }
    ++rates[{loaded.sound.format.rate, loaded.sound.format.channels}];
  }
  // The format most fragments share (the first heard of equals) is the
  // bank's; the others are named.
  std::pair<int, int> common = {BankFormat().rate, BankFormat().channels};
  int most = 0;
  for (const std::u16string& name : order) {
    const Loaded& loaded = sounds[name];
    if (!loaded.problem.empty()) continue;
    std::pair<int, int> key = {loaded.sound.format.rate,
                               loaded.sound.format.channels};
    if (rates[key] > most) {
      most = rates[key];
      common = key;
    }
  }
  std::string problems;
  int bad = 0;
  for (const std::u16string& name : order) {
    Loaded& loaded = sounds[name];
    if (loaded.problem.empty() &&
        std::pair(loaded.sound.format.rate, loaded.sound.format.channels) !=
            common) {
      Format bank_format{common.first, common.second, 0};
      loaded.problem = loaded.file + ": " + loaded.sound.format.Layout() +
                       ", not " + bank_format.Layout();
    }
    if (loaded.problem.empty()) continue;
    problems += (bad == 0 ? "" : "; ") + host::ToUtf8(name) + " (" +
                loaded.problem + ")";
    ++bad;
  }
  if (bad > 0) {
    *error = std::to_string(bad) + " fragment" + (bad == 1 ? "" : "s") +
             " cannot be played from " + bank.string() + ": " + problems;
    return false;
  }

  int64_t gap = FramesOf(gap_ms, common.first);
  int64_t total = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    total += sounds[heard[i]].sound.frames() + (i > 0 ? gap : 0);
    if (total * common.second > kMaxPlaybackSamples) {
      *error =
          "the playback from " + bank.string() + " would hold over " +
          std::to_string(kMaxPlaybackSamples / common.second / common.first) +
          " s of sound, the bound of one playback";
      return false;
    }
  }

  *playback = Playback{};
  playback->sound.format = BankFormat();
  playback->sound.format.rate = common.first;
  playback->sound.format.channels = common.second;
  playback->gap = gap;
  playback->sound.samples.reserve(static_cast<std::size_t>(total) *
                                  common.second);
  std::vector<int16_t>& out = playback->sound.samples;
  int64_t at = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    if (i > 0) {
      out.insert(out.end(), playback->gap * common.second, 0);
      at += playback->gap;
    }
    const Sound& sound = sounds[heard[i]].sound;
    out.insert(out.end(), sound.samples.begin(), sound.samples.end());
    playback->segments.push_back({heard[i], at, sound.frames()});
    at += sound.frames();
  }
  return true;
}

}  // namespace

bool Play(const std::filesystem::path& bank,
          const std::vector<std::u16string>& heard, double gap_ms,
          Playback* playback, std::string* error) {
  try {
    return PlayOrThrow(bank, heard, gap_ms, playback, error);
  } catch (const std::exception& failure) {
    *error = "cannot play from " + bank.string() + ": " + failure.what();
    return false;
  }
}

bool WritePlayback(const Playback& playback, const std::filesystem::path& out,
                   std::string* error) {
  return WriteWav(out, playback.sound, "", "", error);
}

}  // namespace dutch::speak::bank
