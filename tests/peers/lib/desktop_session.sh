# desktop_session.sh — sourced by the desktop peer tests: the test under a virtual X server of
# its own (xvfb-run), a work folder, and start, window_id and wait_run for runs of wintelun in
# the window. Needs $wintelun set first; a missing xvfb-run skips the test (77).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 77; }
if [ -z "${TELUN_IN_XVFB:-}" ]; then
  TELUN_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
work=$(mktemp -d)
# On a failure the runs' standard error tells why.
trap 'status=$?; kill $(jobs -p) 2>/dev/null || true
      [ $status -ne 0 ] && [ -f "$work/err" ] && tail -40 "$work/err" >&2; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime LSAN_OPTIONS=suppressions=$here/desktop_window.lsan
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The window of our run at station NNN; its id once it is shown.
window_id() {
  for _ in $(seq 1 100); do
    id=$(xdotool search --name "^WinTELUN \(5\.90\) - $1\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window titled 'WinTELUN (5.90) - $1'" >&2; xwininfo -root -tree >&2; return 1
}
# Waits for the run in the background to end; its exit code.
wait_run() {
  for _ in $(seq 1 150); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && { echo "the run did not end" >&2; return 1; }
  wait "$1"
}
start() {  # start STATION PROGRAM: the run in the background, its pid in $run
  (cd "$work" && exec "$wintelun" --gui --screen 640x400 --drive "C=$work" "$2" "{$1}" 'C:\' 2>>"$work/err") &
  run=$!
}
