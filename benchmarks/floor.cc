// The fair floor's walks. This file must not include the test host's
// headers: see floor.h.
#include "benchmarks/floor.h"

#include "benchmarks/floor_walk.h"
#include "model/host_records.h"

namespace dutch::bench {

void Floor::Run() const { WalkAndCopy<model::HostObject>(records_, texts_); }

}  // namespace dutch::bench
