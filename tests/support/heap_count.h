// A count of the heap, for the programs that measure it: every operator new
// and delete of a program that links heap_count.cc goes through it. While
// `on` holds, the blocks made are counted and the bytes live are tracked by
// the allocator's usable size (so no header is needed), with their peak.
// The programs that use it measure on one thread.
#ifndef TESTS_SUPPORT_HEAP_COUNT_H_
#define TESTS_SUPPORT_HEAP_COUNT_H_

#include <cstdint>

namespace dutch::support {

struct HeapCount {
  bool on = false;
  std::int64_t live = 0;    // bytes made less bytes freed, while on
  std::int64_t peak = 0;    // the most `live` was since Start or Restart
  std::int64_t blocks = 0;  // blocks made while on

  // Counts from nothing.
  void Start() { *this = HeapCount{true}; }
  void Stop() { on = false; }
  // The peak from here on, beside what is live now.
  void Restart() { peak = live; }
};

// The one count of the program.
extern HeapCount heap_count;

}  // namespace dutch::support

#endif  // TESTS_SUPPORT_HEAP_COUNT_H_
