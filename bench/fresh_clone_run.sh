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

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp > "$clone/display" 2> /dev/null &
xvfb=$!
program=""
cleanup() {
  [[ -z "$program" ]] || kill "$program" 2> /dev/null || true
  kill "$xvfb" 2> /dev/null || true
  rm -rf "$clone/main" "$clone/home"
}
trap cleanup EXIT
for _ in $(seq 100); do [[ -s "$clone/display" ]] && break; sleep 0.1; done
[[ -s "$clone/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
display=:$(head -1 "$clone/display")

load_before=$(cut -d' ' -f1 /proc/loadavg)
start=$(date +%s.%N)
# The window goes to this Xvfb whatever platform the calling shell chose (a shell that
# runs the benches offscreen would otherwise start the program with no window at all).
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY=$display QUORVEL_HOME="$clone/home" \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
  "$clone/main/scripts/run.sh" > "$clone/run.log" 2>&1 &
program=$!
until DISPLAY=$display xdotool search --onlyvisible --name Quorvel > /dev/null 2>&1; do
  if ! kill -0 "$program" 2> /dev/null; then
    echo "scripts/run.sh ended without a window; log: $clone/run.log" >&2
    exit 1
  fi
  sleep 0.2
done
end=$(date +%s.%N)
DISPLAY=$display import -window root "$clone/window.png" 2> /dev/null || true

echo "to the window: $(echo "$end - $start" | bc) s"
echo "build steps: $(grep -o '^\[[0-9]*/[0-9]*' "$clone/run.log" | tail -1 | cut -d/ -f2)"
echo "build/: $(du -sh "$clone/main/build" | cut -f1)"
echo "load: $load_before at the start, $(cut -d' ' -f1 /proc/loadavg) at the end"
echo "log and picture: $clone"
