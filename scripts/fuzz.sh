#!/usr/bin/env bash
# Builds the formula fuzzer (clang, -m32, libFuzzer with AddressSanitizer and
# UBSan) and runs it for SECONDS seconds from the seeds in fuzz/corpus/.
# Prints the executions; exits non-zero when an input breaks a check or
# crashes, leaving that input in the build directory.
#
#   scripts/fuzz.sh 60
#   DUTCH_FUZZ_BUILD=/tmp/fuzz scripts/fuzz.sh 1800
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS}
build=${DUTCH_FUZZ_BUILD:-build/fuzz}

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"

# New inputs go to a working corpus in the build directory; the seeds stay
# as they are.
mkdir -p "$build/corpus" "$build/artifacts"
log="$build/fuzz.log"
# Short allocation stacks: deep formulas make the allocator's unwinding the
# main cost otherwise. A report still shows the full stack of the fault.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=8}
status=0
# Length control off and a generous length bound: left on, libFuzzer keeps
# inputs near the longest seed, and no formula grows long or deep.
"$build/formula_fuzzer" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -len_control=0 -max_len=8192 \
  -artifact_prefix="$build/artifacts/" \
  "$build/corpus" fuzz/corpus >"$log" 2>&1 || status=$?

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
if [ "$status" -ne 0 ]; then
  grep -E 'formula_fuzzer:|ERROR|SUMMARY|artifact' "$log" || tail -n 30 "$log"
  echo "fuzz: FAILED after ${runs:-?} executions (log: $log)"
  exit "$status"
fi
echo "fuzz: ${runs:-?} executions in ${took:-$seconds} s, no failure (log: $log)"
