#!/usr/bin/env bash
# Sets up the machine, builds both modules and runs every test: natively for
# libdutch.so, under Wine for dutch.dll, the unit tests again under
# AddressSanitizer and UBSan, the preview page in headless Chromium (from
# both builds, each beside the next build), the release packages
# (scripts/package.sh), and the fuzzers in a minute and a half between them:
# the formula fuzzer 40 s, the MathML fuzzer 20 s, the XML readers' fuzzer
# 15 s, the documents' three fuzzers 5 s each.
#
#   DUTCH_SKIP_SANITIZE=1  DUTCH_SKIP_PACKAGE=1  DUTCH_SKIP_FUZZ=1
#   DUTCH_FUZZ_SECONDS=N  DUTCH_MATHML_FUZZ_SECONDS=N  DUTCH_XML_FUZZ_SECONDS=N
#   DUTCH_DOCUMENTS_FUZZ_SECONDS=N
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=$(nproc)

bash scripts/setup.sh

passed=0
failed=0
stage() {
  local name=$1
  shift
  echo "== $name"
  # What the stage cost, in wall time and in processor time of all its
  # processes: the figure that tells what CI takes on fewer cores.
  local TIMEFORMAT="== $name: %0R s, %0U s user, %0S s system"
  if time "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "== $name FAILED"
  fi
}
# A stage that mostly waits (the preview page in a browser) runs beside the
# next one: stage_start starts it, stage_collect waits for it, prints its
# output and times, and counts it as any other.
background_pid=""
background_log=""
stage_start() {
  background_log=$(mktemp)
  (
    before=$failed
    stage "$@"
    [ "$failed" -eq "$before" ]
  ) >"$background_log" 2>&1 &
  background_pid=$!
}
stage_collect() {
  [ -n "$background_pid" ] || return 0
  if wait "$background_pid"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
  cat "$background_log"
  rm -f "$background_log"
  background_pid=""
}
run_preset() {
  local preset=$1
  cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$jobs" &&
    ctest --preset "$preset" -j "$jobs"
}

stage "libdutch.so (native)" run_preset linux
# The preview page of speak serve in headless Chromium, with the build above,
# beside the next build; speak.exe's page the same.
stage_start "preview page (headless Chromium)" \
  /usr/bin/python3 tests/tools/serve/browser_test.py --speak build/linux/bin/speak
stage "dutch.dll (under Wine)" run_preset windows
stage_collect
stage_start "preview page of speak.exe (headless Chromium, Wine)" \
  /usr/bin/python3 tests/tools/serve/browser_test.py \
  --speak build/windows/bin/speak.exe --runner scripts/wine-run
if [ "${DUTCH_SKIP_SANITIZE:-0}" != 1 ]; then
  stage "libdutch.so (AddressSanitizer, UBSan)" run_preset sanitize
fi
stage_collect
if [ "${DUTCH_SKIP_PACKAGE:-0}" != 1 ]; then
  stage "release packages" bash scripts/package.sh
fi
if [ "${DUTCH_SKIP_FUZZ:-0}" != 1 ]; then
  stage "formula fuzzer" bash scripts/fuzz.sh "${DUTCH_FUZZ_SECONDS:-40}"
  stage "MathML fuzzer" bash scripts/fuzz_mathml.sh \
    "${DUTCH_MATHML_FUZZ_SECONDS:-20}"
  stage "XML readers fuzzer" bash scripts/fuzz_xml.sh \
    "${DUTCH_XML_FUZZ_SECONDS:-15}"
  stage "documents fuzzers" bash scripts/fuzz_documents.sh \
    "${DUTCH_DOCUMENTS_FUZZ_SECONDS:-5}"
fi

echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
