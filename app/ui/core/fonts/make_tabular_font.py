#!/usr/bin/env python3
"""Writes a copy of a font whose digits are its tabular figures, under a family of our own.

Qt 6.4 cannot switch on OpenType features, so the places that need digits in straight
columns use this copy: its cmap maps '0'..'9' to the font's 'zero.tf'..'nine.tf' glyphs.

usage: make_tabular_font.py SOURCE.ttf TARGET.ttf FAMILY
"""
import sys

from fontTools.ttLib import TTFont

DIGITS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, target, family = sys.argv[1:]
    font = TTFont(source)
    glyphs = set(font.getGlyphOrder())
    missing = [d + ".tf" for d in DIGITS if d + ".tf" not in glyphs]
    if missing:
        sys.exit(f"make_tabular_font: {source} has no tabular figures ({', '.join(missing)})")
    for table in font["cmap"].tables:
        if table.isUnicode():
            for i, name in enumerate(DIGITS):
                if ord("0") + i in table.cmap:
                    table.cmap[ord("0") + i] = name + ".tf"
    names = font["name"]
    style = names.getDebugName(2) or "Regular"
    postscript = family.replace(" ", "") + "-" + style.replace(" ", "")
    for record in names.names:
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID == 4:
            record.string = f"{family} {style}"
        elif record.nameID == 6:
            record.string = postscript
        elif record.nameID == 3:
            record.string = f"{postscript};derived"
    font.save(target)


if __name__ == "__main__":
    main()
