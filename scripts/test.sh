#!/usr/bin/env bash
# Installs what the program and the tests need (the test peers too: SDKs, agent programs,
# the MCP Inspector), builds everything, and runs every test headless through CTest.
# Extra arguments go to ctest (for example: scripts/test.sh -R Codec).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/format.sh" --check
QUORVEL_TESTS=ON "$root/scripts/build.sh"
# The sanitized trees with all the processors, before the tests that run them take their share.
for kind in asan tsan; do
  "$root/tests/sanitized/build.sh" "$kind" "$root" "$build/sanitized/$kind"
done
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "${QUORVEL_JOBS:-$(nproc)}" --timeout 600 "$@"
