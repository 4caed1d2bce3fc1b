#!/usr/bin/env bash
# Sets up the machine, builds the Linux module and the speak tool, and reads
# the formulas given as arguments (or one a line on standard input) aloud as
# the host would. Options are passed to speak; see README.md.
#
# Quiet while all goes well; when the set-up or the build fails, its output
# is shown and the script ends with status 1.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
log=$(mktemp)
quietly() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "speak.sh: '$*' failed" >&2
    exit 1
  fi
}
quietly bash scripts/setup.sh
quietly cmake --preset linux
quietly cmake --build --preset linux -j "$(nproc)" --target speak
rm -f "$log"
exec build/linux/bin/speak "$@"
