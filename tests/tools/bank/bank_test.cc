// speak's sound bank end to end: the built program beside this test, on
// banks the test makes (tones whose samples prove order, wholeness and
// gaps) and, where espeak-ng is installed, on placeholders it makes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "host/utf8.h"
#include "nlohmann/json.hpp"
#include "tests/tools/speak_process.h"
#include "tools/speak/bank/check.h"
#include "tools/speak/bank/manifest.h"
#include "tools/speak/bank/names.h"
#include "tools/speak/bank/sound.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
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

// Split `text` at single spaces.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(BankScriptTest, OneRowPerTakeWithItsFilesBesideTheNotes) {
  fs::path csv = Scratch() / "script.csv";
  Result result = Speak({"bank", "script", Native(csv), "--triads", "12"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string text = Slurp(csv);
  ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << "a byte order mark first";
  std::vector<std::vector<std::string>> rows = ParseCsv(text.substr(3));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"take", "words", "delivery", "example",
                                      "heard", "files", "names", "note"}));

  // One table: every row a take, every name of the inventory in one take,
  // with the file its take is saved as beside it.
  std::vector<std::string> inventory =
      Lines(Speak({"inventory", "--triads", "12"}).out);
  std::map<std::string, std::size_t> take_of;  // name: row
  std::map<std::string, std::string> file_of;
  for (std::size_t row = 1; row < rows.size(); ++row) {
    ASSERT_EQ(rows[row].size(), 8u) << row;
    EXPECT_EQ(rows[row][0], std::to_string(row));
    std::vector<std::string> names = Words(rows[row][6]);
    std::vector<std::string> files = Words(rows[row][5]);
    ASSERT_EQ(names.size(), files.size()) << row;
    for (std::size_t k = 0; k < names.size(); ++k) {
      EXPECT_TRUE(take_of.emplace(names[k], row).second) << names[k];
      file_of[names[k]] = files[k];
    }
  }
  EXPECT_EQ(take_of.size(), inventory.size());
  for (const std::string& name : inventory) {
    EXPECT_EQ(take_of.count(name), 1u) << name;
  }
  EXPECT_LT(rows.size() - 1, inventory.size()) << "takes serve several names";
  // Folders together, number words by value.
  EXPECT_EQ(rows[1][6], "Znaki\\pl");
  EXPECT_LT(take_of["M_MN_C\\000_b"], take_of["M_MN_C\\001_p"]);
  EXPECT_LT(take_of["M_MN_C\\019_p"], take_of["M_MN_C\\020_b"]);
  EXPECT_LT(take_of["M_MN_C\\900_b"], take_of["M_MN_C\\00,_p"]);
  EXPECT_LT(take_of["M_GN_P\\2_p"], take_of["M_GN_P\\10_b"]);
  // Files a studio can save: names holding "," come back whole, names
  // that cannot be files or differ only in case under delivery files.
  EXPECT_EQ(file_of["Bukvi\\,_b"], "Bukvi/,_b.wav");
  EXPECT_EQ(file_of["Bukvi\\\"_b"], "Bukvi/U+0022_b.wav");
  EXPECT_EQ(file_of["Bukvi\\|_b"], "Bukvi/U+007C_b.wav");
  EXPECT_EQ(file_of["Bukvi\\a_b"], "Bukvi/a_b.wav");
  EXPECT_EQ(file_of["Bukvi\\A_b"], "Bukvi/hoofdletter_A_b.wav");
  EXPECT_EQ(file_of["Bukvi\\ς_b"], "Bukvi/U+03C2_b.wav");
  const std::vector<std::string>& alfa = rows[take_of["Bukvi\\α_b"]];
  EXPECT_EQ(alfa[1], "alfa");
  const std::vector<std::string>& twenty = rows[take_of["M_MN_C\\020_b"]];
  EXPECT_EQ(twenty[2].substr(0, 11), "doorlopend:");
  EXPECT_EQ(rows[take_of["M_MN_C\\020_p"]][2].substr(0, 11), "afsluitend:");
  EXPECT_NE(rows[take_of["M_MN_O\\_1"]][7].find("lege noemer"),
            std::string::npos);
  // The example as heard, in words, from the module itself.
  EXPECT_EQ(twenty[3], "21");
  EXPECT_EQ(twenty[4], "twintig één");
  EXPECT_EQ(rows[take_of["Bukvi\\∈_b"]][4],
            "iks is element van de natuurlijke getallen");
  // Names said alike share a take: the six decimal commas are one, "maal"
  // one for five names; the list comma is a pause of its own.
  std::size_t komma = take_of["M_P_GN\\celoe"];
  for (const char* name : {"M_MN_C\\00,_p", "M_MN_C\\0,0_b", "M_MN_C\\0,0_p",
                           "M_MN_C\\,00_b", "M_MN_C\\,00_p"}) {
    EXPECT_EQ(take_of[name], komma) << name;
  }
  EXPECT_EQ(Words(rows[take_of["Znaki\\mu"]][6]).size(), 5u);
  const std::vector<std::string>& list = rows[take_of["Bukvi\\,_b"]];
  EXPECT_EQ(list[6], "Bukvi\\,_b");
  EXPECT_EQ(list[2].substr(0, 6), "pauze:");
  EXPECT_NE(list[7].find("decimale komma"), std::string::npos);

  // Beside it: the names that need care, and the notes (format and level
  // at the top, each folder's hint once).
  std::vector<std::vector<std::string>> care =
      ParseCsv(Slurp(Scratch() / "script-names.csv").substr(3));
  ASSERT_FALSE(care.empty());
  EXPECT_EQ(care[0], (std::vector<std::string>{"name", "file", "problem"}));
  std::map<std::string, std::vector<std::string>> problems;
  for (std::size_t i = 1; i < care.size(); ++i) problems[care[i][0]] = care[i];
  EXPECT_EQ(problems.size(), 62u);
  EXPECT_EQ(problems["Bukvi\\|_b"][1], "Bukvi/U+007C_b.wav");
  EXPECT_NE(problems["Bukvi\\A_b"][2].find("hoofdletters van Bukvi\\a_b"),
            std::string::npos);
  EXPECT_EQ(problems.count("Bukvi\\a_b"), 0u);
  std::string notes = Slurp(Scratch() / "script-notes.txt");
  EXPECT_EQ(notes.find("Opnamescript: " + std::to_string(rows.size() - 1) +
                       " opnames voor " + std::to_string(inventory.size()) +
                       " fragmentnamen"),
            3u);
  EXPECT_NE(notes.find("Levering: WAV, 16-bit PCM, mono, 22050 Hz"),
            std::string::npos);
  for (const char* fixed :
       {"nooit \"eenentwintig\"", "wordt niet gezegd", "Nullen aan het eind"}) {
    EXPECT_NE(notes.find(fixed), std::string::npos) << fixed;
  }
  std::string all = text + Slurp(Scratch() / "script-names.csv") + notes;
  std::size_t hint = all.find("eindigt op _b");
  EXPECT_NE(hint, std::string::npos);
  EXPECT_EQ(all.find("eindigt op _b", hint + 1), std::string::npos);

  // Every example formula makes the module speak its take's first name.
  std::string examples;
  std::vector<std::string> firsts;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    firsts.push_back(Words(rows[i][6]).front());
    examples += rows[i][3] + "\n";
  }
  Result read = Speak({"--json"}, examples);
  ASSERT_EQ(read.status, 0) << read.err;
  std::vector<std::string> readings = Lines(read.out);
  ASSERT_EQ(readings.size(), firsts.size());
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    nlohmann::json json = nlohmann::json::parse(readings[i]);
    std::vector<std::string> heard = json["sequence"];
    EXPECT_NE(std::find(heard.begin(), heard.end(), firsts[i]), heard.end())
        << firsts[i] << " is not heard in " << json["formula"];
  }
}

