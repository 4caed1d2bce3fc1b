// The floor of a request: what any module must do with a formula's records,
// and nothing more. Two walks over the records that ask each its kind
// through the host's virtual call and read its character (once a pass),
// and one copy of the texts the passes produce into the host's buffers.
//
// Run() lives in floor.cc, which sees the records only as
// model::HostObject: it cannot know the test host's record type, so the
// compiler cannot turn the kind call into an inline read, and the floor pays
// the same indirect call that the module pays.
#ifndef BENCHMARKS_FLOOR_H_
#define BENCHMARKS_FLOOR_H_

#include <cstddef>
#include <string>
#include <vector>

#include "model/host_records.h"

namespace dutch::host {
class Formula;
}  // namespace dutch::host

namespace dutch::bench {

class Floor {
 public:
  struct Text {
    char16_t* buffer;
    std::u16string text;
  };

  // Adds every record of `formula`, in the order the host made them, and
  // every text its last request gave it (floor_records.cc).
  void Add(const host::Formula& formula);

  // Both walks and the copy. Not inlined, so that callgrind can count it
  // apart (--toggle-collect='*Floor::Run*').
  [[gnu::noinline]] void Run() const;
  // The same walks where the compiler sees the test host's record type, and
  // so reads the kind inline without a call (floor_records.cc): the floor
  // that the figures before the fair one were taken against, kept to show
  // the difference. No module can be that cheap.
  [[gnu::noinline]] void RunSeeingRecords() const;

  std::size_t records() const { return records_.size(); }
  std::size_t text_characters() const { return text_characters_; }

 private:
  std::vector<model::HostObject*> records_;
  std::vector<Text> texts_;
  std::size_t text_characters_ = 0;
};

}  // namespace dutch::bench

#endif  // BENCHMARKS_FLOOR_H_
