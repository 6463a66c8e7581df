#!/usr/bin/env bash
# Configures and builds one sanitized tree of the project: the whole program with the
# tree's sanitizers and, of the tests, those of its folders (trees.sh).
#
#   tests/sanitized/build.sh KIND ROOT BUILD_DIR     KIND: asan or tsan
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/trees.sh"
kind=$1 root=$2 build=$3
tree_settings "$kind"
source "$here/../../scripts/compiler_cache.sh" "$root"
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_TESTS=ON \
  -DQUORVEL_SANITIZE="$sanitizers" -DQUORVEL_SANITIZED_FOLDERS="$folders" -DQUORVEL_LEAK_CHECKED_FOLDERS="$leak_folders" \
  > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --parallel "${QUORVEL_JOBS:-$(nproc)}" --target sanitized_selection
