// Playback from banks recorded at other rates than the bank's usual
// 22050 Hz: the gaps are counted at the bank's own rate, to the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nlohmann/json.hpp"
#include "tests/tools/speak_process.h"

#include "tools/speak/bank/sound.h"

namespace dutch {
namespace {

using testing::Lines;
using testing::Native;
using testing::Result;
using testing::Scratch;
using testing::Speak;
namespace fs = std::filesystem;
using speak::bank::Sound;

TEST(BankPlaybackRatesTest, GapsAreExactAtTheBanksRate) {
  struct Case {
    int rate;
    int channels;
    int gap_ms;
    int64_t gap_frames;  // gap_ms at rate, to the nearest frame
  };
  const Case kCases[] = {
      {16000, 1, 40, 640},  {16000, 2, 25, 400},
      {44100, 1, 40, 1764}, {44100, 1, 25, 1103},  // 1102.5
      {48000, 2, 10, 480},
  };
  // "x + x": x, plus, x; x holds 3000 for 300 frames, plus 5000 for 200.
  const std::vector<std::pair<std::string, std::vector<int>>> kParts = {
      {"Bukvi/x_b.wav", {3000, 300}}, {"Znaki/pl.wav", {5000, 200}}};
  for (const Case& c : kCases) {
    std::string what = std::to_string(c.rate) + " Hz, " +
                       std::to_string(c.channels) + " channels, " +
                       std::to_string(c.gap_ms) + " ms";
    fs::path bank = Scratch() / ("rate" + std::to_string(c.rate) + "_" +
                                 std::to_string(c.channels) + "_" +
                                 std::to_string(c.gap_ms));
    for (const auto& [file, tone] : kParts) {
      Sound sound;
      sound.format = {c.rate, c.channels, 0};
      sound.samples.assign(static_cast<std::size_t>(tone[1] * c.channels),
                           static_cast<int16_t>(tone[0]));
      fs::create_directories((bank / file).parent_path());
      std::string error;
      ASSERT_TRUE(speak::bank::WriteWav(bank / file, sound, "", "", &error))
          << error;
    }
    fs::path wav = bank / "out.wav";
    Result played =
        Speak({"--bank", Native(bank), "--gap", std::to_string(c.gap_ms),
               "--wav", Native(wav), "x + x"});
    ASSERT_EQ(played.status, 0) << what << ": " << played.err;
    Sound out;
    speak::bank::WavInfo info;
    std::string error;
    ASSERT_TRUE(speak::bank::ReadWav(wav, &out, &info, &error)) << error;
    EXPECT_EQ(out.format.rate, c.rate) << what;
    EXPECT_EQ(out.format.channels, c.channels) << what;
    std::vector<int16_t> expected;
    for (int part : {0, 1, 0}) {
      if (!expected.empty()) {
        expected.insert(expected.end(), c.gap_frames * c.channels, 0);
      }
      expected.insert(expected.end(), kParts[part].second[1] * c.channels,
                      static_cast<int16_t>(kParts[part].second[0]));
    }
    EXPECT_EQ(out.samples.size(), expected.size()) << what;
    EXPECT_TRUE(out.samples == expected) << what;

    Result json = Speak({"--bank", Native(bank), "--gap",
                         std::to_string(c.gap_ms), "--json", "x + x"});
    ASSERT_EQ(json.status, 0) << what << ": " << json.err;
    std::vector<std::string> lines = Lines(json.out);
    ASSERT_EQ(lines.size(), 2u) << what;
    nlohmann::json playback = nlohmann::json::parse(lines[1])["playback"];
    EXPECT_EQ(playback["gap_frames"], c.gap_frames) << what;
    EXPECT_EQ(playback["segments"][1]["start_frame"], 300 + c.gap_frames)
        << what;
    EXPECT_EQ(playback["frames"], 800 + 2 * c.gap_frames) << what;
  }
}

}  // namespace
}  // namespace dutch
