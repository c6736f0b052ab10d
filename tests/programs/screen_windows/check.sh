# The picture: a valid PNG; closing the windows gives back the picture taken before them
# byte for byte, and hiding and showing them again gives the picture with them.
prog=main; [ "$MODE" = crt ] && prog=main.crt
shot() { rm -f fill.flg close.flg hide.flg; [ -n "$2" ] && touch "$2"
  "$WINTELUN" --headless --drive "C=$PWD" --screen 640x400 --png-out "$1" $prog; }
shot open.png ""; shot before.png fill.flg; shot closed.png close.flg; shot shown.png hide.flg
for p in open before closed shown; do pngcheck -q $p.png; pngtopnm $p.png > $p.ppm; done
cmp before.ppm closed.ppm
cmp open.ppm shown.ppm
! cmp -s before.ppm open.ppm
# Colours at a few pixels: x y and the expected red green blue.
pixel() { pamcut -left "$1" -top "$2" -width 1 -height 1 open.ppm | pnmtoplainpnm | tail -n +4 | tr -s ' \n' ' ' | sed 's/^ //;s/ $//'; }
check() { got=$(pixel "$1" "$2"); [ "$got" = "$3" ] || { echo "pixel $1,$2: $got, expected $3" >&2; exit 1; }; }
check 244 88 "0 0 180"      # inside the first window: blue
check 360 81 "0 0 0"        # its shadow: black background
check 300 200 "120 120 120" # the second window: dark grey
check 564 276 "180 0 0"     # the third: red
check 4 1 "0 0 0"           # row 0 of the fill: black background
check 4 17 "0 0 180"        # row 1: blue background
