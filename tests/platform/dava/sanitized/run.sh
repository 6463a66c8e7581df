#!/usr/bin/env bash
# Builds the Dava library and its tests with ASan and UBSan in BUILD_DIR and runs them.
set -euo pipefail
root="$1"
build="$2"
cmake -S "$root/tests/platform/dava/sanitized" -B "$build" -G Ninja -DQUORVEL_ROOT="$root" -DQUORVEL_SANITIZED=ON > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j4 --target dava_language_test worker_test dava_run dava_run_test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen QUORVEL_TEST_SOURCE_DIR="$root"
"$build/tests_dava/dava_language_test"
"$build/tests_dava/dava_run_test"
"$build/tests_worker/worker_test"
