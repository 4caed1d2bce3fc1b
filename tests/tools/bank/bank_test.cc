// speak's sound bank end to end: the built program beside this test, on
// banks the test makes (tones whose samples prove order, wholeness and
// gaps) and, where espeak-ng is installed, on placeholders it makes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/module.h"
#include "nlohmann/json.hpp"
#include "tests/tools/speak_process.h"

#if !defined(_WIN32)
#include "tools/speak/bank/sound.h"
#endif

namespace dutch {
namespace {

namespace fs = std::filesystem;

using testing::Lines;
using testing::Native;
using testing::Quote;
using testing::Result;
using testing::Scratch;
using testing::Slurp;
using testing::Speak;

// The records of an RFC 4180 CSV text.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
      ++i;
    } else {
      field += c;
    }
  }
  (void)any;
  if (!rows.back().empty() || !field.empty()) {
    rows.back().push_back(field);
  } else {
    rows.pop_back();
  }
  return rows;
}

TEST(BankScriptTest, OneRowPerNameThenTheNamesThatNeedCare) {
  fs::path csv = Scratch() / "script.csv";
  Result result = Speak({"bank", "script", Native(csv), "--triads", "12"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string text = Slurp(csv);
  ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << "a byte order mark first";
  std::vector<std::vector<std::string>> rows = ParseCsv(text.substr(3));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "file", "words",
                                               "example", "delivery", "note"}));

  // The first section: every name of the inventory once, with six fields.
  std::vector<std::string> inventory =
      Lines(Speak({"inventory", "--triads", "12"}).out);
  std::set<std::string> listed;
  std::map<std::string, std::vector<std::string>> by_name;
  std::size_t row = 1;
  for (; row < rows.size() && !(rows[row].size() == 1 && rows[row][0].empty());
       ++row) {
    ASSERT_EQ(rows[row].size(), 6u) << rows[row][0];
    EXPECT_TRUE(listed.insert(rows[row][0]).second) << rows[row][0];
    by_name[rows[row][0]] = rows[row];
  }
  EXPECT_EQ(listed, std::set<std::string>(inventory.begin(), inventory.end()));
  // Folders together, number words by value.
  EXPECT_EQ(rows[1][0], "Znaki\\pl");
  auto position = [&](const std::string& name) {
    for (std::size_t i = 1; i < row; ++i) {
      if (rows[i][0] == name) return i;
    }
    return std::size_t{0};
  };
  EXPECT_LT(position("M_MN_C\\000_b"), position("M_MN_C\\001_p"));
  EXPECT_LT(position("M_MN_C\\019_p"), position("M_MN_C\\020_b"));
  EXPECT_LT(position("M_MN_C\\900_b"), position("M_MN_C\\00,_p"));
  EXPECT_LT(position("M_GN_P\\2_p"), position("M_GN_P\\10_b"));
  // Names holding "," and '"' come back whole through the quoting.
  EXPECT_EQ(by_name["Bukvi\\,_b"][1], "Bukvi/,_b.wav");
  EXPECT_EQ(by_name["Bukvi\\\"_b"][1], "");
  EXPECT_EQ(by_name["M_MN_C\\0,0_b"][2], "komma");
  EXPECT_EQ(by_name["Bukvi\\α_b"][2], "alfa");
  EXPECT_EQ(by_name["M_MN_C\\020_b"][4].substr(0, 11), "running on:");
  EXPECT_EQ(by_name["M_MN_C\\020_p"][4].substr(0, 8), "closing:");
  EXPECT_NE(by_name["M_MN_O\\_1"][5].find("empty denominator"),
            std::string::npos);

  // The second section: names that cannot be files, then case collisions.
  ASSERT_LT(row + 1, rows.size());
  EXPECT_EQ(rows[row + 1],
            (std::vector<std::string>{"name", "file", "problem"}));
  std::map<std::string, std::string> problems;
  for (std::size_t i = row + 2; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 3u);
    problems[rows[i][0]] = rows[i][2];
  }
  for (const char* name : {"Bukvi\\?_b", "Bukvi\\\"_b", "Bukvi\\|_b",
                           "Bukvi\\/_b", "Bukvi\\\\_b"}) {
    EXPECT_EQ(problems[name].substr(0, 18), "cannot be a file: ") << name;
  }
  EXPECT_NE(problems["Bukvi\\a_b"].find("letter case from Bukvi\\A_b"),
            std::string::npos);
  EXPECT_NE(problems["Bukvi\\ς_b"].find("Bukvi\\σ_b and Bukvi\\Σ_b"),
            std::string::npos)
      << problems["Bukvi\\ς_b"];
  EXPECT_EQ(problems.count("Znaki\\pl"), 0u);

  // Every example formula makes the module speak its name.
  std::string examples;
  std::vector<std::string> names;
  for (std::size_t i = 1; i < row; ++i) {
    names.push_back(rows[i][0]);
    examples += rows[i][3] + "\n";
  }
  Result read = Speak({"--json"}, examples);
  ASSERT_EQ(read.status, 0) << read.err;
  std::vector<std::string> readings = Lines(read.out);
  ASSERT_EQ(readings.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    nlohmann::json json = nlohmann::json::parse(readings[i]);
    std::vector<std::string> heard = json["sequence"];
    EXPECT_NE(std::find(heard.begin(), heard.end(), names[i]), heard.end())
        << names[i] << " is not heard in " << json["formula"];
  }
}