TEST(BankScriptTest, ScriptToStandardOutputAndBadTargets) {
  // Standard output gets the table alone, which a CSV loader reads.
  Result out = Speak({"bank", "script", "-", "--triads", "1"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out.substr(0, 3), "\xEF\xBB\xBF");
  for (const std::vector<std::string>& row : ParseCsv(out.out.substr(3))) {
    EXPECT_EQ(row.size(), 8u) << row[0];
  }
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
TEST(BankTest, WindowsLeavesPlaceholdersAndTheSpokenPreviewToLinux) {
  Result make = Speak({"bank", "make", Native(Scratch() / "b")});
  EXPECT_EQ(make.status, 2);
  EXPECT_NE(make.err.find("in the Linux build only"), std::string::npos)
      << make.err;
  EXPECT_FALSE(fs::exists(Scratch() / "b"));
  Result wav = Speak({"--wav", Native(Scratch() / "w.wav"), "x"});
  EXPECT_EQ(wav.status, 2);
  EXPECT_NE(wav.err.find("--wav needs --bank"), std::string::npos) << wav.err;
  Result help = Speak({"bank", "--help"});
  EXPECT_EQ(help.out.find("placeholder bank"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("check"), std::string::npos) << help.out;
}
#endif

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
  return bank / fs::path(host::FromUtf8(name.substr(0, slash))) /
         fs::path(host::FromUtf8(name.substr(slash + 1) + ".wav"));
}

// Where a studio saves the take of `name`: its delivery file where it has
// one, else its own file.
fs::path DeliveredFileOf(const fs::path& bank, const std::string& name) {
  const speak::bank::SoundFile* delivery =
      speak::bank::DeliveryFileOf(host::FromUtf8(name));
  return delivery != nullptr ? delivery->In(bank) : FileOf(bank, name);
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

// A name that cannot be a file plays from its delivery file: |x-3| = 5
// from a bank a studio saved on Windows.
TEST(BankPlaybackTest, ANameThatCannotBeAFilePlaysFromItsDeliveryFile) {
  fs::path bank = Scratch() / "delivered";
  const std::vector<std::string> kHeard = {
      "Bukvi\\|_b", "Bukvi\\x_b",   "Znaki\\mi",    "M_MN_C\\003_p",
      "Bukvi\\|_b", "Znaki\\equal", "M_MN_C\\005_p"};
  int k = 0;
  for (const std::string& name : kHeard) {
    Write(DeliveredFileOf(bank, name), Tone(1000, 100 * ++k));
  }
  ASSERT_TRUE(fs::exists(bank / "Bukvi" / "U+007C_b.wav"));
  Result played = Speak({"--bank", Native(bank), "--json", "|x-3| = 5"});
  ASSERT_EQ(played.status, 0) << played.err;
  nlohmann::json playback =
      nlohmann::json::parse(Lines(played.out).back())["playback"];
  ASSERT_EQ(playback["segments"].size(), kHeard.size());
  EXPECT_EQ(playback["segments"][0]["name"], "Bukvi\\|_b");
  EXPECT_EQ(playback["segments"][0]["frames"], 500);  // its last take
  // The check reads it there too (its tone, a constant, is a DC offset).
  Result check = Speak({"bank", "check", Native(bank)});
  EXPECT_NE(check.out.find("Bukvi\\|_b\tdc\tBukvi/U+007C_b.wav\t"),
            std::string::npos)
      << check.out;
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
       "Bukvi\\x_b (Bukvi/x_b.wav: cut short: the RIFF header states"},
      {"another sample rate",
       [](const fs::path& bank) {
         Write(FileOf(bank, "Znaki\\pl"), Tone(500, 300, 44100));
       },
       "Znaki\\pl (Znaki/pl.wav: 44100 Hz, mono, not 22050 Hz, mono)"},
      {"not a WAV file",
       [](const fs::path& bank) {
         std::ofstream(FileOf(bank, "M_MN_O\\004_1")) << "no sound here\n";
       },
       "M_MN_O\\004_1 (M_MN_O/004_1.wav: not a WAV file"},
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

// A sound like a spoken word to the checks: a sine of `amplitude` for
// `frames` frames, starting and ending at once, no DC.
Sound Voice(int amplitude, int frames, int rate = 22050, double hertz = 440) {
  Sound sound;
  sound.format = Format{rate, 1, 16, 1};
  for (int i = 0; i < frames; ++i) {
    double value =
        amplitude * std::sin(2 * 3.141592653589793 * hertz * i / rate);
    sound.samples.push_back(
        static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L)));
  }
  return sound;
}

// A WAV file of any header, for formats and damage that WriteWav does not
// make: `fmt` as given, `data` with its stated size.
std::string RawWav(const std::string& fmt, const std::string& data,
                   uint32_t data_size, int64_t riff_delta = 0) {
  auto le32 = [](uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
    return out;
  };
  std::string body = "WAVEfmt " + le32(static_cast<uint32_t>(fmt.size())) +
                     fmt + "data" + le32(data_size) + data;
  return "RIFF" + le32(static_cast<uint32_t>(body.size() + riff_delta)) + body;
}

// A fmt chunk: tag, channels, rate, bits.
std::string Fmt(int tag, int channels, int rate, int bits) {
  auto le = [](uint32_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>(v >> (8 * i));
    return out;
  };
  int block = channels * bits / 8;
  return le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * block, 4) +
         le(block, 2) + le(bits, 2);
}

