# tmux_session.sh — sourced by the terminal peer tests: a private tmux server for the test,
# start_session CMD, screen and wait_for TEXT. Needs $session and $work set first.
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
screen() { tmux capture-pane -p -t "$session"; }
wait_for() {
  for _ in $(seq 1 100); do screen | grep -aq "$1" && return 0; sleep 0.1; done
  echo "not on the screen: $1"; screen; return 1
}
