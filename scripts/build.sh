#!/usr/bin/env bash
# Configures and builds Quorvel into build/ (or $QUORVEL_BUILD_DIR); with target names,
# only those. QUORVEL_SOURCE_DIR builds another checkout (an older commit's worktree).
#
#   scripts/build.sh [TARGET...]
set -euo pipefail
root=${QUORVEL_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}
build=${QUORVEL_BUILD_DIR:-$root/build}
jobs=${QUORVEL_JOBS:-$(nproc)}
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" --parallel "$jobs" "${targets[@]}"
