#!/usr/bin/env bash
# Sets up the machine, builds the Linux module and speak, and starts the
# preview page on a free port of this machine; prints its address. Options
# are passed to `speak serve` (--bank DIR, --port N, --host ADDR); Ctrl+C
# stops it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh >/dev/null
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" >/dev/null
port=()
case " $* " in
  *" --port "* | *" --port="*) ;;
  *) port=(--port 0) ;;  # the system picks a free port
esac
exec build/linux/bin/speak serve "${port[@]}" "$@"