void Put(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A complete bank of sines for the whole inventory, as a studio delivers
// it: every sound a quarter of a second at one level, each name that
// cannot be saved under its own file under its delivery file.
fs::path FullToneBank(const std::string& folder) {
  fs::path bank = Scratch() / folder;
  int k = 0;
  for (const std::string& name : Lines(Speak({"inventory"}).out)) {
    // The list comma's take is a pause: 200 ms of quiet.
    Write(DeliveredFileOf(bank, name),
          name == "Bukvi\\,_b" ? Voice(0, 4410)
                               : Voice(8000, 5512, 22050, 300 + k++));
  }
  return bank;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(BankCheckTest, CompleteBankPassesAndEveryFaultIsListed) {
  fs::path bank = FullToneBank("full");
  Result good = Speak({"bank", "check", Native(bank)});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(Sorted(Lines(good.out)), std::vector<std::string>{});
  EXPECT_NE(good.err.find("complete"), std::string::npos) << good.err;

  // What a write cut short leaves beside its target makes the bank
  // incomplete until the next write removes it; a name that merely starts
  // with a dot does not.
  Put(bank / "Znaki" / ".pl.wav.Ab3dE9", "half a take");
  Put(bank / ".bank.tsv.x1Y2z3", "half a manifest");
  Put(bank / "Znaki" / ".notes", "a studio's own");
  Result left = Speak({"bank", "check", Native(bank)});
  EXPECT_EQ(left.status, 1) << left.err;
  EXPECT_NE(left.err.find("2 files were left by a write that did not finish "
                          "(the next write of their file removes them): "
                          ".bank.tsv.x1Y2z3 Znaki/.pl.wav.Ab3dE9"),
            std::string::npos)
      << left.err;
  fs::remove(bank / "Znaki" / ".pl.wav.Ab3dE9");
  fs::remove(bank / ".bank.tsv.x1Y2z3");

  // One planted fault of each kind.
  fs::remove(FileOf(bank, "Znaki\\pl"));
  std::ofstream(FileOf(bank, "Znaki\\mu")) << "text";
  Write(FileOf(bank, "Znaki\\di"), Voice(8000, 4000, 16000));
  Write(FileOf(bank, "Znaki\\st"), Voice(20, 5512));
  Write(FileOf(bank, "Znaki\\equal"), Tone(0, 0));
  Put(FileOf(bank, "Znaki\\bol"), "");
  Sound clipped = Voice(8000, 5512);  // four samples cut at the top
  std::fill(clipped.samples.begin() + 1000, clipped.samples.begin() + 1004,
            32767);
  Write(FileOf(bank, "Znaki\\men"), clipped);
  Sound padded = Voice(8000, 5512);
  padded.samples.insert(padded.samples.begin(), 22050 * 4 / 10, 0);
  Write(FileOf(bank, "Znaki\\nr"), padded);
  Write(FileOf(bank, "Znaki\\iz"), Voice(8000, 22050));
  Write(FileOf(bank, "Znaki\\menr"), Voice(1500, 5512));
  Sound offset = Voice(8000, 5512);
  for (int16_t& sample : offset.samples) sample += 500;
  Write(FileOf(bank, "Znaki\\drob"), offset);
  Sound quiet = Voice(8000, 5512);  // 24-bit PCM, the same sound
  std::string wide;
  for (int16_t sample : quiet.samples) {
    wide += '\0';
    wide += static_cast<char>(sample & 0xFF);
    wide += static_cast<char>(sample >> 8);
  }
  Put(FileOf(bank, "Znaki\\chisl"),
      RawWav(Fmt(1, 1, 22050, 24), wide, static_cast<uint32_t>(wide.size())));
  std::ofstream(bank / "Znaki" / "plus.wav") << "misspelt";
  Write(FileOf(bank, "Bukvi\\,_b"), Voice(8000, 5512));  // a pause that speaks
  const std::vector<std::string> expected = {
      "Znaki\\pl\tmissing\tZnaki/pl.wav",
      "Znaki\\mu\tunreadable\tZnaki/mu.wav\tnot a WAV file (no RIFF WAVE "
      "header)",
      "Znaki\\di\tformat\tZnaki/di.wav\t16000 Hz, mono, 16-bit PCM, not the "
      "bank's 22050 Hz, mono, 16-bit PCM",
      "Znaki\\st\tsilent\tZnaki/st.wav\tloudest sample below -60 dBFS",
      "Znaki\\equal\tempty\tZnaki/equal.wav\tno samples",
      "Znaki\\bol\tempty\tZnaki/bol.wav\t0 bytes",
      "Znaki\\men\tclipped\tZnaki/men.wav\t4 samples in a row at full "
      "scale",
      // The cut top is a jump from the sine: heard as a click too.
      "Znaki\\men\tclick\tZnaki/men.wav\ta jump of 17532 from its "
      "neighbours at 45.3 ms, 276 times the take's own",
      "Znaki\\nr\tpadded\tZnaki/nr.wav\t400 ms below -50 dBFS before the "
      "sound, 0 ms after it",
      "Znaki\\iz\tlong\tZnaki/iz.wav\t1.00 s, over 3 times this folder's "
      "median of 0.25 s",
      "Znaki\\menr\tloudness\tZnaki/menr.wav\tRMS -29.8 dBFS, 14.5 dB below "
      "the bank's median of -15.3 dBFS",
      "Znaki\\drob\tdc\tZnaki/drob.wav\tmean 1.5 % of full scale (DC offset)",
      "Znaki\\chisl\tformat\tZnaki/chisl.wav\t22050 Hz, mono, 24-bit PCM: "
      "the host needs 16-bit PCM",
      "Bukvi\\,_b\tpause\tBukvi/,_b.wav\ta pause holds sound: its loudest "
      "sample is at -12.2 dBFS, above -40 dBFS",
  };
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"bank", "check", Native(bank)},
        std::vector<std::string>{"--check-sounds", Native(bank)}}) {
    Result bad = Speak(args);
    EXPECT_EQ(bad.status, 1) << bad.err;
    EXPECT_EQ(Sorted(Lines(bad.out)), Sorted(expected)) << args[0];
    EXPECT_NE(bad.err.find("1 of "), std::string::npos) << bad.err;
    EXPECT_NE(
        bad.err.find(", 1 unreadable, 2 empty, 2 format, 1 silent, 1 "
                     "clipped, 1 dc, 1 padded, 1 pause, 1 click, 1 loudness, 1 "
                     "long;"),
        std::string::npos)
        << bad.err;
    EXPECT_NE(bad.err.find("1 files belong to no fragment name: "
                           "Znaki/plus.wav"),
              std::string::npos)
        << bad.err;
  }
}

