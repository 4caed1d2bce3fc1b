#!/usr/bin/env bash
# Builds the XML fuzzer (clang, -m32, libFuzzer with AddressSanitizer and
# UBSan), which holds the Windows build's XML reader to pugixml's, and runs
# it for SECONDS seconds from the MathML seeds in fuzz/mathml_corpus/, on
# one worker a core (at least two; DUTCH_FUZZ_WORKERS=N for another
# number). Exits non-zero when the readers disagree or one crashes, leaving
# that input in the build directory.
#
#   scripts/fuzz_xml.sh 20
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:?usage: scripts/fuzz_xml.sh SECONDS}
build=${DUTCH_FUZZ_BUILD:-build/fuzz}
source scripts/fuzz_workers.sh

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target xml_fuzzer

mkdir -p "$build/xml_corpus" "$build/xml_artifacts"
rm -f "$build"/xml_fuzz*.log
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=8}
workers=$(fuzz_worker_count)
for ((i = 0; i < workers; i++)); do
  fuzz_worker "$build/xml_fuzz-$i.log" -- \
    "$build/xml_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -max_len=4096 \
    -dict=fuzz/mathml.dict -artifact_prefix="$build/xml_artifacts/" \
    "$build/xml_corpus" fuzz/mathml_corpus
done
fuzz_wait "xml fuzz"
