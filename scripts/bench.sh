#!/usr/bin/env bash
# Times the shipped modules beside the floor of the same records
# (benchmarks/module_driver.cc): libdutch.so of the linux preset and
# dutch.dll of the windows preset, under Wine, each built as the release
# builds it. Not part of CI: it takes a quiet core for a minute.
#
#   scripts/bench.sh [linux|windows|both] [ROUNDS]   times (both by default)
#   scripts/bench.sh callgrind [MODULE]              instructions a unit
#   scripts/bench.sh flags [linux|windows] [ROUNDS]  each code generation
#                                                    option tried, timed
#
# The runs are pinned to one core (DUTCH_BENCH_CORE, the last by default),
# and the load average is printed before and after each: on a shared
# machine the times move with it, the ratios much less and the instruction
# counts not at all. callgrind counts the Linux build's module, or the
# libdutch.so given, inside its exports, and the floor inside its walk.
# flags builds the module once for each set of options below (in
# build/flags/, through DUTCH_MODULE_OPTIONS) and times each with the
# preset's own driver, in turn.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
what=${1:-both}
core=${DUTCH_BENCH_CORE:-$(($(nproc) - 1))}

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j 4 --target dutch dutch_module_benchmark \
    >/dev/null
}

load() { echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"; }

time_preset() {
  local preset=$1 rounds=$2
  build "$preset"
  local driver=build/$preset/bin/dutch_module_benchmark
  load
  if [ "$preset" = windows ]; then
    scripts/wine-run --session-start
    taskset -c "$core" scripts/wine-run "$driver.exe" --rounds "$rounds"
    scripts/wine-run --session-end
  else
    taskset -c "$core" "$driver" --rounds "$rounds"
  fi
  load
}

# Instructions of `--count` requests under callgrind, collected inside the
# functions named by the toggles.
instructions() {
  local count=$1 filter=$2 module=$3
  shift 3
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" \
    build/linux/bin/dutch_module_benchmark --module "$module" \
    --filter "$filter" --count "$count" >/dev/null 2>&1
  awk '/^(summary|totals):/ {print $2; exit}' "$out"
  rm -f "$out"
}

count_preset() {
  local module=${1:-build/linux/bin/libdutch.so}
  if ! command -v valgrind >/dev/null; then
    echo "bench: valgrind is missing: apt-get install valgrind" >&2
    exit 1
  fi
  build linux
  echo "instructions a unit, $module (callgrind)"
  printf '%-20s %12s %12s %8s\n' measure module floor ratio
  # measure, units a request, two request counts
  while read -r name units low high; do
    local m_low m_high f_low f_high
    local mod=(--toggle-collect=PrepareSound --toggle-collect=Sound
               --toggle-collect=OrderFormula)
    local flo=('--toggle-collect=*Floor::Run()*')
    m_low=$(instructions "$low" "$name" "$module" "${mod[@]}")
    m_high=$(instructions "$high" "$name" "$module" "${mod[@]}")
    f_low=$(instructions "$low" "$name" "$module" "${flo[@]}")
    f_high=$(instructions "$high" "$name" "$module" "${flo[@]}")
    awk -v n="$name" -v u="$units" -v r="$((high - low))" \
      -v ml="$m_low" -v mh="$m_high" -v fl="$f_low" -v fh="$f_high" \
      'BEGIN { m = (mh - ml) / (r * u); f = (fh - fl) / (r * u);
               printf "%-20s %12.1f %12.1f %8.2f\n", n, m, f, m / f }'
  done <<'TABLE'
numbers_in_cache 100 10 20
numbers_from_memory 1000 2 4
digit_run_1e3 1000 10 20
digit_run_1e6 1000000 1 2
overview 1 200 400
TABLE
}

# name and options of each module tried
flag_sets() {
  cat <<'SETS'
base
O3 -O3
lto -flto -ffat-lto-objects
sse2 -msse2 -mfpmath=sse
sse2+args -msse2 -mfpmath=sse -maccumulate-outgoing-args
O3+sse2+args -O3 -msse2 -mfpmath=sse -maccumulate-outgoing-args
lto+sse2+args -flto -ffat-lto-objects -msse2 -mfpmath=sse -maccumulate-outgoing-args
SETS
}

try_flags() {
  local preset=$1 rounds=$2
  build "$preset"
  local driver=build/$preset/bin/dutch_module_benchmark
  local module=libdutch.so
  if [ "$preset" = windows ]; then
    driver="scripts/wine-run $driver.exe"
    module=dutch.dll
    scripts/wine-run --session-start
  fi
  while read -r name options; do
    local dir=build/flags/$preset-$name
    cmake --preset "$preset" -B "$dir" -DDUTCH_MODULE_OPTIONS="$options" \
      >/dev/null
    cmake --build "$dir" -j 4 --target dutch >/dev/null
    echo "== $preset $name: ${options:-no options beside the build type}"
    load
    taskset -c "$core" $driver --rounds "$rounds" --module "$dir/bin/$module" |
      tail -n +2 || true
  done < <(flag_sets)
  load
  if [ "$preset" = windows ]; then scripts/wine-run --session-end; fi
}

case "$what" in
  linux | windows) time_preset "$what" "${2:-11}" ;;
  both)
    time_preset linux "${2:-11}"
    time_preset windows "${2:-11}"
    ;;
  callgrind) count_preset "${2:-}" ;;
  flags)
    try_flags "${2:-linux}" "${3:-7}"
    ;;
  *)
    echo "usage: scripts/bench.sh [linux|windows|both] [ROUNDS]" \
      "| callgrind [MODULE] | flags [linux|windows] [ROUNDS]" >&2
    exit 2
    ;;
esac
