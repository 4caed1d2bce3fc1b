// Writing an output file whole or not at all, the one way every tool writes
// its files.
#ifndef TOOLS_COMMON_WRITE_WHOLE_H_
#define TOOLS_COMMON_WRITE_WHOLE_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace dutch::tools {

// Writes `bytes` to `path`. A regular file (or no file) at `path` is
// replaced at once: the bytes go into a new file of an unpredictable name,
// made exclusively in the same folder with the permissions the umask (on
// Windows the folder) gives, which is then renamed over it. A symbolic link
// is followed to what it names, which is treated the same way. A FIFO, a
// character device (/dev/null, NUL) or standard output is written straight
// through. Anything else (a directory, a block device) is refused and left
// alone. False with `*error` ("cannot write PATH: why") on any failure, with
// the temporary file removed. The temporary file is named ".NAME.XXXXXX",
// six letters or digits after the target's name.
bool WriteWhole(const std::filesystem::path& path, std::string_view bytes,
                std::string* error);

// `path` as UTF-8, for messages.
std::string PathText(const std::filesystem::path& path);

// A folder of this process's own for scratch files, made on first use with
// an unpredictable name inside the system's temporary folder, readable by
// this user alone, and removed with its contents at exit. Empty (with
// `*error`) when none can be made.
std::filesystem::path PrivateFolder(std::string* error);

}  // namespace dutch::tools

#endif  // TOOLS_COMMON_WRITE_WHOLE_H_
