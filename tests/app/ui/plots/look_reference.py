#!/usr/bin/env python3
"""Writes SVG drawings of plot pieces straight from their formulas, for image comparison.

usage: look_reference.py PIECE OUT.svg
  ring:VALUE                 108 x 108 ring gauge, value 0..1
  volume:SIDE:VALUE          open-arc score glyph
  difficulty:SIDE:VALUE      three-bar score glyph
  sparkline:W:H:V1,V2,...    values, "-" for a missing one
  arrow                      the pointer arrow, 18 x 24
  sheen:W:H:R:TINT:SHEEN:EXTENT:FROM   glass fill with its sheen; FROM is "top" or "bottom";
                             EXTENT a fraction of the height, "-" for 120 pixels
  rim:W:H:R:TOP:MIDDLE:BOTTOM:BORDER   glass rim ("-" for no border)
  shadow:W:H:R:COLOUR:DX:DY:BLUR:SPREAD  one outer shadow of a rounded box in the middle
  halo:W:H:R:SIDE:PARTS      focus halo and outline of a field inset 6 from the edges;
                             PARTS "ring", "outline" or "both"
  skeleton:W:ROWS:FILL:BORDER  a loading table's bars and divider, on black
  tooltip:W:H:AL:AY:AR:TITLE_H:ROWS:FAINT:SURFACE:BORDER:DOT   tooltip box and row dots
Colours: value #00A050, track #C8C8C8, others as #AARRGGBB; white background.
"""
import math
import sys

FILL, TRACK = "#00A050", "#C8C8C8"


def svg(width, height, body, background="white"):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}"><rect width="{width}" height="{height}" fill="{background}"/>{body}</svg>')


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


def colour(argb):
    """An #AARRGGBB text as SVG colour and opacity attributes."""
    v = argb.lstrip("#")
    if len(v) == 6:
        v = "FF" + v
    return f'"#{v[2:]}"', int(v[:2], 16) / 255


def fill_attr(argb):
    c, a = colour(argb)
    return f'fill={c} fill-opacity="{a:.6f}"'


def stroke_attr(argb):
    c, a = colour(argb)
    return f'stroke={c} stroke-opacity="{a:.6f}"'


def rounded(x, y, w, h, r, attrs):
    r = max(0.0, min(r, w / 2, h / 2))
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" ry="{r}" {attrs}/>'


def sheen(w, h, r, tint, sheen_colour, extent, from_where):
    # The tint, then a gradient from the sheen colour to none over the extent of the height.
    stop = min(1.0, max(0.0, 120 / h if extent == "-" else float(extent)))
    c, a = colour(sheen_colour)
    y1, y2 = (1, 0) if from_where == "bottom" else (0, 1)
    grad = (f'<defs><linearGradient id="s" x1="0" y1="{y1}" x2="0" y2="{y2}">'
            f'<stop offset="0" stop-color={c} stop-opacity="{a:.6f}"/>'
            f'<stop offset="{stop}" stop-color={c} stop-opacity="0"/></linearGradient></defs>')
    return svg(w, h, grad + rounded(0, 0, w, h, r, fill_attr(tint)) + rounded(0, 0, w, h, r, 'fill="url(#s)"'))


def rim(w, h, r, top, middle, bottom, border):
    # The shape inset by 0.5, stroked 1 wide: the border, then the gradient top, middle,
    # middle, bottom at 0, e, 1 - e, 1 with e = 36 / height, at most 0.46.
    e = min(36 / h, 0.46)
    stops = "".join(
        f'<stop offset="{o}" stop-color={colour(c)[0]} stop-opacity="{colour(c)[1]:.6f}"/>'
        for o, c in ((0, top), (e, middle), (1 - e, middle), (1, bottom)))
    grad = (f'<defs><linearGradient id="r" gradientUnits="userSpaceOnUse" x1="0" y1="0.5" x2="0" y2="{h - 0.5}">'
            f'{stops}</linearGradient></defs>')
    body = grad
    if border != "-":
        body += rounded(0.5, 0.5, w - 1, h - 1, r - 0.5, f'fill="none" {stroke_attr(border)} stroke-width="1"')
    body += rounded(0.5, 0.5, w - 1, h - 1, r - 0.5, 'fill="none" stroke="url(#r)" stroke-width="1"')
    return svg(w, h, body)


def shadow(w, h, r, shadow_colour, dx, dy, blur, spread):
    # The box sits in the middle with room for the shadow's reach; the shadow is the box grown
    # by the spread and moved by the offset, blurred with sigma 0.57735 x blur + 0.5, and
    # shows only outside the box.
    reach = 2 * blur + abs(spread) + math.hypot(dx, dy)
    bw, bh = w - 2 * reach, h - 2 * reach
    sigma = 0.57735 * blur + 0.5 if blur > 0 else 0
    hole = rounded(reach, reach, bw, bh, r, 'fill="black"')
    defs = (f'<defs><filter id="b" x="0" y="0" width="{w}" height="{h}" filterUnits="userSpaceOnUse">'
            f'<feGaussianBlur stdDeviation="{sigma}"/></filter>'
            f'<mask id="m" maskUnits="userSpaceOnUse" x="0" y="0" width="{w}" height="{h}">'
            f'<rect width="{w}" height="{h}" fill="white"/>{hole}'
            f'</mask></defs>')
    cast = rounded(reach - spread + dx, reach - spread + dy, bw + 2 * spread, bh + 2 * spread, r + spread,
                   fill_attr(shadow_colour) + ' filter="url(#b)"')
    return svg(w, h, defs + f'<g mask="url(#m)">{cast}</g>')


