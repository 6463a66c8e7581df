#!/usr/bin/env python3
"""Fails when JSON is parsed anywhere but in the bounded reader.

JSON from outside (AI replies, agent programs' output, modules, files and pastes) is read
by platform/json/ alone, bounded in length and depth: a plain parse builds a tree as deep
as its input, and whatever then copies, compares or writes it recurses until the stack
ends. A plain parse stays only where the program reads what it wrote itself, each such
file listed below with the number of its parses and the reason.

    json_parses.py ROOT

Reads every header and source of app/, platform/, cli/ and runner/ under ROOT, with
comments and string literals left out, for nlohmann's parse and sax_parse (through any
name of a json type), QJsonDocument::fromJson and, in files that use simdjson, a parser's
parse, iterate or load. Prints one line per parse outside platform/json/ that the list
does not allow, as FILE:LINE: CALL, and one per listed file whose count no longer holds,
and exits with 1 when there is any.
"""

import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import source_tree  # noqa: E402
import type_names  # noqa: E402

FOLDERS = ["app", "platform", "cli", "runner"]
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
BOUNDED_READER = "platform/json/"

PARSE = re.compile(
    r"\b(?:\w+\s*::\s*)*\w*json\s*(?:<[^;(){}]*>)?\s*::\s*(?:parse|sax_parse)\s*\("
    r"|\bQJsonDocument\s*::\s*fromJson\s*\(",
    re.IGNORECASE,
)
SIMDJSON_PARSE = re.compile(r"(?:\.|->)\s*(?:parse|parse_many|iterate|iterate_many|load|load_many)\s*\(")

OWN_ROWS = "a JSON column of the program's database, which the program wrote"
OWN_FILE = "a file of the program's own folder, which the program wrote, read within a length limit"
OWN_APP = "what the app writes to its console tool over its own channel"

# File: (parses, why the parse is safe: the input is the program's own, or it is bounded).
ALLOWED = {
    "app/ai/actions/tool_catalog.cpp": (1, "the actions' input schemas, texts compiled into the program"),
    "app/ai/agent_setup/agent_config.cpp": (
        3, "an agent's configuration: built by its own order-keeping reader, bounded to maxJsonDepth; "
           "simdjson's checker and walker read it without recursion"),
    "app/ai/clients/ai_json_decode.cpp": (
        1, "simdjson's parser held to maxJsonDepth, before the bounded reader for what it refuses"),
    "app/ai/chat/action_list_text.cpp": (1, "argument texts the same function wrote a moment before"),
    "app/ai/chat/chat_modes.cpp": (1, "a preference the program wrote"),
    "app/ai/server/server_description.cpp": (3, "the program's own MCP server over a pipe in memory"),
    "app/ai/settings/ai_connection_actions.cpp": (1, "a schema written in the source"),
    "app/keywords/rivals/rivals_page_controller.cpp": (1, OWN_ROWS),
    "app/keywords/history/ranking_place.cpp": (1, "one string token the function cut out itself, never nested"),
    "app/keywords/numbers/builtin_kit.cpp": (1, "the built-in formula kit, a resource compiled into the program"),
    "app/core/prefs/preference_store.cpp": (1, OWN_FILE),
    "app/core/settings/settings_store.cpp": (1, OWN_FILE),
    "cli/channel_file.cpp": (1, OWN_APP),
    "cli/console_command.cpp": (1, OWN_APP),
    "cli/session_start.cpp": (1, OWN_APP),
}


def parses(root):
    """Every JSON parse of the tree outside the bounded reader: (file, line, call)."""
    found = []
    for path in source_tree.files_under(root, FOLDERS, SOURCE_SUFFIXES):
        name = path.relative_to(root).as_posix()
        if name.startswith(BOUNDED_READER):
            continue
        raw = path.read_text(encoding="utf-8", errors="replace")
        text = type_names.strip_noise(raw)
        patterns = [PARSE, SIMDJSON_PARSE] if "simdjson" in raw else [PARSE]
        for pattern in patterns:
            for match in pattern.finditer(text):
                call = re.sub(r"\s+", "", match.group())
                found.append((name, text.count("\n", 0, match.start()) + 1, call))
    return sorted(found)


def problems(root, allowed):
    """The lines to report: parses no entry allows, and entries whose count is wrong."""
    found = parses(root)
    counts = {}
    for file, _, _ in found:
        counts[file] = counts.get(file, 0) + 1
    lines = []
    for file, line, call in found:
        if file not in allowed:
            lines.append(f"{file}:{line}: {call} (outside JSON goes through parseBoundedJson)")
        elif counts[file] > allowed[file][0]:
            lines.append(f"{file}:{line}: {call} ({counts[file]} parses, the list allows {allowed[file][0]})")
    for file, (expected, _) in sorted(allowed.items()):
        if counts.get(file, 0) < expected:
            lines.append(f"{file}: {counts.get(file, 0)} parses, the list says {expected}: correct the list")
    return lines


def main(argv, allowed=None):
    root = source_tree.source_root(argv, __doc__, "json_parses")
    if root is None:
        return 2
    lines = problems(root, ALLOWED if allowed is None else allowed)
    for line in lines:
        print(line)
    if lines:
        print(f"json_parses: {len(lines)} problem(s) with JSON parses outside {BOUNDED_READER}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
