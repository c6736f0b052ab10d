#!/bin/bash
# Builds the benchmarks in a release tree (build-bench/) and runs them; with arguments, only
# the benchmark programs named (e.g. bench/run.sh values_bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" "$root/deps/build-packages.txt" "$root/deps/test-packages.txt"
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DTELUN_BUILD_TESTS=OFF -DTELUN_BUILD_BENCH=ON >/dev/null
cmake --build "$root/build-bench"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$root"/bench/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi
for name in "${names[@]}"; do
  echo "== $name"
  # The desktop window's benchmark needs a display: a virtual one when there is none.
  if [ "$name" = qt_paint_bench ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$root/build-bench/bench/$name"
  else
    "$root/build-bench/bench/$name"
  fi
done