TEST(BankScriptTest, ScriptToStandardOutputAndBadTargets) {
  Result out = Speak({"bank", "script", "-", "--triads", "1"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out.substr(0, 3), "\xEF\xBB\xBF");
  Result nowhere =
      Speak({"bank", "script", Native(Scratch() / "no" / "such.csv")});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_NE(nowhere.err.find("cannot write"), std::string::npos);
  Result gap = Speak({"--gap", "10", "x"});
  EXPECT_EQ(gap.status, 2);
  EXPECT_NE(gap.err.find("--gap requires --bank"), std::string::npos)
      << gap.err;
}

#if defined(_WIN32)
TEST(BankTest, SoundsAreNotAvailableOnWindows) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"bank", "make", Native(Scratch() / "b")},
        std::vector<std::string>{"bank", "check", Native(Scratch())},
        std::vector<std::string>{"--bank", Native(Scratch()), "x"}}) {
    Result result = Speak(args);
    EXPECT_EQ(result.status, 2) << args[0];
    EXPECT_EQ(result.out, "") << args[0];
    EXPECT_NE(result.err.find("not available in the Windows build"),
              std::string::npos)
        << result.err;
  }
  EXPECT_FALSE(fs::exists(Scratch() / "b"));
}
#else

using speak::bank::Format;
using speak::bank::Sound;

// A sound of `frames` frames, every sample `value`.
Sound Tone(int16_t value, int frames, int rate = 22050) {
  Sound sound;
  sound.format = Format{rate, 1, 0};
  sound.samples.assign(frames, value);
  return sound;
}

void Write(const fs::path& path, const Sound& sound) {
  fs::create_directories(path.parent_path());
  std::string error;
  ASSERT_TRUE(speak::bank::WriteWav(path, sound, "", "", &error)) << error;
}

const char kOverview[] = "2 3/4 + x^2";
// The fragments of kOverview, in order, and a tone for each sound.
const std::vector<std::string> kOverviewHeard = {
    "M_MN_C\\002_p", "M_MN_C\\003_p", "M_MN_O\\004_1", "Znaki\\pl",
    "Bukvi\\x_b",    "Znaki\\st",     "M_MN_C\\002_p"};

fs::path FileOf(const fs::path& bank, std::string name) {
  std::size_t slash = name.find('\\');
  return bank / name.substr(0, slash) / (name.substr(slash + 1) + ".wav");
}

