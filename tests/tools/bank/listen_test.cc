// What a listener hears, on takes made here: a spoken-like word (a voiced
// tone with a fricative onset, in quiet room tone) with one fault planted
// at a time. Each planted fault is named with its place, the clean take
// and the faults below their thresholds are not; this runs in both builds.
#include "tools/speak/bank/listen.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace dutch {
namespace {

using speak::bank::Format;
using speak::bank::Listen;
using speak::bank::ListenerFault;
using speak::bank::Sound;

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A take as doubles at full scale 32768, turned into 16-bit at the end.
using Take = std::vector<double>;

double Amplitude(double dbfs) { return 32768 * std::pow(10, dbfs / 20); }

// Noise of RMS `dbfs` (uniform, so the same in every build).
Take Noise(double ms, double dbfs, unsigned seed) {
  std::mt19937 random(seed);
  Take out(static_cast<std::size_t>(ms * kRate / 1000));
  double scale = Amplitude(dbfs) * std::sqrt(3.0);
  for (double& v : out) v = scale * (random() / 2147483647.5 - 1);
  return out;
}

Take Silence(double ms) {
  return Take(static_cast<std::size_t>(ms * kRate / 1000));
}

// A word: 60 ms of fricative noise into 300 ms of a voiced vowel (f0 and
// its first eight harmonics, falling off), rising and falling in 20 ms.
Take Word(double f0 = 120, bool fricative = true) {
  Take out = fricative ? Noise(60, -32, 7) : Take();
  std::size_t n = 300 * kRate / 1000;
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate, v = 0;
    for (int h = 1; h <= 8; ++h) v += std::sin(2 * kPi * f0 * h * t) / h;
    double edge = std::min({1.0, t / 0.02, (0.3 - t) / 0.02});
    out.push_back(5200 * v * edge);
  }
  return out;
}

