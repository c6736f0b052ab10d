#!/bin/bash
# The index is in step with the table after the program's changes, after four stations that
# change the table at once under locks, and after stations killed in the middle of changes
# (then it is whole or reported unfinished, never wrong).
set -euo pipefail
info() { "$WINTELUN" --table-info zbozi.x00 | grep '^index'; }
[ "$(info)" = "index zbozi.x01: key length 4, 30 entries, whole" ]
[ "$MODE" = source ] || exit 0
run() { timeout 240 "$WINTELUN" --headless --drive C="$PWD" --screen-out "screen-$1.txt" "$@"; }
pids=()
for k in 1 2 3 4; do
  sed "s/STATION/$k/g" station.cmd > "st$k.cmd"
  run "st$k" & pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done
info | grep -q ', whole$'
for round in 1 2 3 4 5 6; do
  "$WINTELUN" --headless --drive C="$PWD" --screen-out screen-killed.txt st1 & victim=$!
  sleep "0.$((RANDOM % 9 + 1))"
  kill -9 "$victim" 2>/dev/null || true
  wait "$victim" 2>/dev/null || true
  state=$(info)
  case "$state" in
    *", whole"|*", unfinished") ;;
    *) echo "round $round: $state"; exit 1 ;;
  esac
  [[ "$state" == *whole ]] || break
done
