"""What the source checks share: the walk over a tree's sources and the root argument."""

import pathlib
import sys

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}


def files_under(root, folders, suffixes=SOURCE_SUFFIXES):
    """Every source file below the given folders of root, in a stable order; the
    front end's node_modules left out."""
    for folder in folders:
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix in suffixes and path.is_file() and "node_modules" not in path.parts:
                yield path


def source_root(argv, usage, check):
    """The tree named by a check's one argument, or None after saying what is wrong:
    the usage for a wrong count, a line when the folder holds no app/."""
    if len(argv) != 2:
        print(usage.strip(), file=sys.stderr)
        return None
    root = pathlib.Path(argv[1])
    if not (root / "app").is_dir():
        print(f"{check}: {root} holds no app/ folder", file=sys.stderr)
        return None
    return root
