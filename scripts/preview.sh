#!/usr/bin/env bash
# Sets up the machine, builds the Linux module and speak (as speak.sh does),
# and starts the preview page (`speak serve`) on a free port of this
# machine; the first line printed is its address. Options are passed to
# `speak serve` (--bank DIR, --port N, --host ADDR); Ctrl+C stops it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
port=(--port 0)  # the system picks a free port, unless one is given
for arg in "$@"; do
  case $arg in --port | --port=*) port=() ;; esac
done
exec bash scripts/speak.sh serve "${port[@]}" "$@"
