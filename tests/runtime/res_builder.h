// Builds .res images as windres writes them, for tests of the runtime layer.
#ifndef TESTS_RUNTIME_RES_BUILDER_H_
#define TESTS_RUNTIME_RES_BUILDER_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/res_image.h"

namespace dutch::runtime_testing {

class ResBuilder {
 public:
  // Every .res file opens with an empty record of type 0 and name 0.
  ResBuilder() {
    Add(runtime::ResourceId::Number(0), runtime::ResourceId::Number(0), 0, "");
  }

  ResBuilder& Add(const runtime::ResourceId& type,
                  const runtime::ResourceId& name, uint16_t language,
                  const std::string& data) {
    std::vector<uint8_t> header;
    Put32(&header, data.size());
    Put32(&header, 0);  // header size, set below
    PutId(&header, type);
    PutId(&header, name);
    while (header.size() % 4 != 0) header.push_back(0);
    Put32(&header, 0);       // data version
    Put16(&header, 0x1030);  // memory flags
    Put16(&header, language);
    Put32(&header, 0);  // version
    Put32(&header, 0);  // characteristics
    uint32_t header_size = header.size();
    std::memcpy(&header[4], &header_size, 4);
    bytes_.insert(bytes_.end(), header.begin(), header.end());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    return *this;
  }

  // The bytes, as a DWORD-aligned copy that stays put.
  const std::vector<uint32_t>& Image() {
    image_.assign((bytes_.size() + 3) / 4, 0);
    std::memcpy(image_.data(), bytes_.data(), bytes_.size());
    return image_;
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  static void Put16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(v & 0xFF);
    out->push_back(v >> 8);
  }
  static void Put32(std::vector<uint8_t>* out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
  }
  static void PutId(std::vector<uint8_t>* out, const runtime::ResourceId& id) {
    if (id.is_number) {
      Put16(out, 0xFFFF);
      Put16(out, id.number);
      return;
    }
    for (char16_t c : id.name) Put16(out, c);
    Put16(out, 0);
  }

  std::vector<uint8_t> bytes_;
  std::vector<uint32_t> image_;
};

}  // namespace dutch::runtime_testing

#endif  // TESTS_RUNTIME_RES_BUILDER_H_
