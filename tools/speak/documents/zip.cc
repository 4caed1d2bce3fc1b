#include "tools/speak/documents/zip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace dutch::speak::documents {
namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndRecord = 0x06054b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kMaxComment = 0xFFFF;

constexpr uint16_t kEncrypted = 1;         // general purpose flag bit 0
constexpr uint16_t kStrongEncrypted = 64;  // bit 6
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kAesMethod = 99;
constexpr uint8_t kMadeOnUnix = 3;
constexpr uint32_t kFileTypeMask = 0170000;
constexpr uint32_t kSymlinkType = 0120000;

uint16_t Get16(std::string_view bytes, std::size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

uint32_t Get32(std::string_view bytes, std::size_t at) {
  return Get16(bytes, at) | static_cast<uint32_t>(Get16(bytes, at + 2)) << 16;
}

std::string Number(uint64_t value) { return std::to_string(value); }

std::string Quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    // A control character in a hostile name is not sent to the terminal.
    out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  }
  return out + "\"";
}

// Whether `name` stays inside the archive's root: relative, no "..", no
// drive, no backslash (which Windows reads as a folder separator).
bool SafeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    if (name.substr(start, slash - start) == "..") return false;
    start = slash + 1;
  }
  return true;
}

bool Fail(std::string* error, const std::string& message) {
  *error = "zip: " + message;
  return false;
}

}  // namespace

bool LooksLikeZip(std::string_view bytes) {
  return bytes.size() >= 4 &&
         (Get32(bytes, 0) == kLocalHeader || Get32(bytes, 0) == kEndRecord);
}

bool ZipArchive::Open(std::string bytes, const ZipLimits& limits,
                      std::string* error) {
  bytes_ = std::move(bytes);
  entries_.clear();
  const std::string_view all = bytes_;
  if (all.size() < kEndRecordSize) {
    return Fail(error, "too short for an archive (no end record)");
  }
  // The end record is the last 22 bytes but for a comment of up to 64 KiB.
  std::size_t end = std::string_view::npos;
  std::size_t lowest = all.size() > kEndRecordSize + kMaxComment
                           ? all.size() - kEndRecordSize - kMaxComment
                           : 0;
  for (std::size_t at = all.size() - kEndRecordSize + 1; at-- > lowest;) {
    if (Get32(all, at) == kEndRecord &&
        at + kEndRecordSize + Get16(all, at + 20) == all.size()) {
      end = at;
      break;
    }
  }
  if (end == std::string_view::npos) {
    return Fail(error, "no end record: the archive is truncated or damaged");
  }
  const uint16_t disk = Get16(all, end + 4);
  const uint16_t count_here = Get16(all, end + 8);
  const uint16_t count = Get16(all, end + 10);
  const uint32_t directory_size = Get32(all, end + 12);
  const uint32_t directory = Get32(all, end + 16);
  if (count == 0xFFFF) {
    return Fail(error,
                "the archive has 65535 entries or more (zip64); at "
                "most " +
                    Number(limits.max_entries) + " are read");
  }
  if (directory == 0xFFFFFFFF || directory_size == 0xFFFFFFFF) {
    return Fail(error, "a zip64 archive, which documents never need");
  }
  if (disk != 0 || count_here != count) {
    return Fail(error, "an archive split over several files");
  }
  if (count > limits.max_entries) {
    return Fail(error, "the archive has " + Number(count) +
                           " entries; at most " + Number(limits.max_entries) +
                           " are read");
  }
  if (uint64_t{directory} + directory_size > end) {
    return Fail(error,
                "the central directory is truncated (it runs past the end "
                "record)");
  }
  uint64_t total = 0;
  std::size_t at = directory;
  const std::size_t directory_end = directory + directory_size;
  entries_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (at + kCentralSize > directory_end || Get32(all, at) != kCentralHeader) {
      return Fail(error, "the central directory is truncated after " +
                             Number(i) + " of " + Number(count) + " entries");
    }
    const uint16_t made_by = Get16(all, at + 4);
    const uint16_t flags = Get16(all, at + 8);
    ZipEntry entry;
    entry.method = Get16(all, at + 10);
    entry.crc = Get32(all, at + 16);
    entry.compressed = Get32(all, at + 20);
    entry.size = Get32(all, at + 24);
    const std::size_t name_size = Get16(all, at + 28);
    const std::size_t extra_size = Get16(all, at + 30);
    const std::size_t comment_size = Get16(all, at + 32);
    const uint32_t external = Get32(all, at + 38);
    const uint32_t local = Get32(all, at + 42);
    const std::size_t record =
        kCentralSize + name_size + extra_size + comment_size;
    if (at + record > directory_end) {
      return Fail(error, "the central directory is truncated in entry " +
                             Number(i + 1) + " of " + Number(count));
    }
    entry.name.assign(all.substr(at + kCentralSize, name_size));
    at += record;
    const std::string name = Quoted(entry.name);
    if (!SafeName(entry.name)) {
      return Fail(error,
                  "entry " + name + " names a place outside the archive");
    }
    if ((flags & (kEncrypted | kStrongEncrypted)) != 0 ||
        entry.method == kAesMethod) {
      return Fail(error, "entry " + name + " is encrypted");
    }
    if ((made_by >> 8) == kMadeOnUnix &&
        ((external >> 16) & kFileTypeMask) == kSymlinkType) {
      return Fail(error, "entry " + name + " is a symbolic link");
    }
    if (entry.method != kStored && entry.method != kDeflated) {
      return Fail(error, "entry " + name + " is compressed with method " +
                             Number(entry.method) +
                             "; only stored and deflated entries are read");
    }
    if (entry.compressed == 0xFFFFFFFF || entry.size == 0xFFFFFFFF ||
        local == 0xFFFFFFFF) {
      return Fail(error, "entry " + name + " is a zip64 entry");
    }
    if (entry.size > limits.max_entry_bytes) {
      return Fail(error, "entry " + name + " inflates to " +
                             Number(entry.size) + " bytes; an entry may hold " +
                             "at most " + Number(limits.max_entry_bytes));
    }
    if (entry.size > ZipLimits::kRatioFloor &&
        entry.size / std::max<uint64_t>(entry.compressed, 1) >
            limits.max_ratio) {
      return Fail(error, "entry " + name + " inflates " +
                             Number(entry.size /
                                    std::max<uint64_t>(entry.compressed, 1)) +
                             " times its size; at most " +
                             Number(limits.max_ratio) + " times is read");
    }
    if (entry.method == kStored && entry.compressed != entry.size) {
      return Fail(error,
                  "entry " + name + " is stored with two different sizes");
    }
    total += entry.size;
    if (total > limits.max_total_bytes) {
      return Fail(error, "the entries inflate to more than " +
                             Number(limits.max_total_bytes) +
                             " bytes together, the most that is read");
    }
    // The local header repeats the name; its own lengths place the data.
    if (uint64_t{local} + kLocalSize > directory ||
        Get32(all, local) != kLocalHeader) {
      return Fail(error, "entry " + name + " has no local header");
    }
    entry.data = uint64_t{local} + kLocalSize + Get16(all, local + 26) +
                 Get16(all, local + 28);
    if (entry.data + entry.compressed > directory) {
      return Fail(error, "entry " + name + " is truncated");
    }
    entries_.push_back(std::move(entry));
  }
  return true;
}

