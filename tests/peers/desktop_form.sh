#!/bin/bash
# The record form in the desktop window under a virtual X server (Xvfb): the form's commands
# appear as toolbar buttons (framed faces in a row under the toolbar) and a click on them pages
# through the records and ends the form, as their keys do.
set -euo pipefail
wintelun=$(realpath "$1")
source "$(dirname "$0")/lib/desktop_session.sh"
python=/usr/bin/python3

printf '20 6\r\njmeno 2 2 0 10 58 10 32\r\n$\r\n' >"$work/lide.rdf"
cat >"$work/form.cmd" <<'PROG'
.open 1 out.txt
_openrw z, "lide.rda", "lide.rdf"
.sets z.jmeno = "Adam"
.at z
.sets z.jmeno = "Bara"
.at z
.sets z.jmeno = "Cyril"
.at z
_vstbegin f, z, "Lide"
-
3, 2, "Jmeno:", jmeno
$
_vst f
.write 1 "record " + $veta + " " + z.jmeno + " key " + $symtyp
.close 1
PROG
start 8 form
id=$(window_id 008)
sleep 2
geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
import -window root "$work/shot.png"
# The form's buttons: the top edges of their frames, left to right, in the toolbar's band.
buttons=$($python - "$work/shot.png" $geometry <<'PY'
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
x, y, w, h = (int(v) for v in sys.argv[2:6])
frame = (0x1F, 0x3F, 0x7F)
for dy in range(0, 120):
    runs, start = [], None
    for dx in range(0, w):
        on = shot.getpixel((x + dx, y + dy)) == frame
        if on and start is None:
            start = dx
        if not on and start is not None:
            if dx - start > 10:
                runs.append((start, dx))
            start = None
    if len(runs) == 15:
        # Centre of each face: half its width along, half its height (about as wide) down.
        print(" ".join("%d,%d" % ((a + b) // 2, dy + (b - a) // 3) for a, b in runs))
        break
PY
)
[ -n "$buttons" ] || { echo "the form's fifteen buttons are not in the toolbar" >&2; exit 1; }
read -r -a at <<<"$buttons"
click() {  # click N: the N-th button (from 1)
  IFS=, read -r bx by <<<"${at[$(($1 - 1))]}"
  xdotool mousemove --window "$id" "$bx" "$by" click 1
  sleep 0.4
}
# O větu vpřed twice, O větu vzad once: record 2; then Konec.
click 4
click 4
click 3
click 13
wait_run "$run"
got=$(tr -d '\r' <"$work/out.txt")
[ "$got" = "record 2 Bara key 27" ] || { echo "the program read '$got'" >&2; exit 1; }
echo "form buttons: ok"
