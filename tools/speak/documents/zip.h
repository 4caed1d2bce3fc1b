// A zip archive read from memory, safely: the central directory is walked
// here, entries are inflated with zlib. Every bound below is checked before
// any work it limits, and an archive that breaks one is refused with a
// message that names the bound. Nothing taken from the archive is ever used
// as a path to write to; names that would leave the archive's root ("../x",
// "/etc/x", "C:x") refuse the archive, since no document needs them.
#ifndef TOOLS_SPEAK_DOCUMENTS_ZIP_H_
#define TOOLS_SPEAK_DOCUMENTS_ZIP_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dutch::speak::documents {

struct ZipLimits {
  // Entries in the central directory. A book of a few hundred chapters and
  // pictures stays far below.
  std::size_t max_entries = 10000;
  // Bytes of one entry once inflated, and of all entries together.
  uint64_t max_entry_bytes = uint64_t{64} << 20;
  uint64_t max_total_bytes = uint64_t{512} << 20;
  // Inflated bytes per compressed byte, for entries larger than
  // kRatioFloor: XML compresses some 5 to 30 times, a bomb a thousand.
  uint64_t max_ratio = 200;
  static constexpr uint64_t kRatioFloor = uint64_t{1} << 20;
};

struct ZipEntry {
  std::string name;  // as stored: '/' between folders
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t size = 0;  // inflated, as the central directory says
  uint64_t data = 0;  // offset of the compressed bytes in the archive
};

class ZipArchive {
 public:
  // Reads the central directory of `bytes`, which the archive keeps.
  // False with `*error` set ("zip: ...") when the archive is damaged,
  // encrypted, holds a link or an unsafe name, or breaks a bound.
  bool Open(std::string bytes, const ZipLimits& limits, std::string* error);

  const std::vector<ZipEntry>& entries() const { return entries_; }

  // The entry named `name` exactly, or null.
  const ZipEntry* Find(std::string_view name) const;

  // The inflated bytes of `entry` into `*out`, their CRC checked. False
  // with `*error` set when the entry is damaged.
  bool Read(const ZipEntry& entry, std::string* out, std::string* error) const;

  // Read(Find(name)); an entry that is not there is an error naming it.
  bool ReadNamed(std::string_view name, std::string* out,
                 std::string* error) const;

 private:
  std::string bytes_;
  std::vector<ZipEntry> entries_;
};

// Whether `bytes` start as a zip archive does (a local header, or the end
// record of an empty archive).
bool LooksLikeZip(std::string_view bytes);

}  // namespace dutch::speak::documents

#endif  // TOOLS_SPEAK_DOCUMENTS_ZIP_H_
