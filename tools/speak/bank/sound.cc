// The Linux WriteWav, through libsndfile.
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

}  // namespace dutch::speak::bank
