#!/usr/bin/env bash
# Makes the look gallery's reference pictures anew in tests/fixtures/look: one PNG per
# piece, state and look, named after the three. Run it only when a change of the look is
# meant, and look at every changed picture before committing them (git diff --stat shows
# which changed).
#
#   scripts/look_references.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" look_gallery
out="$root/tests/fixtures/look"
rm -rf "$out"
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$build/tests/app/ui/gallery/look_gallery" all "$out"
echo "$(ls "$out" | wc -l) pictures in $out"
