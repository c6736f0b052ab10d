#!/bin/bash
# The desktop window's dialogs under a virtual X server (Xvfb): the program menu bar takes the
# toolbar's place and an item clicked with the mouse reaches the program as its value; a
# message box's button clicked with the mouse reaches the program as its number.
set -euo pipefail
wintelun=$(realpath "$1")
source "$(dirname "$0")/lib/desktop_session.sh"

printf '.winmenu\r\nSoubor~Práce se soubory,S\r\n  Otevřít,open\r\n  Konec,quit,F2\r\nÚpravy,U\r\n  Kopie,copy\r\n$\r\n.waitwinmenu v\r\n.open 1 out.txt\r\n.write 1 v + " " + $stav\r\n.close 1\r\n' \
  | sed '1s/^/\xef\xbb\xbf/' >"$work/main.cmd"
start 5 main
id=$(window_id 005)
sleep 1
# The bar's first menu, then its first item (the bar's row is at the window's top).
xdotool mousemove --window "$id" 25 10 click 1
sleep 0.5
xdotool mousemove --window "$id" 40 32 click 1
wait_run "$run" || true
got=$(tr -d '\r' <"$work/out.txt" 2>/dev/null || true)
[ "$got" = "open 2" ] || { echo "the program read '$got', not 'open 2'" >&2; exit 1; }
echo "menu bar: ok"

# A question box answered with a click on its second button (No = 7).
printf '.messagebox "Dotaz", "Smazat soubor?", 3, 4\r\n.open 1 box.txt\r\n.write 1 "box=" + $stav\r\n.close 1\r\n' >"$work/box.cmd"
start 6 box
box=
for _ in $(seq 1 100); do
  box=$(xdotool search --name '^Dotaz$' 2>/dev/null | head -1 || true)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || { echo "no message box" >&2; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$box")"
# The buttons sit side by side at the bottom, Yes then No.
xdotool mousemove --window "$box" $((WIDTH * 3 / 4)) $((HEIGHT - 22)) click 1
wait_run "$run" || true
got=$(tr -d '\r' <"$work/box.txt" 2>/dev/null || true)
[ "$got" = "box=7" ] || { echo "the program read '$got', not 'box=7'" >&2; exit 1; }
echo "message box: ok"
