#!/bin/bash
# Installs what is missing, builds everything with the sanitizers into build-test/
# and runs every test through CTest (extra arguments go to ctest).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh" "$root/deps/build-packages.txt" "$root/deps/test-packages.txt"
cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTELUN_SANITIZE=ON -DTELUN_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-test"
cd "$root/build-test"
exec ctest --output-on-failure -j "$(nproc)" "$@"
