#!/usr/bin/env bash
# Sets up the machine, builds the Linux module and the speak tool, and reads
# the formulas given as arguments (or one a line on standard input) aloud as
# the host would. Options are passed to speak; see README.md.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh >/dev/null
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" >/dev/null
if [ -x build/linux/bin/speak ]; then
  exec build/linux/bin/speak "$@"
fi
# Before the tool exists: the two builds and their export tables.
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" >/dev/null
nm -D --defined-only build/linux/bin/libdutch.so
i686-w64-mingw32-objdump -p build/windows/bin/dutch.dll | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p'
