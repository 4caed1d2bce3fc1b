#!/usr/bin/env bash
# Builds the formula fuzzer (clang, -m32, libFuzzer with AddressSanitizer and
# UBSan) and runs it for SECONDS seconds from the seeds in fuzz/corpus/, on
# one worker a core (at least two; DUTCH_FUZZ_WORKERS=N for another number).
# Prints each worker's executions and coverage; exits non-zero when an input
# breaks a check or crashes, leaving that input in the build directory.
#
#   scripts/fuzz.sh 60
#   DUTCH_FUZZ_BUILD=/tmp/fuzz scripts/fuzz.sh 1800
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS}
build=${DUTCH_FUZZ_BUILD:-build/fuzz}
source scripts/fuzz_workers.sh

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"

# New inputs go to a working corpus in the build directory; the seeds stay
# as they are.
mkdir -p "$build/corpus" "$build/artifacts"
rm -f "$build"/fuzz*.log
# Short allocation stacks: deep formulas make the allocator's unwinding the
# main cost otherwise. A report still shows the full stack of the fault.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=8}
common=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
  -print_final_stats=1 -max_len=8192 -artifact_prefix="$build/artifacts/"
  "$build/corpus" fuzz/corpus)
# The time is split between depth and breadth. Depth: formulas of up to the
# decoder's 4000 records, length control off (left on, libFuzzer keeps
# inputs near the longest seed, and no formula grows long or deep); about
# 30 inputs a second. Breadth: formulas of at most 400 records with
# libFuzzer's length control, ten times as many inputs, which is where most
# new coverage comes from in a minute. Half the workers (at least one) go
# deep.
workers=$(fuzz_worker_count)
for ((i = 0; i < workers; i++)); do
  if ((i % 2 == 0)); then
    fuzz_worker "$build/fuzz-depth-$i.log" -- \
      "$build/formula_fuzzer" -len_control=0 "${common[@]}"
  else
    fuzz_worker "$build/fuzz-breadth-$i.log" FORMULA_FUZZER_MAX_RECORDS=400 -- \
      "$build/formula_fuzzer" "${common[@]}"
  fi
done
fuzz_wait fuzz
