#!/usr/bin/env python3
"""Fails when two files define a class or struct of one name in one namespace.

Two types of one name in one namespace share their inline functions (constructors,
destructors, the members written in the class) across a library: the linker keeps one
of each, and the other type runs code made for a layout it does not have. A forward
declaration (`class Name;`) defines nothing and is allowed; a type nested in a class is
named with that class (`Outer::Inner`); types in an unnamed namespace or inside a
function belong to their file alone and are left out.

    type_names.py [--list] ROOT [FOLDER...]

Reads every header and source (.h, .hpp, .cpp, .cc) under the folders (by default app,
platform, runner, cli, tests and bench) of ROOT. Prints one line per name defined in more
than one file, with the files and lines, and exits with 1 when there is any. With --list
it prints every definition found, one per line, as NAMESPACE::NAME FILE:LINE. Types made
by a macro are not seen.
"""

import collections
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import source_tree  # noqa: E402

DEFAULT_FOLDERS = ["app", "platform", "runner", "cli", "tests", "bench"]
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}

TOKEN = re.compile(
    r"""
      (?P<ident>[A-Za-z_]\w*)
    | (?P<number>\d[\w.']*)
    | (?P<scope>::)
    | (?P<attr>\[\[)
    | (?P<punct>[{}()<>;:,=\[\]*&~!?.+\-/%^|])
    """,
    re.VERBOSE,
)


NOISE = re.compile(
    r"""
      //[^\n]*
    | /\*.*?\*/
    | (?P<raw>(?:u8|[uUL])?R"(?P<delimiter>[^()\\ \n]{0,16})\(.*?\)(?P=delimiter)")
    | (?P<string>(?:u8|[uUL])?"(?:\\.|[^"\\\n])*")
    | (?P<char>(?<![\w'])(?:u8|[uUL])?'(?:\\.|[^'\\\n])*')
    | ^[ \t]*\#(?:\\\n|[^\n])*
    """,
    re.VERBOSE | re.DOTALL | re.MULTILINE,
)


def strip_noise(text):
    """The text with comments and preprocessor lines blanked and each string or character
    literal made one token, line breaks kept so that line numbers hold."""

    def blank(match):
        lines = match.group().count("\n")
        if match.group("raw") or match.group("string") or match.group("char"):
            return " 0 " + "\n" * lines
        return re.sub(r"[^\n]", " ", match.group())

    return NOISE.sub(blank, text)


def tokens_of(text):
    line = 1
    pos = 0
    for match in TOKEN.finditer(text):
        line += text.count("\n", pos, match.start())
        pos = match.start()
        kind = match.lastgroup
        yield kind, match.group(), line


def skip_balanced(tokens, i, opening, closing):
    """The index after the token closing the one at i (which is `opening`)."""
    depth = 0
    while i < len(tokens):
        value = tokens[i][1]
        if value == opening:
            depth += 1
        elif value == closing:
            depth -= 1
            if depth == 0:
                return i + 1
        elif opening == "<" and value in (";", "{", "}"):
            return i  # not a template list after all
        i += 1
    return i


class Scope:
    def __init__(self, kind, name=None):
        self.kind = kind  # "namespace", "unnamed", "class", "other", "linkage"
        self.name = name


