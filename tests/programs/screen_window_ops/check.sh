# The picture: closing every window after the moves gives back the screen from before them
# byte for byte; the moved window is drawn at its new place, the old place is uncovered, and
# the shadow of the window left on top darkens what lies beside it.
prog=main; [ "$MODE" = crt ] && prog=main.crt
shot() { rm -f fill.flg close.flg; [ -n "$2" ] && touch "$2"
  "$WINTELUN" --headless --drive "C=$PWD" --screen 640x400 --png-out "$1" $prog; }
shot open.png ""; shot before.png fill.flg; shot closed.png close.flg
for p in open before closed; do pngcheck -q $p.png; pngtopnm $p.png > $p.ppm; done
cmp before.ppm closed.ppm
pixel() { pamcut -left "$1" -top "$2" -width 1 -height 1 open.ppm | pnmtoplainpnm | tail -n +4 | tr -s ' \n' ' ' | sed 's/^ //;s/ $//'; }
check() { got=$(pixel "$1" "$2"); [ "$got" = "$3" ] || { echo "pixel $1,$2: $got, expected $3" >&2; exit 1; }; }
check 100 264 "0 0 180"   # inside the moved window: blue
check 24 33 "0 180 0"     # its first place, row 2 of the fill: green again
check 240 65 "0 0 0"      # the shadow of the window on top, over the red of row 4
check 248 65 "0 0 0"
check 256 65 "180 0 0"    # past the shadow
# Moving the main area is refused with error 225.
bad=bad; [ "$MODE" = crt ] && bad=bad.crt
! "$WINTELUN" --headless --drive "C=$PWD" $bad 2> bad.err
grep -q "error 225" bad.err
