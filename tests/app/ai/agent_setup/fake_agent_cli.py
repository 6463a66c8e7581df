#!/usr/bin/env python3
"""A stand-in of an agent's own command line for `mcp add` and `mcp remove`.

Each run appends its arguments to $FAKE_AGENT_LOG (one JSON list a line). $FAKE_AGENT_MODE:
  claude  "mcp add --scope user quorvel -- TOOL mcp" writes the entry into ~/.claude.json
  codex   "mcp add quorvel -- TOOL mcp" writes the section into ~/.codex/config.toml
  fail    "mcp add" prints "no sign-in" on stderr and exits 1
  silent  "mcp add" prints nothing and exits 2
  hang    "mcp add" starts a child that holds on, writes both ids to $FAKE_AGENT_LOG.pids, and
          waits for ever
"""
import json
import os
import sys

args = sys.argv[1:]
with open(os.environ["FAKE_AGENT_LOG"], "a", encoding="utf-8") as log:
    log.write(json.dumps(args) + "\n")
mode = os.environ.get("FAKE_AGENT_MODE", "claude")
home = os.environ["HOME"]
if args[:2] != ["mcp", "add"]:
    sys.exit(0)
if mode == "fail":
    print("no sign-in", file=sys.stderr)
    sys.exit(1)
if mode == "silent":
    sys.exit(2)
if mode == "hang":
    import subprocess
    import time
    child = subprocess.Popen(["sleep", "1000"])
    with open(os.environ["FAKE_AGENT_LOG"] + ".pids", "w", encoding="utf-8") as pids:
        pids.write("%d %d %d\n" % (os.getpid(), child.pid, os.getpgid(0)))
    while True:
        time.sleep(1000)
tool = args[args.index("--") + 1]
if mode == "claude":
    path = os.path.join(home, ".claude.json")
    config = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as file:
            config = json.load(file)
    config.setdefault("mcpServers", {})["quorvel"] = {"type": "stdio", "command": tool, "args": ["mcp"], "env": {}}
    with open(path, "w", encoding="utf-8") as file:
        json.dump(config, file)
elif mode == "codex":
    folder = os.path.join(home, ".codex")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "config.toml"), "a", encoding="utf-8") as file:
        file.write('[mcp_servers.quorvel]\ncommand = %s\nargs = ["mcp"]\n' % json.dumps(tool))
