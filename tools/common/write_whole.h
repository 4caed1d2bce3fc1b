// Writing an output file whole or not at all, the one way every tool writes
// its files.
#ifndef TOOLS_COMMON_WRITE_WHOLE_H_
#define TOOLS_COMMON_WRITE_WHOLE_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dutch::tools {

// Writes `bytes` to `path`. A regular file (or no file) at `path` is
// replaced at once: the bytes go into a new file of an unpredictable name,
// made exclusively in the same folder with the permissions the umask (on
// Windows the folder) gives, which is then renamed over it. A symbolic link
// is followed to what it names, which is treated the same way. "-" is
// standard output. A FIFO, a character device (/dev/null, NUL) or standard
// output is written straight through; a FIFO that no one opens for reading
// within kFifoWaitSeconds is refused. A read-only file (one this user may
// not write, or one without any write permission), an empty name and
// anything else (a directory, a block device) are refused and left alone.
// False with `*error` ("cannot write PATH: why") on any failure, with the
// temporary file removed. The temporary file is named ".NAME.XXXXXX", six
// letters or digits after the target's name; such files left by a write
// that was killed are removed once the target has been written.
bool WriteWhole(const std::filesystem::path& path, std::string_view bytes,
                std::string* error);

inline constexpr double kFifoWaitSeconds = 3;

// Whether `path` is standard output: "-", or (on Linux) the file or device
// that standard output goes to.
bool IsStandardOutput(const std::filesystem::path& path);

// Whether a file named `name` is what a write cut short leaves:
// ".NAME.XXXXXX", the target's own name and then six letters or digits.
bool IsLeftoverName(std::string_view name);

// The temporary files of writes to `target` that never finished (killed
// midway): the regular files ".NAME.XXXXXX" beside it. What a later write
// to `target` removes, and what an audit of a folder may report.
std::vector<std::filesystem::path> LeftoversOf(
    const std::filesystem::path& target);

// For tests: where the six characters of temporary names come from (null:
// the system's random source).
void SetTemporarySuffixSource(std::string (*source)());

// `path` as UTF-8, for messages.
std::string PathText(const std::filesystem::path& path);

// A folder of this process's own for scratch files, made on first use with
// an unpredictable name inside the system's temporary folder, readable by
// this user alone, and removed with its contents at exit. Empty (with
// `*error`) when none can be made.
std::filesystem::path PrivateFolder(std::string* error);

}  // namespace dutch::tools

#endif  // TOOLS_COMMON_WRITE_WHOLE_H_
