#!/usr/bin/env bash
# Builds the fuzzers of `speak doc` (the markup tokenizer, the zip reader
# and the Office Math reader; clang, -m32, libFuzzer with AddressSanitizer
# and UBSan) and runs each for SECONDS seconds from its seeds
# (fuzz/markup_corpus/, fuzz/zip_corpus/, fuzz/omml_corpus/). Exits non-zero when an input breaks a check or
# crashes, leaving that input in the build directory.
#
#   scripts/fuzz_documents.sh 5
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:?usage: scripts/fuzz_documents.sh SECONDS}
build=${DUTCH_FUZZ_BUILD:-build/fuzz}

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target markup_fuzzer zip_fuzzer omml_fuzzer

export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=8}
for name in markup zip omml; do
  mkdir -p "$build/${name}_corpus" "$build/${name}_artifacts"
  dict=()
  [ "$name" = markup ] && dict=(-dict=fuzz/mathml.dict)
  [ "$name" = omml ] && dict=(-dict=fuzz/omml.dict)
  "$build/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -max_len=16384 "${dict[@]}" \
    -artifact_prefix="$build/${name}_artifacts/" \
    "$build/${name}_corpus" "fuzz/${name}_corpus" 2>"$build/${name}_fuzz.log" ||
    { tail -40 "$build/${name}_fuzz.log"; exit 1; }
  grep -E '^stat::number_of_executed_units' "$build/${name}_fuzz.log" |
    sed "s/^/$name: /"
done
