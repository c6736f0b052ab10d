"$(dirname "$0")/../at_precision8.sh" "$0" keys
