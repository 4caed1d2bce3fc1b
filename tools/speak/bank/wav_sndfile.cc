// The Linux backend of the WAV interface: libsndfile reading a file held in
// memory (its virtual I/O), so that it never opens a path itself.
#include <sndfile.h>

#include <cstring>
#include <memory>

#include "tools/speak/bank/wav_backend.h"

namespace dutch::speak::bank {
namespace {

struct Closer {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFilePtr = std::unique_ptr<SNDFILE, Closer>;

struct Memory {
  const std::string* bytes;
  sf_count_t at = 0;
};

sf_count_t Length(void* user) {
  return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes->size());
}
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* memory = static_cast<Memory*>(user);
  sf_count_t base = whence == SEEK_CUR   ? memory->at
                    : whence == SEEK_END ? Length(user)
                                         : 0;
  sf_count_t to = base + offset;
  if (to < 0 || to > Length(user)) return -1;
  memory->at = to;
  return to;
}
sf_count_t Read(void* out, sf_count_t count, void* user) {
  auto* memory = static_cast<Memory*>(user);
  sf_count_t left = Length(user) - memory->at;
  if (count > left) count = left;
  if (count <= 0) return 0;
  std::memcpy(out, memory->bytes->data() + memory->at,
              static_cast<std::size_t>(count));
  memory->at += count;
  return count;
}
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<Memory*>(user)->at; }

struct Encoding {
  int subformat;
  int tag;
  int bits;
};
constexpr Encoding kEncodings[] = {
    {SF_FORMAT_PCM_U8, kTagPcm, 8},
    {SF_FORMAT_PCM_S8, kTagPcm, 8},
    {SF_FORMAT_PCM_16, kTagPcm, 16},
    {SF_FORMAT_PCM_24, kTagPcm, 24},
    {SF_FORMAT_PCM_32, kTagPcm, 32},
    {SF_FORMAT_FLOAT, kTagFloat, 32},
    {SF_FORMAT_DOUBLE, kTagFloat, 64},
    {SF_FORMAT_ALAW, 6, 8},
    {SF_FORMAT_ULAW, 7, 8},
    {SF_FORMAT_MS_ADPCM, 2, 4},
    {SF_FORMAT_IMA_ADPCM, 0x11, 4},
    {SF_FORMAT_GSM610, 0x31, 0},
    {SF_FORMAT_MPEG_LAYER_III, 0x55, 0},
};

}  // namespace

bool DecodeWav(std::string& bytes, Sound* sound, WavInfo* info,
               std::string* error) {
  Memory memory{&bytes};
  SF_VIRTUAL_IO io = {Length, Seek, Read, Write, Tell};
  SF_INFO sf_info{};
  SoundFilePtr file(sf_open_virtual(&io, SFM_READ, &sf_info, &memory));
  if (file == nullptr) {
    *error =
        std::string("not a readable WAV file (") + sf_strerror(nullptr) + ")";
    return false;
  }
  int major = sf_info.format & SF_FORMAT_TYPEMASK;
  if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) {
    *error = "not a WAV file";
    return false;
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
      return false;
    }
    if (end == nullptr) break;
    line = end + 1;
  }
  Format& format = info->format;
  format = {sf_info.samplerate, sf_info.channels, 0, 0,
            major == SF_FORMAT_WAVEX};
  for (const Encoding& encoding : kEncodings) {
    if (encoding.subformat == (sf_info.format & SF_FORMAT_SUBMASK)) {
      format.tag = encoding.tag;
      format.bits = encoding.bits;
    }
  }
  info->frames = sf_info.frames;
  const char* software = sf_get_string(file.get(), SF_STR_SOFTWARE);
  const char* comment = sf_get_string(file.get(), SF_STR_COMMENT);
  info->software = software != nullptr ? software : "";
  info->comment = comment != nullptr ? comment : "";
  if (sound == nullptr) return true;
  sound->format = format;
  sound->samples.clear();
  if (!format.Decodable()) return true;
  sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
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

}  // namespace dutch::speak::bank