// A bank of the overview's six sounds: sound k holds the value 1000 (k + 1)
// for 100 (k + 3) frames.
fs::path ToneBank(const std::string& folder) {
  fs::path bank = Scratch() / folder;
  std::set<std::string> made;
  int k = 0;
  for (const std::string& name : kOverviewHeard) {
    if (!made.insert(name).second) continue;
    Write(FileOf(bank, name),
          Tone(static_cast<int16_t>(1000 * (k + 1)), 100 * (k + 3)));
    ++k;
  }
  return bank;
}

Sound ReadBack(const fs::path& path) {
  Sound sound;
  speak::bank::WavInfo info;
  std::string error;
  EXPECT_TRUE(speak::bank::ReadWav(path, &sound, &info, &error)) << error;
  return sound;
}

TEST(BankPlaybackTest, SegmentsInOrderWholeWithGapsAndExactLength) {
  fs::path bank = ToneBank("tones");
  for (int gap_ms : {40, 0, 25}) {
    fs::path wav = Scratch() / ("overview" + std::to_string(gap_ms) + ".wav");
    std::vector<std::string> args = {"--bank", Native(bank), "--wav",
                                     Native(wav)};
    if (gap_ms != 40) {
      args.push_back("--gap");
      args.push_back(std::to_string(gap_ms));
    }
    args.push_back(kOverview);
    Result result = Speak(args);
    ASSERT_EQ(result.status, 0) << result.err;
    Sound out = ReadBack(wav);
    EXPECT_EQ(out.format.rate, 22050);
    EXPECT_EQ(out.format.channels, 1);

    // The expected samples: each sound whole, in the heard order, with
    // gap frames of silence between each two and none at the ends.
    std::size_t gap = static_cast<std::size_t>(gap_ms * 22050 / 1000.0 + 0.5);
    std::vector<int16_t> expected;
    for (std::size_t i = 0; i < kOverviewHeard.size(); ++i) {
      if (i > 0) expected.insert(expected.end(), gap, 0);
      Sound part = ReadBack(FileOf(bank, kOverviewHeard[i]));
      expected.insert(expected.end(), part.samples.begin(), part.samples.end());
    }
    EXPECT_EQ(out.samples.size(), expected.size()) << gap_ms << " ms";
    EXPECT_TRUE(out.samples == expected) << gap_ms << " ms";
  }

  // Without --wav: every fragment with its start and length, in frames in
  // the JSON line and in seconds in the text.
  Result json = Speak({"--bank", Native(bank), "--json", kOverview});
  ASSERT_EQ(json.status, 0) << json.err;
  std::vector<std::string> lines = Lines(json.out);
  ASSERT_EQ(lines.size(), 2u);
  nlohmann::json playback = nlohmann::json::parse(lines[1])["playback"];
  ASSERT_EQ(playback["segments"].size(), kOverviewHeard.size());
  int64_t at = 0;
  for (std::size_t i = 0; i < kOverviewHeard.size(); ++i) {
    const nlohmann::json& segment = playback["segments"][i];
    EXPECT_EQ(segment["name"], kOverviewHeard[i]);
    EXPECT_EQ(segment["start_frame"], at);
    at += segment["frames"].get<int64_t>() +
          (i + 1 < kOverviewHeard.size() ? 882 : 0);
  }
  EXPECT_EQ(playback["frames"], at);
  Result text = Speak({"--bank", Native(bank), kOverview});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("    0.000    0.014   M_MN_C\\002_p\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("7 fragments"), std::string::npos) << text.out;
}

TEST(BankPlaybackTest, ASoundThatCannotBePlayedIsAnErrorAndNothingIsWritten) {
  struct Case {
    const char* what;
    void (*damage)(const fs::path& bank);
    const char* message;  // a part of standard error
  };
  const Case cases[] = {
      {"two fragments missing",
       [](const fs::path& bank) {
         fs::remove(FileOf(bank, "Znaki\\pl"));
         fs::remove(FileOf(bank, "Znaki\\st"));
       },
       "2 fragments cannot be played"},
      {"a truncated WAV",
       [](const fs::path& bank) {
         std::string bytes = Slurp(FileOf(bank, "Bukvi\\x_b"));
         std::ofstream(FileOf(bank, "Bukvi\\x_b"), std::ios::binary)
             << bytes.substr(0, bytes.size() / 2);
       },
       "Bukvi\\x_b (Bukvi/x_b.wav: cut short"},
      {"another sample rate",
       [](const fs::path& bank) {
         Write(FileOf(bank, "Znaki\\pl"), Tone(500, 300, 44100));
       },
       "Znaki\\pl (Znaki/pl.wav: 44100 Hz, mono, not 22050 Hz, mono)"},
      {"not a WAV file",
       [](const fs::path& bank) {
         std::ofstream(FileOf(bank, "M_MN_O\\004_1")) << "no sound here\n";
       },
       "M_MN_O\\004_1 (M_MN_O/004_1.wav: not a readable WAV file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    fs::path bank = ToneBank("damaged" + std::to_string(++n));
    c.damage(bank);
    fs::path wav = Scratch() / ("damaged" + std::to_string(n) + ".wav");
    Result result =
        Speak({"--bank", Native(bank), "--wav", Native(wav), kOverview});
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_NE(result.err.find(c.message), std::string::npos)
        << c.what << ": " << result.err;
    EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
    EXPECT_FALSE(fs::exists(wav)) << c.what;
  }
  // Both missing names are named.
  fs::path bank = Scratch() / "damaged1";
  Result missing = Speak({"--bank", Native(bank), kOverview});
  EXPECT_NE(missing.err.find("Znaki\\pl (Znaki/pl.wav: no such file)"),
            std::string::npos);
  EXPECT_NE(missing.err.find("Znaki\\st (Znaki/st.wav: no such file)"),
            std::string::npos);
}

// A complete bank of tones for the whole inventory, as a studio might
// deliver it.
fs::path FullToneBank(const std::string& folder) {
  fs::path bank = Scratch() / folder;
  int k = 0;
  for (const std::string& name : Lines(Speak({"inventory"}).out)) {
    if (name.find_first_of("?\"|/") != std::string::npos ||
        name == "Bukvi\\\\_b") {
      continue;
    }
    Write(FileOf(bank, name), Tone(static_cast<int16_t>(100 + k++), 64));
  }
  return bank;
}

TEST(BankCheckTest, CompleteBankPassesAndEveryFaultIsListed) {
  fs::path bank = FullToneBank("full");
  Result good = Speak({"bank", "check", Native(bank)});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.out, "");
  EXPECT_NE(good.err.find("complete"), std::string::npos) << good.err;

  fs::remove(FileOf(bank, "Znaki\\pl"));
  std::string bytes = Slurp(FileOf(bank, "Znaki\\mi"));
  std::ofstream(FileOf(bank, "Znaki\\mi"), std::ios::binary)
      << bytes.substr(0, bytes.size() - 20);
  std::ofstream(FileOf(bank, "Znaki\\mu")) << "text";
  Write(FileOf(bank, "Znaki\\di"), Tone(900, 64, 16000));
  Write(FileOf(bank, "Znaki\\st"), Tone(0, 64));
  Write(FileOf(bank, "Znaki\\iz"), Tone(0, 0));
  std::ofstream(bank / "Znaki" / "plus.wav") << "misspelt";
  // One file for two names, as on a file system that ignores case.
  fs::remove(FileOf(bank, "Bukvi\\A_b"));
  fs::create_hard_link(FileOf(bank, "Bukvi\\a_b"), FileOf(bank, "Bukvi\\A_b"));
  const std::vector<std::string> expected = {
      "Znaki\\pl\tmissing\tZnaki/pl.wav",
      "Znaki\\mi\tunreadable\tZnaki/mi.wav\tcut short: the data chunk ends "
      "before its stated length",
      "Znaki\\mu\tunreadable\tZnaki/mu.wav\tnot a readable WAV file (Format "
      "not recognised.)",
      "Znaki\\di\tformat\tZnaki/di.wav\t16000 Hz, mono, 16-bit PCM",
      "Znaki\\st\tsilent\tZnaki/st.wav\tloudest sample below -60 dBFS",
      "Znaki\\iz\tempty\tZnaki/iz.wav\tno samples",
      "Bukvi\\A_b\tshared\tBukvi/A_b.wav\tthe same file as Bukvi\\a_b (the "
      "file system ignores case)",
  };
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"bank", "check", Native(bank)},
        std::vector<std::string>{"--check-sounds", Native(bank)}}) {
    Result bad = Speak(args);
    EXPECT_EQ(bad.status, 1) << bad.err;
    std::vector<std::string> lines = Lines(bad.out);
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(lines, sorted) << args[0];
    EXPECT_NE(bad.err.find("1 of "), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("1 files belong to no fragment name: "
                           "Znaki/plus.wav"),
              std::string::npos)
        << bad.err;
  }
}