#if !defined(_WIN32)
// What a file system that tells letter case apart and hard links show (on
// Windows 003_P.wav is found as 003_p.wav, as the host finds it). A name
// with a delivery file is read from its own file only when that is no
// other name's: a take saved as A_b.wav where the file system ignores case
// is a_b.wav (here a hard link stands for that).
TEST(BankCheckTest, MiscasedAndSharedFiles) {
  fs::path bank = FullToneBank("cased");
  fs::rename(FileOf(bank, "M_MN_C\\003_p"), bank / "M_MN_C" / "003_P.wav");
  fs::remove(DeliveredFileOf(bank, "Bukvi\\A_b"));
  fs::create_hard_link(FileOf(bank, "Bukvi\\a_b"), FileOf(bank, "Bukvi\\A_b"));
  fs::remove(DeliveredFileOf(bank, "Bukvi\\B_b"));
  Write(FileOf(bank, "Bukvi\\B_b"), Voice(8000, 5512, 22050, 250));
  Result result = Speak({"bank", "check", Native(bank)});
  EXPECT_EQ(result.status, 1) << result.err;
  std::vector<std::string> expected = {
      "Bukvi\\A_b\tmissing\tBukvi/hoofdletter_A_b.wav"};
  expected.push_back(
      "M_MN_C\\003_p\tcase\tM_MN_C/003_p.wav\tsaved as M_MN_C/003_P.wav; the "
      "host looks for M_MN_C/003_p.wav");
  EXPECT_EQ(result.err.find("belong to no fragment name"), std::string::npos)
      << "the miscased file is named once, as its name's";
  EXPECT_EQ(Sorted(Lines(result.out)), Sorted(expected)) << result.err;
}
#endif

