#!/usr/bin/env python3
"""Stands in for "Quorvel --background": notes how it was started, prints on both
streams (none of it may reach the tool's standard output), then serves one MCP
session as the app would: the channel file, the secret, the hello, and an echo of
every input line until the tool's input ends."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import fake_app  # noqa: E402

home = os.environ["QUORVEL_HOME"]
with open(os.path.join(home, "standin-start.json"), "w") as note:
    json.dump({"argv": sys.argv[1:], "env": dict(os.environ), "sid": os.getsid(0) == os.getpid(),
               "stdout": os.readlink("/proc/self/fd/1")}, note)
print("stand-in output", flush=True)
print("stand-in errors", file=sys.stderr, flush=True)
if os.environ.get("STANDIN_EXIT"):
    sys.exit(int(os.environ["STANDIN_EXIT"]))
if os.environ.get("STANDIN_SILENT"):
    sys.exit(0)


def echo(conn, rest):
    data = fake_app.read_to_end(conn, rest)
    conn.sendall(data)
    return data


app = fake_app.FakeApp(home, serve=echo)
app.done.wait(60)
app.close()
