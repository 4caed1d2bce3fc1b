// Zip archives made in the tests: good ones and the hostile kinds (an entry
// that lies about its size, a link, an encrypted or escaping entry), byte
// for byte as the format lays them out.
#ifndef TESTS_TOOLS_DOCUMENTS_ZIP_WRITER_H_
#define TESTS_TOOLS_DOCUMENTS_ZIP_WRITER_H_

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace dutch::testing {

struct ZipItem {
  std::string name;
  std::string data;
  bool deflate = true;
  uint16_t flags = 0;
  uint16_t made_by = 20;       // 0x03xx: made on Unix
  uint32_t external = 0;       // Unix mode in the high half
  int64_t declared_size = -1;  // the size the headers claim (-1: true)
  int64_t declared_compressed = -1;
};

inline void Put16(std::string* out, uint32_t value) {
  *out += static_cast<char>(value & 0xFF);
  *out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string* out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

inline std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline std::string MakeZip(const std::vector<ZipItem>& items) {
  std::string out, directory;
  for (const ZipItem& item : items) {
    std::string stored = item.deflate ? RawDeflate(item.data) : item.data;
    uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(item.data.data()),
                         static_cast<uInt>(item.data.size()));
    uint32_t size = static_cast<uint32_t>(
        item.declared_size >= 0 ? item.declared_size : item.data.size());
    uint32_t compressed = static_cast<uint32_t>(item.declared_compressed >= 0
                                                    ? item.declared_compressed
                                                    : stored.size());
    uint16_t method = item.deflate ? 8 : 0;
    uint32_t offset = static_cast<uint32_t>(out.size());
    Put32(&out, 0x04034b50);
    Put16(&out, 20);
    Put16(&out, item.flags);
    Put16(&out, method);
    Put32(&out, 0);  // time and date
    Put32(&out, crc);
    Put32(&out, compressed);
    Put32(&out, size);
    Put16(&out, static_cast<uint32_t>(item.name.size()));
    Put16(&out, 0);
    out += item.name + stored;

    Put32(&directory, 0x02014b50);
    Put16(&directory, item.made_by);
    Put16(&directory, 20);
    Put16(&directory, item.flags);
    Put16(&directory, method);
    Put32(&directory, 0);
    Put32(&directory, crc);
    Put32(&directory, compressed);
    Put32(&directory, size);
    Put16(&directory, static_cast<uint32_t>(item.name.size()));
    Put32(&directory, 0);  // extra and comment lengths
    Put32(&directory, 0);  // disk, internal attributes
    Put32(&directory, item.external);
    Put32(&directory, offset);
    directory += item.name;
  }
  uint32_t start = static_cast<uint32_t>(out.size());
  out += directory;
  Put32(&out, 0x06054b50);
  Put32(&out, 0);
  // More than 65,534 entries take zip64's marker.
  uint32_t count = std::min<std::size_t>(items.size(), 0xFFFF);
  Put16(&out, count);
  Put16(&out, count);
  Put32(&out, static_cast<uint32_t>(directory.size()));
  Put32(&out, start);
  Put16(&out, 0);
  return out;
}

// An archive of `count` empty stored entries, all named "e", made without
// a ZipItem each (a 100,000-entry archive in milliseconds, also under Wine).
inline std::string ManyEntries(std::size_t count) {
  std::string one = MakeZip({{"e", "", false}});
  // One entry: local header (31 bytes), central record (47), end record.
  const std::string local = one.substr(0, 31);
  std::string central = one.substr(31, 47);
  std::string out, directory;
  out.reserve(count * 31);
  directory.reserve(count * 47);
  for (std::size_t i = 0; i < count; ++i) {
    uint32_t offset = static_cast<uint32_t>(out.size());
    out += local;
    for (int k = 0; k < 4; ++k) {
      central[42 + k] = static_cast<char>((offset >> (8 * k)) & 0xFF);
    }
    directory += central;
  }
  uint32_t start = static_cast<uint32_t>(out.size());
  out += directory;
  uint32_t shown = static_cast<uint32_t>(std::min<std::size_t>(count, 0xFFFF));
  Put32(&out, 0x06054b50);
  Put32(&out, 0);
  Put16(&out, shown);
  Put16(&out, shown);
  Put32(&out, static_cast<uint32_t>(directory.size()));
  Put32(&out, start);
  Put16(&out, 0);
  return out;
}

}  // namespace dutch::testing

#endif  // TESTS_TOOLS_DOCUMENTS_ZIP_WRITER_H_
