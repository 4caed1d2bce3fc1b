// The backend-independent half of the WAV interface: formats as text, and
// reading a file safely, so that both builds open, bound and refuse files
// alike.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "tools/speak/bank/sound.h"
#include "tools/speak/bank/wav_backend.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dutch::speak::bank {
namespace {

struct TagName {
  int tag;
  const char* name;
};
constexpr TagName kTagNames[] = {
    {6, "A-law"},       {7, "u-law"},  {2, "ADPCM"},   {0x11, "ADPCM"},
    {0x31, "GSM 6.10"}, {0x55, "MP3"}, {0x50, "MPEG"},
};

uint32_t Le32(std::string_view bytes, std::size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2]))
             << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::string Mib(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f MiB", bytes / 1048576.0);
  return text;
}

#if defined(_WIN32)
// The system's text for the error `code` ("Access denied."), or its number.
std::string SystemMessage(DWORD code) {
  char text[256] = {};
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof(text),
      nullptr);
  std::string message(text, length);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' ||
          message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "Windows error " + std::to_string(code) : message;
}
#endif

// A sound file opened for reading: a regular file of 1 to
// kMaxSoundFileBytes bytes, read piece by piece at given offsets, so that
// the header can be judged without reading the samples. A FIFO, a device
// or a folder is never opened for reading (so nothing waits for a
// writer), and the size is taken from the open file, so that what is read
// is what was measured.
class TakeFile {
 public:
  TakeFile() = default;
  TakeFile(const TakeFile&) = delete;
  TakeFile& operator=(const TakeFile&) = delete;
  ~TakeFile() {
#if defined(_WIN32)
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
#else
    if (fd_ >= 0) close(fd_);
#endif
  }

  ReadResult Open(const std::filesystem::path& path, std::string* error) {
#if defined(_WIN32)
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        *error = "no such file";
        return ReadResult::kMissing;
      }
      // Wine answers so for a FIFO; Windows for names it cannot open.
      if (code == ERROR_INVALID_PARAMETER) {
        *error = "not a regular file";
        return ReadResult::kUnreadable;
      }
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      *error = "a folder, not a file";
      return ReadResult::kUnreadable;
    }
    file_ = CreateFileW(path.c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
      DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        *error = "no such file";
        return ReadResult::kMissing;
      }
      *error = "cannot be opened (" + SystemMessage(code) + ")";
      return ReadResult::kUnreadable;
    }
    LARGE_INTEGER length{};
    if (GetFileType(file_) != FILE_TYPE_DISK ||
        !GetFileSizeEx(file_, &length)) {
      *error = "not a regular file";
      return ReadResult::kUnreadable;
    }
    size_ = length.QuadPart;
#else
    // The 64-bit calls: a 32-bit process would fail to open or to measure
    // a file of 2 GiB or more, where it should refuse it by its size.
    fd_ = open64(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
      if (errno == ENOENT) {
        *error = "no such file";
        return ReadResult::kMissing;
      }
      *error = std::string("cannot be opened (") + std::strerror(errno) + ")";
      return ReadResult::kUnreadable;
    }
    struct stat64 status {};
    if (fstat64(fd_, &status) != 0) {
      *error = std::string("cannot be opened (") + std::strerror(errno) + ")";
      return ReadResult::kUnreadable;
    }
    if (S_ISDIR(status.st_mode)) {
      *error = "a folder, not a file";
      return ReadResult::kUnreadable;
    }
    if (!S_ISREG(status.st_mode)) {
      *error = S_ISFIFO(status.st_mode) ? "not a regular file (a FIFO)"
                                        : "not a regular file";
      return ReadResult::kUnreadable;
    }
    size_ = status.st_size;
#endif
    if (size_ == 0) {
      *error = "0 bytes";
      return ReadResult::kEmpty;
    }
    if (size_ > kMaxSoundFileBytes) {
      *error = Mib(size_) + ", larger than any fragment needs (the bound is " +
               Mib(kMaxSoundFileBytes) + ")";
      return ReadResult::kUnreadable;
    }
    return ReadResult::kRead;
  }

  int64_t size() const { return size_; }

  // The `count` bytes at `offset` (which lie inside the file), or false
  // with `*error`.
  bool ReadAt(int64_t offset, std::size_t count, std::string* out,
              std::string* error) {
    out->assign(count, '\0');
    std::size_t got = 0;
#if defined(_WIN32)
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    if (!SetFilePointerEx(file_, to, nullptr, FILE_BEGIN)) count = 0;
#endif
    while (got < count) {
#if defined(_WIN32)
      DWORD n = 0;
      if (!ReadFile(file_, out->data() + got, static_cast<DWORD>(count - got),
                    &n, nullptr)) {
        n = 0;
      }
#else
      ssize_t n = pread64(fd_, out->data() + got, count - got,
                          offset + static_cast<int64_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) n = 0;
#endif
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got != out->size()) {
      *error = "cannot be read to its end";
      return false;
    }
    return true;
  }

 private:
