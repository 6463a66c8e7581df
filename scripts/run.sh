#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorvel. Arguments go to the program
# (for example: scripts/run.sh --background).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
exec "$build/bin/Quorvel" "$@"
