# The picture: the 3-D frame of the first window (outer box 44,75 to 374,275: highlight at
# its top left, face in the title bar and the left side, shade at its right and round the
# inside), its shadow turning the cyan behind it black (letters there dark grey), and its
# blue inside.
"$WINTELUN" --headless --drive "C=$PWD" --screen 640x400 --png-out open.png main 'C:\'
pngcheck -q open.png && pngtopnm open.png > open.ppm
pixel() { pamcut -left "$1" -top "$2" -width 1 -height 1 open.ppm | pnmtoplainpnm | tail -n +4 | tr -s ' \n' ' ' | sed 's/^ //;s/ $//'; }
check() { got=$(pixel "$1" "$2"); [ "$got" = "$3" ] || { echo "pixel $1,$2: $got, expected $3" >&2; exit 1; }; }
check 44 75 "255 255 255"   # raised outer edge
check 100 80 "220 220 220"  # title bar
check 46 200 "220 220 220"  # left side
check 373 150 "120 120 120" # shaded right edge
check 200 92 "120 120 120"  # sunken edge above the inside
check 376 150 "0 0 0"       # shadow over the cyan background
check 100 250 "0 0 180"     # inside
check 600 20 "0 180 180"    # the main area, cleared to cyan
