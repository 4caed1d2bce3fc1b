// The Windows backend of the WAV interface: the multimedia I/O functions
// of winmm (mmioOpen, mmioDescend, mmioRead) over a file held in memory
// (FOURCC_MEM), so that they never open a path themselves; the samples'
// conversion to 16-bit follows libsndfile's, so that both builds read the
// same numbers. Also the Windows WriteWav.
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/common/write_whole.h"
#include "tools/speak/bank/wav_backend.h"

namespace dutch::speak::bank {
namespace {

struct MmioCloser {
  void operator()(HMMIO file) const { mmioClose(file, 0); }
};
using MmioPtr = std::unique_ptr<std::remove_pointer_t<HMMIO>, MmioCloser>;

uint32_t Le(const unsigned char* at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

// Finds the chunk `id` (or the LIST of type `list_type`) in `parent`,
// searching from the parent's start, and descends into it.
bool Find(HMMIO file, const MMCKINFO& parent, FOURCC id, FOURCC list_type,
          MMCKINFO* chunk) {
  if (mmioSeek(file, static_cast<LONG>(parent.dwDataOffset + 4), SEEK_SET) <
      0) {
    return false;
  }
  *chunk = MMCKINFO{};
  if (list_type != 0) {
    chunk->fccType = list_type;
    return mmioDescend(file, chunk, &parent, MMIO_FINDLIST) == MMSYSERR_NOERROR;
  }
  chunk->ckid = id;
  return mmioDescend(file, chunk, &parent, MMIO_FINDCHUNK) == MMSYSERR_NOERROR;
}

// The text of the INFO chunk `id` ("ISFT") in `info`, or empty.
std::string InfoText(HMMIO file, const MMCKINFO& info, FOURCC id) {
  MMCKINFO chunk;
  if (!Find(file, info, id, 0, &chunk) || chunk.cksize > 65536) return "";
  std::string text(chunk.cksize, '\0');
  LONG got = mmioRead(file, text.data(), static_cast<LONG>(text.size()));
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// One sample at `at` of `format` as libsndfile gives it as a short.
int16_t Sample(const unsigned char* at, const Format& format) {
  if (format.tag == kTagFloat) {
    double value;
    if (format.bits == 32) {
      float f;
      std::memcpy(&f, at, 4);
      value = f;
    } else {
      std::memcpy(&value, at, 8);
    }
    double scaled = value * 32767.0;
    if (!(scaled < 32767.0)) return 32767;  // NaN too
    if (scaled <= -32768.0) return -32768;
    return static_cast<int16_t>(std::lrint(scaled));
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

bool DecodeWav(std::string& bytes, Sound* sound, WavInfo* info,
               std::string* error) {
  MMIOINFO memory{};
  memory.fccIOProc = FOURCC_MEM;
  memory.pchBuffer = bytes.data();
  memory.cchBuffer = static_cast<LONG>(bytes.size());
  MmioPtr file(mmioOpenW(nullptr, &memory, MMIO_READ));
  if (file == nullptr) {
    *error = "not a readable WAV file (mmioOpen failed)";
    return false;
  }
  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  if (mmioDescend(file.get(), &riff, nullptr, MMIO_FINDRIFF) !=
      MMSYSERR_NOERROR) {
    *error = "not a WAV file (no RIFF WAVE header)";
    return false;
  }
  MMCKINFO fmt;
  unsigned char raw[40] = {};
  if (!Find(file.get(), riff, mmioFOURCC('f', 'm', 't', ' '), 0, &fmt) ||
      fmt.cksize < 16 ||
      mmioRead(file.get(), reinterpret_cast<HPSTR>(raw),
               static_cast<LONG>(std::min<DWORD>(fmt.cksize, sizeof(raw)))) <
          16) {
    *error = "not a readable WAV file (no whole fmt chunk)";
    return false;
  }
  Format& format = info->format;
  format = {static_cast<int>(Le(raw + 4, 4)), static_cast<int>(Le(raw + 2, 2)),
            static_cast<int>(Le(raw + 14, 2)), static_cast<int>(Le(raw, 2)),
            false};
  if (format.tag == 0xFFFE && fmt.cksize >= 40) {
    format.extensible = true;
    format.tag = static_cast<int>(Le(raw + 24, 2));
  }
  if (format.tag == kTagPcm && format.bits <= 8) format.bits = 8;
  int width = (format.bits + 7) / 8;
  int block = format.Decodable() ? width * format.channels
                                 : static_cast<int>(Le(raw + 12, 2));
  MMCKINFO data;
  if (!Find(file.get(), riff, mmioFOURCC('d', 'a', 't', 'a'), 0, &data)) {
    *error = "not a readable WAV file (no data chunk)";
    return false;
  }
  if (uint64_t{data.dwDataOffset} + data.cksize > bytes.size()) {
    *error = "cut short: the data chunk ends before its stated length";
    return false;
  }
  info->frames = block > 0 ? data.cksize / block : 0;
  MMCKINFO list;
  if (Find(file.get(), riff, 0, mmioFOURCC('I', 'N', 'F', 'O'), &list)) {
    info->software = InfoText(file.get(), list, mmioFOURCC('I', 'S', 'F', 'T'));
    info->comment = InfoText(file.get(), list, mmioFOURCC('I', 'C', 'M', 'T'));
  }
  if (sound == nullptr) return true;
  sound->format = format;
  sound->samples.clear();
  if (!format.Decodable()) return true;
  const auto* at =
      reinterpret_cast<const unsigned char*>(bytes.data()) + data.dwDataOffset;
  std::size_t count = static_cast<std::size_t>(info->frames) * format.channels;
  sound->samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    sound->samples[i] = Sample(at + i * width, format);
  }
  return true;
}

bool WriteWav(const std::filesystem::path& path, const Sound& sound,
              const std::string& software, const std::string& comment,
              std::string* error) {
  return tools::WriteWhole(path, WavBytes(sound, software, comment), error);
}

}  // namespace dutch::speak::bank
