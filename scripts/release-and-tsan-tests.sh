#!/bin/bash
# The trees CI checks beside the sanitizer tree of ./test.sh: the release build users run
# (as ./run.sh builds it, warnings as errors) with the program tests against it, and a
# ThreadSanitizer build with the terminal host test, the unit tests of threads (the worker
# interpreters, the background module threads) and the program tests.
# Usage: scripts/release-and-tsan-tests.sh [release|tsan]...   (default: both)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" "$root/deps/build-packages.txt" "$root/deps/test-packages.txt"

# What the program and peer tests run: the programs and the files the build puts beside them.
program_targets=(wintelun tlcmp trtxt telun_messages)

release() {
  local tree=$root/build-release
  echo "== release tree ($tree)"
  cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTELUN_BUILD_BENCH=OFF -DTELUN_WERROR=ON >/dev/null
  # Everything, so a warning anywhere (the tests too) fails here.
  cmake --build "$tree"
  (cd "$tree" && ctest --output-on-failure -j "$(nproc)" -L program)
}

tsan() {
  local tree=$root/build-tsan
  echo "== ThreadSanitizer tree ($tree)"
  cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTELUN_TSAN=ON -DTELUN_BUILD_BENCH=OFF -DTELUN_WERROR=ON >/dev/null
  cmake --build "$tree" --target "${program_targets[@]}" unit_lang_vm unit_lib
  # The signal watcher thread lives until the process ends; without this ThreadSanitizer
  # waits a second at every exit for it, which is most of a program test's time.
  export TSAN_OPTIONS="atexit_sleep_ms=0 ${TSAN_OPTIONS:-}"
  (cd "$tree" && ctest --output-on-failure -j "$(nproc)" -R '^(peer\.tty_host|program\..*|WorkerInterpreter\..*|ThreadState\..*)$')
}

jobs=("$@")
[ ${#jobs[@]} -eq 0 ] && jobs=(release tsan)
for job in "${jobs[@]}"; do
  case $job in
    release|tsan) "$job" ;;
    *) echo "unknown job $job (release, tsan)" >&2; exit 2 ;;
  esac
done
