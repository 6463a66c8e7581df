#!/usr/bin/env python3
"""The raw-socket table of the action server: what a peer sends before and as its first
line, and what comes back. Usage: raw_socket_table.py PORT SECRET. Rows run at once;
prints each failing row and exits 1 when one fails."""
import json
import socket
import sys
import threading
import time

PORT = int(sys.argv[1])
SECRET = sys.argv[2].encode()
NOT_SESSION = "quorvel has to open its session first."
MISMATCH = "quorvel and Quorvel are of different versions."
HINT = "Quorvel was updated: start its MCP server (quorvel mcp) anew."
HELLO = b'{"type":"hello","version":2,"by":"Quorvel"}'


def line(obj):
    return json.dumps(obj, separators=(",", ":")).encode() + b"\n"


SESSION = line({"type": "session", "version": 2, "kind": "mcp", "appVersion": "1.0"})
INITIALIZE = line({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                   "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                              "clientInfo": {"name": "t", "version": "1"}}})


def connect():
    peer = socket.create_connection(("127.0.0.1", PORT), timeout=20)
    return peer


def read_all(peer, limit=20.0):
    """Everything until the server closes; (bytes, closed)."""
    peer.settimeout(limit)
    data = b""
    try:
        while True:
            chunk = peer.recv(65536)
            if not chunk:
                return data, True
            data += chunk
    except ConnectionResetError:
        return data, True
    except socket.timeout:
        return data, False


def read_lines(peer, count):
    data = b""
    peer.settimeout(20)
    while data.count(b"\n") < count:
        chunk = peer.recv(65536)
        if not chunk:
            break
        data += chunk
    return data.split(b"\n")[:count]


def closed_silently(sent):
    peer = connect()
    try:
        peer.sendall(sent)
    except (BrokenPipeError, ConnectionResetError):
        pass
    data, closed = read_all(peer)
    assert closed and data == b"", (closed, data[:200])


def changed(position):
    digits = bytearray(SECRET)
    digits[position] = ord("0") if digits[position] != ord("0") else ord("1")
    return bytes(digits)


def admitted(prefix):
    peer = connect()
    peer.sendall(prefix + SESSION)
    assert read_lines(peer, 1) == [HELLO]


def error_of(first_line):
    peer = connect()
    peer.sendall(SECRET + b"\n" + first_line)
    data, closed = read_all(peer)
    assert closed, "not closed"
    lines = data.split(b"\n")
    assert len(lines) == 2 and lines[1] == b"", data[:300]
    message = json.loads(lines[0])
    assert list(message) == ["type", "error"], message
    return message["error"]


def row_256_then_257():
    peer = connect()
    peer.sendall(b"a" * 256)
    data, closed = read_all(peer, limit=1.0)
    assert not closed and data == b"", (closed, data)
    peer.sendall(b"a")
    data, closed = read_all(peer)
    assert closed and data == b"", (closed, data)


def row_silence():
    began = time.monotonic()
    peer = connect()
    data, closed = read_all(peer, limit=30)
    took = time.monotonic() - began
    assert closed and data == b"", (closed, data)
    assert 9.5 <= took < 15, took


def row_one_chunk():
    peer = connect()
    peer.sendall(SECRET + b"\n" + SESSION + INITIALIZE)
    hello, answer = read_lines(peer, 2)
    assert hello == HELLO, hello
    result = json.loads(answer)
    assert result["id"] == 1 and result["result"]["protocolVersion"] == "2025-06-18", result


def row_mismatch(first):
    error = error_of(first)
    assert error == {"kind": "version_mismatch", "message": MISMATCH, "hint": HINT}, error


def row_not_a_message(first):
    error = error_of(first)
    expected = NOT_SESSION + " Not a message of the channel: " + first.decode().rstrip("\n")
    assert error == {"kind": "invalid", "message": expected}, error


def row_longest_line():
    error = error_of(b"x" * 1048576 + b"\n")
    assert error["kind"] == "invalid", error
    assert error["message"].startswith(NOT_SESSION + " parse error at line 1, column 1"), error["message"][:200]


def row_too_long():
    error = error_of(b"x" * 1048577)
    assert error == {"kind": "invalid", "message": NOT_SESSION + " The first line is too long."}, error


def row_bad_utf8():
    error = error_of(b'{"type":"\xc3"}\n')
    assert error == {"kind": "invalid", "message": NOT_SESSION + " The first line is not valid UTF-8."}, error


def row_output_first():
    error = error_of(line({"type": "output", "stream": "out", "text": "x"}))
    assert error == {"kind": "invalid", "message": NOT_SESSION}, error


ROWS = {
    "secret with CR LF": lambda: admitted(SECRET + b"\r\n"),
    "secret with blanks": lambda: admitted(b"  " + SECRET + b" \t\n"),
    "capitals": lambda: closed_silently(SECRET.upper() + b"\n" + SESSION),
    "first digit changed": lambda: closed_silently(changed(0) + b"\n" + SESSION),
    "last digit changed": lambda: closed_silently(changed(63) + b"\n" + SESSION),
    "63 digits": lambda: closed_silently(SECRET[:63] + b"\n"),
    "65 digits": lambda: closed_silently(SECRET + b"0\n"),
    "bad UTF-8 byte": lambda: closed_silently(SECRET + b"\xff\n"),
    "empty line": lambda: closed_silently(b"\n"),
    "256 bytes wait, the 257th closes": row_256_then_257,
    "silence closes at 10 s": row_silence,
    "secret, session and initialize in one chunk": row_one_chunk,
    "version 1": lambda: row_mismatch(line({"type": "session", "version": 1, "kind": "mcp", "appVersion": "1"})),
    "hello first": lambda: row_mismatch(line({"type": "hello", "version": 2, "by": "quorvel"})),
    "version as text": lambda: row_not_a_message(
        line({"type": "session", "version": "2", "kind": "mcp", "appVersion": "1"})),
    "kind shell": lambda: row_not_a_message(
        line({"type": "session", "version": 2, "kind": "shell", "appVersion": "1"})),
    "first line of 1,048,576 bytes": row_longest_line,
    "first line of 1,048,577 bytes": row_too_long,
    "first line not UTF-8": row_bad_utf8,
    "output first": row_output_first,
}

failures = []


def run(name, row):
    try:
        row()
    except Exception as error:  # noqa: BLE001 - every failure of a row is reported
        failures.append(f"{name}: {type(error).__name__} {error}")


threads = [threading.Thread(target=run, args=item) for item in ROWS.items()]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
for failure in failures:
    print(failure)
if failures:
    sys.exit(1)
print(f"{len(ROWS)} rows passed")