def halo(w, h, r, side, parts):
    # A field inset 6: the ring grown by 1.5 (radius too), 3 wide, in the side's colour at
    # 30 % of its alpha; then the outline inside the edge, 1 wide.
    fx, fy, fw, fh = 6, 6, w - 12, h - 12
    c, a = colour(side)
    body = ""
    if parts in ("ring", "both"):
        body += rounded(fx - 1.5, fy - 1.5, fw + 3, fh + 3, r + 1.5,
                        f'fill="none" stroke={c} stroke-opacity="{a * 0.3:.6f}" stroke-width="3"')
    if parts in ("outline", "both"):
        body += rounded(fx + 0.5, fy + 0.5, fw - 1, fh - 1, r - 0.5,
                        f'fill="none" {stroke_attr(side)} stroke-width="1"')
    return svg(w, h, body)


def skeleton(w, rows, fill, border):
    # Header 44 high with 18 insets: bars 64 x 8 at the start and 240 x 8 at the end; a
    # 1-pixel divider, 4 of gap, then rows 42 high with a bar w x 10 at the start and
    # 36, 28, 56 x 10 at the end with gaps of 28; 4 of gap at the end. Bars have radius 4.
    widths = [180, 132, 210, 156, 118, 196, 142, 170]
    f = fill_attr(fill)
    h = 44 + 1 + 4 + 42 * rows + 4
    body = rounded(18, (44 - 8) / 2, 64, 8, 4, f) + rounded(w - 18 - 240, (44 - 8) / 2, 240, 8, 4, f)
    body += f'<rect x="0" y="44" width="{w}" height="1" {fill_attr(border)}/>'
    for i in range(rows):
        top = 44 + 1 + 4 + 42 * i + (42 - 10) / 2
        body += rounded(18, top, widths[i % 8], 10, 4, f)
        x = w - 18
        for bar in (56, 28, 36):
            x -= bar
            body += rounded(x, top, bar, 10, 4, f)
            x -= 28
    return svg(w, h, body, "black")


def over(top, bottom):
    t = top.lstrip("#")
    b = bottom.lstrip("#")
    ta = int(t[:2], 16) / 255
    mix = [round(int(t[i:i + 2], 16) * ta + int(b[i:i + 2], 16) * (1 - ta)) for i in (2, 4, 6)]
    return "#FF" + "".join(f"{v:02X}" for v in mix)


def tooltip(w, h, al, ay, ar, title_h, rows, faint, surface, border, dot):
    # Empty texts: box width = max(0, marker column 12 + 14) + 20; height = title + 20 + 6 +
    # 17 per row; right of the anchor by 10, else left of it; clamped into the plot.
    bw = max(0, 12 + 14) + 20
    bh = title_h + 20 + 6 + 17 * rows
    left = ar + 10
    if left + bw > w:
        left = al - 10 - bw
    left = min(max(left, 0), max(w - bw, 0))
    top = min(max(ay - bh / 2, 0), max(h - bh, 0))
    body = rounded(left, top, bw, bh, 6, fill_attr(over(faint, surface)))
    body += rounded(left, top, bw, bh, 6, f'fill="none" {stroke_attr(border)} stroke-width="1"')
    for i in range(rows):
        row_top = top + 10 + title_h + 6 + 17 * i
        body += f'<circle cx="{left + 10 + 3.5}" cy="{row_top + 8.5}" r="3.5" {fill_attr(dot)}/>'
    return svg(w, h, body)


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
    elif kind == "sheen":
        text = sheen(float(piece[1]), float(piece[2]), float(piece[3]), piece[4], piece[5], piece[6], piece[7])
    elif kind == "rim":
        text = rim(float(piece[1]), float(piece[2]), float(piece[3]), piece[4], piece[5], piece[6], piece[7])
    elif kind == "shadow":
        text = shadow(*(float(v) for v in piece[1:4]), piece[4], *(float(v) for v in piece[5:9]))
    elif kind == "halo":
        text = halo(float(piece[1]), float(piece[2]), float(piece[3]), piece[4], piece[5])
    elif kind == "skeleton":
        text = skeleton(float(piece[1]), int(piece[2]), piece[3], piece[4])
    elif kind == "tooltip":
        text = tooltip(*(float(v) for v in piece[1:7]), int(piece[7]), piece[8], piece[9], piece[10], piece[11])
    else:
        sys.exit(f"look_reference: no piece {kind}")
    with open(out, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
