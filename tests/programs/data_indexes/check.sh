#!/bin/bash
# The index is in step with the table after the program's changes, after four stations that
# change the table at once under locks, and after stations killed in the middle of changes
# (then it is whole or reported unfinished, never wrong).
set -euo pipefail
# The index line of the table report (whose exit code says whether every index is whole).
info() { { "$WINTELUN" --table-info zbozi.x00 || true; } | grep '^index'; }
[ "$(info)" = "index zbozi.x01: key length 4, 30 entries, whole" ]
[ "$MODE" = source ] || exit 0
run() { timeout 240 "$WINTELUN" --headless --drive C="$PWD" --screen-out "screen-$1.txt" "$@" 2> "err-$1.txt"; }
pids=()
for k in 1 2 3 4; do
  sed "s/STATION/$k/g" station.cmd > "st$k.cmd"
  run "st$k" & pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
# (lock waits are reported on standard error as they happen; they are no failure)
if [ $failed = 1 ] || ! info | grep -q ', whole$'; then
  info >&2; grep -hv '^run-time error 28' err-st*.txt >&2; exit 1
fi
for round in 1 2 3 4 5 6; do
  "$WINTELUN" --headless --drive C="$PWD" --screen-out screen-killed.txt st1 & victim=$!
  sleep "0.$((RANDOM % 9 + 1))"
  kill -9 "$victim" 2>/dev/null || true
  wait "$victim" 2>/dev/null || true
  state=$(info)
  case "$state" in
    *", whole"|*", unfinished") ;;
    *) echo "round $round: $state" >&2; exit 1 ;;
  esac
  [[ "$state" == *whole ]] || break
done
