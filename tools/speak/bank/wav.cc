// The backend-independent half of the WAV interface: formats as text, and
// reading a file safely, so that both builds open, bound and refuse files
// alike.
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

// Reads the file at `path` whole into `*bytes` when it is a regular file of
// 1 to kMaxSoundFileBytes bytes. A FIFO, a device or a folder is never
// opened for reading (so nothing waits for a writer), and the size is
// taken from the open file, so that what is read is what was measured.
ReadResult LoadFile(const std::filesystem::path& path, std::string* bytes,
                    std::string* error) {
  int64_t size = 0;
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
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      *error = "no such file";
      return ReadResult::kMissing;
    }
    *error = "cannot be opened (" + SystemMessage(code) + ")";
    return ReadResult::kUnreadable;
  }
  struct Closer {
    HANDLE handle;
    ~Closer() { CloseHandle(handle); }
  } closer{file};
  LARGE_INTEGER length{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length)) {
    *error = "not a regular file";
    return ReadResult::kUnreadable;
  }
  size = length.QuadPart;
#else
  // The 64-bit calls: a 32-bit process would fail to open or to measure a
  // file of 2 GiB or more, where it should refuse it by its size.
  int fd = open64(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      *error = "no such file";
      return ReadResult::kMissing;
    }
    *error = std::string("cannot be opened (") + std::strerror(errno) + ")";
    return ReadResult::kUnreadable;
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat64 status {};
  if (fstat64(fd, &status) != 0) {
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
  size = status.st_size;
#endif
  if (size == 0) {
    *error = "0 bytes";
    return ReadResult::kEmpty;
  }
  if (size > kMaxSoundFileBytes) {
    *error = Mib(size) + ", larger than any fragment needs (the bound is " +
             Mib(kMaxSoundFileBytes) + ")";
    return ReadResult::kUnreadable;
  }
  bytes->assign(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < bytes->size()) {
#if defined(_WIN32)
    DWORD n = 0;
    if (!ReadFile(file, bytes->data() + got,
                  static_cast<DWORD>(bytes->size() - got), &n, nullptr)) {
      n = 0;
    }
#else
    ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) n = 0;
#endif
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got != bytes->size()) {
    *error = "cannot be read to its end";
    return ReadResult::kUnreadable;
  }
  return ReadResult::kRead;
}

// What the RIFF header must say before a backend sees the file: "RIFF",
// the size of the rest of the file, "WAVE".
bool CheckRiff(std::string_view bytes, std::string* error) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" ||
      bytes.substr(8, 4) != "WAVE") {
    *error = bytes.substr(0, 4) == "RF64"
                 ? "not a plain WAV file (RF64)"
                 : "not a WAV file (no RIFF WAVE header)";
    return false;
  }
  uint64_t stated = uint64_t{Le32(bytes, 4)} + 8;
  // One byte either way is allowed: some writers pad a chunk of odd
  // length but leave the RIFF size as it was, or count the pad byte that
  // they leave out.
  if (stated > bytes.size() + 1) {
    *error = "cut short: the RIFF header states " + std::to_string(stated) +
             " bytes, the file holds " + std::to_string(bytes.size());
    return false;
  }
  if (stated + 1 < bytes.size()) {
    *error = "the RIFF header states " + std::to_string(stated) +
             " bytes, the file holds " + std::to_string(bytes.size()) +
             " (more after its end)";
    return false;
  }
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
    std::string bytes;
    ReadResult result = LoadFile(path, &bytes, error);
    if (result != ReadResult::kRead) return result;
    info->bytes = static_cast<int64_t>(bytes.size());
    if (!CheckRiff(bytes, error)) return ReadResult::kUnreadable;
    if (!DecodeWav(bytes, sound, info, error)) return ReadResult::kUnreadable;
    info->bytes = static_cast<int64_t>(bytes.size());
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
