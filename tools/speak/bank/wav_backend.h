// The one thing the two WAV backends do differently: take a WAV file that
// is already in memory apart. libsndfile does it in the Linux build
// (wav_sndfile.cc), Windows' multimedia I/O in the Windows build
// (wav_mmio.cc). Everything around it, opening and bounding the file and
// judging what it holds, is written once (wav.cc).
#ifndef TOOLS_SPEAK_BANK_WAV_BACKEND_H_
#define TOOLS_SPEAK_BANK_WAV_BACKEND_H_

#include <string>

#include "tools/speak/bank/sound.h"

namespace dutch::speak::bank {

// Reads the WAV file held whole in `bytes` (which starts "RIFF....WAVE"):
// its format, frame count and texts into `*info` and, when `sound` is not
// null and the format is Decodable, its samples as 16-bit, with float
// scaled by 32767 and clipped, wider PCM cut to its top 16 bits, 8-bit PCM
// shifted to 16 bits (libsndfile's conversions). False with `*error` for a
// file that is not a whole WAV file: no fmt or data chunk, a data chunk
// that ends before its stated length, an encoding the backend cannot read.
// `bytes` is not changed, though the mmio backend needs it writable.
bool DecodeWav(std::string& bytes, Sound* sound, WavInfo* info,
               std::string* error);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_WAV_BACKEND_H_
