#!/usr/bin/env bash
# What a Windows program cannot make for itself: a FIFO and a link to
# itself in a bank, made here on the build host, then met by speak.exe
# under Wine. Each must be a fault line of `bank check` and a one-line
# error of playback, never a hang.
#
#   hostile_files_wine.sh WINE-RUN SPEAK.EXE
set -euo pipefail
wine_run=$1
speak=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bank/Znaki"
mkfifo "$scratch/bank/Znaki/pl.wav"
ln -s mi.wav "$scratch/bank/Znaki/mi.wav"
bank="Z:${scratch//\//\\}\\bank"
fail=0

status=0
timeout 60 "$wine_run" "$speak" bank check "$bank" >"$scratch/out" 2>"$scratch/err" ||
  status=$?
for line in $'Znaki\\pl\tunreadable\tZnaki/pl.wav\tnot a regular file' \
            $'Znaki\\mi\tunreadable\tZnaki/mi.wav\tcannot be opened'; do
  if ! tr -d '\r' <"$scratch/out" | grep -qF "$line"; then
    echo "bank check: no line \"$line\""
    fail=1
  fi
done
[ "$status" = 1 ] || { echo "bank check: status $status, not 1"; fail=1; }

for formula in 'x+x' 'x-x'; do
  status=0
  timeout 60 "$wine_run" "$speak" --bank "$bank" --wav "$bank\\out.wav" \
    "$formula" >/dev/null 2>"$scratch/err" || status=$?
  if [ "$status" != 2 ] || [ "$(wc -l <"$scratch/err")" != 1 ] ||
     [ -e "$scratch/bank/out.wav" ]; then
    echo "--bank --wav $formula: status $status (not 2), or not one line:"
    cat "$scratch/err"
    fail=1
  fi
done
exit $fail
