#!/usr/bin/env bash
# Builds the sanitized tree in BUILD_DIR and runs its tests; any report fails the run.
set -euo pipefail
root="$1"
build="$2"
cmake -S "$root/tests/sanitized/project" -B "$build" -G Ninja -DQUORVEL_ROOT="$root" -DQUORVEL_SANITIZED=ON \
  > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j4
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j4 --timeout 900
