#!/usr/bin/env bash
# Sets up the machine, builds the Linux module and speak, and starts the
# preview page (`speak serve`) on a free port of this machine; the first
# line printed is its address. Options are passed to `speak serve`
# (--bank DIR, --port N, --host ADDR); Ctrl+C stops it.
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
    echo "preview.sh: '$*' failed" >&2
    exit 1
  fi
}
quietly bash scripts/setup.sh
quietly cmake --preset linux
quietly cmake --build --preset linux -j "$(nproc)" --target speak dutch
rm -f "$log"
port=(--port 0)  # the system picks a free port, unless one is given
for arg in "$@"; do
  case $arg in --port | --port=*) port=() ;; esac
done
exec build/linux/bin/speak serve "${port[@]}" "$@"
