"""A stand-in for the app's side of the channel on loopback, for the console tool's tests.

It writes "quorvel.channel" like the app (0600 in a 0700 folder), admits a connection
only with its secret, answers the session message, and then runs a scripted MCP side.
"""

import json
import os
import secrets
import socket
import threading

HELLO = b'{"type":"hello","version":2,"by":"Quorvel"}\n'


def write_channel_file(home, port, secret):
    os.makedirs(home, mode=0o700, exist_ok=True)
    path = os.path.join(home, "quorvel.channel")
    temporary = path + ".new"
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as out:
        out.write(json.dumps({"port": port, "secret": secret}))
    os.replace(temporary, path)
    return path


def read_line(conn, buffered):
    """Reads one line; gives (line, rest) or (None, buffered) at the end."""
    while b"\n" not in buffered:
        chunk = conn.recv(65536)
        if not chunk:
            return None, buffered
        buffered += chunk
    line, rest = buffered.split(b"\n", 1)
    return line, rest


def read_to_end(conn, buffered):
    while True:
        chunk = conn.recv(1 << 20)
        if not chunk:
            return buffered
        buffered += chunk


class FakeApp:
    """Listens on 127.0.0.1; `serve(conn, rest)` runs the MCP side after the hello."""

    def __init__(self, home, serve=None, answer=HELLO, write_file=True):
        self.secret = secrets.token_hex(32)
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.serve = serve
        self.answer = answer
        self.connections = 0
        self.secret_line = None
        self.session_line = None
        self.received = None
        self.error = None
        self.done = threading.Event()
        if write_file:
            write_channel_file(home, self.port, self.secret)
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        try:
            conn, _ = self.listener.accept()
        except OSError:
            self.done.set()
            return
        self.connections += 1
        try:
            with conn:
                line, rest = read_line(conn, b"")
                self.secret_line = line
                if line != self.secret.encode():
                    return
                line, rest = read_line(conn, rest)
                self.session_line = line
                conn.sendall(self.answer)
                if self.serve:
                    self.received = self.serve(conn, rest)
        except Exception as error:  # the test reports it
            self.error = error
        finally:
            self.done.set()

    def close(self):
        # shutdown wakes a thread that waits in accept; close alone does not.
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()
        self.thread.join(timeout=60)
