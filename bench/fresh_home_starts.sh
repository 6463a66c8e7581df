#!/usr/bin/env bash
# Starts the built program again and again, each time with a new home on its own Xvfb and
# no session bus, as a new user's first start, and counts the starts that showed their
# window. A start that shows none within the limit leaves its home, log and the X
# server's window tree in the folder named on the last line.
#
#   bench/fresh_home_starts.sh [starts (20)] [at once (4)] [limit in seconds (120)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${QUORVEL_BUILD_DIR:-$root/build}/bin/Quorvel
starts=${1:-20}
at_once=${2:-4}
limit=${3:-120}
[[ -x "$program" ]] || { echo "build the program first: $program" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-starts.XXXXXX")

# One start: prints "shown SECONDS" or "none", and keeps the evidence of a start that failed.
start_once() {
  local n=$1 dir="$work/$1"
  mkdir -p "$dir/home"
  # Many servers starting at once can be handed a display that another one's start took
  # over; such a server answers no client, so it is replaced before the program starts.
  local xvfb display tries
  for tries in 1 2 3; do
    Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp -noreset > "$dir/display" 2>> "$dir/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do [[ -s "$dir/display" ]] && break; sleep 0.1; done
    display=:$(head -1 "$dir/display")
    DISPLAY=$display xdpyinfo > /dev/null 2>&1 && break
    echo "display $display answers no client (try $tries)" >> "$dir/xvfb.log"
    kill "$xvfb" 2> /dev/null || true
    wait "$xvfb" 2> /dev/null || true
    : > "$dir/display"
  done
  local begin end
  begin=$(date +%s.%N)
  env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY=$display QUORVEL_HOME="$dir/home" \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$program" > "$dir/log" 2>&1 &
  local pid=$! result=none
  while (( $(echo "$(date +%s.%N) - $begin < $limit" | bc) )); do
    if DISPLAY=$display xdotool search --onlyvisible --name Quorvel > /dev/null 2>&1; then
      end=$(date +%s.%N)
      result="shown $(echo "$end - $begin" | bc)"
      break
    fi
    kill -0 "$pid" 2> /dev/null || { result="none (ended: $(wait "$pid"; echo $?))"; break; }
    sleep 0.05
  done
  if [[ "$result" == none* ]]; then
    DISPLAY=$display xwininfo -root -tree > "$dir/windows" 2>&1 || true
    cat "/proc/$pid/task/"*/comm > "$dir/threads" 2> /dev/null || true
  fi
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  kill "$xvfb" 2> /dev/null || true
  wait "$xvfb" 2> /dev/null || true
  [[ "$result" == none* ]] || rm -rf "$dir"
  echo "$n $result"
}
export -f start_once
export work program limit

load_before=$(cut -d' ' -f1 /proc/loadavg)
seq "$starts" | xargs -P "$at_once" -I{} bash -c 'start_once {}' > "$work/results"
shown=$(grep -c " shown " "$work/results" || true)
echo "starts: $starts, $at_once at once; window shown: $shown; none: $((starts - shown))"
if (( shown > 0 )); then
  grep " shown " "$work/results" | awk '{print $3}' | sort -n |
    awk '{t[NR]=$1} END {printf "to the window: %.2f–%.2f s, median %.2f s\n", t[1], t[NR], t[int((NR+1)/2)]}'
fi
echo "load: $load_before at the start, $(cut -d' ' -f1 /proc/loadavg) at the end"
grep -v " shown " "$work/results" || true
echo "folder: $work"
