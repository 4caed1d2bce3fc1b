// The Linux backend of the WAV interface: libsndfile decoding a data
// chunk's samples, read as a raw file from memory (its virtual I/O), so
// that it never opens a path itself and never judges a header (wav.cc
// does, as in the Windows build).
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
  std::string_view bytes;
  sf_count_t at = 0;
};

sf_count_t Length(void* user) {
  return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size());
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
  std::memcpy(out, memory->bytes.data() + memory->at,
              static_cast<std::size_t>(count));
  memory->at += count;
  return count;
}
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<Memory*>(user)->at; }

// libsndfile's raw encoding of a Decodable format.
int Subformat(const Format& format) {
  if (format.tag == kTagFloat) {
    return format.bits == 32 ? SF_FORMAT_FLOAT : SF_FORMAT_DOUBLE;
  }
  switch (format.bits) {
    case 8:
      return SF_FORMAT_PCM_U8;  // a WAV file's 8-bit samples are unsigned
    case 16:
      return SF_FORMAT_PCM_16;
    case 24:
      return SF_FORMAT_PCM_24;
    default:
      return SF_FORMAT_PCM_32;
  }
}

}  // namespace

bool DecodeSamples(const Format& format, std::string_view data,
                   std::vector<int16_t>* samples, std::string* error) {
  samples->clear();
  int width = (format.bits + 7) / 8;
  sf_count_t frames =
      static_cast<sf_count_t>(data.size() / (width * format.channels));
  if (frames == 0) return true;
  Memory memory{data};
  SF_VIRTUAL_IO io = {Length, Seek, Read, Write, Tell};
  SF_INFO sf_info{};
  sf_info.samplerate = format.rate;
  sf_info.channels = format.channels;
  sf_info.format = SF_FORMAT_RAW | Subformat(format) | SF_ENDIAN_LITTLE;
  SoundFilePtr file(sf_open_virtual(&io, SFM_READ, &sf_info, &memory));
  if (file == nullptr) {
    *error = std::string("samples not readable (") + sf_strerror(nullptr) + ")";
    return false;
  }
  std::size_t count = static_cast<std::size_t>(frames) * format.channels;
  sf_count_t got = 0;
  if (format.tag == kTagFloat) {
    // Read as they are and scaled here: libsndfile's own float-to-short
    // reading does not scale at all, or scales by the file's peak.
    std::vector<double> values(count);
    got = sf_readf_double(file.get(), values.data(), frames);
    samples->resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      (*samples)[i] = FloatSample(values[i]);
    }
  } else {
    samples->resize(count);
    got = sf_readf_short(file.get(), samples->data(), frames);
  }
  if (got != frames) {
    *error = "cut short: fewer frames than its header states";
    return false;
  }
  return true;
}

}  // namespace dutch::speak::bank
