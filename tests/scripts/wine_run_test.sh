#!/usr/bin/env bash
# scripts/wine-run runs a program once more only when Wine dies by SIGSEGV
# after the program's own output said it passed. A stand-in wine plays each
# case: what it prints, then how it ends the first time (the second run
# passes).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/prefix"
touch "$work/prefix/system.reg"
cat >"$work/bin/wine" <<'STUB'
#!/usr/bin/env bash
runs=$(cat "$WORK/runs" 2>/dev/null || echo 0)
echo $((runs + 1)) >"$WORK/runs"
if [ "$runs" -gt 0 ]; then echo "[  PASSED  ] 1 test."; exit 0; fi
printf '%b\n' "$PRINT"
case $END in
  segv) kill -SEGV $$ ;;
  *) exit "$END" ;;
esac
STUB
chmod +x "$work/bin/wine"

failed=0
# print | first end | status expected | runs expected
while IFS='|' read -r print end want_status want_runs; do
  rm -f "$work/runs"
  status=0
  WORK=$work PRINT=$print END=$end PATH="$work/bin:$PATH" \
    WINEPREFIX="$work/prefix" "$here/scripts/wine-run" test.exe \
    >"$work/out" 2>"$work/err" || status=$?
  runs=$(cat "$work/runs")
  if [ "$status" != "$want_status" ] || [ "$runs" != "$want_runs" ]; then
    echo "FAILED: '$print' ending $end: status $status after $runs runs," \
      "expected $want_status after $want_runs"
    failed=1
  fi
done <<'CASES'
[  PASSED  ] 1 test.|segv|0|2
[ RUN      ] T.A|segv|139|1
[  PASSED  ] 0 tests.\n[  FAILED  ] 1 test, listed below:|segv|139|1
[  FAILED  ] 1 test, listed below:|1|1|1
[  PASSED  ] 1 test.|0|0|1
windows_host: ok|segv|139|1
CASES
exit "$failed"
