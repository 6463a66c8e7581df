#!/usr/bin/env bash
# Times what a new user does first: a fresh clone of this checkout's HEAD and its
# scripts/run.sh, from the start to the program's window on a private Xvfb, with a new
# home and no session bus. The compiler cache is off, as on a machine that never built
# Quorvel (--cached keeps it). Prints the time to the window, the build's steps, the
# size of build/ and the machine's one-minute load at the start and the end; the
# window's picture is left in the log folder named on the last line.
#
#   bench/fresh_clone_run.sh [--cached]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ "${1:-}" == "--cached" ]] || export CCACHE_DISABLE=1
clone=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-run.XXXXXX")
git clone --quiet "$root" "$clone/main"
mkdir "$clone/home"

display=:$((200 + RANDOM % 500))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
program=""
cleanup() {
  [[ -z "$program" ]] || kill "$program" 2> /dev/null || true
  kill "$xvfb" 2> /dev/null || true
  rm -rf "$clone/main" "$clone/home"
}
trap cleanup EXIT
for _ in $(seq 50); do DISPLAY=$display xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done

load_before=$(cut -d' ' -f1 /proc/loadavg)
start=$(date +%s.%N)
DISPLAY=$display QUORVEL_HOME="$clone/home" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
  "$clone/main/scripts/run.sh" > "$clone/run.log" 2>&1 &
program=$!
DISPLAY=$display xdotool search --sync --onlyvisible --name Quorvel > /dev/null
end=$(date +%s.%N)
DISPLAY=$display import -window root "$clone/window.png" 2> /dev/null || true

echo "to the window: $(echo "$end - $start" | bc) s"
echo "build steps: $(grep -o '^\[[0-9]*/[0-9]*' "$clone/run.log" | tail -1 | cut -d/ -f2)"
echo "build/: $(du -sh "$clone/main/build" | cut -f1)"
echo "load: $load_before at the start, $(cut -d' ' -f1 /proc/loadavg) at the end"
echo "log and picture: $clone"
