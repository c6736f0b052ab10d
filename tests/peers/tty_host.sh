#!/bin/bash
# The terminal host in a real terminal (tmux): the program's screen appears, typed keys reach
# its prompts, and the terminal is given back at the end.
set -euo pipefail
wintelun=$1
work=$(mktemp -d)
session=telun_tty_$$
source "$(dirname "$0")/lib/tmux_session.sh"
cat > "$work/main.cmd" <<'PROG'
.xyz 1 2 "Terminal host"
.asks name Name:
.xyz 3 2 "Hello, " + name
.asks key End
PROG
start_session \
  "cd '$work' && '$wintelun' --tty --drive 'C=$work' main 'C:\\' 2>'$work/err'; echo \"EXIT=\$?\" > '$work/exit'; sleep 60"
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
tmux kill-session -t "$session"

# Colours as the terminal declares them: 24-bit, the 256-colour palette, or the 16 basic ones.
printf '.xyz 1 1 "colours"\n.asks key End\n' > "$work/colors.cmd"
while read -r term colorterm pattern; do
  [ "$colorterm" = - ] && colorterm=
  start_session \
    "cd '$work' && TERM=$term COLORTERM=$colorterm '$wintelun' --tty --drive 'C=$work' colors 'C:\\' 2>'$work/err'; sleep 60"
  wait_for "colours"
  tmux capture-pane -e -p -t "$session" > "$work/pane"
  grep -aqE "$pattern" "$work/pane" || { echo "TERM=$term COLORTERM=$colorterm: no $pattern"; cat -v "$work/pane" | head -3; exit 1; }
  tmux kill-session -t "$session"
done <<'CASES'
xterm-256color truecolor \[(38|48);2;
xterm-256color - \[(38|48);5;
xterm - \[[34][0-7]m
CASES

# A resized terminal is drawn again at its new size; the screen keeps its own size, so what
# the program wrote past the edge of the smaller terminal appears once it grows again.
printf '.xyz 1 1 "left"\n.xyz 2 70 "far right"\n.asks key End\n.xyz 2 70 "new text "\n.xyz 3 1 "drawn"\n.asks key End\n' > "$work/wide.cmd"
start_session "cd '$work' && '$wintelun' --tty --drive 'C=$work' wide 'C:\\' 2>'$work/err'; sleep 60"
wait_for "far right"
tmux resize-window -t "$session" -x 50 -y 20
tmux send-keys -t "$session" Enter
wait_for "drawn"
tmux resize-window -t "$session" -x 90 -y 30
wait_for "new text"
tmux kill-session -t "$session"

# A termination signal ends a program that loops for ever as a closed window does: its user
# file is flushed and closed, the history file written, the terminal given back; the exit
# code is 128 + the signal's number. A crash signal gives the terminal back too.
printf '.open 1 out.txt\n.write 1 "kept"\n.xyz 1 1 "looping"\n.do(1 = 1)\n.end_do\n' > "$work/spin.cmd"
terminal_is_sane() {
  grep -qw -- '-icanon' "$work/stty" && return 1
  grep -qw -- '-echo' "$work/stty" && return 1
  grep -qw 'icanon' "$work/stty"
}
while read -r signal code history; do
  rm -f "$work/exit" "$work/stty" "$work/pid" "$work/out.txt" "$work"/*.his
  start_session "cd '$work' && sh -c 'echo \$\$ > pid; exec \"$wintelun\" --tty --drive \"C=$work\" spin \"C:\\\\\"' 2>'$work/err'; \
echo \"EXIT=\$?\" > '$work/exit.tmp'; stty -a > '$work/stty'; mv '$work/exit.tmp' '$work/exit'; sleep 60"
  wait_for "looping"
  kill -"$signal" "$(cat "$work/pid")"
  for _ in $(seq 1 100); do [ -f "$work/exit" ] && break; sleep 0.1; done
  [ -f "$work/exit" ] || { echo "SIG$signal: the run did not end"; exit 1; }
  grep -q "EXIT=$code" "$work/exit" || { echo "SIG$signal: $(cat "$work/exit"), expected $code"; exit 1; }
  terminal_is_sane || { echo "SIG$signal: terminal left in raw mode"; cat "$work/stty"; exit 1; }
  if [ "$history" = yes ]; then
    ls "$work"/*.his > /dev/null 2>&1 || { echo "SIG$signal: no history file"; exit 1; }
    grep -q kept "$work/out.txt" || { echo "SIG$signal: the user file lost its line"; exit 1; }
  fi
  tmux kill-session -t "$session"
done <<'CASES'
TERM 143 yes
HUP 129 yes
ABRT 134 no
CASES

# The headless host ends the same way on SIGTERM.
rm -f "$work"/*.his "$work/out.txt"
(cd "$work" && exec "$wintelun" --headless --drive "C=$work" spin 'C:\' 2>"$work/err") &
pid=$!
sleep 1
kill -TERM $pid
code=0; wait $pid || code=$?
[ $code = 143 ] || { echo "headless SIGTERM: exit code $code"; exit 1; }
ls "$work"/*.his > /dev/null 2>&1 || { echo "headless SIGTERM: no history file"; exit 1; }
grep -q kept "$work/out.txt" || { echo "headless SIGTERM: the user file lost its line"; exit 1; }
