#!/usr/bin/env python3
"""Writes SVG drawings of plot pieces straight from their formulas, for image comparison.

usage: look_reference.py PIECE OUT.svg
  ring:VALUE                 108 x 108 ring gauge, value 0..1
  volume:SIDE:VALUE          open-arc score glyph
  difficulty:SIDE:VALUE      three-bar score glyph
  sparkline:W:H:V1,V2,...    values, "-" for a missing one
  arrow                      the pointer arrow, 18 x 24
Colours: value #00A050, track #C8C8C8; white background.
"""
import math
import sys

FILL, TRACK = "#00A050", "#C8C8C8"


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}"><rect width="{width}" height="{height}" fill="white"/>{body}</svg>')


def arc(cx, cy, r, start_deg, sweep_deg, colour, width):
    """A clockwise arc (y down) from start_deg over sweep_deg."""
    if sweep_deg >= 360:
        return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{colour}" '
                f'stroke-width="{width}"/>')
    a0, a1 = math.radians(start_deg), math.radians(start_deg + sweep_deg)
    x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
    large = 1 if sweep_deg > 180 else 0
    return (f'<path d="M {x0} {y0} A {r} {r} 0 {large} 1 {x1} {y1}" fill="none" stroke="{colour}" '
            f'stroke-width="{width}" stroke-linecap="round"/>')


def ring(value):
    w = 108
    r = (w - 9) / 2
    body = arc(w / 2, w / 2, r, 0, 360, TRACK, 9)
    v = max(0.0, min(1.0, value))
    if v > 0:
        body += arc(w / 2, w / 2, r, -90, v * 360, FILL, 9)
    return svg(w, w, body)


def volume(side, value):
    s = 0.16 * side
    r = (side - s) / 2
    body = arc(side / 2, side / 2, r, 144, 252, TRACK, s)
    v = max(0.0, min(1.0, value))
    if v > 0:
        body += arc(side / 2, side / 2, r, 144, 252 * v, FILL, s)
    return svg(side, side, body)


def difficulty(side, value):
    g = 0.14 * side
    b = (side - 2 * g) / 3
    lit = 0 if value <= 0 else max(1, min(3, math.ceil(3 * value)))
    body = ""
    for j in range(3):
        top = side - (0.42 + 0.29 * j) * side
        colour = FILL if j < lit else TRACK
        body += (f'<rect x="{j * (b + g)}" y="{top}" width="{b}" height="{side - top}" rx="{0.3 * b}" '
                 f'fill="{colour}"/>')
    return svg(side, side, body)


def sparkline(w, h, values):
    present = [v for v in values if v is not None]
    if not present:
        return svg(w, h, "")
    lo, hi = min(present), max(present)
    n = len(values)

    def x(i):
        return w - 3 if n < 2 else 3 + i * (w - 6) / (n - 1)

    def y(v):
        f = 0.5 if hi == lo else 1 - (v - lo) / (hi - lo)
        return h - 3 - (h - 6) * f

    body = ""
    last = None
    for i, v in enumerate(values):
        if v is None:
            continue
        last = i
        prev = values[i - 1] if i > 0 else None
        nxt = values[i + 1] if i + 1 < n else None
        if prev is not None:
            body += (f'<line x1="{x(i - 1)}" y1="{y(prev)}" x2="{x(i)}" y2="{y(v)}" stroke="{FILL}" '
                     f'stroke-opacity="0.85" stroke-width="1.5" stroke-linecap="round"/>')
        elif nxt is None:
            body += f'<circle cx="{x(i)}" cy="{y(v)}" r="2.2" fill="{FILL}"/>'
    body += f'<circle cx="{x(last)}" cy="{y(values[last])}" r="2.2" fill="{FILL}"/>'
    return svg(w, h, body)


def arrow():
    points = [(2, 2), (2, 19.5), (6.6, 15.1), (9.6, 21.7), (12.6, 20.4), (9.6, 13.9), (15.9, 13.9)]
    d = " ".join(f"{x},{y}" for x, y in points)
    return svg(18, 24, f'<polygon points="{d}" fill="black" stroke="white" stroke-width="1.4" '
                       f'stroke-linejoin="round"/>')


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    piece, out = sys.argv[1].split(":"), sys.argv[2]
    kind = piece[0]
    if kind == "ring":
        text = ring(float(piece[1]))
    elif kind == "volume":
        text = volume(float(piece[1]), float(piece[2]))
    elif kind == "difficulty":
        text = difficulty(float(piece[1]), float(piece[2]))
    elif kind == "sparkline":
        values = [None if v == "-" else float(v) for v in piece[3].split(",")]
        text = sparkline(float(piece[1]), float(piece[2]), values)
    elif kind == "arrow":
        text = arrow()
    else:
        sys.exit(f"look_reference: no piece {kind}")
    with open(out, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
