#!/usr/bin/env python3
"""Fails when a part of the tree includes a header of a part it stands under.

The layers: the runner knows only platform/; platform/ knows nothing of the app; the
console tool reaches the app only through its socket; in app/, the screens (ui/) stand
over the AI (ai/), which stands over the keywords (keywords/), over the stores and
modules (sources/), over the core, the texts and the files; files/ stands alone. What a
lower layer needs of a higher one comes in as a function from the composition in
app/app_library.cpp.

    layer_includes.py SOURCE_ROOT

Prints one line per include that crosses a layer, as FILE:LINE: INCLUDE (RULE), and
exits with 1 when there is any.
"""

import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import source_tree  # noqa: E402

# (folder, the folders it must not include, why)
RULES = [
    ("runner/", ["app/", "cli/"], "the runner knows only platform/"),
    ("platform/", ["app/", "runner/", "cli/"], "platform/ knows nothing of the app"),
    ("cli/", ["app/", "runner/"], "the console tool reaches the app only through its socket"),
    ("app/files/", ["app/core/", "app/texts/", "app/sources/", "app/keywords/", "app/ai/", "app/ui/"],
     "files/ stands alone"),
    ("app/texts/", ["app/sources/", "app/keywords/", "app/ai/", "app/ui/"],
     "the texts stand under the logic and the screens"),
    ("app/core/", ["app/sources/", "app/keywords/", "app/ai/", "app/ui/"],
     "the core stands under the logic, the AI and the screens"),
    ("app/sources/", ["app/keywords/", "app/ai/", "app/ui/"],
     "the sources stand under the keywords, the AI and the screens"),
    ("app/keywords/", ["app/ai/", "app/ui/"], "the keywords stand under the AI and the screens"),
    ("app/ai/", ["app/ui/"], "the AI stands under the screens"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def crossings(root):
    """Every include that crosses a layer: (file, line number, include, why)."""
    found = []
    for folder, forbidden, why in RULES:
        for path in source_tree.files_under(root, [folder]):
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, start=1):
                match = INCLUDE.match(line)
                if match and any(match.group(1).startswith(prefix) for prefix in forbidden):
                    found.append((path.relative_to(root).as_posix(), number, match.group(1), why))
    return found


def main(argv):
    root = source_tree.source_root(argv, __doc__, "layer_includes")
    if root is None:
        return 2
    found = crossings(root)
    for file, number, include, why in found:
        print(f"{file}:{number}: includes {include} ({why})")
    if found:
        print(f"layer_includes: {len(found)} include(s) cross a layer", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
