#!/bin/bash
# The grid browser in the desktop window, driven by the mouse under a virtual X server: a
# click on a column title sorts by it, a click on a cell makes it current, a wheel step moves
# a row. The screen printed to grd.lst afterwards shows the result.
set -euo pipefail
wintelun=$(realpath "$1")
source "$(dirname "$0")/lib/desktop_session.sh"

# Where the canvas's cells lie in the window: a click at a known point, reported as a cell.
cat > "$work/calib.cmd" <<'PROG'
.open 1 calib.txt
.setn k = key(1)
.getmouse r, c
.write 1 "" + k + " " + r + " " + c
.close 1
PROG
start 11 calib
id=$(window_id 011)
sleep 1
xdotool mousemove --window "$id" 300 200 click 1
wait_run "$run"
read -r key row0 col0 < <(tr -d '\r' < "$work/calib.txt")
[ "$key" = 423 ] || { echo "the click gave key $key"; exit 1; }
# The run keeps one mouse position, read when the click's key is taken: each click waits until
# the grid has taken the one before.
click_cell() { xdotool mousemove --window "$id" $((300 + ($2 - col0) * 8)) $((200 + ($1 - row0) * 16)) click "${3:-1}"; sleep 1; }

cp "$(dirname "$0")/../programs/data_grid/zak.rdf" "$work/"
cat > "$work/grid.cmd" <<'PROG'
_openw z, "zak.rda"
.sets z.jmeno = "Novak"
.setn z.castka = 120.5
_write z, 0
.sets z.jmeno = "Svoboda"
.setn z.castka = 5
_write z, 0
.sets z.jmeno = "Dvorak"
.setn z.castka = 999
_write z, 0
_close z
.grdaltset O=0404
%grd
mn:0,pp,po:10,ww:50
zak*
%
PROG
start 12 grid
id=$(window_id 012)
sleep 2
# The window's frame is row 0; the titles are row 1: jmeno at columns 2.., castka at 24...
click_cell 1 26        # sorted by castka: Svoboda 5, Novak 120.5, Dvorak 999
click_cell 4 4         # the third row (Dvorak) current
click_cell 4 4 4       # a wheel step up: the second row (Novak)
xdotool key alt+o
sleep 0.5
xdotool key Return     # the box telling where the screen went
sleep 0.3
xdotool key Escape
wait_run "$run"
sed -n 2,5p "$work/grd.lst" > "$work/got.txt"
cat > "$work/want.txt" <<'TXT'
║ jmeno        mesto    castka^   kusy  datum    ║
║ Svoboda                    5.00     0          ║
║ Novak                    120.50     0          ║
║ Dvorak                   999.00     0          ║
TXT
diff "$work/want.txt" "$work/got.txt"
grep -q '║ 2/3 #1' "$work/grd.lst" || { cat "$work/grd.lst"; exit 1; }
echo ok
