#!/bin/bash
# The keys a terminal can send reach a program in the terminal host (tmux) as the key codes a
# window gives: cursor and editing keys, F1..F12, Alt+letter, Ctrl+letter, Shift+Tab. F9 and F10
# are global keys: F9 uncovers the screen until the next key, F10 opens the calculator line
# (Esc closes it); neither they nor those keys reach the program.
set -euo pipefail
wintelun=$1
work=$(mktemp -d)
session=telun_keys_$$
source "$(dirname "$0")/lib/tmux_session.sh"
printf '%s\r\n' '.open 1 out.txt' '.xyz 1 1 "ready"' '.do(1 = 1)' '.getkey k' '.if(k = 113) .break' \
  '.write 1 "" + k' '.end_do' '.close 1' > "$work/main.cmd"
start_session \
  "cd '$work' && '$wintelun' --tty --drive 'C=$work' main 'C:\\' 2>'$work/err'; echo \"EXIT=\$?\" > '$work/exit'; sleep 60"
wait_for ready
keys=(Up Down Left Right Home End PPage NPage IC DC F1 F2 F3 F4 F5 F6 F7 F8 F9 z F10 Escape F11 F12
      M-a M-x C-b C-d BTab C-Left a q)
want=(328 336 331 333 327 335 329 337 338 339 315 316 317 318 319 320 321 322 389 390
      286 301 2 4 271 371 97)
for k in "${keys[@]}"; do tmux send-keys -t "$session" "$k"; sleep 0.05; done
for _ in $(seq 1 100); do [ -f "$work/exit" ] && break; sleep 0.1; done
grep -q 'EXIT=0' "$work/exit" || { echo "the program did not end"; cat "$work/err"; exit 1; }
got=$(tr -d '\r' < "$work/out.txt" | tr '\n' ' ')
[[ $got == "${want[*]} " ]] || { echo "keys read: $got"; echo "expected:  ${want[*]}"; exit 1; }
