// The Windows backend of the WAV interface: the samples' conversion to
// 16-bit, the same as libsndfile's in the Linux build (the file's chunks
// are walked by wav.cc in both builds), and the Windows WriteWav.
#include <cstring>

#include "tools/common/write_whole.h"
#include "tools/speak/bank/wav_backend.h"

namespace dutch::speak::bank {
namespace {

uint32_t Le(const unsigned char* at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

// One sample at `at` of `format` as libsndfile gives it as a short.
int16_t Sample(const unsigned char* at, const Format& format) {
  if (format.tag == kTagFloat) {
    if (format.bits == 32) {
      float f;
      std::memcpy(&f, at, 4);
      return FloatSample(f);
    }
    double d;
    std::memcpy(&d, at, 8);
    return FloatSample(d);
  }
  switch (format.bits) {
    case 8:
      return static_cast<int16_t>((at[0] - 128) * 256);
    case 16:
      return static_cast<int16_t>(Le(at, 2));
    case 24:
      return static_cast<int16_t>(Le(at + 1, 2));
    default:
      return static_cast<int16_t>(Le(at + 2, 2));
  }
}

}  // namespace

bool DecodeSamples(const Format& format, std::string_view data,
                   std::vector<int16_t>* samples, std::string* /*error*/) {
  int width = (format.bits + 7) / 8;
  const auto* at = reinterpret_cast<const unsigned char*>(data.data());
  samples->resize(data.size() / width);
  for (std::size_t i = 0; i < samples->size(); ++i) {
    (*samples)[i] = Sample(at + i * width, format);
  }
  return true;
}

bool WriteWav(const std::filesystem::path& path, const Sound& sound,
              const std::string& software, const std::string& comment,
              std::string* error) {
  return tools::WriteWhole(path, WavBytes(sound, software, comment), error);
}

}  // namespace dutch::speak::bank
