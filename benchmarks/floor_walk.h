// The floor's work, for either view of the records (floor.h).
#ifndef BENCHMARKS_FLOOR_WALK_H_
#define BENCHMARKS_FLOOR_WALK_H_

#include <algorithm>
#include <cstdint>
#include <vector>

#include "benchmarks/floor.h"
#include "model/host_records.h"

namespace dutch::bench {

// Two walks over `records`, each record asked its kind as an `Object` and
// its character read, then every text copied into its buffer with its
// terminator.
template <typename Object>
inline void WalkAndCopy(const std::vector<model::HostObject*>& records,
                        const std::vector<Floor::Text>& texts) {
  uint32_t sum = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (model::HostObject* record : records) {
      sum += static_cast<uint32_t>(static_cast<Object*>(record)->GetKind()) +
             model::Get(record, model::character::kCharacter);
    }
  }
  // Kept, as benchmark::DoNotOptimize keeps a value, without the library.
  asm volatile("" : : "r"(sum) : "memory");
  for (const Floor::Text& text : texts) {
    std::copy(text.text.begin(), text.text.end(), text.buffer);
    text.buffer[text.text.size()] = u'\0';
  }
  asm volatile("" : : : "memory");
}

}  // namespace dutch::bench

#endif  // BENCHMARKS_FLOOR_WALK_H_
