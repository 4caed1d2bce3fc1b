// One reading of a take in both builds: hostile and odd WAV files, made
// here byte by byte, get the same verdict, message and samples in the
// Linux and the Windows build (this table runs in both), and playback
// refuses exactly what the check holds against a file.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/tools/speak_process.h"
#include "tools/speak/bank/check.h"
#include "tools/speak/bank/sound.h"

namespace dutch {
namespace {

namespace fs = std::filesystem;
using speak::bank::FileVerdict;
using speak::bank::JudgeFile;
using speak::bank::ReadResult;
using speak::bank::ReadSoundFile;
using speak::bank::Sound;
using speak::bank::WavInfo;
using testing::Lines;
using testing::Native;
using testing::Result;
using testing::Scratch;
using testing::Speak;

std::string Le(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

std::string Chunk(const std::string& id, const std::string& body,
                  int64_t stated = -1) {
  std::string out = id + Le(stated >= 0 ? stated : body.size(), 4) + body;
  if (body.size() % 2 != 0 && stated < 0) out += '\0';
  return out;
}

// A fmt body: tag, channels, rate, bits; the frame size as they make it
// unless `block` is given.
std::string Fmt(int tag, int channels, uint32_t rate, int bits,
                int block = -1) {
  if (block < 0) block = channels * ((bits + 7) / 8);
  return Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * block, 4) +
         Le(block, 2) + Le(bits, 2);
}

// An extensible fmt body whose sub-format is `tag`.
std::string Extensible(int tag, int channels, int bits) {
  std::string fmt = Fmt(0xFFFE, channels, 22050, bits) + Le(22, 2) +
                    Le(bits, 2) + Le(channels == 1 ? 4 : 3, 4) + Le(tag, 2);
  return fmt + std::string(
                   "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38"
                   "\x9B\x71",
                   14);
}

std::string Riff(const std::string& chunks, int64_t delta = 0) {
  return "RIFF" + Le(4 + chunks.size() + delta, 4) + "WAVE" + chunks;
}

// 16-bit samples: a ramp of `frames` values from -1000 by 7.
std::string Pcm16(int frames) {
  std::string out;
  for (int i = 0; i < frames; ++i)
    out += Le(static_cast<uint16_t>(-1000 + 7 * i), 2);
  return out;
}

std::string Floats(const std::vector<float>& values) {
  std::string out(values.size() * 4, '\0');
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

std::string Doubles(const std::vector<double>& values) {
  std::string out(values.size() * 8, '\0');
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

const std::string kFmt16 = Chunk("fmt ", Fmt(1, 1, 22050, 16));
const std::string kData = Chunk("data", Pcm16(100));

struct Case {
  const char* what;
  std::string bytes;
  const char* kind;    // the verdict's kind; "" for a good take
  const char* detail;  // the verdict's detail, whole
  int64_t frames;      // -1: not read
  int64_t sum;         // the sum of the samples read (decodable only)
};

std::vector<Case> Cases() {
  float nan = std::nanf("");
  float inf = INFINITY;
  return {
      {"plain 16-bit mono", Riff(kFmt16 + kData), "", "", 100, -65350},
      {"16-bit stereo", Riff(Chunk("fmt ", Fmt(1, 2, 44100, 16)) + kData), "",
       "", 50, -65350},
      {"text, no RIFF", "no sound here\n", "unreadable",
       "not a WAV file (no RIFF WAVE header)", -1, 0},
      {"RIFF of 4 bytes", "RIFF", "unreadable",
       "not a WAV file (no RIFF WAVE header)", -1, 0},
      {"RF64", "RF64" + Le(0xFFFFFFFF, 4) + "WAVE" + kFmt16 + kData,
       "unreadable", "not a plain WAV file (RF64)", -1, 0},
      {"RIFF AVI", "RIFF" + Le(4, 4) + "AVI ", "unreadable",
       "not a WAV file (no RIFF WAVE header)", -1, 0},
      {"RIFF WAVE alone", Riff(""), "unreadable",
       "not a WAV file: no fmt chunk", -1, 0},
      {"RIFF size past the end", Riff(kFmt16 + kData, 100), "unreadable",
       "cut short: the RIFF header states 344 bytes, the file holds 244", -1,
       0},
      {"RIFF size short of the end", Riff(kFmt16 + kData, -100), "unreadable",
       "the RIFF header states 144 bytes, the file holds 244 (more after its "
       "end)",
       -1, 0},
      {"no data chunk", Riff(kFmt16), "unreadable",
       "not a WAV file: no data chunk", -1, 0},
      {"data only", Riff(kData), "unreadable",
       "not a WAV file as players read it: the data chunk comes before the "
       "fmt chunk",
       -1, 0},
      {"data before fmt", Riff(kData + kFmt16), "unreadable",
       "not a WAV file as players read it: the data chunk comes before the "
       "fmt chunk",
       -1, 0},
      {"two fmt chunks", Riff(kFmt16 + kFmt16 + kData), "unreadable",
       "not a WAV file as players read it: two fmt chunks", -1, 0},
      {"two data chunks", Riff(kFmt16 + kData + kData), "unreadable",
       "not a WAV file as players read it: two data chunks", -1, 0},
      {"fmt of 14 bytes",
       Riff(Chunk("fmt ", Fmt(1, 1, 22050, 16).substr(0, 14)) + kData),
       "unreadable", "not a WAV file: a fmt chunk of 14 bytes (16 at least)",
       -1, 0},
      {"data size past the end",
       Riff(kFmt16 + Chunk("data", Pcm16(100), 0xFFFFFFF0u)), "unreadable",
       "cut short: the data chunk ends before its stated length", -1, 0},
      {"another chunk past the end",
       Riff(kFmt16 + kData + Chunk("junk", "abcd", 5000)), "unreadable",
       "cut short: the \"junk\" chunk ends before its stated length", -1, 0},
      {"an unprintable chunk id past the end",
       Riff(kFmt16 + kData + Chunk(std::string("\x01zz\xff", 4), "", 9)),
       "unreadable",
       "cut short: the \"?zz?\" chunk ends before its stated length", -1, 0},
      {"a data header cut short", Riff(kFmt16 + "data\x10\x00"), "unreadable",
       "not a WAV file: no data chunk", -1, 0},
      {"0 channels", Riff(Chunk("fmt ", Fmt(1, 0, 22050, 16)) + kData),
       "unreadable", "not a sound: 0 channels", -1, 0},
      {"rate 0", Riff(Chunk("fmt ", Fmt(1, 1, 0, 16)) + kData), "unreadable",
       "not a sound: a rate of 0 Hz", -1, 0},
      {"rate 4,000,000,000",
       Riff(Chunk("fmt ", Fmt(1, 1, 4000000000u, 16)) + kData), "unreadable",
       "not a sound: a rate of 4000000000 Hz", -1, 0},
      {"0 bits per sample", Riff(Chunk("fmt ", Fmt(1, 1, 22050, 0, 2)) + kData),
       "unreadable", "not a sound: 0 bits per sample", -1, 0},
      {"frames of the wrong size",
       Riff(Chunk("fmt ", Fmt(1, 1, 22050, 16, 4)) + kData), "unreadable",
       "not a sound: frames of 4 bytes where 1 channels of 16 bits take 2", -1,
       0},
      {"frames of 0 bytes",
       Riff(Chunk("fmt ", Fmt(1, 1, 22050, 16, 0)) + kData), "unreadable",
       "not a sound: frames of 0 bytes where 1 channels of 16 bits take 2", -1,
       0},
      {"extensible fmt of 18 bytes",
       Riff(Chunk("fmt ", Fmt(0xFFFE, 1, 22050, 16) + Le(0, 2)) + kData),
       "unreadable",
       "not a WAV file: an extensible fmt chunk of 18 bytes (40 needed)", -1,
       0},
      {"extensible 16-bit PCM",
       Riff(Chunk("fmt ", Extensible(1, 1, 16)) + kData), "format",
       "22050 Hz, mono, 16-bit PCM (extensible header): the host needs 16-bit "
       "PCM",
       100, -65350},
      {"8-bit PCM",
       Riff(Chunk("fmt ", Fmt(1, 1, 22050, 8)) +
            Chunk("data", std::string("\x00\x80\xff", 3))),
       "format", "22050 Hz, mono, 8-bit PCM: the host needs 16-bit PCM", 3,
       -32768 + 0 + 32512},
      {"24-bit PCM",
       Riff(Chunk("fmt ", Fmt(1, 1, 22050, 24)) +
            Chunk("data", std::string("\xff\x34\x12\x00\x00\x80", 6))),
       "format", "22050 Hz, mono, 24-bit PCM: the host needs 16-bit PCM", 2,
       0x1234 - 32768},
      {"32-bit PCM",
       Riff(Chunk("fmt ", Fmt(1, 1, 22050, 32)) +
            Chunk("data", Le(0x7FFFFFFF, 4) + Le(0x00010000, 4))),
       "format", "22050 Hz, mono, 32-bit PCM: the host needs 16-bit PCM", 2,
       32767 + 1},
      {"32-bit float at its level",
       Riff(Chunk("fmt ", Fmt(3, 1, 22050, 32)) +
            Chunk("data", Floats({0.5f, -0.25f, 1.0f}))),
       "format", "22050 Hz, mono, 32-bit float: the host needs 16-bit PCM", 3,
       16384 - 8192 + 32767},
      {"32-bit float past full scale, NaN, infinities",
       Riff(Chunk("fmt ", Fmt(3, 1, 22050, 32)) +
            Chunk("data", Floats({2.0f, -2.0f, nan, inf, -inf}))),
       "format", "22050 Hz, mono, 32-bit float: the host needs 16-bit PCM", 5,
       32767 - 32768 + 32767 + 32767 - 32768},
      {"64-bit float",
       Riff(Chunk("fmt ", Fmt(3, 2, 22050, 64)) +
            Chunk("data", Doubles({0.5, -0.5}))),
       "format", "22050 Hz, stereo, 64-bit float: the host needs 16-bit PCM", 1,
       0},
      {"16-bit float", Riff(Chunk("fmt ", Fmt(3, 1, 22050, 16)) + kData),
       "format", "22050 Hz, mono, 16-bit float: the host needs 16-bit PCM", 100,
       0},
      {"12-bit PCM in 16-bit frames",
       Riff(Chunk("fmt ", Fmt(1, 1, 22050, 12)) + kData), "format",
       "22050 Hz, mono, 12-bit PCM: the host needs 16-bit PCM", 100, 0},
      {"A-law", Riff(Chunk("fmt ", Fmt(6, 1, 8000, 8)) + kData), "format",
       "8000 Hz, mono, A-law: the host needs 16-bit PCM", 200, 0},
      {"MP3 data named .wav",
       Riff(Chunk("fmt ", Fmt(0x55, 1, 22050, 0, 1)) + kData), "format",
       "22050 Hz, mono, MP3: the host needs 16-bit PCM", 200, 0},
      {"an unknown encoding",
       Riff(Chunk("fmt ", Fmt(0x1234, 1, 22050, 16)) + kData), "format",
       "22050 Hz, mono, encoding 0x1234: the host needs 16-bit PCM", 100, 0},
      {"3 channels",
       Riff(Chunk("fmt ", Fmt(1, 3, 22050, 16)) + Chunk("data", Pcm16(99))),
       "format",
       "22050 Hz, 3 channels, 16-bit PCM: the host needs mono or stereo", 33,
       -1000 * 99 + 7 * 99 * 98 / 2},
      {"a rate no player takes",
       Riff(Chunk("fmt ", Fmt(1, 1, 12345, 16)) + kData), "format",
       "12345 Hz, mono, 16-bit PCM: not a rate every player takes (8000, "
       "11025, 16000, 22050, 32000, 44100 or 48000 Hz)",
       100, -65350},
      {"no samples", Riff(kFmt16 + Chunk("data", "")), "empty", "no samples", 0,
       0},
      {"a data chunk shorter than a frame", Riff(kFmt16 + Chunk("data", "x")),
       "empty", "no samples", 0, 0},
      {"a part frame at the end",
       Riff(kFmt16 + Chunk("data", Pcm16(100) + "x")), "", "", 100, -65350},
      {"0 bytes", "", "empty", "0 bytes", -1, 0},
      {"a padded odd chunk before the data",
       Riff(kFmt16 + Chunk("odd ", "abc") + kData), "", "", 100, -65350},
      {"an odd last chunk without its pad byte",
       Riff(kFmt16 + kData + Chunk("odd ", "abc", 3)), "", "", 100, -65350},
      {"a list of 100 KiB passed over",
       Riff(kFmt16 + Chunk("LIST", "INFO" + std::string(100 << 10, 'x')) +
            kData),
       "", "", 100, -65350},
      {"a few stray bytes after the last chunk", Riff(kFmt16 + kData + "abc"),
       "", "", 100, -65350},
  };
}

TEST(TakeTest, EveryFileGetsOneVerdictAndTheSameSamplesInBothBuilds) {
  fs::path folder = Scratch() / "takes";
  fs::create_directories(folder);
  int n = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    fs::path path = folder / (std::to_string(++n) + ".wav");
    std::ofstream(path, std::ios::binary) << c.bytes;
    Sound sound;
    WavInfo info;
    std::string why;
    ReadResult result = ReadSoundFile(path, &sound, &info, &why);
    FileVerdict verdict = JudgeFile(result, info, why);
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.detail, c.detail);
    if (c.frames < 0) continue;
    EXPECT_EQ(info.frames, c.frames);
    if (!info.format.Decodable()) {
      EXPECT_TRUE(sound.samples.empty());
      continue;
    }
    int64_t sum = 0;
    for (int16_t sample : sound.samples) sum += sample;
    EXPECT_EQ(static_cast<int64_t>(sound.samples.size()),
              c.frames * info.format.channels);
    EXPECT_EQ(sum, c.sum);
    // The header alone says the same.
    WavInfo header;
    EXPECT_EQ(ReadSoundFile(path, nullptr, &header, &why), result);
    EXPECT_EQ(header.frames, info.frames);
  }
}

TEST(TakeTest, TheTextsOfTheInfoList) {
  fs::path path = Scratch() / "texts.wav";
  std::string info = "INFO" + Chunk("ISFT", std::string("maker 1\0", 8)) +
                     Chunk("ICMT", std::string("plus\0", 5));
  std::ofstream(path, std::ios::binary)
      << Riff(kFmt16 + kData + Chunk("LIST", info));
  WavInfo read;
  std::string why;
  ASSERT_EQ(ReadSoundFile(path, nullptr, &read, &why), ReadResult::kRead)
      << why;
  EXPECT_EQ(read.software, "maker 1");
  EXPECT_EQ(read.comment, "plus");
}

// Playback refuses what the check holds against a file, with the check's
// own words; with --any-format it plays a take outside the delivery
// format at its own level and says so.
TEST(TakeTest, PlaybackRefusesWhatTheCheckRejects) {
  fs::path bank = Scratch() / "formats";
  fs::create_directories(bank / "Znaki");
  fs::create_directories(bank / "Bukvi");
  // A sine of amplitude 0.25 (RMS -15.05 dBFS), 2205 frames.
  std::vector<float> wave;
  std::string pcm;
  for (int i = 0; i < 2205; ++i) {
    float value = 0.25f * std::sin(2 * 3.14159265f * 441 * i / 22050);
    wave.push_back(value);
    pcm += Le(static_cast<uint16_t>(std::lrint(value * 32767)), 2);
  }
  std::ofstream(bank / "Bukvi" / "x_b.wav", std::ios::binary)
      << Riff(kFmt16 + Chunk("data", pcm));
  struct Format {
    const char* what;
    std::string fmt;
    std::string data;
  };
  const Format kFormats[] = {
      {"32-bit float", Fmt(3, 1, 22050, 32), Floats(wave)},
      {"24-bit PCM", Fmt(1, 1, 22050, 24),
       [&] {
         std::string out;
         for (float v : wave) out += Le(std::lrint(v * 8388607), 3);
         return out;
       }()},
  };
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.what);
    std::ofstream(bank / "Znaki" / "pl.wav", std::ios::binary)
        << Riff(Chunk("fmt ", f.fmt) + Chunk("data", f.data));
    Result check = Speak({"bank", "check", Native(bank)});
    std::string line = "Znaki\\pl\tformat\tZnaki/pl.wav\t22050 Hz, mono, " +
                       std::string(f.what) + ": the host needs 16-bit PCM";
    EXPECT_NE(check.out.find(line + "\n"), std::string::npos) << check.out;

