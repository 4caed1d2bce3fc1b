#include "tools/common/write_whole.h"

#include <cerrno>
#include <cstring>
#include <random>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dutch::tools {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kSuffixSize = 6;

// Six letters or digits from the system's random source.
std::string RandomSuffix() {
  std::random_device random;
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixSize; ++i) {
    suffix += kAlphabet[random() % kAlphabet.size()];
  }
  return suffix;
}

std::string (*suffix_source)() = nullptr;

fs::path FolderOf(const fs::path& target) {
  fs::path folder = target.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

fs::path TemporaryBeside(const fs::path& target) {
  return FolderOf(target) /
         ("." + target.filename().string() + "." +
          (suffix_source != nullptr ? suffix_source() : RandomSuffix()));
}

// Removes what killed writes to `target` left beside it; what cannot be
// removed stays, and the write that succeeded still counts.
void RemoveLeftovers(const fs::path& target) {
  for (const fs::path& leftover : LeftoversOf(target)) {
    std::error_code ignored;
    fs::remove(leftover, ignored);
  }
}

// How an existing path is written.
enum class Kind { kAbsent, kRegular, kThrough, kRefused };

constexpr int kTries = 100;  // names tried before giving up

}  // namespace

bool IsLeftoverName(std::string_view name) {
  // A dot, a name of at least one character, a dot, the suffix.
  if (name.size() < 3 + kSuffixSize || name.front() != '.') return false;
  const std::size_t dot = name.size() - kSuffixSize - 1;
  return name[dot] == '.' &&
         name.find_first_not_of(kAlphabet, dot + 1) == std::string_view::npos;
}

std::vector<fs::path> LeftoversOf(const fs::path& target) {
  std::vector<fs::path> found;
  const std::string stem = "." + target.filename().string() + ".";
  std::error_code error;
  for (fs::directory_iterator entry(FolderOf(target), error), end;
       !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.size() == stem.size() + kSuffixSize &&
        name.compare(0, stem.size(), stem) == 0 && IsLeftoverName(name) &&
        entry->is_regular_file(error) && !entry->is_symlink(error)) {
      found.push_back(entry->path());
    }
  }
  return found;
}

void SetTemporarySuffixSource(std::string (*source)()) {
  suffix_source = source;
}

std::string PathText(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

#if defined(_WIN32)

namespace {

std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide(text != nullptr ? text : L"", length);
  if (text != nullptr) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' ||
                           wide.back() == L'.' || wide.back() == L' ')) {
    wide.pop_back();
  }
  if (wide.empty()) return "error " + std::to_string(code);
  return PathText(fs::path(wide));
}

bool Fail(const fs::path& path, const std::string& why, std::string* error) {
  *error = "cannot write " + PathText(path) + ": " + why;
  return false;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30)
                                            : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// What stands at `path`, and for a file on disk the path it resolves to
// through any links.
Kind Classify(const fs::path& path, fs::path* resolved, DWORD* code) {
  HANDLE probe = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    *code = GetLastError();
    *resolved = path;
    return *code == ERROR_FILE_NOT_FOUND ? Kind::kAbsent : Kind::kRefused;
  }
  Kind kind = Kind::kRefused;
  *code = 0;
  DWORD type = GetFileType(probe);
  BY_HANDLE_FILE_INFORMATION info;
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    kind = Kind::kThrough;
  } else if (type == FILE_TYPE_DISK &&
             GetFileInformationByHandle(probe, &info) &&
             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    std::wstring final_path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(
        probe, final_path.data(), static_cast<DWORD>(final_path.size()),
        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= final_path.size()) {
      final_path.resize(length + 1);
      length = GetFinalPathNameByHandleW(
          probe, final_path.data(), static_cast<DWORD>(final_path.size()),
          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    final_path.resize(length < final_path.size() ? length : 0);
    *resolved = final_path.empty() ? path : fs::path(final_path);
    kind = Kind::kRegular;
  }
  CloseHandle(probe);
  return kind;
}

}  // namespace

bool IsStandardOutput(const fs::path& path) { return path == "-"; }

bool WriteWhole(const fs::path& path, std::string_view bytes,
                std::string* error) {
  if (path.empty()) return Fail(path, "no file name given", error);
  if (path == "-") {
    return WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes) ||
           Fail("standard output", SystemMessage(GetLastError()), error);
  }
  fs::path target;
  DWORD code = 0;
  Kind kind = Classify(path, &target, &code);
  if (kind == Kind::kRefused) {
    return Fail(path,
                code != 0 ? SystemMessage(code)
                          : "it is a folder or another thing than a file",
                error);
  }
  if (kind == Kind::kRegular &&
      (GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY) != 0 &&
      GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return Fail(path, "it is read-only", error);
  }
  if (kind == Kind::kThrough) {
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
      return Fail(path, SystemMessage(GetLastError()), error);
    }
    bool written = WriteAll(out, bytes);
    DWORD why = GetLastError();
    CloseHandle(out);
    return written || Fail(path, SystemMessage(why), error);
  }
  fs::path temp;
  HANDLE out = INVALID_HANDLE_VALUE;
  for (int i = 0; i < kTries && out == INVALID_HANDLE_VALUE; ++i) {
    temp = TemporaryBeside(target);
    out = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      break;
    }
  }
  if (out == INVALID_HANDLE_VALUE) {
    return Fail(path, SystemMessage(GetLastError()), error);
  }
  bool written = WriteAll(out, bytes);
  DWORD why = GetLastError();
  written = CloseHandle(out) && written;
  if (written &&
      MoveFileExW(temp.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    RemoveLeftovers(target);
    return true;
  }
  if (written) why = GetLastError();
  DeleteFileW(temp.c_str());
  return Fail(path, SystemMessage(why), error);
}

