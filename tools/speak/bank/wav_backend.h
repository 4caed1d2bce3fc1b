// The one thing the two WAV backends do differently: turn a data chunk's
// bytes into 16-bit samples. libsndfile does it in the Linux build
// (wav_sndfile.cc); the Windows build, which has no libsndfile, converts
// them itself (wav_mmio.cc). Everything around it, opening and bounding
// the file, walking its chunks and judging its format, is written once
// (wav.cc), so that both builds give every file the same verdict.
#ifndef TOOLS_SPEAK_BANK_WAV_BACKEND_H_
#define TOOLS_SPEAK_BANK_WAV_BACKEND_H_

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/speak/bank/sound.h"

namespace dutch::speak::bank {

// The samples of `data`, whole frames of a Decodable `format` in little
// endian order, as 16-bit: wider PCM cut to its top 16 bits, 8-bit PCM
// shifted up to 16 bits, float by FloatSample. False with `*error` when
// the backend cannot read them.
bool DecodeSamples(const Format& format, std::string_view data,
                   std::vector<int16_t>* samples, std::string* error);

// A float sample as 16-bit: scaled by 32767, rounded to the nearest, held
// to the 16-bit range (NaN as full scale), so that a float take plays at
// its own level in both builds.
inline int16_t FloatSample(double value) {
  double scaled = value * 32767.0;
  if (!(scaled < 32767.0)) return 32767;
  if (scaled <= -32768.0) return -32768;
  return static_cast<int16_t>(std::lrint(scaled));
}

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_WAV_BACKEND_H_
