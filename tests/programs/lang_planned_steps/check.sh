# The same loops at precision 8, where no number is in the 64-bit form the kept steps run.
"$(dirname "$0")/../at_precision8.sh" "$0"