Take Join(std::initializer_list<Take> parts) {
  Take out;
  for (const Take& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Room tone at -70 dBFS under the whole take.
void AddRoom(Take* take) {
  Take room = Noise(take->size() * 1000.0 / kRate + 1, -70, 99);
  for (std::size_t i = 0; i < take->size(); ++i) (*take)[i] += room[i];
}

void AddHum(Take* take, double hertz, double dbfs) {
  double a = Amplitude(dbfs) * std::sqrt(2.0);
  for (std::size_t i = 0; i < take->size(); ++i) {
    (*take)[i] += a * std::sin(2 * kPi * hertz * i / kRate);
  }
}

Sound ToSound(const Take& take) {
  Sound sound;
  sound.format = Format{kRate, 1, 16, 1};
  for (double v : take) {
    sound.samples.push_back(
        static_cast<int16_t>(std::lrint(std::clamp(v, -32768.0, 32767.0))));
  }
  return sound;
}

// The clean take: 100 ms of room tone either side of the word.
Take Clean() { return Join({Silence(100), Word(), Silence(100)}); }

// The clean take with mains hum of `hertz` at `dbfs` under it.
Take Hummed(double hertz, double dbfs) {
  Take take = Clean();
  AddHum(&take, hertz, dbfs);
  return take;
}

// The clean take over a noise floor of `dbfs`.
Take Noisy(double dbfs) {
  Take take = Clean();
  Take noise = Noise(take.size() * 1000.0 / kRate + 1, dbfs, 3);
  for (std::size_t i = 0; i < take.size(); ++i) take[i] += noise[i];
  return take;
}

// A word whose fricative onset is loud (-20 dBFS): its bends are the
// take's sharpest by far.
Take LoudFricative() {
  return Join(
      {Silence(100), Noise(60, -20, 7), Word(120, false), Silence(100)});
}

struct Planted {
  const char* what;
  std::function<Take()> take;
  const char* kind;    // the fault named; "" for none
  const char* detail;  // the start of its detail
};

TEST(ListenTest, PlantedFaultsAreNamedWithTheirPlace) {
  const Planted kPlanted[] = {
      {"the clean take", Clean, "", ""},
      {"a voice of 100 Hz (a mains harmonic)",
       [] {
         return Join({Silence(100), Word(100), Silence(100)});
       },
       "", ""},
      {"a breath of 700 ms at -30 dBFS, 150 ms before the word",
       [] {
         return Join({Silence(50), Noise(700, -30, 1), Silence(150), Word(),
                      Silence(100)});
       },
       "breath", "710 ms of noise at 40 ms, 210 ms before the word"},
      {"a breath of 700 ms right before the word",
       [] {
         return Join({Silence(50), Noise(700, -30, 1), Word(), Silence(100)});
       },
       "breath", "770 ms of noise at 40 ms, 0 ms before the word"},
      {"a breath of 400 ms after the word",
       [] {
         return Join({Silence(100), Word(), Silence(120), Noise(400, -34, 2),
                      Silence(50)});
       },
       "breath", "410 ms of noise at 570 ms, 110 ms after the word"},
      {"a short breath of 200 ms, 250 ms after the word",
       [] {
         return Join({Silence(100), Word(), Silence(250), Noise(200, -36, 4),
                      Silence(50)});
       },
       "breath", "210 ms of noise at 700 ms, 240 ms after the word"},
      {"50 Hz hum at -40 dBFS", [] { return Hummed(50, -40); }, "hum",
       "50 Hz at -40"},
      {"50 Hz hum at -20 dBFS", [] { return Hummed(50, -20); }, "hum",
       "50 Hz at -20"},
      {"60 Hz hum at -45 dBFS", [] { return Hummed(60, -45); }, "hum",
       "60 Hz at -44.9 dBFS"},
      {"50 Hz hum at -65 dBFS, below the threshold",
       [] { return Hummed(50, -65); }, "", ""},
      {"clicks at the start: single samples at 0 dBFS",
       [] {
         Take take = Clean();
         take[40] = take[300] = 32767;
         return take;
       },
       "click", "a lone sample at full scale at 1.8 ms"},
      {"a click inside the word: one sample 20000 off",
       [] {
         Take take = Clean();
         take[kRate * 250 / 1000] += 20000;
         return take;
       },
       "click", "a jump of"},
      // A loud fricative raises the take's own percentile past what any
      // click jumps; beside its smooth surroundings in the vowel the click
      // still stands out.
      {"a loud fricative", [] { return LoudFricative(); }, "", ""},
      {"a click of -6 dBFS in the vowel after a loud fricative",
       [] {
         Take take = LoudFricative();
         take[kRate * 300 / 1000] += 16384;
         return take;
       },
       "click", "a jump of 16"},
      {"a second word after a pause of 600 ms",
       [] {
         return Join(
             {Silence(100), Word(), Silence(600), Word(), Silence(100)});
       },
       "pause", "590 ms of quiet at 460 ms"},
      {"the word said three times, 300 ms apart",
       [] {
         return Join({Silence(100), Word(), Silence(300), Word(), Silence(300),
                      Word(), Silence(100)});
       },
       "pause", "290 ms of quiet at 460 ms"},
      // What it misses: repeats closer than a pause (the long check, against
      // the folder's median, is what remains for them).
      {"the word said three times, 100 ms apart",
       [] {
         return Join({Silence(100), Word(), Silence(100), Word(), Silence(100),
                      Word(), Silence(100)});
       },
       "", ""},
      {"a noise floor of -45 dBFS", [] { return Noisy(-45); }, "noise",
       "noise floor -45"},
      {"a noise floor of -56 dBFS", [] { return Noisy(-56); }, "noise",
       "noise floor -5"},
  };
  for (const Planted& p : kPlanted) {
    SCOPED_TRACE(p.what);
    Take take = p.take();
    AddRoom(&take);
    std::vector<ListenerFault> faults = Listen(ToSound(take));
    std::string heard;
    for (const ListenerFault& fault : faults) {
      heard += fault.kind + ": " + fault.detail + "\n";
    }
    if (std::string(p.kind).empty()) {
      EXPECT_TRUE(faults.empty()) << heard;
      continue;
    }
    ASSERT_EQ(faults.size(), 1u) << heard;
    EXPECT_EQ(faults[0].kind, p.kind) << heard;
    EXPECT_EQ(faults[0].detail.rfind(p.detail, 0), 0u) << heard;
  }
}

// Each threshold just met and just missed (levels and lengths a window of
// 10 ms or a dB to either side).
TEST(ListenTest, ThresholdsAtTheirEdges) {
  // In the lead's room tone of a vowel alone, whose own curvature is
  // small: the bound is kClickMin.
  auto spike = [](double value) {
    Take take = Join({Silence(100), Word(120, false), Silence(100)});
    take[600] += value;
    return take;
  };
  const Planted kEdges[] = {
      {"a pause of 270 ms",
       [] {
         return Join(
             {Silence(100), Word(), Silence(270), Word(), Silence(100)});
       },
       "pause", "260 ms of quiet"},
      {"a pause of 230 ms",
       [] {
         return Join(
             {Silence(100), Word(), Silence(230), Word(), Silence(100)});
       },
       "", ""},
      {"hum at -54 dBFS", [] { return Hummed(50, -54); }, "hum",
       "50 Hz at -54"},
      {"hum at -56 dBFS", [] { return Hummed(50, -56); }, "", ""},
      {"a noise floor of -59 dBFS", [] { return Noisy(-59); }, "noise",
       "noise floor -58.9"},
      {"a noise floor of -61 dBFS", [] { return Noisy(-61); }, "", ""},
      {"a spike of 9000", [&] { return spike(9000); }, "click",
       "a jump of 900"},
      {"a spike of 7500", [&] { return spike(7500); }, "", ""},
      {"noise of 250 ms into the word (310 ms with its fricative)",
       [] {
         return Join({Silence(50), Noise(250, -30, 1), Word(), Silence(100)});
       },
       "breath", "320 ms of noise"},
      {"noise of 220 ms into the word (280 ms with its fricative)",
       [] {
         return Join({Silence(50), Noise(220, -30, 1), Word(), Silence(100)});
       },
       "", ""},
      // Apart from the voiced word: the quiet and the fricative together.
      {"noise of 120 ms set 170 ms apart",
       [] {
         return Join({Silence(50), Noise(120, -30, 1), Silence(110), Word(),
                      Silence(100)});
       },
       "breath", "130 ms of noise at 40 ms, 170 ms before the word"},
      {"noise of 120 ms set 120 ms apart",
       [] {
         return Join({Silence(50), Noise(120, -30, 1), Silence(60), Word(),
                      Silence(100)});
       },
       "", ""},
  };
  for (const Planted& p : kEdges) {
    SCOPED_TRACE(p.what);
    Take take = p.take();
    AddRoom(&take);
    std::vector<ListenerFault> faults = Listen(ToSound(take));
    std::string heard;
    for (const ListenerFault& fault : faults) {
      heard += fault.kind + ": " + fault.detail + "\n";
    }
    if (std::string(p.kind).empty()) {
      EXPECT_TRUE(faults.empty()) << heard;
      continue;
    }
    ASSERT_EQ(faults.size(), 1u) << heard;
    EXPECT_EQ(faults[0].kind, p.kind) << heard;
    EXPECT_EQ(faults[0].detail.rfind(p.detail, 0), 0u) << heard;
  }
}

}  // namespace
}  // namespace dutch
