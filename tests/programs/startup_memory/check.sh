# Less than 10000 bytes of memory: run-time error 32 and the end of the run.
set +e
WINTELUN_MEMORY_LIMIT=5000 "$WINTELUN" --headless --drive "C=$PWD" prog '{2}' 'C:\' 2>err.txt
code=$?
set -e
test $code = 1
grep -q 'error 32' err.txt
test ! -e atp002.his
