#!/usr/bin/env python3
"""Fails when a co_await's operand holds a braced temporary or a lambda with captures.

GCC 12 destroys such temporaries twice when the coroutine suspends in the co_await:
a braced aggregate that owns a QString, or a lambda that captures one, frees its
strings twice (heap corruption, garbled labels later). A constructor call in braces and
a capture by reference are harmless there today, but one rule is easier to keep than a
judgement per type: every braced value and every capturing lambda in a co_await operand
is named in a statement before it.

    coawait_temporaries.py [--clang-query PATH] [--jobs N] BUILD_DIR ROOT

Reads BUILD_DIR/compile_commands.json and asks clang-query, over every translation unit
of ROOT that holds a co_await (or includes a header of ROOT that does), for co_await
expressions with such a temporary inside. Prints one line per hit, FILE:LINE:COL with
the temporary's place, and exits with 1 when there is any, or when a unit fails to
parse (a check that read nothing must not pass). A line that carries the marker
`coawait-check: allowed` is left out; only the program that reproduces the compiler's
fault on purpose carries it.
"""

import argparse
import concurrent.futures
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys

MATCHER = (
    "coawaitExpr(forEachDescendant(expr(anyOf("
    "initListExpr(), cxxConstructExpr(isListInitialization()), "
    "lambdaExpr(hasAnyCapture(lambdaCapture()))"
    ")).bind(\"temporary\")))"
)
ALLOW_MARKER = "coawait-check: allowed"
BINDING = re.compile(r'^(?P<file>/[^:]+):(?P<line>\d+):(?P<col>\d+): note: "(?P<name>root|temporary)" binds here')
ERROR = re.compile(r"^(?P<where>/[^:]+:\d+:\d+): (?:fatal )?error: (?P<what>.*)")
INCLUDE = re.compile(r'^\s*#\s*include\s*"(?P<path>[^"]+)"', re.MULTILINE)


def find_clang_query(given):
    for name in [given] if given else ["clang-query-16"]:
        for folder in os.environ.get("PATH", "").split(os.pathsep):
            candidate = pathlib.Path(folder) / name
            if candidate.is_file() and os.access(candidate, os.X_OK):
                return str(candidate)
    return None


def units_to_read(entries, root, build):
    """The compile entries whose source, or a header of the tree it includes, holds a co_await."""
    def inside(path):
        return path.is_relative_to(root) and not path.is_relative_to(build)

    awaiting_headers = set()
    for suffix in ("*.h", "*.hpp"):
        for header in root.rglob(suffix):
            if inside(header) and "node_modules" not in header.parts and "co_await" in header.read_text(errors="replace"):
                awaiting_headers.add(header.relative_to(root).as_posix())
    chosen, seen_headers = [], set()
    for entry in entries:
        source = pathlib.Path(entry["file"])
        if not inside(source):
            continue
        text = source.read_text(errors="replace")
        included = {m.group("path") for m in INCLUDE.finditer(text)} & awaiting_headers
        new_headers = included - seen_headers
        if "co_await" in text or new_headers:
            chosen.append(entry)
            seen_headers |= included
    return chosen


def query(clang_query, entry, script):
    """The bindings and the parse errors of one unit."""
    arguments = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    # clang-query takes the compile command after "--"; GCC's own warning names are noise.
    compile_args = [a for a in arguments[1:] if a not in ("-c",)]
    if "-o" in compile_args:
        at = compile_args.index("-o")
        del compile_args[at:at + 2]
    compile_args = [a for a in compile_args if a != entry["file"]]
    command = [clang_query, "-f", script, entry["file"], "--", *compile_args, "-Wno-unknown-warning-option"]
    done = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
    bindings, errors = [], []
    for line in (done.stdout + done.stderr).splitlines():
        if m := BINDING.match(line):
            bindings.append((m.group("name"), m.group("file"), int(m.group("line")), int(m.group("col"))))
        elif m := ERROR.match(line):
            errors.append(f"{m.group('where')}: {m.group('what')}")
    if done.returncode != 0 and not errors:
        errors.append(f"{entry['file']}: clang-query exited with {done.returncode}")
    return bindings, errors


def hits_of(bindings):
    """Pairs of (co_await place, temporary place), a temporary following its root."""
    hits, root = [], None
    for name, *place in bindings:
        if name == "root":
            root = tuple(place)
        elif root is not None:
            hits.append((root, tuple(place)))
    return hits


def allowed(place, cache={}):
    file, line, _ = place
    if file not in cache:
        cache[file] = pathlib.Path(file).read_text(errors="replace").splitlines()
    lines = cache[file]
    return 0 < line <= len(lines) and ALLOW_MARKER in lines[line - 1]


def relative_or_absolute(file, root):
    path = pathlib.Path(file)
    return path.relative_to(root).as_posix() if path.is_relative_to(root) else file


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--clang-query")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("build")
    parser.add_argument("root")
    args = parser.parse_args(argv)
    build, root = pathlib.Path(args.build).resolve(), pathlib.Path(args.root).resolve()
    clang_query = find_clang_query(args.clang_query)
    if clang_query is None:
        print("coawait_temporaries: clang-query not found (scripts/deps.sh installs clang-tools-16)", file=sys.stderr)
        return 2
    database = build / "compile_commands.json"
    if not database.is_file():
        print(f"coawait_temporaries: {database} is missing", file=sys.stderr)
        return 2
    units = units_to_read(json.loads(database.read_text()), root, build)
    if not units:
        print("coawait_temporaries: no unit with a co_await found: nothing was checked", file=sys.stderr)
        return 2
    script = build / "coawait_temporaries.query"
    script.write_text(f"set output diag\nset bind-root true\nmatch {MATCHER}\n")

    found, failures = set(), []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for bindings, errors in pool.map(lambda e: query(clang_query, e, str(script)), units):
            failures.extend(errors)
            for await_place, temporary in hits_of(bindings):
                # A library's own default argument is not ours to name (QCoro's are durations).
                ours = pathlib.Path(await_place[0]).is_relative_to(root) and pathlib.Path(temporary[0]).is_relative_to(root)
                if ours and not allowed(temporary) and not allowed(await_place):
                    found.add((await_place, temporary))
    temporaries_of = {}
    for await_place, temporary in found:
        temporaries_of.setdefault(await_place, set()).add(temporary)
    for (file, line, col), temporaries in sorted(temporaries_of.items()):
        # A default argument's braces stand in the header that declares it.
        places = ", ".join(("" if t_file == file else f"{relative_or_absolute(t_file, root)}:") + f"{t_line}:{t_col}"
                           for t_file, t_line, t_col in sorted(temporaries))
        print(f"{relative_or_absolute(file, root)}:{line}:{col}: co_await operand holds a braced temporary or "
              f"a capturing lambda (at {places}); name it in a statement before the co_await")
    for failure in sorted(set(failures)):
        print(f"coawait_temporaries: could not read {failure}", file=sys.stderr)
    print(f"coawait_temporaries: {len(units)} units read, {len(temporaries_of)} hits")
    return 1 if temporaries_of or failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
