#!/usr/bin/env bash
# Out of memory through the whole program, in both builds: speak under a
# cap on its data segment (ulimit -d, which binds speak.exe under Wine too,
# as the Linux process it is; Wine takes a job object's memory limit but
# does not enforce it) reads a small MathML document, then one at the
# 1 MiB limit whose tree needs more than the cap. It must end with status
# 4 and the one line "speak: out of memory", the first reading already
# out.
#
#   out_of_memory.sh SPEAK            the Linux build
#   out_of_memory.sh WINE-RUN SPEAK   the Windows build
set -euo pipefail
run=("$@")
# Under the cap both builds start and read a small document (7 MB and
# 30 MB of data at the most); a 1 MiB document of 52,427 tokens takes
# 140 MB on Linux.
cap_kib=50000
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
{
  echo '<math><mn>1</mn></math>'
  printf '<math><mrow>'
  printf '<mi>x</mi><mo>+</mo>%.0s' $(seq 52426)
  echo '<mi>x</mi></mrow></math>'
} >"$scratch/in"
fail=0

status=0
(ulimit -d "$cap_kib" && exec timeout 60 "${run[@]}" --mathml --json) \
  <"$scratch/in" >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" = 4 ] || { echo "status $status, not 4"; fail=1; }
if [ "$(tr -d '\r' <"$scratch/err")" != "speak: out of memory" ]; then
  echo "standard error is not the one line \"speak: out of memory\":"
  head -c 2000 "$scratch/err"
  fail=1
fi
if ! head -n 1 "$scratch/out" | grep -qF '"formula":"<math><mn>1</mn></math>"'; then
  echo "the first reading, printed before, is not in the output"
  fail=1
fi

# The small document alone under the same cap goes through: the cap leaves
# room for the program itself.
status=0
(ulimit -d "$cap_kib" &&
  exec timeout 60 "${run[@]}" --mathml --json '<math><mn>1</mn></math>') \
  >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" = 0 ] || { echo "the small document alone: status $status"; fail=1; }
exit $fail