#if defined(_WIN32)
  HANDLE file_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
  int64_t size_ = 0;
};

uint16_t Le16(std::string_view bytes, std::size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// What the RIFF header must say: "RIFF", the size of the rest of the file,
// "WAVE".
bool CheckRiff(std::string_view head, int64_t size, std::string* error) {
  if (head.size() < 12 || head.substr(0, 4) != "RIFF" ||
      head.substr(8, 4) != "WAVE") {
    *error = head.substr(0, 4) == "RF64"
                 ? "not a plain WAV file (RF64)"
                 : "not a WAV file (no RIFF WAVE header)";
    return false;
  }
  int64_t stated = int64_t{Le32(head, 4)} + 8;
  // One byte either way is allowed: some writers pad a chunk of odd
  // length but leave the RIFF size as it was, or count the pad byte that
  // they leave out.
  if (stated > size + 1) {
    *error = "cut short: the RIFF header states " + std::to_string(stated) +
             " bytes, the file holds " + std::to_string(size);
    return false;
  }
  if (stated + 1 < size) {
    *error = "the RIFF header states " + std::to_string(stated) +
             " bytes, the file holds " + std::to_string(size) +
             " (more after its end)";
    return false;
  }
  return true;
}

// Where a WAV file's parts lie, found by walking its chunks.
struct Layout {
  std::string fmt;           // the fmt chunk's body
  int64_t data_offset = -1;  // the data chunk's body
  int64_t data_bytes = 0;
  std::string info;  // the body of the LIST chunk of type INFO, if any
};

// The chunks of a whole WAV file: exactly one fmt chunk, before exactly
// one data chunk, each chunk inside the file (a chunk of odd length is
// followed by a pad byte, which the last chunk may lack). Other chunks
// are passed over; an INFO list of up to 64 KiB is kept for its texts.
bool WalkChunks(TakeFile& file, Layout* layout, std::string* error) {
  constexpr std::size_t kMaxKept = 65536;
  int64_t at = 12;
  int64_t end = file.size();
  std::string header;
  while (end - at >= 8) {
    if (!file.ReadAt(at, 8, &header, error)) return false;
    std::string id = header.substr(0, 4);
    int64_t size = Le32(header, 4);
    int64_t body = at + 8;
    std::string shown;  // the id as text, for messages
    for (char c : id) shown += c >= 0x20 && c < 0x7F ? c : '?';
    if (body + size > end) {
      *error = "cut short: the " +
               std::string(id == "data" ? "data" : "\"" + shown + "\"") +
               " chunk ends before its stated length";
      return false;
    }
    if (id == "fmt ") {
      if (!layout->fmt.empty()) {
        *error = "not a WAV file as players read it: two fmt chunks";
        return false;
      }
      if (layout->data_offset >= 0) {
        *error =
            "not a WAV file as players read it: the data chunk comes "
            "before the fmt chunk";
        return false;
      }
      if (size < 16) {
        *error = "not a WAV file: a fmt chunk of " + std::to_string(size) +
                 " bytes (16 at least)";
        return false;
      }
      if (!file.ReadAt(body,
                       static_cast<std::size_t>(std::min<int64_t>(size, 40)),
                       &layout->fmt, error)) {
        return false;
      }
    } else if (id == "data") {
      if (layout->data_offset >= 0) {
        *error = "not a WAV file as players read it: two data chunks";
        return false;
      }
      if (layout->fmt.empty()) {
        *error =
            "not a WAV file as players read it: the data chunk comes "
            "before the fmt chunk";
        return false;
      }
      layout->data_offset = body;
      layout->data_bytes = size;
    } else if (id == "LIST" && size >= 4 && size <= int64_t{kMaxKept} &&
               layout->info.empty()) {
      std::string list;
      if (!file.ReadAt(body, static_cast<std::size_t>(size), &list, error)) {
        return false;
      }
      if (list.substr(0, 4) == "INFO") layout->info = list.substr(4);
    }
    at = body + size + (size % 2);
  }
  if (layout->fmt.empty()) {
    *error = "not a WAV file: no fmt chunk";
    return false;
  }
  if (layout->data_offset < 0) {
    *error = "not a WAV file: no data chunk";
    return false;
  }
  return true;
}

// The text of the INFO entry `id` ("ISFT") in an INFO list's body, or
// empty.
std::string InfoText(std::string_view info, std::string_view id) {
  std::size_t at = 0;
  while (info.size() - at >= 8) {
    std::size_t size = Le32(info, at + 4);
    if (size > info.size() - at - 8) break;
    if (info.substr(at, 4) == id) {
      std::string text(info.substr(at + 8, size));
      while (!text.empty() && text.back() == '\0') text.pop_back();
      return text;
    }
    at += 8 + size + size % 2;
  }
  return "";
}

// The highest rate taken as a sound's: far above any recording's.
constexpr uint32_t kMaxRate = 1000000;

// The format of a fmt chunk's body, with the rules that make it a sound
// at all: some channels, a rate, and for PCM and float a sample width
// and a frame size that agree. A format that can be read but not played
// (8-bit, A-law, MP3) passes: it is judged as a format.
bool ReadFormat(std::string_view fmt, Format* format, int* block,
                std::string* error) {
  uint32_t tag = Le16(fmt, 0);
  uint32_t channels = Le16(fmt, 2);
  uint32_t rate = Le32(fmt, 4);
  uint32_t block_align = Le16(fmt, 12);
  uint32_t bits = Le16(fmt, 14);
  bool extensible = false;
  if (tag == 0xFFFE) {
    if (fmt.size() < 40) {
      *error = "not a WAV file: an extensible fmt chunk of " +
               std::to_string(fmt.size()) + " bytes (40 needed)";
      return false;
    }
    extensible = true;
    tag = Le16(fmt, 24);
  }
  if (channels == 0) {
    *error = "not a sound: 0 channels";
    return false;
  }
  if (rate == 0 || rate > kMaxRate) {
    *error = "not a sound: a rate of " + std::to_string(rate) + " Hz";
    return false;
  }
  if (tag == kTagPcm || tag == kTagFloat) {
    if (bits == 0) {
      *error = "not a sound: 0 bits per sample";
      return false;
    }
    uint32_t frame = channels * ((bits + 7) / 8);
    if (block_align != frame) {
      *error = "not a sound: frames of " + std::to_string(block_align) +
               " bytes where " + std::to_string(channels) + " channels of " +
               std::to_string(bits) + " bits take " + std::to_string(frame);
      return false;
    }
  }
  *format = {static_cast<int>(rate), static_cast<int>(channels),
             static_cast<int>(bits), static_cast<int>(tag), extensible};
  *block = static_cast<int>(block_align);
  return true;
}

void Put32(std::string* out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out->push_back(static_cast<char>(value >> (8 * i)));
}
void Put16(std::string* out, uint32_t value) {
  out->push_back(static_cast<char>(value));
  out->push_back(static_cast<char>(value >> 8));
}

}  // namespace

