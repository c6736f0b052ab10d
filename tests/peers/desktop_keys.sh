#!/bin/bash
# Keys typed into the desktop window under a virtual X server (Xvfb) with xdotool, once with
# a US and once with a Czech keyboard layout (setxkbmap): a program writes the codes it reads,
# which depend on the physical keys and not on the layout.
set -euo pipefail
wintelun=$(realpath "$1")
command -v setxkbmap >/dev/null || { echo "setxkbmap is not installed"; exit 77; }
source "$(dirname "$0")/lib/desktop_session.sh"

printf '.open 1 out.txt\r\n.do(1 = 1)\r\n.getkey k\r\n.if(k = 27) .break\r\n.write 1 "" + k\r\n.end_do\r\n.close 1\r\n' >"$work/main.cmd"
# Shift+Tab 271, Ctrl+2 259, Alt+Tab 421, Alt + keypad 1 6 7 the character 167 flagged 0xE1000000, F1 315,
# Up 328, and the grave dead key before e: é (215 in the internal set).
want=$(printf '271\n259\n421\n%d\n315\n328\n215\n' $((0xE1000000 | 167)))
for layout in us cz; do
  setxkbmap "$layout"
  rm -f "$work/out.txt"
  start 8 main
  id=$(window_id 008)
  sleep 1
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool mousemove --window "$id" 300 200
  xdotool key --delay 60 shift+Tab ctrl+2 alt+Tab
  xdotool keydown alt key --delay 60 KP_1 KP_6 KP_7 keyup alt
  xdotool key --delay 60 F1 Up
  if [ "$layout" = us ]; then xdotool key --delay 60 grave e; fi
  xdotool key Escape
  wait_run "$run" || true
  got=$(tr -d '\r' <"$work/out.txt" 2>/dev/null || true)
  expect=$want
  [ "$layout" = cz ] && expect=$(echo "$want" | head -n 6)
  if [ "$got" != "$expect" ]; then
    echo "layout $layout: the program read" >&2; echo "$got" >&2; echo "instead of" >&2; echo "$expect" >&2; exit 1
  fi
  echo "layout $layout: ok"
done