// Whether espeak-ng can be run here.
bool HaveEspeak() {
  return std::system("espeak-ng --version > /dev/null 2>&1") == 0;
}

TEST(BankMakeTest, PlaceholdersAreUniformTrimmedAndMadeOnce) {
  if (!HaveEspeak()) GTEST_SKIP() << "espeak-ng is not installed";
  fs::path bank = Scratch() / "made";
  const std::string only = "^Znaki\\\\(pl|drob)$|M_MN_C\\\\00[1-3]_p|α|Ω";
  const std::vector<std::string> names = {
      "Znaki\\pl",     "Znaki\\drob", "M_MN_C\\001_p", "M_MN_C\\002_p",
      "M_MN_C\\003_p", "Bukvi\\α_b",  "Bukvi\\Ω_b"};
  Result made =
      Speak({"bank", "make", Native(bank), "--only", only, "--triads", "1"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.err.find("7 made, 0 up to date"), std::string::npos)
      << made.err;
  std::vector<int> peaks;
  for (const std::string& name : names) {
    Sound sound = ReadBack(FileOf(bank, name));
    ASSERT_EQ(sound.format.rate, 22050) << name;
    ASSERT_EQ(sound.format.channels, 1) << name;
    ASSERT_GT(sound.frames(), 2205) << name << ": under 0.1 s";
    int peak = 0;
    for (int16_t s : sound.samples) peak = std::max(peak, std::abs(int{s}));
    peaks.push_back(peak);
    // Trimmed: the ends fade to silence, but sound starts and ends within
    // 30 ms of them.
    EXPECT_LT(std::abs(int{sound.samples.front()}), 300) << name;
    EXPECT_LT(std::abs(int{sound.samples.back()}), 300) << name;
    auto loud = [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to; ++i) {
        if (std::abs(int{sound.samples[i]}) > peak / 100) return true;
      }
      return false;
    };
    std::size_t edge = 22050 * 30 / 1000;
    EXPECT_TRUE(loud(0, edge)) << name << " starts with silence";
    EXPECT_TRUE(loud(sound.samples.size() - edge, sound.samples.size()))
        << name << " ends with silence";
  }
  EXPECT_EQ(*std::min_element(peaks.begin(), peaks.end()),
            *std::max_element(peaks.begin(), peaks.end()))
      << "one peak level";

  // The manifest: a row per sound, told apart as placeholders.
  std::vector<std::string> manifest = Lines(Slurp(bank / "bank.tsv"));
  ASSERT_EQ(manifest.size(), names.size() + 1);
  EXPECT_EQ(manifest[0], "name\tfile\tduration\tgloss\tsource");
  EXPECT_NE(manifest[1].find("Znaki\\pl\tZnaki/pl.wav\t"), std::string::npos);
  EXPECT_NE(manifest[1].find("\tplus\tplaceholder: espeak-ng"),
            std::string::npos)
      << manifest[1];

  // A rerun makes nothing; --force makes the placeholders again but keeps
  // a studio's recording.
  Result again =
      Speak({"bank", "make", Native(bank), "--only", only, "--triads", "1"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("0 made, 7 up to date"), std::string::npos)
      << again.err;
  Write(FileOf(bank, "Znaki\\pl"), Tone(1234, 5000));
  std::string recording = Slurp(FileOf(bank, "Znaki\\pl"));
  fs::remove(FileOf(bank, "Znaki\\drob"));
  Result forced = Speak({"bank", "make", Native(bank), "--only", only,
                         "--triads", "1", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(forced.err.find("6 made, 0 up to date, 1 recordings kept"),
            std::string::npos)
      << forced.err;
  EXPECT_EQ(Slurp(FileOf(bank, "Znaki\\pl")), recording);
  EXPECT_NE(Slurp(bank / "bank.tsv").find("\tplus\trecording\n"),
            std::string::npos);
  for (const auto& entry : fs::recursive_directory_iterator(bank)) {
    EXPECT_NE(entry.path().filename().string().front(), '.')
        << "a temporary file is left: " << entry.path();
  }
}

TEST(BankMakeTest, BadOptionsAndNoEspeak) {
  Result bad = Speak({"bank", "make", Native(Scratch() / "x"), "--only", "("});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("not a regular expression"), std::string::npos);
  Result none = Speak({"bank", "make", Native(Scratch() / "x"), "--only",
                       "nothing matches this"});
  EXPECT_EQ(none.status, 2);
  Result no_espeak = Speak(
      {"bank", "make", Native(Scratch() / "y"), "--only", "^Znaki\\\\pl$"}, "",
      "PATH=" + Native(Scratch()) + " ");
  EXPECT_EQ(no_espeak.status, 1);
  EXPECT_NE(no_espeak.err.find("espeak-ng is not installed"), std::string::npos)
      << no_espeak.err;
  EXPECT_FALSE(fs::exists(Scratch() / "y" / "Znaki" / "pl.wav"));
}

TEST(WavPreviewTest, WriteFailuresAndLongInput) {
  Result unwritable =
      Speak({"--wav", Native(Scratch() / "no" / "such" / "out.wav"), "x"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos)
      << unwritable.err;

  // A stand-in espeak-ng that proves the text comes in a file, not as an
  // argument: over 128 KiB of glosses would not fit in one.
  fs::path bin = Scratch() / "fakebin";
  fs::create_directories(bin);
  Write(Scratch() / "template.wav", Tone(100, 10));
  std::ofstream(bin / "espeak-ng")
      << "#!/bin/sh\n"
         "while [ $# -gt 0 ]; do\n"
         "  case $1 in -w) out=$2; shift;; -f) text=$2; shift;; esac\n"
         "  shift\n"
         "done\n"
         "wc -c < \"$text\" > '"
      << Native(Scratch() / "text_size")
      << "'\n"
         "cp '"
      << Native(Scratch() / "template.wav") << "' \"$out\"\n";
  fs::permissions(bin / "espeak-ng", fs::perms::owner_all);
  std::string formula;
  for (int i = 0; i < 2500; ++i) formula += "x^2+2x+1=0;";
  fs::path wav = Scratch() / "long.wav";
  Result longer = Speak({"--wav", Native(wav)}, formula + "\n",
                        "PATH=" + Native(bin) + ":/usr/bin:/bin ");
  EXPECT_EQ(longer.status, 0) << longer.err;
  EXPECT_TRUE(fs::exists(wav));
  EXPECT_GT(std::stol(Slurp(Scratch() / "text_size")), 128 * 1024);
}

#endif

}  // namespace
}  // namespace dutch
