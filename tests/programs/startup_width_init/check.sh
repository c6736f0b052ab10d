# init5w.128 (which is bad) was read, not init5w; a 1024 screen takes init5w and runs.
grep -q 'Mnoho barev' .stderr
rm -f init5w.128
"$WINTELUN" --headless --drive "C=$PWD" --screen 1366x768 prog '{1}' 'C:\'