// Files a bank must not hold, and files that lie: a fault line each, on
// both builds, and playback refuses them with one line and writes nothing.
TEST(BankCheckTest, HostileFilesAreFaultsNotHangsOrCrashes) {
  fs::path bank = Scratch() / "hostile";
  Write(FileOf(bank, "Bukvi\\x_b"), Voice(8000, 5512));
  std::string samples(2000, '\0');
  struct Case {
    const char* name;
    const char* formula;  // in which the name is heard
    const char* detail;   // the start of the fault's detail
  };
  std::vector<Case> cases = {
      {"Znaki\\mi", "x-x", "cut short: the RIFF header states 3044 bytes"},
      {"Znaki\\mu", "x*x",
       "cut short: the data chunk ends before its stated length"},
      {"Znaki\\di", "x:x", "a folder, not a file"},
      {"Znaki\\st", "x^x",
       "20.0 MiB, larger than any fragment needs (the bound is 16.0 MiB)"},
      {"Znaki\\pl", "x+x",
       "3072.0 MiB, larger than any fragment needs (the bound is 16.0 MiB)"},
      {"Znaki\\equal", "x=x",
       "the RIFF header states 2044 bytes, the file holds 2544 (more after "
       "its end)"},
  };
  Put(FileOf(bank, "Znaki\\mi"),
      RawWav(Fmt(1, 1, 22050, 16), samples, 2000, 1000));
  Put(FileOf(bank, "Znaki\\mu"),
      RawWav(Fmt(1, 1, 22050, 16), samples, 0xFFFFFFF0u, 0));
  fs::create_directories(FileOf(bank, "Znaki\\di"));
  // Sparse: a valid header, then nothing, to 20 MiB and to 3 GiB.
  Put(FileOf(bank, "Znaki\\st"), RawWav(Fmt(1, 1, 22050, 16), "", 20 << 20));
  fs::resize_file(FileOf(bank, "Znaki\\st"), 44 + (20 << 20));
  Put(FileOf(bank, "Znaki\\pl"), RawWav(Fmt(1, 1, 22050, 16), "", 0xC0000000u));
  fs::resize_file(FileOf(bank, "Znaki\\pl"), 44 + uintmax_t{0xC0000000u});
  Put(FileOf(bank, "Znaki\\equal"),
      RawWav(Fmt(1, 1, 22050, 16), samples, 2000, 0) + std::string(500, 'x'));
#if !defined(_WIN32)
  // A FIFO would block a reader that opens it plainly; a link to itself
  // cannot be opened by anyone (root too, unlike a file of mode 000).
  // Windows programs cannot make either: hostile_files_wine.sh makes them
  // for speak.exe.
  ASSERT_EQ(mkfifo(FileOf(bank, "Znaki\\bol").c_str(), 0644), 0);
  fs::create_symlink("men.wav", FileOf(bank, "Znaki\\men"));
  cases.push_back({"Znaki\\bol", "x>x", "not a regular file (a FIFO)"});
  cases.push_back({"Znaki\\men", "x<x",
                   "cannot be opened (Too many levels of symbolic links)"});
#endif
  Result check = Speak({"bank", "check", Native(bank)});
  EXPECT_EQ(check.status, 1);
  std::map<std::string, std::string> found;
  for (const std::string& line : Lines(check.out)) {
    std::size_t tab = line.find('\t');
    found[line.substr(0, tab)] = line.substr(tab + 1);
  }
  for (const Case& c : cases) {
    std::string file = std::string(c.name).substr(6) + ".wav";
    std::string line = "unreadable\tZnaki/" + file + "\t" + c.detail;
    EXPECT_EQ(found[c.name].substr(0, line.size()), line) << c.name;

    fs::path wav = Scratch() / "hostile.wav";
    Result played =
        Speak({"--bank", Native(bank), "--wav", Native(wav), c.formula});
    EXPECT_EQ(played.status, 2) << c.name << ": " << played.err;
    EXPECT_NE(played.err.find(c.detail), std::string::npos)
        << c.name << ": " << played.err;
    EXPECT_EQ(Lines(played.err).size(), 1u) << played.err;
    EXPECT_FALSE(fs::exists(wav)) << c.name;
  }
}