std::string WavBytes(const Sound& sound, const std::string& software,
                     const std::string& comment) {
  std::string info;
  for (const auto& [id, text] :
       {std::pair<const char*, const std::string*>{"ISFT", &software},
        {"ICMT", &comment}}) {
    if (text->empty()) continue;
    std::string body = *text + '\0';
    if (body.size() % 2 != 0) body += '\0';
    info += id;
    Put32(&info, static_cast<uint32_t>(text->size() + 1));
    info += body;
  }
  constexpr uint64_t kMaxData = 0xFFFFFFFFu - 64;
  if (sound.samples.size() * uint64_t{2} + info.size() > kMaxData ||
      sound.format.channels <= 0 || sound.format.rate <= 0) {
    return {};
  }
  std::string out = "RIFF";
  out.reserve(64 + info.size() + sound.samples.size() * 2);
  uint32_t data_bytes = static_cast<uint32_t>(sound.samples.size() * 2);
  uint32_t list_bytes =
      info.empty() ? 0 : static_cast<uint32_t>(12 + info.size());
  Put32(&out, 4 + 24 + list_bytes + 8 + data_bytes);
  out += "WAVEfmt ";
  Put32(&out, 16);
  Put16(&out, kTagPcm);
  Put16(&out, static_cast<uint32_t>(sound.format.channels));
  Put32(&out, static_cast<uint32_t>(sound.format.rate));
  Put32(&out,
        static_cast<uint32_t>(sound.format.rate * sound.format.channels * 2));
  Put16(&out, static_cast<uint32_t>(sound.format.channels * 2));
  Put16(&out, 16);
  if (!info.empty()) {
    out += "LIST";
    Put32(&out, static_cast<uint32_t>(4 + info.size()));
    out += "INFO" + info;
  }
  out += "data";
  Put32(&out, data_bytes);
  for (int16_t sample : sound.samples)
    Put16(&out, static_cast<uint16_t>(sample));
  return out;
}

