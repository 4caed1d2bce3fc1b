// Replays the formula fuzzer's corpus through its checks, built with the
// ordinary compiler and without libFuzzer, so that every build's tests run
// them: each file under the folders named on the command line is one
// input. Then reads long digit runs, past 256 characters and on either side
// of the 2,048 digits from which the module writes a run as it walks it,
// with commas before and past them, and compares them with fixed texts:
// the model's reading, the readers' and, through the checks, the walker's.
//
//   formula_corpus_replay fuzz/corpus
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/formula_fuzzer.h"
#include "fuzz/number_model.h"
#include "host/utf8.h"
#include "speech/numbers/decimal.h"

namespace dutch::fuzz {
namespace {

namespace fs = std::filesystem;

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct LongRun {
  std::string input;     // in the fuzzer's input language
  std::string run;       // the digit run it holds
  bool digit_groups;     // read as digit groups ("@2" before the last digit)
  std::string expected;  // its reading
};

std::vector<LongRun> LongRuns() {
  const std::string zeros255 = Repeat("0", 255);
  const std::string zeros298 = Repeat("0", 298);
  const std::string zeros299 = Repeat("0", 299);
  const std::string zeros300 = Repeat("0", 300);
  const std::string zeros2046 = Repeat("0", 2046);
  return {
      // On either side of the length from which a run is written as it is
      // walked: the last digit other than 0 first, last, or none at all.
      {"1" + zeros2046, "1" + zeros2046, false,
       "M_MN_C\\001_p,M_GN_P\\683_b"},
      {"1" + zeros2046 + "0", "1" + zeros2046 + "0", false,
       "M_MN_C\\010_p,M_GN_P\\683_b"},
      {"1" + zeros2046 + "1", "1" + zeros2046 + "1", false,
       "M_MN_C\\010_p,M_GN_P\\683_p,M_MN_C\\001_p"},
      {"00" + zeros2046, "00" + zeros2046, false, "M_MN_C\\000_b"},
      {"1" + zeros2046 + "0,5", "1" + zeros2046 + "0,5", false,
       "M_MN_C\\010_p,M_GN_P\\683_b,M_P_GN\\celoe,M_MN_C\\005_p"},
      // A whole part of 300 digits: one triad, its scale word, no others.
      {"1" + zeros299 + ",5", "1" + zeros299 + ",5", false,
       "M_MN_C\\100_p,M_GN_P\\100_b,M_P_GN\\celoe,M_MN_C\\005_p"},
      // 257 digits before the comma: the chunk's end falls inside them.
      {"12" + zeros255 + ",05", "12" + zeros255 + ",05", false,
       "M_MN_C\\012_p,M_GN_P\\86_b,M_P_GN\\celoe,M_MN_C\\000_p,"
       "M_MN_C\\005_p"},
      // The first comma past the chunk.
      {zeros300 + ",7", zeros300 + ",7", false,
       "M_MN_C\\000_b,M_P_GN\\celoe,M_MN_C\\007_p"},
      // 301 fraction digits, every one read.
      {"3," + zeros300 + "4", "3," + zeros300 + "4", false,
       "M_MN_C\\003_p,M_P_GN\\celoe," + Repeat("M_MN_C\\000_p,", 300) +
           "M_MN_C\\004_p"},
      // A second comma past the chunk reads as a fraction digit.
      {"0," + zeros298 + ",9", "0," + zeros298 + ",9", false,
       "M_MN_C\\000_b,M_P_GN\\celoe," + Repeat("M_MN_C\\000_p,", 298) +
           "M_MN_C\\00,_p,M_MN_C\\009_p"},
      // As digit groups: each group a whole number, each followed by ",".
      {"1" + zeros299 + ",@25", "1" + zeros299 + ",5", true,
       "M_MN_C\\100_p,M_GN_P\\100_b,M_MN_C\\005_p,"},
  };
}

// `text` cut to its first 120 characters, for a message.
std::string Head(const std::u16string& text) {
  std::string utf8 = host::ToUtf8(text);
  return utf8.size() > 120 ? utf8.substr(0, 120) + "..." : utf8;
}

int ReplayCorpus(const std::vector<fs::path>& folders) {
  int inputs = 0;
  for (const fs::path& folder : folders) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      std::string bytes(std::istreambuf_iterator<char>(in), {});
      FuzzOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      ++inputs;
    }
  }
  return inputs;
}

// The number of long runs that read otherwise than their fixed text.
int CheckLongRuns() {
  int faults = 0;
  for (const LongRun& c : LongRuns()) {
    const std::u16string run = host::FromUtf8(c.run);
    const std::u16string expected = host::FromUtf8(c.expected);
    const std::u16string model = c.digit_groups ? number_model::DigitGroups(run)
                                                : number_model::Decimal(run);
    const std::u16string read = c.digit_groups ? speech::ReadDigitGroups(run)
                                               : speech::ReadDecimal(run);
    const long before = DigitRunsChecked().long_runs;
    FuzzOne(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size());
    const bool checked = DigitRunsChecked().long_runs == before + 1;
    if (model != expected || read != expected || !checked) {
      std::fprintf(stderr,
                   "formula_corpus_replay: a run of %zu characters: the model "
                   "reads %s, the readers %s, the walker's text %s; expected "
                   "%s\n",
                   run.size(), Head(model).c_str(), Head(read).c_str(),
                   checked ? "agrees with the model" : "was not checked",
                   Head(expected).c_str());
      ++faults;
    }
  }
  return faults;
}

}  // namespace
}  // namespace dutch::fuzz

int main(int argc, char** argv) {
  using dutch::fuzz::DigitRunsChecked;
  std::vector<std::filesystem::path> folders(argv + 1, argv + argc);
  if (folders.empty()) {
    std::fprintf(stderr, "usage: formula_corpus_replay CORPUS...\n");
    return 2;
  }
  const int inputs = dutch::fuzz::ReplayCorpus(folders);
  const long corpus_long_runs = DigitRunsChecked().long_runs;
  std::printf(
      "%d inputs replayed: %ld digit runs checked, %ld of them over "
      "256 characters\n",
      inputs, DigitRunsChecked().runs, corpus_long_runs);
  const int faults = dutch::fuzz::CheckLongRuns();
  if (faults > 0) return 1;
  if (inputs == 0 || corpus_long_runs == 0) {
    std::fprintf(stderr, "formula_corpus_replay: %s\n",
                 inputs == 0 ? "no inputs"
                             : "no run over 256 characters was "
                               "checked in the corpus");
    return 1;
  }
  std::printf("%zu long runs read as expected\n",
              dutch::fuzz::LongRuns().size());
  return 0;
}
