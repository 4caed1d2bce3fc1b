// WAV files of a sound bank, read and written through libsndfile. Not in
// the Windows build (Debian has no libsndfile for mingw-w64).
#ifndef TOOLS_SPEAK_BANK_SOUND_H_
#define TOOLS_SPEAK_BANK_SOUND_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dutch::speak::bank {

// What a bank's files must share.
struct Format {
  int rate = 0;
  int channels = 0;
  int encoding = 0;  // libsndfile's subformat: SF_FORMAT_PCM_16, ...

  bool operator==(const Format&) const = default;
  // "22050 Hz, mono, 16-bit PCM"
  std::string Describe() const;
  // "22050 Hz, mono"
  std::string Layout() const;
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
  std::string software;  // the file's "software" text, empty if none
  std::string comment;   // the file's "comment" text
};

// Reads the header of the WAV file at `path`. False with `*error` for a
// file that cannot be opened, is not a WAV file, or is cut short.
bool ReadWavInfo(const std::filesystem::path& path, WavInfo* info,
                 std::string* error);

// Reads the whole WAV file (any PCM or float encoding, as 16-bit). False
// with `*error` as ReadWavInfo.
bool ReadWav(const std::filesystem::path& path, Sound* sound, WavInfo* info,
             std::string* error);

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
