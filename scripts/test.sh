#!/usr/bin/env bash
# Sets up the machine, builds both modules and runs every test: natively for
# libdutch.so, under Wine for dutch.dll, and the unit tests again under
# AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=$(nproc)

bash scripts/setup.sh

status=0
run_preset() {
  local preset=$1
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" || status=1
}

run_preset linux
run_preset windows
if [ "${DUTCH_SKIP_SANITIZE:-0}" != 1 ]; then
  run_preset sanitize
fi
if [ -x scripts/fuzz.sh ] && [ "${DUTCH_SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh "${DUTCH_FUZZ_SECONDS:-60}" || status=1
fi

if [ $status -eq 0 ]; then echo "all tests passed"; else echo "some tests failed"; fi
exit $status
