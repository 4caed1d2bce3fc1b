#!/usr/bin/env bash
# Builds the MathML fuzzer (clang, -m32, libFuzzer with AddressSanitizer and
# UBSan) and runs it for SECONDS seconds from the seeds in
# fuzz/mathml_corpus/, on one worker a core (at least two;
# DUTCH_FUZZ_WORKERS=N for another number). Prints each worker's executions
# and coverage; exits non-zero when an input breaks a check or crashes,
# leaving that input in the build directory.
#
#   scripts/fuzz_mathml.sh 30
#   DUTCH_FUZZ_BUILD=/tmp/fuzz scripts/fuzz_mathml.sh 600
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:?usage: scripts/fuzz_mathml.sh SECONDS}
build=${DUTCH_FUZZ_BUILD:-build/fuzz}
source scripts/fuzz_workers.sh

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target mathml_fuzzer

mkdir -p "$build/mathml_corpus" "$build/mathml_artifacts"
rm -f "$build"/mathml_fuzz*.log
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=8}
# The MathML entity and element names as a dictionary, so that the fuzzer
# reaches the converter's cases rather than pugixml's errors. The workers
# share the working corpus: a family of faults that one worker alone finds
# only by luck is found in seconds by several.
workers=$(fuzz_worker_count)
for ((i = 0; i < workers; i++)); do
  fuzz_worker "$build/mathml_fuzz-$i.log" -- \
    "$build/mathml_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -max_len=16384 \
    -dict=fuzz/mathml.dict -artifact_prefix="$build/mathml_artifacts/" \
    "$build/mathml_corpus" fuzz/mathml_corpus
done
fuzz_wait "mathml fuzz"