    fs::path wav = Scratch() / "formats.wav";
    fs::remove(wav);
    Result refused =
        Speak({"--bank", Native(bank), "--wav", Native(wav), "x+x"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(
        refused.err.find("Znaki\\pl (Znaki/pl.wav: 22050 Hz, mono, " +
                         std::string(f.what) + ": the host needs 16-bit PCM)"),
        std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(wav));

    Result played = Speak(
        {"--bank", Native(bank), "--any-format", "--wav", Native(wav), "x+x"});
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_NE(played.err.find("warning: Znaki\\pl (Znaki/pl.wav: 22050 Hz, "
                              "mono, " +
                              std::string(f.what)),
              std::string::npos)
        << played.err;
    Sound out;
    WavInfo info;
    std::string why;
    ASSERT_EQ(ReadSoundFile(wav, &out, &info, &why), ReadResult::kRead);
    // x, gap, plus, gap, x: the plus sounds as loud as the 16-bit x.
    ASSERT_EQ(out.samples.size(), 3u * 2205 + 2 * 882);
    double x = 0, plus = 0;
    for (int i = 0; i < 2205; ++i) {
      x += std::pow(out.samples[i], 2);
      plus += std::pow(out.samples[2205 + 882 + i], 2);
    }
    EXPECT_NEAR(10 * std::log10(plus / x), 0, 0.01);
    EXPECT_NEAR(10 * std::log10(plus / 2205 / std::pow(32768.0, 2)), -15.05,
                0.05);
  }
}

}  // namespace
}  // namespace dutch

