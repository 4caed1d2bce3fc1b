// Gathering a floor from the test host's formula, and the floor that sees
// the host's record type.
#include <utility>

#include "benchmarks/floor.h"
#include "benchmarks/floor_walk.h"
#include "host/formula.h"

namespace dutch::bench {

void Floor::Add(const host::Formula& formula) {
  for (const host::Record& record : formula.records()) {
    auto* object = const_cast<host::Record*>(&record);
    records_.push_back(object);
    const std::pair<host::Slot, model::Field<char16_t*>> slots[] = {
        {host::Slot::kOwn, model::common::kTextBuffer},
        {host::Slot::kOpen, model::bracket::kOpenBuffer},
        {host::Slot::kClose, model::bracket::kCloseBuffer}};
    for (const auto& [slot, field] : slots) {
      if (!formula.HasText(&record, slot)) continue;
      texts_.push_back(
          {model::Get(object, field), formula.TextOf(&record, slot)});
      text_characters_ += texts_.back().text.size();
    }
  }
}

void Floor::RunSeeingRecords() const {
  WalkAndCopy<host::Record>(records_, texts_);
}

}  // namespace dutch::bench