def definitions(text):
    """The class, struct and union definitions of one file: (qualified name, line)."""
    tokens = list(tokens_of(strip_noise(text)))
    found = []
    scopes = []
    # What the next "{" opens, when a declaration before it said so.
    pending = None
    i = 0
    count = len(tokens)

    def qualified(name):
        parts = []
        for scope in scopes:
            if scope.kind in ("namespace", "class"):
                parts.append(scope.name)
        return "::".join(parts + [name])

    def countable():
        return all(scope.kind in ("namespace", "class", "linkage") for scope in scopes)

    while i < count:
        kind, value, line = tokens[i]
        if value == "template" and i + 1 < count and tokens[i + 1][1] == "<":
            i = skip_balanced(tokens, i + 1, "<", ">")
            continue
        if kind == "attr":
            i = _skip_attribute(tokens, i)
            continue
        if value == "namespace" and countable():
            j = i + 1
            names = []
            while j < count and (tokens[j][0] == "ident" or tokens[j][1] == "::"):
                if tokens[j][0] == "ident" and tokens[j][1] != "inline":
                    names.append(tokens[j][1])
                j += 1
            if j < count and tokens[j][1] == "{":
                # namespace a::b { opens one scope named a::b.
                pending = [Scope("namespace", "::".join(names))] if names else [Scope("unnamed")]
                i = j
                continue
            i = j  # an alias: namespace a = b;
            continue
        if value == "extern" and i + 2 < count and tokens[i + 1][0] == "number" and tokens[i + 2][1] == "{":
            pending = [Scope("linkage")]
            i += 2
            continue
        if value in ("class", "struct", "union"):
            previous = tokens[i - 1][1] if i > 0 else ""
            if previous == "enum":
                i += 1
                continue
            j = i + 1
            # Attributes and export macros before the name.
            while j < count:
                if tokens[j][0] == "attr":
                    j = _skip_attribute(tokens, j)
                elif tokens[j][1] == "alignas" and j + 1 < count and tokens[j + 1][1] == "(":
                    j = skip_balanced(tokens, j + 1, "(", ")")
                elif (tokens[j][0] == "ident" and j + 1 < count and tokens[j + 1][0] == "ident"
                      and tokens[j + 1][1] not in ("final",) and tokens[j][1].isupper()):
                    j += 1  # an export macro such as Q_DECL_EXPORT
                else:
                    break
            name_parts = []
            while j < count and (tokens[j][0] == "ident" or tokens[j][1] == "::"):
                if tokens[j][0] == "ident":
                    if tokens[j][1] == "final" and name_parts:
                        break
                    name_parts.append(tokens[j][1])
                j += 1
            if j < count and tokens[j][1] == "final":
                j += 1
            specialised = j < count and tokens[j][1] == "<"
            if not name_parts:
                # An unnamed class or struct: whatever it opens is one of its own.
                if j < count and tokens[j][1] == "{":
                    pending = [Scope("other")]
                i = j
                continue
            following = tokens[j][1] if j < count else ";"
            if specialised:
                # A specialisation (std::hash<Name>) defines no new name.
                k = skip_balanced(tokens, j, "<", ">")
                following = tokens[k][1] if k < count else ";"
                if following in ("{", ":"):
                    while k < count and tokens[k][1] != "{" and tokens[k][1] != ";":
                        k += 1
                    if k < count and tokens[k][1] == "{":
                        pending = [Scope("class", "<specialisation>")]
                        i = k
                        continue
                i = k
                continue
            if following in ("{", ":"):
                k = j
                while k < count and tokens[k][1] not in ("{", ";"):
                    if tokens[k][1] == "<":
                        k = skip_balanced(tokens, k, "<", ">")
                        continue
                    k += 1
                if k < count and tokens[k][1] == "{":
                    name = "::".join(name_parts)
                    if countable():
                        found.append((qualified(name), line))
                    pending = [Scope("class", name)]
                    i = k
                    continue
                i = k
                continue
            # A forward declaration or an elaborated type in a declaration.
            i = j
            continue
        if value == "{":
            scopes.extend(pending or [Scope("other")])
            pending = None
            i += 1
            continue
        if value == "}":
            if scopes:
                scopes.pop()
            i += 1
            continue
        if value == ";":
            pending = None
        i += 1
    return found


def _skip_attribute(tokens, i):
    depth = 0
    while i < len(tokens):
        value = tokens[i][1]
        if value == "[[" or value == "[":
            depth += 2 if value == "[[" else 1
        elif value == "]":
            depth -= 1
            if depth <= 0:
                return i + 1
        i += 1
    return i


def collect(root, folders):
    """name -> [(file, line)] over every file, one entry per file."""
    by_name = collections.defaultdict(list)
    for path in source_tree.files_under(root, folders, SOURCE_SUFFIXES):
        text = path.read_text(encoding="utf-8", errors="replace")
        seen = set()
        for name, line in definitions(text):
            if name in seen:
                continue  # one file's own #if branches
            seen.add(name)
            by_name[name].append((path.relative_to(root).as_posix(), line))
    return by_name


def main(argv):
    args = argv[1:]
    listing = False
    if args and args[0] == "--list":
        listing = True
        args = args[1:]
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = pathlib.Path(args[0])
    folders = args[1:] or DEFAULT_FOLDERS
    by_name = collect(root, folders)
    if listing:
        for name in sorted(by_name):
            for file, line in by_name[name]:
                print(f"{name} {file}:{line}")
        return 0
    twice = {name: places for name, places in by_name.items() if len(places) > 1}
    for name in sorted(twice):
        where = ", ".join(f"{file}:{line}" for file, line in twice[name])
        print(f"{name} is defined in {len(twice[name])} files: {where}")
    if twice:
        print(f"type_names: {len(twice)} name(s) defined more than once in one namespace", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