#if !defined(_WIN32)
TEST(BankCheckTest, AFileThatCannotBeReadIsAFault) {
  fs::path bank = Scratch() / "locked";
  Write(FileOf(bank, "Znaki\\pl"), Voice(8000, 5512));
  fs::permissions(FileOf(bank, "Znaki\\pl"), fs::perms::none);
  // Mode 000 does not stop root from reading: as root the check runs as
  // the user nobody, who may read the bank's folders but not the file.
  std::string as_user;
  if (geteuid() == 0) {
    as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    for (fs::path folder = bank; folder != folder.root_path();
         folder = folder.parent_path()) {
      struct stat info;
      ASSERT_EQ(stat(folder.c_str(), &info), 0);
      if ((info.st_mode & S_IXOTH) == 0) {
        GTEST_SKIP() << folder << " is closed to other users";
      }
    }
  }
  Result check = Speak({"bank", "check", Native(bank)}, "", as_user);
  EXPECT_NE(check.out.find("Znaki\\pl\tunreadable\tZnaki/pl.wav\tcannot be "
                           "opened (Permission denied)"),
            std::string::npos)
      << check.out;
}
#endif

// The checks at their thresholds and one step past them: a run of 2
// samples at full scale passes and 3 clip; quiet of 150 ms before the
// sound passes and one sample more is padding.
TEST(BankCheckTest, ThresholdsAtTheirEdges) {
  fs::path bank = FullToneBank("edges");
  auto clipped = [](int run) {
    Sound sound = Voice(8000, 5512);
    std::fill(sound.samples.begin() + 1000, sound.samples.begin() + 1000 + run,
              32767);
    return sound;
  };
  Write(FileOf(bank, "Znaki\\men"), clipped(2));
  Write(FileOf(bank, "Znaki\\mu"), clipped(3));
  // The quiet frames that make up 150 ms before the sound, placed to the
  // sample: at, and one more.
  const double base = speak::bank::Measure(Voice(8000, 5512)).lead_ms;
  const int at = static_cast<int>(std::floor((150 - base) * 22050 / 1000));
  auto padded = [](int frames) {
    Sound sound = Voice(8000, 5512);
    sound.samples.insert(sound.samples.begin(), frames, 0);
    return sound;
  };
  ASSERT_LE(speak::bank::Measure(padded(at)).lead_ms, 150);
  ASSERT_GT(speak::bank::Measure(padded(at + 1)).lead_ms, 150);
  Write(FileOf(bank, "Znaki\\nr"), padded(at));
  Write(FileOf(bank, "Znaki\\iz"), padded(at + 1));
  Result check = Speak({"bank", "check", Native(bank)});
  EXPECT_EQ(check.status, 1) << check.err;
  std::vector<std::string> kinds;
  for (const std::string& line : Lines(check.out)) {
    // A full-scale run is a jump the listener's click check hears too; that
    // check has edge cases of its own.
    if (line.find("\tclick\t") != std::string::npos) continue;
    kinds.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
  }
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"Znaki\\iz\tpadded",
                                             "Znaki\\mu\tclipped"}))
      << check.out;
  EXPECT_NE(check.out.find("3 samples in a row at full scale"),
            std::string::npos);
}