const ZipEntry* ZipArchive::Find(std::string_view name) const {
  for (const ZipEntry& entry : entries_) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

bool ZipArchive::Read(const ZipEntry& entry, std::string* out,
                      std::string* error) const {
  const std::string name = Quoted(entry.name);
  out->clear();
  const char* data = bytes_.data() + entry.data;
  if (entry.method == kStored) {
    out->assign(data, entry.compressed);
  } else {
    // One byte more than declared: output that fills it is an entry that
    // lies about its size, and inflating stops there.
    out->resize(entry.size + 1);
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
      return Fail(error, "cannot start inflating entry " + name);
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(entry.compressed);
    stream.next_out = reinterpret_cast<Bytef*>(out->data());
    stream.avail_out = static_cast<uInt>(out->size());
    int result = inflate(&stream, Z_FINISH);
    uint64_t produced = stream.total_out;
    inflateEnd(&stream);
    if (produced > entry.size) {
      out->clear();
      return Fail(error, "entry " + name +
                             " inflates to more than the size it declares");
    }
    out->resize(produced);
    if (result != Z_STREAM_END || produced != entry.size) {
      out->clear();
      return Fail(error, "entry " + name + " does not inflate (damaged)");
    }
  }
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out->data()),
                    static_cast<uInt>(out->size()));
  if (crc != entry.crc) {
    out->clear();
    return Fail(error, "entry " + name + " fails its checksum (damaged)");
  }
  return true;
}

bool ZipArchive::ReadNamed(std::string_view name, std::string* out,
                           std::string* error) const {
  const ZipEntry* entry = Find(name);
  if (entry == nullptr) {
    return Fail(error, "the archive has no entry " + Quoted(name));
  }
  return Read(*entry, out, error);
}

}  // namespace dutch::speak::documents
