#include "tools/speak/bank/listen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dutch::speak::bank {
namespace {

constexpr double kFullScale = 32768;
constexpr double kPi = 3.14159265358979323846;
constexpr double kNone = -200;           // the level of digital silence
constexpr int kFullScaleSample = 32000;  // -0.2 dBFS: at full scale

double Db(double rms) {
  return rms > 0 ? 20 * std::log10(rms / kFullScale) : kNone;
}

template <typename... Values>
std::string Text(const char* format, Values... values) {
  char text[200];
  std::snprintf(text, sizeof(text), format, values...);
  return text;
}

// The take as one channel (the mean of its channels).
std::vector<double> Mono(const Sound& sound) {
  int channels = std::max(sound.format.channels, 1);
  std::vector<double> mono(static_cast<std::size_t>(sound.frames()));
  for (std::size_t i = 0; i < mono.size(); ++i) {
    double sum = 0;
    for (int c = 0; c < channels; ++c) sum += sound.samples[i * channels + c];
    mono[i] = sum / channels;
  }
  return mono;
}

// The RMS level of `x` at the frequency `hertz` as a sine would have it,
// by a Goertzel filter over the whole take under a Hann window.
double LineDb(const std::vector<double>& x, int rate, double hertz) {
  double omega = 2 * kPi * hertz / rate;
  double coefficient = 2 * std::cos(omega);
  double s1 = 0, s2 = 0, weight = 0;
  std::size_t n = x.size();
  for (std::size_t i = 0; i < n; ++i) {
    double w = 0.5 - 0.5 * std::cos(2 * kPi * i / (n - 1));
    weight += w;
    double s0 = x[i] * w + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  double amplitude = 2 * std::sqrt(std::max(power, 0.0)) / weight;
  return Db(amplitude / std::sqrt(2.0));
}

// The greatest of every `width` values in a row: element a is the most of
// values[a] to values[a + width - 1], in one pass each way over blocks of
// `width` (so a take's length, not its length times the width). As floats,
// which hold every curvature of 16-bit samples exactly, in half the memory.
std::vector<float> WindowMaxima(const std::vector<double>& values,
                                std::size_t width) {
  std::size_t n = values.size();
  if (width == 0 || n < width) return {};
  std::vector<float> from_start(n), to_end(n);
  for (std::size_t i = 0; i < n; ++i) {
    float value = static_cast<float>(values[i]);
    from_start[i] = i % width == 0 ? value : std::max(from_start[i - 1], value);
  }
  for (std::size_t i = n; i-- > 0;) {
    float value = static_cast<float>(values[i]);
    to_end[i] = i % width == width - 1 || i == n - 1
                    ? value
                    : std::max(to_end[i + 1], value);
  }
  // In place: element a is written after every element it reads.
  for (std::size_t a = 0; a + width <= n; ++a) {
    from_start[a] = std::max(to_end[a], from_start[a + width - 1]);
  }
  from_start.resize(n - width + 1);
  return from_start;
}

struct Windows {
  int64_t size = 1;               // frames per window
  std::vector<double> db;         // each window's level
  std::vector<double> energy;     // and mean square
  std::vector<double> crossings;  // zero crossings a second
};

Windows Measure(const std::vector<double>& x, int rate) {
  Windows w;
  w.size = std::max<int64_t>(1, FramesOf(kListenWindowMs, rate));
  for (std::size_t start = 0; start < x.size(); start += w.size) {
    std::size_t end =
        std::min(x.size(), static_cast<std::size_t>(start + w.size));
    // About the window's own mean, so that a DC offset (a fault of its
    // own) moves no level and no crossing here.
    double mean = 0;
    for (std::size_t i = start; i < end; ++i) mean += x[i];
    mean /= static_cast<double>(end - start);
    double energy = 0;
    int crossings = 0;
    for (std::size_t i = start; i < end; ++i) {
      energy += (x[i] - mean) * (x[i] - mean);
      if (i > start && (x[i] >= mean) != (x[i - 1] >= mean)) ++crossings;
    }
    energy /= static_cast<double>(end - start);
    w.energy.push_back(energy);
    w.db.push_back(Db(std::sqrt(energy)));
    w.crossings.push_back(crossings * static_cast<double>(rate) /
                          static_cast<double>(end - start));
  }
  return w;
}

}  // namespace

std::vector<ListenerFault> Listen(const Sound& sound) {
  std::vector<ListenerFault> faults;
  int rate = sound.format.rate;
  if (rate <= 0 || sound.frames() < 2) return faults;
  std::vector<double> x = Mono(sound);
  Windows w = Measure(x, rate);
  std::size_t count = w.db.size();
  double ms = kListenWindowMs * static_cast<double>(w.size) /
              static_cast<double>(FramesOf(kListenWindowMs, rate));
  auto at_ms = [&](std::size_t window) { return window * ms; };

  double loudest = *std::max_element(w.db.begin(), w.db.end());
  double speech = loudest - kSpeechDb;
  // Speech: voiced windows near the loudest. Noise-like ones (a fricative,
  // a breath) are told apart by their zero crossings.
  auto noisy = [&](std::size_t i) {
    return w.crossings[i] >= kBreathCrossings;
  };
  std::size_t first = count, last = 0;  // the first and last speech window
  for (std::size_t i = 0; i < count; ++i) {
    if (w.db[i] >= speech && !noisy(i)) {
      first = std::min(first, i);
      last = i;
    }
  }

  // The noise floor: room tone, which a take has before and after its
  // word alike, where a fricative is at one end only. At each end the
  // quietest stretch of kFloorStretchMs made only of windows far below
  // the loudest and steady (not the fading end of a word); the floor is
  // the quieter of the two, measured only where both ends have one and
  // the two agree.
  std::size_t stretch =
      std::max<std::size_t>(1, static_cast<std::size_t>(kFloorStretchMs / ms));
  struct Quietest {
    double energy = -1;  // the stretch's mean square; -1: none
    std::size_t at = 0;
  };
  auto quietest = [&](std::size_t from, std::size_t to) {
    Quietest found;
    std::size_t room = 0;  // room windows in a row, up to the window
    for (std::size_t i = from; i < to; ++i) {
      room = w.db[i] < loudest - kRoomDb ? room + 1 : 0;
      if (room < stretch) continue;
      double energy = 0, low = 0, high = kNone;
      for (std::size_t k = i + 1 - stretch; k <= i; ++k) {
        energy += w.energy[k] / stretch;
        low = std::min(low, w.db[k]);
        high = std::max(high, w.db[k]);
      }
      if (high - low > kSteadyDb) continue;
      if (found.energy < 0 || energy < found.energy)
        found = {energy, i + 1 - stretch};
    }
    return found;
  };
  Quietest room = quietest(0, count);
  if (first < count) {
    Quietest lead = quietest(0, first), tail = quietest(last + 1, count);
    bool alike =
        lead.energy > 0 && tail.energy > 0 &&
        std::abs(10 * std::log10(lead.energy / tail.energy)) <= kSteadyDb;
    room = lead.energy < 0 || tail.energy < 0 ? Quietest{}
           : lead.energy <= tail.energy       ? lead
                                              : tail;
    // Unlike ends are sounds of the word; digital silence at either end
    // is the floor.
    if (lead.energy > 0 && tail.energy > 0 && !alike) room = Quietest{};
  }
  bool measured = room.energy >= 0;
  double floor = measured ? Db(std::sqrt(room.energy)) : kNone;
  // Room tone lies under every part of the take: a window well below it
  // (a stop's closure in digital silence) shows it to be a sound.
  if (*std::min_element(w.db.begin(), w.db.end()) < floor - kSteadyDb) {
    measured = false;
    floor = kNone;
  }
  std::size_t floor_at = room.at;
  double quiet = std::min(std::max(floor + kMarginDb, kNoiseFloorDb), speech);

  // A pause: quiet windows between two stretches of speech.
  double pause_ms = 0, pause_at = 0;
  for (std::size_t i = first; i < last;) {
    std::size_t end = i;
    while (end < last && w.db[end] < quiet) ++end;
    if (end > i && (end - i) * ms > pause_ms) {
      pause_ms = (end - i) * ms;
      pause_at = at_ms(i);
    }
    i = end + 1;
  }
  if (pause_ms >= kPauseMs) {
    faults.push_back(
        {"pause", Text("%.0f ms of quiet at %.0f ms between two stretches of "
                       "speech (a second word?)",
                       pause_ms, pause_at)});
  }

  // A click: a sample far off the curve of its neighbours, or a lone
  // sample at full scale.
  std::vector<double> curvature(x.size(), 0);
  for (std::size_t i = 1; i + 1 < x.size(); ++i) {
    curvature[i] = std::abs(x[i] - (x[i - 1] + x[i + 1]) / 2);
  }
  double percentile = 0;  // the take's own 99.9th, of a copy let go at once
  {
    std::vector<double> sorted = curvature;
    std::size_t rank = sorted.size() * 999 / 1000;
    std::nth_element(sorted.begin(), sorted.begin() + rank, sorted.end());
    percentile = sorted[rank];
  }
  double limit = std::max(kClickFactor * percentile, double{kClickMin});
  int channels = std::max(sound.format.channels, 1);
  auto lone = [&](std::size_t i) {
    for (int c = 0; c < channels; ++c) {
      auto sample = [&](std::size_t k) {
        return std::abs(int{sound.samples[k * channels + c]});
      };
      if (sample(i) >= kFullScaleSample && (i == 0 || sample(i - 1) < 16384) &&
          (i + 1 == x.size() || sample(i + 1) < 16384)) {
        return true;
      }
    }
    return false;
  };
  // The most curvature within kClickLocalMs of sample i, the click's own
  // bend (it and the two samples to either side) left out. Loud speech
  // raises the take's percentile so far that a click of -6 dBFS passes
  // it; beside its own surroundings such a click still stands out, where
  // a word's sharpest bend is at most about twice its neighbours' (so
  // every placeholder of bank make passes).
  std::size_t near = static_cast<std::size_t>(
      std::max<int64_t>(3, FramesOf(kClickLocalMs, rate)));
  std::vector<float> most = WindowMaxima(curvature, near - 2);
  auto surroundings = [&](std::size_t i) {
    // Samples 3 to `near` before i, and after it, as far as the take goes.
    double around = 0;
    if (i >= near) {
      around = most[i - near];
    } else {
      for (std::size_t k = 0; k + 3 <= i; ++k) {
        around = std::max(around, curvature[k]);
      }
    }
    if (i + near < x.size()) {
      around = std::max(around, double{most[i + 3]});
    } else {
      for (std::size_t k = i + 3; k < x.size(); ++k) {
        around = std::max(around, curvature[k]);
      }
    }
    return around;
  };
  for (std::size_t i = 0; i < x.size(); ++i) {
    // A lone sample bends the curve at its neighbour first.
    std::size_t at = i + 1 < x.size() && lone(i + 1) ? i + 1 : i;
    if (lone(at)) {
      faults.push_back({"click", Text("a lone sample at full scale at %.1f ms",
                                      at * 1000.0 / rate)});
      break;
    }
    if (curvature[i] > limit) {
      faults.push_back(
          {"click", Text("a jump of %.0f from its neighbours at %.1f ms, %.0f "
                         "times the take's own",
                         curvature[i], i * 1000.0 / rate,
                         curvature[i] / std::max(percentile, 1.0))});
      break;
    }
    if (curvature[i] >= kClickMin &&
        curvature[i] > kClickLocalFactor * surroundings(i)) {
      // Named at the click itself, not at the neighbour it bent first.
      std::size_t peak = i;
      for (std::size_t k = i + 1; k <= i + 2 && k < x.size(); ++k) {
        if (curvature[k] > curvature[peak]) peak = k;
      }
      faults.push_back(
          {"click", Text("a jump of %.0f from its neighbours at %.1f ms, %.0f "
                         "times the most within %.0f ms of it",
                         curvature[peak], peak * 1000.0 / rate,
                         curvature[peak] / std::max(surroundings(peak), 1.0),
                         kClickLocalMs)});
      break;
    }
  }

  // Hum: a line at 50 or 60 Hz well above its sides, with its harmonics.
  for (double mains : {50.0, 60.0}) {
    double line = LineDb(x, rate, mains);
    double sides =
        std::max(LineDb(x, rate, mains - 15), LineDb(x, rate, mains + 15));
    if (line >= kHumDb && line - sides >= kHumLineDb) {
      faults.push_back(
          {"hum", Text("%.0f Hz at %.1f dBFS, %.0f dB above its sides (%.0f "
                       "Hz at %.1f, %.0f Hz at %.1f dBFS), over the whole take",
                       mains, line, line - sides, 2 * mains,
                       LineDb(x, rate, 2 * mains), 3 * mains,
                       LineDb(x, rate, 3 * mains))});
      break;
    }
  }

  // The noise floor, where it could be measured and is not the hum's.
  bool hum = !faults.empty() && faults.back().kind == "hum";
  if (measured && floor > kNoiseFloorDb && !hum) {
    faults.push_back(
        {"noise", Text("noise floor %.1f dBFS (the quietest %.0f ms, at %.0f "
                       "ms), above -60 dBFS",
                       floor, kFloorStretchMs, at_ms(floor_at))});
  }

  // A breath: noise above the floor but below the loudest, before the
  // first speech or after the last: a stretch long for a fricative, or one
  // set further apart from the word than a stop's closure ("iks").
  auto breath = [&](std::size_t from, std::size_t to, bool before) {
    for (std::size_t i = from; i < to;) {
      std::size_t end = i;
      while (end < to && noisy(end) && w.db[end] >= quiet &&
             w.db[end] < loudest - kBreathBelowDb) {
        ++end;
      }
      double length = (end - i) * ms;
      double apart = (before ? to - end : i - from) * ms;
      if (length >= kBreathMs ||
          (length >= kBreathShortMs && apart >= kBreathApartMs)) {
        faults.push_back(
            {"breath", Text("%.0f ms of noise at %.0f ms, %.0f ms ", length,
                            at_ms(i), apart) +
                           (before ? "before the word" : "after the word")});
        return;
      }
      i = std::max(end, i + 1);
    }
  };
  if (first < count) {
    std::size_t before = faults.size();
    breath(0, first, true);
    if (faults.size() == before) breath(last + 1, count, false);
  }
  return faults;
}

}  // namespace dutch::speak::bank
