#!/usr/bin/env python3
"""Writes SVG drawings of the rank history straight from its formulas, for image comparison.

usage: plots_reference.py SCENE OUT.svg
  rank-history              the fixed three-series history below, nothing highlighted
  rank-history-highlighted  the same with the second series highlighted
  line-chart                the fixed ranks below on an inverted scale, 300 x 120
  rank-bands                the fixed band counts below, 300 x 184, a 14-pixel gutter
  rank-bands-hovered        the same with day 6 hovered (the tooltip is masked by the caller)
  keyword-map               the six fixed points below on a 600 x 360 map with two reaches
Only lines, areas and dots are drawn: the caller masks the text columns. White
background, grid in #C8C8C8.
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


LINE_W, LINE_H, LABEL_WIDTH = 300, 120, 24
LINE_COLOUR = "#2060E0"
LINE_VALUES = [12, 9, 9, None, 7, 5, 6, 4, 3, 3]


def line_chart():
    a = LINE_H - 18  # room for day labels
    plot_width = (LINE_W - LABEL_WIDTH) * 0.82
    step = plot_width / (len(LINE_VALUES) - 1)
    present = [v for v in LINE_VALUES if v is not None]
    low, high = min(present), max(present)

    def point(i):
        fraction = 1 - (LINE_VALUES[i] - low) / (high - low)  # inverted: small values on top
        return LABEL_WIDTH + step * i, a - 6 - (a - 12) * fraction

    body = "".join(f'<line x1="{LABEL_WIDTH}" y1="{y}" x2="{LINE_W}" y2="{y}" stroke="{BORDER}" stroke-width="1"/>'
                   for y in (4, 4 + (a - 8) / 2, a - 4))
    runs, run = [], []
    for i, v in enumerate(LINE_VALUES):
        if v is None:
            if run:
                runs.append(run)
            run = []
        else:
            run.append(point(i))
    if run:
        runs.append(run)
    for run in runs:
        if len(run) == 1:
            body += f'<circle cx="{run[0][0]}" cy="{run[0][1]}" r="2" fill="{LINE_COLOUR}"/>'
            continue
        line = " ".join(f"{x} {y}" for x, y in run)
        area = f"M {line} L {run[-1][0]} {a} L {run[0][0]} {a} Z"
        body += f'<path d="{area}" fill="{LINE_COLOUR}" fill-opacity="0.12"/>'
        body += (f'<path d="M {line}" fill="none" stroke="{LINE_COLOUR}" stroke-width="2" '
                 f'stroke-linecap="round" stroke-linejoin="round"/>')
    points = [p for r in runs for p in r]
    last = points[-1]
    reference = points[-4] if len(points) >= 5 else points[0]
    slope = 0 if last[0] == reference[0] else (last[1] - reference[1]) / (last[0] - reference[0])
    end_y = min(max(last[1] + slope * (LINE_W - last[0]), 4), a - 4)
    body += (f'<line x1="{last[0]}" y1="{last[1]}" x2="{LINE_W}" y2="{end_y}" stroke="{LINE_COLOUR}" '
             f'stroke-opacity="0.7" stroke-width="1.5" stroke-dasharray="5 4"/>')
    body += f'<circle cx="{last[0]}" cy="{last[1]}" r="4" fill="{LINE_COLOUR}"/>'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{LINE_W}" height="{LINE_H}" '
            f'viewBox="0 0 {LINE_W} {LINE_H}"><rect width="{LINE_W}" height="{LINE_H}" fill="white"/>{body}</svg>')


BAND_W, BAND_H, GUTTER = 300, 184, 14
BAND_COLOURS = [(0x3D, 0xD5, 0x98, 1.0), (0x4F, 0x9B, 0xFF, 1.0), (0xFF, 0xB5, 0x47, 1.0),
                (0xE0, 0x60, 0x60, 1.0), (0x90, 0x60, 0xE0, 1.0), (0x80, 0x80, 0x80, 160 / 255)]
BAND_COLUMNS = [[1, 2, 3, 4, 5, 6], [2, 2, 0, 5], None, [0, 0, 0, 0], [6, 1, 1, 1, 1, 1], [3, 0, 4, 2, 2, 8],
                [1, 1, 1], [0, 5, 5, 5, 5, 5], [9], [2, -4, 2, 2, 2, 2, 7], [1, 2, 3, 2, 1, 0], [4, 4, 4, 4]]


def band_rgb(k, faded):
    r, g, b, a = BAND_COLOURS[k]
    rgb = [c * a + 255 * (1 - a) for c in (r, g, b)]  # over the white surface
    if faded:
        rgb = [255 + (c - 255) * 0.55 for c in rgb]
    return "#%02X%02X%02X" % tuple(round(c) for c in rgb)


def rank_bands(hovered):
    n = len(BAND_COLUMNS)
    totals = [sum(max(c, 0) for c in col[:len(BAND_COLOURS)]) if col else 0 for col in BAND_COLUMNS]
    m = max(totals)
    headroom = max(-(-m // 10), 1)
    step = steps = None
    unit = 1
    while step is None:
        for multiplier in (1, 2, 5):
            steps = -(-(m + headroom) // (unit * multiplier))
            if steps < 6:
                step = unit * multiplier
                break
        unit *= 10
    top = step * steps
    base = BAND_H - 26
    column_width = max(BAND_W - (GUTTER + 8), 0) / n

    def value_y(v):
        return round(base - (base - 8) * v / top)

    body = ""
    for k in range(steps + 1):
        y = round(base - k * (base - 8) / steps)
        body += f'<rect x="{GUTTER + 8}" y="{y}" width="{BAND_W - GUTTER - 8}" height="1" fill="{BORDER}"/>'
    for i, column in enumerate(BAND_COLUMNS):
        if column is None or totals[i] < 1:
            continue
        b = round(min(column_width * 0.6, 22))
        left = round(GUTTER + 8 + column_width * (i + 0.5) - b / 2)
        right, bar_top = left + b, value_y(totals[i])
        r = min(3, b / 2, base - bar_top)
        body += (f'<clipPath id="bar{i}"><path d="M {left} {base} L {left} {bar_top + r} '
                 f'A {r} {r} 0 0 1 {left + r} {bar_top} L {right - r} {bar_top} '
                 f'A {r} {r} 0 0 1 {right} {bar_top + r} L {right} {base} Z"/></clipPath><g clip-path="url(#bar{i})">')
        s = 0
        for k, c in enumerate(column[:len(BAND_COLOURS)]):
            if c <= 0:
                continue
            seg_top, seg_bottom = value_y(s + c), value_y(s)
            s += c
            if seg_top < seg_bottom:
                faded = hovered is not None and hovered != i
                body += (f'<rect x="{left}" y="{seg_top}" width="{b}" height="{seg_bottom - seg_top}" '
                         f'fill="{band_rgb(k, faded)}"/>')
        body += '</g>'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{BAND_W}" height="{BAND_H}" '
            f'viewBox="0 0 {BAND_W} {BAND_H}"><rect width="{BAND_W}" height="{BAND_H}" fill="white"/>{body}</svg>')


MAP_W, MAP_H = 600, 360
MAP_TARGET, MAP_TEXT, MAP_FAINT = (0x1F, 0x9D, 0x6B), "#202020", "#EEEEEE"
# x, y, weight, layer, rank weight, standalone, selected, colour
MAP_POINTS = [
    (20, 70, 3, "main", 0.7, False, True, "#3DD598"),
    (60, 40, 1, "aside", 0, False, False, "#FFB547"),
    (80, 85, 1, "backdrop", 0, False, False, "#9AA0A6"),
    (35, 0, 1, "main", 0, False, False, "#9AA0A6"),
    (70, 60, 2, "main", 0, True, False, "#4F9BFF"),
    (45, 20, 5, "main", 0, False, False, "#3DD598"),
]
MAP_BAR, MAP_REACHES = 30, (40, 55)


def map_axis_range(a, b):
    import math
    lo = max(0, math.floor((a - 6) / 5) * 5)
    hi = min(100, math.ceil((b + 6) / 5) * 5)
    step = 1
    while hi - lo < 40:
        if step % 2 == 1:
            if hi >= 100:
                lo -= 5
            else:
                hi += 5
        elif lo > 0 or hi >= 100:
            lo -= 5
        else:
            hi += 5
        step += 1
    return lo, hi


def map_ticks(lo, hi):
    import math
    d = hi - lo
    step = 25 if d > 50 else 10 if d > 20 else 5 if d > 8 else 1
    ticks, v = [lo], math.ceil(lo / step) * step
    while v < hi:
        if lo + 0.08 * d < v < hi - 0.08 * d:
            ticks.append(v)
        v += step
    return ticks + [hi]


def keyword_map():
    import math
    ref_lo, ref_hi = min(MAP_REACHES), max(MAP_REACHES)
    xs = [p[0] for p in MAP_POINTS] + [ref_lo, ref_hi]
    ys = [p[1] for p in MAP_POINTS if p[1] > 0] + [MAP_BAR]
    x_lo, x_hi = map_axis_range(min(xs), max(xs))
    y_lo, y_hi = map_axis_range(min(ys), max(ys))
    strip = 16  # a point without volume
    foreground = sum(1 for p in MAP_POINTS if not p[5] and not (p[3] == "backdrop" and not p[6]))
    everyone = sum(1 for p in MAP_POINTS if not p[5])
    w, h = MAP_W - 56, MAP_H - 48
    base = min(max(math.sqrt(w * h / foreground) * 0.11, 3.5), 6)
    dot = min(max(math.sqrt(w * h / everyone) * 0.05, 2.2), 3.0)
    left, right, top = 44, MAP_W - 12, 10
    bottom = MAP_H - 38 - strip
    pad = base * 1.6 + 3 + 2
    inner_w, inner_h = right - left - 2 * pad, bottom - top - 2 * pad

    def px(x):
        return left + pad + (min(max(x, x_lo), x_hi) - x_lo) / (x_hi - x_lo) * inner_w

    def py(y):
        return bottom - pad - (min(max(y, y_lo), y_hi) - y_lo) / (y_hi - y_lo) * inner_h

    target = "#%02X%02X%02X" % MAP_TARGET
    body = ""
    # Zone: the rounded area up to the lower reach, then the shade fading to the higher one.
    zb, a, b = py(MAP_BAR), px(ref_lo), px(ref_hi)
    body += (f'<path d="M {left} {zb} L {left} {top + 10} A 10 10 0 0 1 {left + 10} {top} L {a} {top} L {a} {zb} Z" '
             f'fill="{target}" fill-opacity="0.08"/>')
    body += (f'<linearGradient id="shade" gradientUnits="userSpaceOnUse" x1="{a}" y1="0" x2="{b}" y2="0">'
             f'<stop offset="0" stop-color="{target}" stop-opacity="0.08"/>'
             f'<stop offset="1" stop-color="{target}" stop-opacity="0.016"/></linearGradient>'
             f'<rect x="{a}" y="{top}" width="{b - a}" height="{zb - top}" fill="url(#shade)"/>')
    line = f'stroke="{BORDER}" stroke-width="1" stroke-linecap="square"'
    for v in map_ticks(x_lo, x_hi):
        body += f'<line x1="{px(v)}" y1="10" x2="{px(v)}" y2="{bottom}" {line}/>'
    for v in map_ticks(y_lo, y_hi):
        body += f'<line x1="44" y1="{py(v)}" x2="{MAP_W - 12}" y2="{py(v)}" {line}/>'
    dash = f'stroke="{target}" stroke-width="1" stroke-dasharray="4 4" stroke-linecap="square"'
    body += f'<line x1="{left}" y1="{zb}" x2="{b}" y2="{zb}" {dash} stroke-opacity="0.5"/>'
    body += f'<line x1="{a}" y1="{top}" x2="{a}" y2="{bottom}" {dash} stroke-opacity="0.5"/>'
    body += f'<line x1="{b}" y1="{top}" x2="{b}" y2="{bottom}" {dash} stroke-opacity="0.28"/>'
    body += (f'<rect x="{left}" y="{bottom + 1}" width="{right - left}" height="{strip - 2}" rx="4" '
             f'fill="{MAP_FAINT}"/>')

    def bubble(p):
        x, y, weight, layer, rank, standalone, selected, colour = p
        on_strip = y <= 0
        cx, cy = px(x), bottom + strip / 2 if on_strip else py(y)
        if standalone:
            r = base * (1 + 0.15 * (weight - 1))
            return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{colour}" stroke-width="1.5"/>'
        if on_strip or layer == "backdrop":
            return f'<circle cx="{cx}" cy="{cy}" r="{dot}" fill="{colour}" fill-opacity="0.5"/>'
        r = base * (1 + 0.15 * (weight - 1))
        strength = 1.0
        if layer == "aside":
            r = max(0.82 * r, dot + 0.6)
            strength = 0.85 if not selected else 1.0
        out = (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{colour}" fill-opacity="{strength}" '
               f'stroke="white" stroke-width="1.2"/>')
        if rank > 0:
            ring = r + 3
            angle = math.radians(90 - rank * 360)
            ex, ey = cx + ring * math.cos(angle), cy - ring * math.sin(angle)
            out += (f'<path d="M {cx} {cy - ring} A {ring} {ring} 0 {1 if rank > 0.5 else 0} 1 {ex} {ey}" fill="none" '
                    f'stroke="{MAP_TEXT}" stroke-opacity="0.85" stroke-width="1.5" stroke-linecap="round"/>')
        if selected:
            ring = r + 6 if rank > 0 else r + 3
            out += (f'<circle cx="{cx}" cy="{cy}" r="{ring}" fill="none" stroke="{MAP_TEXT}" stroke-opacity="0.9" '
                    f'stroke-width="2"/>')
        return out

    body += "".join(bubble(p) for p in MAP_POINTS)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{MAP_W}" height="{MAP_H}" '
            f'viewBox="0 0 {MAP_W} {MAP_H}"><rect width="{MAP_W}" height="{MAP_H}" fill="white"/>{body}</svg>')


def main():
    scene, out = sys.argv[1], sys.argv[2]
    scenes = {
        "rank-history": lambda: rank_history(None),
        "rank-history-highlighted": lambda: rank_history(1),
        "line-chart": line_chart,
        "rank-bands": lambda: rank_bands(None),
        "rank-bands-hovered": lambda: rank_bands(6),
        "keyword-map": keyword_map,
    }
    if scene not in scenes:
        sys.exit(f"unknown scene {scene}")
    with open(out, "w", encoding="utf-8") as f:
        f.write(scenes[scene]())


if __name__ == "__main__":
    main()
