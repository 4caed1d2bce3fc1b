# Runs libFuzzer workers side by side and reports them; sourced by
# scripts/fuzz.sh and scripts/fuzz_mathml.sh.
#
#   fuzz_worker LOG ENV... -- PROGRAM ARGS...   starts one in the background
#   fuzz_wait NAME                              waits for all, reports each
#
# Every worker writes new inputs to the same working corpus (the first
# folder of its arguments) and reloads it, so each finds what the others
# found. The report gives each worker's executions and its coverage (edges)
# from the start of its search, after the corpus is loaded, to the end.

fuzz_pids=()
fuzz_logs=()

# The number of workers: DUTCH_FUZZ_WORKERS, else one a core, at least two.
fuzz_worker_count() {
  local count=${DUTCH_FUZZ_WORKERS:-$(nproc)}
  [ "$count" -ge 2 ] || count=2
  echo "$count"
}

fuzz_worker() {
  local log=$1
  shift
  local env=()
  while [ "$1" != "--" ]; do
    env+=("$1")
    shift
  done
  shift
  env "${env[@]}" "$@" >"$log" 2>&1 &
  fuzz_pids+=($!)
  fuzz_logs+=("$log")
}

# "cov: N" of the first line that starts with `pattern` in `log`.
fuzz_coverage() {
  sed -n "s/^#[0-9]*[[:space:]]*$2[[:space:]]*cov: \([0-9]*\).*/\1/p" "$1" |
    head -n 1
}

fuzz_wait() {
  local name=$1 status=0 total=0 i
  for i in "${!fuzz_pids[@]}"; do
    wait "${fuzz_pids[$i]}" || status=1
  done
  for i in "${!fuzz_logs[@]}"; do
    local log=${fuzz_logs[$i]}
    local runs start end
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    start=$(fuzz_coverage "$log" INITED)
    end=$(fuzz_coverage "$log" DONE)
    total=$((total + ${runs:-0}))
    echo "$name: $(basename "$log" .log): ${runs:-?} executions, coverage" \
      "${start:-?} -> ${end:-?}"
    if grep -qE '^==[0-9]+==ERROR|^SUMMARY|deadly signal|Test unit written' \
      "$log"; then
      grep -E "^[a-z_]*fuzzer: |ERROR|SUMMARY|artifact" "$log" ||
        tail -n 30 "$log"
      status=1
    fi
  done
  if [ "$status" -ne 0 ]; then
    echo "$name: FAILED after $total executions (logs: ${fuzz_logs[*]})"
    return 1
  fi
  echo "$name: $total executions on ${#fuzz_logs[@]} workers, no failure"
}
