#!/usr/bin/env bash
# Builds the MathML fuzzer (clang, -m32, libFuzzer with AddressSanitizer and
# UBSan) and runs it for SECONDS seconds from the seeds in
# fuzz/mathml_corpus/. Prints the executions; exits non-zero when an input
# breaks a check or crashes, leaving that input in the build directory.
#
#   scripts/fuzz_mathml.sh 30
#   DUTCH_FUZZ_BUILD=/tmp/fuzz scripts/fuzz_mathml.sh 600
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:?usage: scripts/fuzz_mathml.sh SECONDS}
build=${DUTCH_FUZZ_BUILD:-build/fuzz}

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target mathml_fuzzer

mkdir -p "$build/mathml_corpus" "$build/mathml_artifacts"
log="$build/mathml_fuzz.log"
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=8}
status=0
# The MathML entity and element names as a dictionary, so that the fuzzer
# reaches the converter's cases rather than pugixml's errors.
"$build/mathml_fuzzer" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -max_len=16384 \
  -dict=fuzz/mathml.dict -artifact_prefix="$build/mathml_artifacts/" \
  "$build/mathml_corpus" fuzz/mathml_corpus >"$log" 2>&1 || status=$?

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
if [ "$status" -ne 0 ]; then
  grep -E 'mathml_fuzzer:|ERROR|SUMMARY|artifact' "$log" || tail -n 30 "$log"
  echo "mathml fuzz: FAILED after ${runs:-?} executions (log: $log)"
  exit "$status"
fi
echo "mathml fuzz: ${runs:-?} executions in ${took:-$seconds} s, no failure (log: $log)"
