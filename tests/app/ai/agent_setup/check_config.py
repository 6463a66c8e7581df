"""Reads an agent's file back as its agent would: every member the user had is there,
equal and in order, and the entry "quorvel" is the one written.

    python3 check_config.py json|toml BEFORE AFTER SERVERS_KEY TOOL
BEFORE may be "-" for no file. Exit code 0 when all holds; the reason on stderr otherwise.
"""
import json
import sys
import tomllib


def fail(text):
    print(text, file=sys.stderr)
    sys.exit(1)


def main():
    form, before_path, after_path, servers_key, tool = sys.argv[1:6]
    if form == "toml":
        with open(after_path, "rb") as after_file:
            after = tomllib.load(after_file)
        before = {}
        if before_path != "-":
            with open(before_path, "rb") as before_file:
                before = tomllib.load(before_file)
        entry = after["mcp_servers"]["quorvel"]
        if entry != {"command": tool, "args": ["mcp"]}:
            fail("entry: %r" % (entry,))
        for key, value in before.items():
            if key == "mcp_servers":
                for name, server in value.items():
                    if name != "quorvel" and after["mcp_servers"].get(name) != server:
                        fail("server %s changed" % name)
            elif after.get(key) != value:
                fail("member %s changed" % key)
        return
    with open(after_path, encoding="utf-8") as after_file:
        after = json.load(after_file, object_pairs_hook=list)
    before = []
    if before_path != "-":
        with open(before_path, encoding="utf-8") as before_file:
            text = before_file.read()
        if text.strip():
            before = json.loads(text, object_pairs_hook=list)
    after_keys = [key for key, _ in after]
    before_keys = [key for key, _ in before]
    expected_keys = before_keys + ([servers_key] if servers_key not in before_keys else [])
    if after_keys != expected_keys:
        fail("members %r, expected %r" % (after_keys, expected_keys))
    for key, value in before:
        new = dict(after)[key]
        if key != servers_key:
            if new != value:
                fail("member %s changed" % key)
            continue
        old_names = [name for name, _ in value] if value else []
        new_names = [name for name, _ in new]
        expected = old_names + ([] if "quorvel" in old_names else ["quorvel"])
        if new_names != expected:
            fail("servers %r, expected %r" % (new_names[:5], expected[:5]))
        for name, server in value or []:
            if name != "quorvel" and dict(new)[name] != server:
                fail("server %s changed" % name)
    servers = dict(dict(after)[servers_key])
    entry = dict(servers["quorvel"])
    if servers_key == "mcp":
        if entry != {"type": "local", "command": [tool, "mcp"], "enabled": True}:
            fail("entry: %r" % (entry,))
    elif entry != {"command": tool, "args": ["mcp"]}:
        fail("entry: %r" % (entry,))


main()
