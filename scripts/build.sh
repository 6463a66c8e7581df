#!/usr/bin/env bash
# Configures and builds Quorvel into build/ (or $QUORVEL_BUILD_DIR); with target names,
# only those. QUORVEL_SOURCE_DIR builds another checkout (an older commit's worktree).
# QUORVEL_TESTS=ON or OFF builds the tests and benchmarks or leaves them out; by default
# they are built when GoogleTest and Google Benchmark are installed.
# QUORVEL_BUILD_PROGRESS=1 shows the configure step and counts the build's steps with
# their share done ([12/340 3%]).
#
#   scripts/build.sh [TARGET...]
set -euo pipefail
root=${QUORVEL_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}
build=${QUORVEL_BUILD_DIR:-$root/build}
jobs=${QUORVEL_JOBS:-$(nproc)}
source "$(dirname "$0")/compiler_cache.sh" "$root"
targets=()
for target in "$@"; do targets+=(--target "$target"); done
configure=(cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo}
           -DQUORVEL_TESTS=${QUORVEL_TESTS:-AUTO})
if [[ "${QUORVEL_BUILD_PROGRESS:-0}" == 1 ]]; then
  "${configure[@]}"
  NINJA_STATUS="[%f/%t %p] " cmake --build "$build" --parallel "$jobs" "${targets[@]}"
else
  "${configure[@]}" >/dev/null
  cmake --build "$build" --parallel "$jobs" "${targets[@]}"
fi