namespace dutch {
namespace {

// The bounds of a take and of a playback, each at its limit and one past:
// a file of 16 MiB is read, one byte more is refused before it is read; a
// playback of 2^26 samples is made, one sample more is refused from the
// headers with status 2.
TEST(TakeTest, TheFileAndPlaybackBoundsAtTheirEdges) {
  fs::path bank = Scratch() / "bounds";
  fs::create_directories(bank / "Bukvi");
  fs::path take = bank / "Bukvi" / "x_b.wav";
  auto put = [&](int64_t frames) {
    std::string data(static_cast<std::size_t>(frames * 2), '\x10');
    std::ofstream(take, std::ios::binary) << Riff(kFmt16 + Chunk("data", data));
  };
  constexpr int64_t kMax = speak::bank::kMaxSoundFileBytes;
  // 44 bytes of header, the rest samples: 16 MiB exactly, then one more.
  put((kMax - 44) / 2);
  ASSERT_EQ(static_cast<int64_t>(fs::file_size(take)), kMax);
  WavInfo info;
  std::string why;
  EXPECT_EQ(ReadSoundFile(take, nullptr, &info, &why), ReadResult::kRead)
      << why;
  std::ofstream(take, std::ios::binary | std::ios::app) << '\0';
  EXPECT_EQ(ReadSoundFile(take, nullptr, &info, &why), ReadResult::kUnreadable);
  EXPECT_EQ(why,
            "16.0 MiB, larger than any fragment needs (the bound is 16.0 "
            "MiB)");

#if !defined(_WIN32)  // the same code; one build makes the 128 MiB playback
  // Nine x of 7260544 frames and eight gaps of 220496 (9999.8186 ms) make
  // 2^26 frames.
  put(7260544);
  Result at = Speak(
      {"--bank", Native(bank), "--gap", "9999.8186", "--json", "xxxxxxxxx"});
  ASSERT_EQ(at.status, 0) << at.err;
  EXPECT_NE(at.out.find("\"frames\":67108864,"), std::string::npos);
  put(7260545);  // one frame more in each x
  Result past = Speak(
      {"--bank", Native(bank), "--gap", "9999.8186", "--json", "xxxxxxxxx"});
  EXPECT_EQ(past.status, 2);
  EXPECT_NE(past.err.find("would last over 3043 s, the bound of one playback"),
            std::string::npos)
      << past.err;
#endif
}

}  // namespace
}  // namespace dutch
