#!/usr/bin/env python3
"""Writes SVG drawings of the rank history straight from its formulas, for image comparison.

usage: plots_reference.py SCENE OUT.svg
  rank-history              the fixed three-series history below, nothing highlighted
  rank-history-highlighted  the same with the second series highlighted
Only lines and dots are drawn: the caller masks the text columns. White background,
grid in #C8C8C8.
"""
import sys

W, H, MAX_RANK = 400, 240, 50
BORDER = "#C8C8C8"
DAYS = 12
SERIES = [
    ("#E02020", [3, 4, 4, 6, 8, 7, 5, 3, 2, 2, 1, 1], [True] * 12),
    ("#2060E0", [20, 18, None, 15, 30, 80, 45, 40, None, 33, 30, 28],
     [True, True, True, True, True, True, False, True, True, True, True, True]),
    ("#00A050", [None] * 12, [False, False, True, True, True, False, True, True, True, True, True, True]),
]


def day_x(i):
    return 48 + i * (W - 70) / (DAYS - 1)


def rank_y(rank):
    shown = min(max(rank, 1), MAX_RANK)
    return 10 + (shown - 1) * (H - 62) / max(MAX_RANK - 1, 1)


UNRANKED_Y = H - 33


def grid():
    ranks = [r for r in (1, 10, 25, 50, 100) if r < MAX_RANK] + [MAX_RANK]
    body = ""
    for r in ranks:
        y = rank_y(r)
        body += f'<line x1="40" y1="{y}" x2="{W - 14}" y2="{y}" stroke="{BORDER}" stroke-width="1"/>'
    body += (f'<line x1="40" y1="{UNRANKED_Y}" x2="{W - 14}" y2="{UNRANKED_Y}" stroke="{BORDER}" '
             f'stroke-opacity="0.5" stroke-width="1"/>')
    return body


def series(index, highlighted):
    colour, ranks, present = SERIES[index]
    is_highlighted = highlighted == index
    opacity = 0.2 if highlighted is not None and not is_highlighted else 1.0
    width = 3 if is_highlighted else 2
    radius = 3 if is_highlighted else 2.5
    path, dots, gap = "", "", True
    for day in range(DAYS):
        if not present[day]:
            gap = True
            continue
        x = day_x(day)
        y = rank_y(ranks[day]) if ranks[day] is not None else UNRANKED_Y
        path += f'{"M" if gap else "L"} {x} {y} '
        gap = False
        dots += f'<circle cx="{x}" cy="{y}" r="{radius}" fill="{colour}" fill-opacity="{opacity}"/>'
    line = (f'<path d="{path}" fill="none" stroke="{colour}" stroke-opacity="{opacity}" '
            f'stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round"/>')
    return line + dots


def rank_history(highlighted):
    order = [i for i in range(len(SERIES)) if i != highlighted]
    if highlighted is not None:
        order.append(highlighted)
    body = grid() + "".join(series(i, highlighted) for i in order)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">'
            f'<rect width="{W}" height="{H}" fill="white"/>{body}</svg>')


def main():
    scene, out = sys.argv[1], sys.argv[2]
    scenes = {"rank-history": None, "rank-history-highlighted": 1}
    if scene not in scenes:
        sys.exit(f"unknown scene {scene}")
    with open(out, "w", encoding="utf-8") as f:
        f.write(rank_history(scenes[scene]))


if __name__ == "__main__":
    main()
