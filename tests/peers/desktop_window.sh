#!/bin/bash
# The desktop window under a virtual X server (Xvfb): its title, its canvas against the
# headless picture of the same program, toolbar clicks and a wheel step as keys, and a close
# in the middle of a loop that still ends the run with the history written.
set -euo pipefail
wintelun=$(realpath "$1")
source "$(dirname "$0")/lib/desktop_session.sh"
python=/usr/bin/python3

# 1. The title and the canvas: the screenshot holds the headless run's picture.
cat > "$work/colours.cmd" <<'PROG'
.enable substitution
.setn r = 0
.setn b = 0
.do(r < 25)
.set_attr 16 * b + 15 - b
.xyz 'r','0','"Row " + r + " of the desktop window, in mixed colours"'
.setn r = r + 1
.setn b = b + 1
.if(b = 7) .setn b = 0
.end_do
.setshadow 1
.okno(5,10,8,40,31,1,"Frame")
.xyz 1,1,"inside a framed window"
.setn k = key(1)
PROG
(cd "$work" && "$wintelun" --headless --drive "C=$work" --screen 640x400 --png-out "$work/headless.png" colours '{5}' 'C:\')
start 5 colours
id=$(window_id 005)
xwininfo -root -tree | grep -q '"WinTELUN (5.90) - 005"'
# The program draws for a while (slowly in a sanitizer build): look again until it is done.
shown=no
for _ in $(seq 1 30); do
  geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
  import -window root "$work/shot.png"
  $python "$here/canvas_in_screenshot.py" "$work/shot.png" "$work/headless.png" $geometry 2>/dev/null && { shown=yes; break; }
  sleep 0.5
done
[ $shown = yes ] || { echo "the canvas is not in the screenshot"; exit 1; }
xdotool mousemove --window "$id" 300 200 key Return
wait_run $run

# 2. Toolbar buttons and a wheel step reach the program as keys: F1, Ctrl+X, Down, then Esc.
cat > "$work/keys.cmd" <<'PROG'
.open 1 keys.txt
.xyz 1 1 "reading keys"
.do(1 = 1)
.setn k = key(1)
.write 1 "" + k
.if(k = 27) .break
.end_do
.close 1
PROG
start 6 keys
id=$(window_id 006)
sleep 2
import -window root "$work/shot2.png"
# The buttons are found by their pictures: the large pictures sit in a row at the window's top.
locate() {
  $python - "$work/shot2.png" "$here/../../res/toolbar/$1.png" $geometry2 <<'PY'
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGBA")
pic = Image.open(sys.argv[2]).convert("RGBA")
x, y, w, h = (int(v) for v in sys.argv[3:7])
# Compare the picture's opaque pixels over a light background at every place of the top band.
best = None
for dy in range(0, 60):
    for dx in range(0, w - pic.width):
        score = 0
        for (px, py) in ((pic.width // 2, pic.height // 2), (pic.width // 3, pic.height // 3), (2 * pic.width // 3, 2 * pic.height // 3)):
            a = pic.getpixel((px, py)); b = shot.getpixel((x + dx + px, y + dy + py))
            score += sum(abs(a[i] - b[i]) for i in range(3)) if a[3] > 200 else 0
        if best is None or score < best[0]:
            best = (score, dx, dy)
print(best[1] + pic.width // 2, best[2] + pic.height // 2)
PY
}
geometry2=$(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
for button in HELP CUT; do
  read -r bx by < <(locate $button)
  xdotool mousemove --window "$id" "$bx" "$by" click 1
  sleep 0.3
done
xdotool mousemove --window "$id" 300 200 click 5
sleep 0.3
read -r bx by < <(locate UNIK)
xdotool mousemove --window "$id" "$bx" "$by" click 1
wait_run $run
[ "$(tr -d '\r' < "$work/keys.txt" | tr '\n' ' ')" = "315 24 336 27 " ] || { echo "keys: $(cat "$work/keys.txt")"; exit 1; }

# 3. Closing the window in the middle of a loop ends the run; the history file is written.
printf '.xyz 1 1 "looping"\n.setn i = 0\n.do(1 = 1)\n.setn i = i + 1\n.end_do\n' > "$work/loop.cmd"
rm -f "$work"/atp007.his
start 7 loop
id=$(window_id 007)
sleep 1
$python "$here/close_window.py" "$id"
wait_run $run
[ -f "$work/atp007.his" ] || { echo "no history file after the close"; ls "$work"; exit 1; }
# 4. The geometry values come from the window: a canvas larger than the screen is seen through
# a smaller client area, whose bottom the main area's visible part ends at.
cat > "$work/geometry.cmd" <<'PROG'
.delay 100
.setn k = key(0)
.open 1 geometry.txt
.write 1 "" + $hss + " " + $hsr + " " + $hrh
.close 1
PROG
(cd "$work" && exec "$wintelun" --gui --screen 1600x1200 --drive "C=$work" geometry '{8}' 'C:\' 2>>"$work/err") &
wait_run $!
read -r width height visible < <(tr -d '\r' < "$work/geometry.txt")
[ "$width $height" = "1600 1200" ] || { echo "screen size: $width x $height"; exit 1; }
[ "$visible" -gt 0 ] && [ "$visible" -lt 1024 ] || { echo "visible bottom $visible: not the window's"; exit 1; }

echo "desktop window: ok"
