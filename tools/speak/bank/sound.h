// WAV files of a sound bank: one interface with two backends, libsndfile in
// the Linux build and Windows' multimedia I/O (winmm's mmio functions) in
// the Windows build. Both read a file that this code has opened and
// bounded itself (a regular file of at most kMaxSoundFileBytes), so that a
// FIFO, a folder or a huge file never reaches a backend.
#ifndef TOOLS_SPEAK_BANK_SOUND_H_
#define TOOLS_SPEAK_BANK_SOUND_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dutch::speak::bank {

// The largest sound file read: 16 MiB, about six minutes at the bank's own
// 22050 Hz 16-bit mono and a minute at 48 kHz 24-bit stereo. A fragment is
// a word or two; far larger files are refused before they are read.
inline constexpr int64_t kMaxSoundFileBytes = int64_t{16} << 20;

// The loudest sample of a sound that counts as silent: -60 dBFS. The
// checks call such a take silent, and the placeholders give up on it.
inline constexpr int kSilentPeak = 33;

// WAVE format tags (the fmt chunk's first field).
inline constexpr int kTagPcm = 1;
inline constexpr int kTagFloat = 3;

// What a bank's files must share.
struct Format {
  int rate = 0;
  int channels = 0;
  int bits = 0;             // bits per sample
  int tag = 0;              // WAVE format tag: kTagPcm, kTagFloat, ...
  bool extensible = false;  // the tag given in a WAVE_FORMAT_EXTENSIBLE fmt

  bool operator==(const Format&) const = default;
  // "22050 Hz, mono, 16-bit PCM"
  std::string Describe() const;
  // "22050 Hz, mono"
  std::string Layout() const;
  // "16-bit PCM", "32-bit float", "u-law", ...
  std::string Encoding() const;
  // Whether the samples can be read as numbers (PCM or float): only then
  // are they played and checked.
  bool Decodable() const;
};

// The format every bank made here has.
Format BankFormat();

struct Sound {
  Format format;
  std::vector<int16_t> samples;  // interleaved frames

  int64_t frames() const {
    return format.channels > 0
               ? static_cast<int64_t>(samples.size()) / format.channels
               : 0;
  }
};

// What a WAV file holds, without its samples.
struct WavInfo {
  Format format;
  int64_t frames = 0;
  int64_t bytes = 0;     // the file's size
  std::string software;  // the file's "software" text (ISFT), empty if none
  std::string comment;   // the file's "comment" text (ICMT)
};

// How reading a sound file ended.
enum class ReadResult {
  kRead,
  kMissing,     // nothing at the path
  kEmpty,       // a file of 0 bytes
  kUnreadable,  // anything else: not a regular file, too large, not a
                // WAV file, cut short, not to be opened
};

// Reads the WAV file at `path`: its header into `*info` and, when `sound`
// is not null, its samples as 16-bit (PCM and float; other encodings are
// read as no samples). Else `*error` says why. Never throws.
ReadResult ReadSoundFile(const std::filesystem::path& path, Sound* sound,
                         WavInfo* info, std::string* error);

// ReadSoundFile as a yes or no: false with `*error` ("no such file",
// "empty: 0 bytes", or the reason) unless the file was read.
bool ReadWavInfo(const std::filesystem::path& path, WavInfo* info,
                 std::string* error);
bool ReadWav(const std::filesystem::path& path, Sound* sound, WavInfo* info,
             std::string* error);

// `sound` as the bytes of a 16-bit PCM WAV file, with an INFO list holding
// `software` and `comment` where they are not empty; empty when the sound
// does not fit a WAV file's 32-bit sizes or has no format.
std::string WavBytes(const Sound& sound, const std::string& software = "",
                     const std::string& comment = "");

// Writes `sound` as 16-bit PCM WAV at `path`, whole or not at all
// (tools::WriteWhole).
// `software` and `comment` go into the file's text chunk when not empty.
bool WriteWav(const std::filesystem::path& path, const Sound& sound,
              const std::string& software, const std::string& comment,
              std::string* error);

// The frames of `ms` milliseconds at `rate`, rounded to the nearest frame.
int64_t FramesOf(double ms, int rate);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_SOUND_H_
