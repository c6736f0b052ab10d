# The failure is reported as a thread's error, and the run itself ends well.
grep -q '^\[Chyba thread\] thread02.bak:1$' .stderr
