// The zip reader of `speak doc`: any bytes are an archive or a refusal,
// and no entry read holds more than the bounds let it.
//
//   build/fuzz/zip_fuzzer fuzz/zip_corpus
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/speak/documents/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dutch::speak::documents::ZipLimits limits;
  limits.max_entries = 64;
  limits.max_entry_bytes = 1 << 16;
  limits.max_total_bytes = 1 << 18;
  dutch::speak::documents::ZipArchive zip;
  std::string error;
  if (!zip.Open(std::string(reinterpret_cast<const char*>(data), size),
                limits, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (zip.entries().size() > limits.max_entries) std::abort();
  for (const auto& entry : zip.entries()) {
    std::string out;
    if (zip.Read(entry, &out, &error) ? out.size() != entry.size
                                      : !out.empty()) {
      std::abort();
    }
  }
  return 0;
}
