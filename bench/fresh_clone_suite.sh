#!/usr/bin/env bash
# Times what CI runs: a fresh clone of this checkout's HEAD and its scripts/test.sh, with
# the machine's load beside it (the one-minute load average, every 30 s). With --stress,
# stress-ng keeps every processor busy for the whole run, as a busy machine would.
# The clone goes at the end; its output stays in the log named on the last line.
#
#   bench/fresh_clone_suite.sh [--stress]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stress=no
[[ "${1:-}" == "--stress" ]] && stress=yes
clone=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-clone.XXXXXX")
log="$clone.log"
git clone --quiet "$root" "$clone/main"

sample_load() { while sleep 30; do cut -d' ' -f1 /proc/loadavg; done; }
sample_load > "$clone.load" &
sampler=$!
stressor=""
if [[ $stress == yes ]]; then
  stress-ng --cpu "$(nproc)" --quiet &
  stressor=$!
fi
cleanup() {
  kill "$sampler" 2> /dev/null || true
  [[ -z "$stressor" ]] || kill "$stressor" 2> /dev/null || true
  rm -rf "$clone" "$clone.load"
}
trap cleanup EXIT

start=$(date +%s)
status=0
(cd "$clone/main" && .ci/run) > "$log" 2>&1 || status=$?
elapsed=$(($(date +%s) - start))
mapfile -t loads < "$clone.load"
summary=$(printf '%s\n' "${loads[@]}" | awk '{ sum += $1; if ($1 > max) max = $1 } END {
  if (NR) printf "load %.1f on average, %.1f at most (%d samples)", sum / NR, max, NR; else printf "no load sample" }')
echo "fresh clone's scripts/test.sh: exit $status after $elapsed s on $(nproc) processors," \
  "stress-ng $stress; $summary"
build="$clone/main/build"
echo "disk: $(du -sh --exclude=sanitized "$build" | cut -f1) main tree," \
  "$(du -sh "$build/sanitized/asan" | cut -f1) ASan tree, $(du -sh "$build/sanitized/tsan" | cut -f1) TSan tree"
echo "log: $log"
exit $status
