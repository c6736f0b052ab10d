#!/bin/bash
# Installs what is missing, builds the release build into build/ and runs wintelun.
# Without arguments it starts the example application.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh" "$root/deps/build-packages.txt"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DTELUN_BUILD_TESTS=OFF -DTELUN_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build"
[ -x "$root/build/src/app/wintelun" ] || { echo "build failed" >&2; exit 1; }
if [ $# -eq 0 ]; then
  cd "$root/examples"
  exec "$root/build/src/app/wintelun" --drive "C=$root/examples" start 'C:\'
fi
exec "$root/build/src/app/wintelun" "$@"