fs::path PrivateFolder(std::string* error) {
  static const fs::path folder = [] {
    std::error_code ignored;
    fs::path base = fs::temp_directory_path(ignored);
    for (int i = 0; i < kTries; ++i) {
      fs::path candidate = base / ("speak-" + RandomSuffix());
      if (CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
      if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return fs::path();
  }();
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ignored;
      if (!folder.empty()) fs::remove_all(folder, ignored);
    }
  } cleanup;
  if (folder.empty()) *error = "cannot make a temporary folder";
  return folder;
}

#else

namespace {

bool Fail(const fs::path& path, const std::string& why, std::string* error) {
  *error = "cannot write " + PathText(path) + ": " + why;
  return false;
}

bool FailErrno(const fs::path& path, std::string* error) {
  return Fail(path, std::strerror(errno), error);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool SameFile(const struct stat& a, int fd) {
  struct stat b;
  return fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path that `path` names once every symbolic link in its last part is
// followed (a link may name a file not made yet). False with errno when a
// link cannot be read or the chain is too long.
bool FollowLinks(fs::path path, fs::path* resolved) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *resolved = path;
      return true;
    }
    std::string link(static_cast<std::size_t>(info.st_size) + 256, '\0');
    ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return false;
    link.resize(static_cast<std::size_t>(length));
    fs::path next(link);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  errno = ELOOP;
  return false;
}

// Opens a FIFO or a character device for writing. A FIFO is opened only
// once someone reads it, so the open waits for a reader, kFifoWaitSeconds
// at most (ENXIO past it).
int OpenThrough(const fs::path& path, bool fifo) {
  if (!fifo) return open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  constexpr int kPauseMs = 20;
  for (int waited = 0;; waited += kPauseMs) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
      // Written as any file from here on: each write waits for room.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO || waited >= kFifoWaitSeconds * 1000) return -1;
    usleep(kPauseMs * 1000);
  }
}

}  // namespace

bool IsStandardOutput(const fs::path& path) {
  if (path == "-") return true;
  struct stat info;
  return stat(path.c_str(), &info) == 0 && SameFile(info, STDOUT_FILENO);
}

bool WriteWhole(const fs::path& path, std::string_view bytes,
                std::string* error) {
  if (path.empty()) return Fail(path, "no file name given", error);
  if (path == "-") {
    return WriteAll(STDOUT_FILENO, bytes) ||
           Fail("standard output", std::strerror(errno), error);
  }
  struct stat info;
  bool exists = stat(path.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) return FailErrno(path, error);
  // Standard output (or error) is written where it goes, whatever it is:
  // `--wav /dev/stdout`, or a file that the shell opened for it.
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    if (exists && SameFile(info, fd)) {
      return WriteAll(fd, bytes) || FailErrno(path, error);
    }
  }
  if (exists && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
    int fd = OpenThrough(path, S_ISFIFO(info.st_mode));
    if (fd < 0 && errno == ENXIO) {
      return Fail(path,
                  "no one opened the FIFO for reading within " +
                      std::to_string(static_cast<int>(kFifoWaitSeconds)) + " s",
                  error);
    }
    if (fd < 0) return FailErrno(path, error);
    bool written = WriteAll(fd, bytes);
    int why = errno;
    written = close(fd) == 0 && written;
    errno = written ? errno : why;
    return written || FailErrno(path, error);
  }
  if (exists && S_ISDIR(info.st_mode)) {
    return Fail(path, "it is a directory", error);
  }
  if (exists && !S_ISREG(info.st_mode)) {
    return Fail(path, "not a regular file, FIFO or character device", error);
  }
  // Replacing would make it writable again, which a read-only file is not
  // to be (root may write anything: a file no one may write counts too).
  if (exists &&
      ((info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0)) {
    return Fail(path, "it is read-only", error);
  }
  fs::path target;
  if (!FollowLinks(path, &target)) return FailErrno(path, error);
  fs::path temp;
  int fd = -1;
  // Made with O_EXCL, never through a link that stands at the name, and
  // with the mode the umask leaves of 0666.
  for (int i = 0; i < kTries && fd < 0; ++i) {
    temp = TemporaryBeside(target);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return FailErrno(path, error);
  bool written = WriteAll(fd, bytes);
  int why = errno;
  if (close(fd) != 0 && written) {
    written = false;
    why = errno;
  }
  if (written && std::rename(temp.c_str(), target.c_str()) == 0) {
    RemoveLeftovers(target);
    return true;
  }
  if (written) why = errno;
  unlink(temp.c_str());
  errno = why;
  return FailErrno(path, error);
}

fs::path PrivateFolder(std::string* error) {
  static const fs::path folder = [] {
    std::error_code ignored;
    std::string pattern =
        (fs::temp_directory_path(ignored) / "speak-XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
  }();
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ignored;
      if (!folder.empty()) fs::remove_all(folder, ignored);
    }
  } cleanup;
  if (folder.empty()) {
    *error =
        std::string("cannot make a temporary folder: ") + std::strerror(errno);
  }
  return folder;
}

#endif

}  // namespace dutch::tools