std::string Format::Layout() const {
  std::string text = std::to_string(rate) + " Hz, ";
  return text + (channels == 1   ? "mono"
                 : channels == 2 ? "stereo"
                                 : std::to_string(channels) + " channels");
}

std::string Format::Encoding() const {
  std::string text;
  if (tag == kTagPcm) {
    text = std::to_string(bits) + "-bit PCM";
  } else if (tag == kTagFloat) {
    text = std::to_string(bits) + "-bit float";
  } else {
    for (const TagName& known : kTagNames) {
      if (known.tag == tag) text = known.name;
    }
    if (text.empty()) {
      char code[32];
      std::snprintf(code, sizeof(code), "encoding 0x%x", tag);
      text = code;
    }
  }
  return extensible ? text + " (extensible header)" : text;
}

std::string Format::Describe() const { return Layout() + ", " + Encoding(); }

bool Format::Decodable() const {
  return rate > 0 && channels > 0 &&
         ((tag == kTagPcm &&
           (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
          (tag == kTagFloat && (bits == 32 || bits == 64)));
}

Format BankFormat() { return {22050, 1, 16, kTagPcm, false}; }

ReadResult ReadSoundFile(const std::filesystem::path& path, Sound* sound,
                         WavInfo* info, std::string* error) {
  try {
    *info = WavInfo{};
    TakeFile file;
    ReadResult result = file.Open(path, error);
    if (result != ReadResult::kRead) return result;
    info->bytes = file.size();
    std::string head;
    if (!file.ReadAt(
            0, static_cast<std::size_t>(std::min<int64_t>(12, file.size())),
            &head, error) ||
        !CheckRiff(head, file.size(), error)) {
      return ReadResult::kUnreadable;
    }
    Layout layout;
    int block = 0;
    if (!WalkChunks(file, &layout, error) ||
        !ReadFormat(layout.fmt, &info->format, &block, error)) {
      return ReadResult::kUnreadable;
    }
    info->frames = block > 0 ? layout.data_bytes / block : 0;
    info->software = InfoText(layout.info, "ISFT");
    info->comment = InfoText(layout.info, "ICMT");
    if (sound == nullptr) return ReadResult::kRead;
    sound->format = info->format;
    sound->samples.clear();
    if (!info->format.Decodable()) return ReadResult::kRead;
    std::string data;
    if (!file.ReadAt(layout.data_offset,
                     static_cast<std::size_t>(info->frames * block), &data,
                     error) ||
        !DecodeSamples(info->format, data, &sound->samples, error)) {
      return ReadResult::kUnreadable;
    }
    return ReadResult::kRead;
  } catch (const std::exception& failure) {
    *error = std::string("cannot be read (") + failure.what() + ")";
    return ReadResult::kUnreadable;
  }
}

bool ReadWavInfo(const std::filesystem::path& path, WavInfo* info,
                 std::string* error) {
  ReadResult result = ReadSoundFile(path, nullptr, info, error);
  if (result == ReadResult::kEmpty) *error = "empty: 0 bytes";
  return result == ReadResult::kRead;
}

bool ReadWav(const std::filesystem::path& path, Sound* sound, WavInfo* info,
             std::string* error) {
  ReadResult result = ReadSoundFile(path, sound, info, error);
  if (result == ReadResult::kEmpty) *error = "empty: 0 bytes";
  return result == ReadResult::kRead;
}

int64_t FramesOf(double ms, int rate) {
  return static_cast<int64_t>(std::llround(ms * rate / 1000.0));
}

}  // namespace dutch::speak::bank
