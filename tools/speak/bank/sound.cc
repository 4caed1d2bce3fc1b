#include "tools/speak/bank/sound.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/common/write_whole.h"

namespace dutch::speak::bank {
namespace {

struct Closer {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFilePtr = std::unique_ptr<SNDFILE, Closer>;

std::string EncodingName(int encoding) {
  switch (encoding) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return "8-bit PCM";
    case SF_FORMAT_PCM_16:
      return "16-bit PCM";
    case SF_FORMAT_PCM_24:
      return "24-bit PCM";
    case SF_FORMAT_PCM_32:
      return "32-bit PCM";
    case SF_FORMAT_FLOAT:
      return "32-bit float";
    case SF_FORMAT_DOUBLE:
      return "64-bit float";
    case SF_FORMAT_ULAW:
      return "u-law";
    case SF_FORMAT_ALAW:
      return "A-law";
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
      return "ADPCM";
    case SF_FORMAT_GSM610:
      return "GSM 6.10";
  }
  char code[32];
  std::snprintf(code, sizeof(code), "encoding 0x%x", encoding);
  return code;
}

// Opens `path` for reading and checks that it is a whole WAV file.
SoundFilePtr OpenWav(const std::filesystem::path& path, SF_INFO* sf_info,
                     WavInfo* info, std::string* error) {
  *sf_info = SF_INFO{};
  SoundFilePtr file(sf_open(path.c_str(), SFM_READ, sf_info));
  if (file == nullptr) {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
      *error = "no such file";
    } else {
      *error =
          std::string("not a readable WAV file (") + sf_strerror(nullptr) + ")";
    }
    return nullptr;
  }
  int major = sf_info->format & SF_FORMAT_TYPEMASK;
  if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) {
    SF_FORMAT_INFO format_info{};
    format_info.format = major;
    sf_command(nullptr, SFC_GET_FORMAT_INFO, &format_info, sizeof(format_info));
    *error = std::string("not a WAV file (") +
             (format_info.name != nullptr ? format_info.name : "other format") +
             ")";
    return nullptr;
  }
  // libsndfile reads a file cut short up to where it ends; its log says
  // that the data chunk is shorter than its header claims.
  char log[4096] = {};
  sf_command(file.get(), SFC_GET_LOG_INFO, log, sizeof(log));
  for (const char* line = log; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    std::string text(line, end != nullptr ? end - line : std::strlen(line));
    if (text.rfind("data", 0) == 0 &&
        text.find("should be") != std::string::npos) {
      *error = "cut short: the data chunk ends before its stated length";
      return nullptr;
    }
    if (end == nullptr) break;
    line = end + 1;
  }
  info->format = {sf_info->samplerate, sf_info->channels,
                  sf_info->format & SF_FORMAT_SUBMASK};
  info->frames = sf_info->frames;
  const char* software = sf_get_string(file.get(), SF_STR_SOFTWARE);
  const char* comment = sf_get_string(file.get(), SF_STR_COMMENT);
  info->software = software != nullptr ? software : "";
  info->comment = comment != nullptr ? comment : "";
  return file;
}

// libsndfile's virtual I/O over a string: a WAV file made in memory, then
// written whole.
struct MemoryFile {
  std::string bytes;
  sf_count_t at = 0;
};

sf_count_t MemoryLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR   ? file->at
                    : whence == SEEK_END ? MemoryLength(user)
                                         : 0;
  file->at = base + offset;
  return file->at;
}
sf_count_t MemoryRead(void*, sf_count_t, void*) { return 0; }
sf_count_t MemoryWrite(const void* in, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  std::size_t end = static_cast<std::size_t>(file->at + count);
  if (file->bytes.size() < end) file->bytes.resize(end);
  std::memcpy(file->bytes.data() + file->at, in, count);
  file->at += count;
  return count;
}
sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->at; }

}  // namespace

std::string Format::Layout() const {
  std::string text = std::to_string(rate) + " Hz, ";
  return text + (channels == 1   ? "mono"
                 : channels == 2 ? "stereo"
                                 : std::to_string(channels) + " channels");
}

std::string Format::Describe() const {
  return Layout() + ", " + EncodingName(encoding);
}

Format BankFormat() { return {22050, 1, SF_FORMAT_PCM_16}; }

bool ReadWavInfo(const std::filesystem::path& path, WavInfo* info,
                 std::string* error) {
  SF_INFO sf_info;
  return OpenWav(path, &sf_info, info, error) != nullptr;
}

bool ReadWav(const std::filesystem::path& path, Sound* sound, WavInfo* info,
             std::string* error) {
  SF_INFO sf_info;
  SoundFilePtr file = OpenWav(path, &sf_info, info, error);
  if (file == nullptr) return false;
  sound->format = info->format;
  sound->samples.assign(
      static_cast<std::size_t>(sf_info.frames) * sf_info.channels, 0);
  sf_count_t got =
      sf_readf_short(file.get(), sound->samples.data(), sf_info.frames);
  if (got != sf_info.frames) {
    *error = "cut short: fewer frames than its header states";
    return false;
  }
  return true;
}

bool WriteWav(const std::filesystem::path& path, const Sound& sound,
              const std::string& software, const std::string& comment,
              std::string* error) {
  SF_VIRTUAL_IO io = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite,
                      MemoryTell};
  MemoryFile memory;
  SF_INFO sf_info{};
  sf_info.samplerate = sound.format.rate;
  sf_info.channels = sound.format.channels;
  sf_info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  bool made = false;
  {
    SoundFilePtr file(sf_open_virtual(&io, SFM_WRITE, &sf_info, &memory));
    if (file != nullptr) {
      if (!software.empty()) {
        sf_set_string(file.get(), SF_STR_SOFTWARE, software.c_str());
      }
      if (!comment.empty()) {
        sf_set_string(file.get(), SF_STR_COMMENT, comment.c_str());
      }
      made = sf_writef_short(file.get(), sound.samples.data(),
                             sound.frames()) == sound.frames();
      made = made && sf_error(file.get()) == SF_ERR_NO_ERROR;
    }
  }
  if (!made) {
    *error =
        "cannot write " + tools::PathText(path) + ": " + sf_strerror(nullptr);
    return false;
  }
  return tools::WriteWhole(path, memory.bytes, error);
}

int64_t FramesOf(double ms, int rate) {
  return static_cast<int64_t>(std::llround(ms * rate / 1000.0));
}

}  // namespace dutch::speak::bank
