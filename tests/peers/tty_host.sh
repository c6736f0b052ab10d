#!/bin/bash
# The terminal host in a real terminal (tmux): the program's screen appears, typed keys reach
# its prompts, and the terminal is given back at the end.
set -euo pipefail
wintelun=$1
work=$(mktemp -d)
session=telun_tty_$$
tmux() { command tmux -L "$session" "$@"; }
# Starts the session running a shell command line. The tmux server now and then dies while
# starting on a machine busy with other tests ("server exited unexpectedly"): try again.
start_session() {
  for _ in 1 2 3 4 5; do
    tmux new-session -d -s "$session" -x 90 -y 30 "$1" && return 0
    tmux kill-server 2>/dev/null || true
    sleep 0.5
  done
  echo "tmux would not start"; return 1
}
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cat > "$work/main.cmd" <<'PROG'
.xyz 1 2 "Terminal host"
.asks name Name:
.xyz 3 2 "Hello, " + name
.asks key End
PROG
start_session \
  "cd '$work' && '$wintelun' --tty --drive 'C=$work' main 'C:\\' 2>'$work/err'; echo \"EXIT=\$?\" > '$work/exit'; sleep 60"
screen() { tmux capture-pane -p -t "$session"; }
wait_for() {
  for _ in $(seq 1 100); do screen | grep -aq "$1" && return 0; sleep 0.1; done
  echo "not on the screen: $1"; screen; return 1
}
wait_for "Terminal host"
wait_for "Name:"
tmux send-keys -t "$session" "Jana"
wait_for "Name: Jana"
tmux send-keys -t "$session" Enter
wait_for "Hello, Jana"
tmux send-keys -t "$session" Enter
for _ in $(seq 1 100); do [ -f "$work/exit" ] && break; sleep 0.1; done
grep -q 'EXIT=0' "$work/exit"
# The alternate screen is left: the program's text is gone from the terminal.
left=no
for _ in $(seq 1 50); do screen | grep -aq "Hello, Jana" || { left=yes; break; }; sleep 0.1; done
[ $left = yes ] || { echo "the terminal still shows the program's screen"; exit 1; }
tmux kill-session -t "$session"

# A run-time error is reported in a box on the screen, even before the first paint, and the
# run ends after a key.
printf '.xyz 1 1 "before"\n.setn x = 1 +* 2\n' > "$work/bad.cmd"
rm -f "$work/exit"
start_session \
  "cd '$work' && '$wintelun' --tty --drive 'C=$work' bad 'C:\\' 2>'$work/err'; echo \"EXIT=\$?\" > '$work/exit'; sleep 60"
wait_for "bad:2"
wait_for "before"
tmux send-keys -t "$session" Enter
for _ in $(seq 1 100); do [ -f "$work/exit" ] && break; sleep 0.1; done
grep -q 'EXIT=1' "$work/exit"
tmux kill-session -t "$session"

# Ctrl-C stops a program that loops for ever without reading keys, when .enbreak is on.
printf '.enbreak\n.xyz 1 1 "looping"\n.setn i = 0\n.do(1 = 1)\n.setn i = i + 1\n.end_do\n' > "$work/loop.cmd"
rm -f "$work/exit"
start_session \
  "cd '$work' && '$wintelun' --tty --drive 'C=$work' loop 'C:\\' 2>'$work/err'; echo \"EXIT=\$?\" > '$work/exit'; sleep 60"
wait_for "looping"
tmux send-keys -t "$session" C-c
for _ in $(seq 1 100); do [ -f "$work/exit" ] && break; sleep 0.1; done
grep -q 'EXIT=0' "$work/exit"
