#!/usr/bin/env bash
# Whole-process decode: archive_probe beside the reference tools on a 64 MiB mix of
# text and binary made at run time. Each pair runs RUNS times (ours and the tool in
# turn); the medians of the wall times and of the peak memory (from /usr/bin/time -v)
# are printed, with the speed ratio (the tool's time / ours) and its range over the
# pairs.
#
#   bench/whole_process.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
runs=${2:-5}
probe=$build/tests/tools/archive_probe
[[ -x $probe ]] || { echo "no archive_probe in $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/corpus" <<'PY'
import random, sys
random.seed(12345)
words = [b"keyword", b"store", b"ranking", b"the", b"of", b"app", b"search", b"volume",
         b"install", b"rival", b"title", b"subtitle", b"and", b"review", b"score", b"market"]
total = 64 << 20
parts = []
size = 0
while size < total:
    n = min(total - size, 4096 + random.randrange(65536))
    kind = random.randrange(3)
    if kind == 0:
        piece = b" ".join(random.choice(words) for _ in range(n // 5))
    elif kind == 1:
        piece = b"".join(b'{"id":%d,"name":"%s","rank":%d},\n' % (random.randrange(100000), random.choice(words),
                                                                     random.randrange(500)) for _ in range(n // 40))
    else:
        piece = bytes(0 if random.randrange(64) < 40 else random.randrange(256) for _ in range(n))
    piece = piece[:n]
    parts.append(piece)
    size += len(piece)
open(sys.argv[1], "wb").write(b"".join(parts))
PY

zstd -q -1 -c "$work/corpus" > "$work/corpus.zst"
xz -c -6 "$work/corpus" > "$work/corpus.xz"
bzip2 -c -9 "$work/corpus" > "$work/corpus.bz2"

# Prints "seconds kilobytes" of one run, its output thrown away.
measure() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/time" "$@" > /dev/null
    end=$(date +%s%N)
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", (b - a) / 1e9}') $(cat "$work/time")"
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

printf '%-7s %12s %12s %14s %10s %10s\n' format "ours s" "tool s" "speed (range)" "ours MiB" "tool MiB"
for pair in "zstd corpus.zst zstd" "xz corpus.xz xz" "bzip2 corpus.bz2 bzip2"; do
    read -r format file tool <<< "$pair"
    : > "$work/ours" ; : > "$work/tool"
    for ((i = 0; i < runs; ++i)); do
        measure "$probe" decode "$format" "$work/$file" >> "$work/ours"
        measure "$tool" -d -c "$work/$file" >> "$work/tool"
    done
    ours_s=$(cut -d' ' -f1 "$work/ours" | median)
    tool_s=$(cut -d' ' -f1 "$work/tool" | median)
    ours_m=$(cut -d' ' -f2 "$work/ours" | median)
    tool_m=$(cut -d' ' -f2 "$work/tool" | median)
    range=$(paste -d' ' "$work/ours" "$work/tool" | awk '{r = $1 > 0 ? $3 / $1 : 0; if (NR == 1 || r < lo) lo = r; if (NR == 1 || r > hi) hi = r} END {printf "%.2f-%.2f", lo, hi}')
    printf '%-7s %12.3f %12.3f %5.2f (%s) %10.1f %10.1f\n' "$format" "$ours_s" "$tool_s" \
        "$(awk -v a="$ours_s" -v b="$tool_s" 'BEGIN {print (a > 0 ? b / a : 0)}')" "$range" \
        "$(awk -v k="$ours_m" 'BEGIN {print k / 1024}')" "$(awk -v k="$tool_m" 'BEGIN {print k / 1024}')"
done
