// The Linux WriteWav, through libsndfile.
#include "tools/speak/bank/sound.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace dutch::speak::bank {
namespace {

struct Closer {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFilePtr = std::unique_ptr<SNDFILE, Closer>;

// The mode of a new file under the process's umask, read once (umask can
// only be read by setting it).
mode_t FileMode() {
  static const mode_t mode = [] {
    mode_t mask = umask(0);
    umask(mask);
    return 0644 & ~mask;
  }();
  return mode;
}

}  // namespace

bool WriteWav(const std::filesystem::path& path, const Sound& sound,
              const std::string& software, const std::string& comment,
              std::string* error) {
  std::string temp =
      (path.parent_path() / ("." + path.filename().string() + ".XXXXXX"))
          .string();
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = std::string("cannot write ") + path.string() + ": " +
             std::strerror(errno);
    return false;
  }
  SF_INFO sf_info{};
  sf_info.samplerate = sound.format.rate;
  sf_info.channels = sound.format.channels;
  sf_info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  bool written = false;
  {
    SoundFilePtr file(sf_open_fd(fd, SFM_WRITE, &sf_info, SF_TRUE));
    // On failure the descriptor is left open rather than risk closing it
    // twice while other threads open files.
    if (file != nullptr) {
      if (!software.empty()) {
        sf_set_string(file.get(), SF_STR_SOFTWARE, software.c_str());
      }
      if (!comment.empty()) {
        sf_set_string(file.get(), SF_STR_COMMENT, comment.c_str());
      }
      written = sf_writef_short(file.get(), sound.samples.data(),
                                sound.frames()) == sound.frames();
      written = written && sf_error(file.get()) == SF_ERR_NO_ERROR;
    }
  }
  if (!written) {
    *error = "cannot write " + path.string() + ": " + sf_strerror(nullptr);
    std::remove(temp.c_str());
    return false;
  }
  // mkstemp makes the file readable by its owner only.
  chmod(temp.c_str(), FileMode());
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path.string() + ": " + std::strerror(errno);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace dutch::speak::bank
