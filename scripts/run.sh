#!/usr/bin/env bash
# Installs what the program needs, builds the program alone (Quorvel, its app library and
# the quorvel console tool) and starts it. Arguments go to the program (for example:
# scripts/run.sh --background). The tests and their packages are scripts/test.sh's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$root/build}
echo "run: installing what Quorvel needs"
"$root/scripts/deps.sh" --program
echo "run: building Quorvel (the first build takes a few minutes)"
# The tests stay out even where GoogleTest is installed: their libraries are not among the
# program's packages.
QUORVEL_TESTS=OFF QUORVEL_BUILD_PROGRESS=1 "$root/scripts/build.sh" Quorvel quorvel-app quorvel
echo "run: starting $build/bin/Quorvel"
exec "$build/bin/Quorvel" "$@"