// One playback holds at most 2^26 samples: at the bound it plays, one
// sample past it is refused before anything is written.
TEST(BankPlaybackTest, ThePlaybackBoundAtItsEdge) {
  fs::path bank = Scratch() / "longest";
  Write(FileOf(bank, "Bukvi\\x_b"), Tone(1000, 1 << 22, 8000));
  Write(FileOf(bank, "Bukvi\\y_b"), Tone(1000, 1, 8000));
  const std::string sixteen(16, 'x');  // 16 times 2^22 samples
  Result at = Speak({"--bank", Native(bank), "--gap", "0", "--json", sixteen});
  EXPECT_EQ(at.status, 0) << at.err;
  EXPECT_NE(at.out.find("\"frames\":67108864"), std::string::npos);
  fs::path wav = Scratch() / "past_bound.wav";
  Result past = Speak({"--bank", Native(bank), "--gap", "0", "--wav",
                       Native(wav), sixteen + "y"});
  EXPECT_EQ(past.status, 2);
  EXPECT_NE(past.err.find("would last over 8389 s, the bound of one playback"),
            std::string::npos)
      << past.err;
  EXPECT_FALSE(fs::exists(wav));
}

// bank.tsv follows the files: a recording that replaced a placeholder is
// listed as a recording, with its own length, after `bank check --update`.
TEST(BankCheckTest, UpdateBringsTheManifestUpToDate) {
  fs::path bank = Scratch() / "manifest";
  fs::create_directories(bank / "Znaki");
  Sound placeholder = Voice(8000, 11025);
  std::string error;
  ASSERT_TRUE(speak::bank::WriteWav(FileOf(bank, "Znaki\\pl"), placeholder,
                                    speak::bank::PlaceholderSoftware(), "plus",
                                    &error))
      << error;
  Write(FileOf(bank, "Znaki\\mi"), Voice(8000, 5512));
  Result first = Speak({"bank", "check", Native(bank), "--update"});
  EXPECT_EQ(first.status, 1);  // the other names are missing
  std::string manifest = Slurp(bank / "bank.tsv");
  EXPECT_NE(manifest.find("Znaki\\pl\tZnaki/pl.wav\t0.500\tplus\tplaceholder"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("Znaki\\mi\tZnaki/mi.wav\t0.250\tmin\trecording\n"),
            std::string::npos)
      << manifest;
  Write(FileOf(bank, "Znaki\\pl"), Voice(8000, 6615));
  Result plain = Speak({"bank", "check", Native(bank)});
  EXPECT_EQ(Slurp(bank / "bank.tsv"), manifest) << "changed without --update";
  Speak({"bank", "check", Native(bank), "--update"});
  EXPECT_NE(Slurp(bank / "bank.tsv")
                .find("Znaki\\pl\tZnaki/pl.wav\t0.300\tplus\trecording\n"),
            std::string::npos)
      << Slurp(bank / "bank.tsv");
}

#if !defined(_WIN32)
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
    Sound sound = ReadBack(DeliveredFileOf(bank, name));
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
  // One loudness: an RMS level of -18 dBFS, or the peak at -1 dBFS where
  // that would pass it; so the checks find no fault in them.
  for (std::size_t i = 0; i < names.size(); ++i) {
    speak::bank::Measures m =
        speak::bank::Measure(ReadBack(DeliveredFileOf(bank, names[i])));
    EXPECT_TRUE(std::abs(m.rms_db + 18) < 0.5 || peaks[i] >= 29204)
        << names[i] << ": " << m.rms_db << " dBFS, peak " << peaks[i];
  }
  for (const std::string& line :
       Lines(Speak({"bank", "check", Native(bank), "--triads", "1"}).out)) {
    EXPECT_NE(line.find("\tmissing\t"), std::string::npos) << line;
  }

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
