# A string past 32767 bytes has its own message; at precision 8 the same program keeps the
# 18-digit results.
start=long; [ "$MODE" = crt ] && start=long.crt
"$WINTELUN" --headless --drive "C=$PWD" $start '{1,init4}' 'C:\' 2>.stderr_long </dev/null && exit 1
grep -q 'error 94: Řetězec delší než 32767 bajtů: 32768' .stderr_long
"$(dirname "$0")/../at_precision8.sh" "$0"
