#!/usr/bin/python3
# canvas_in_screenshot.py SHOT.png CANVAS.png X Y W H — exit 0 when the canvas picture
# appears pixel for pixel inside the window rectangle X Y W H of the screenshot.
import sys
from PIL import Image

shot = Image.open(sys.argv[1]).convert("RGB")
canvas = Image.open(sys.argv[2]).convert("RGB")
x, y, w, h = (int(v) for v in sys.argv[3:7])
cw, ch = canvas.size
first_row = canvas.crop((0, 0, cw, 1)).tobytes()
for dy in range(0, h - ch + 1):
    for dx in range(0, w - cw + 1):
        if shot.crop((x + dx, y + dy, x + dx + cw, y + dy + 1)).tobytes() != first_row:
            continue
        if shot.crop((x + dx, y + dy, x + dx + cw, y + dy + ch)).tobytes() == canvas.tobytes():
            print("canvas at +%d+%d" % (dx, dy))
            sys.exit(0)
sys.exit("the canvas is not in the screenshot")
