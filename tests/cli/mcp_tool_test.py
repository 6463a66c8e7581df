"""The console tool's "quorvel mcp" against a fake app on loopback.

    python3 mcp_tool_test.py QUORVEL_TOOL
"""

import json
import os
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, HERE)
import fake_app  # noqa: E402

TOOL = None
SESSION = b'{"type":"session","version":2,"kind":"mcp","appVersion":"0.1.0"}'


def closed_port():
    """A loopback port on which nothing listens."""
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


class ToolCase(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="quorvel-mcp-tool-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.home = os.path.join(self.scratch, "home")
        os.mkdir(self.home, 0o700)
        self.tool = TOOL
        self.path_env = os.environ.get("PATH", "")

    def env(self, **extra):
        env = {"PATH": self.path_env, "QUORVEL_HOME": self.home, "HOME": self.scratch}
        env.update(extra)
        return env

    def start_tool(self, *args, **extra):
        return subprocess.Popen([self.tool, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=self.env(**extra))

    def run_tool(self, *args, stdin=b"", timeout=60, **extra):
        process = self.start_tool(*args, **extra)
        out, err = process.communicate(stdin, timeout=timeout)
        return process.returncode, out, err

    def app(self, **kwargs):
        app = fake_app.FakeApp(self.home, **kwargs)
        self.addCleanup(app.close)
        return app

    def assertNoSecret(self, secret, *texts):
        for text in texts:
            self.assertNotIn(secret.encode(), text)


class RelayTest(ToolCase):
    def test_bytes_pass_unchanged_both_ways_and_exit_zero_after_input_ends(self):
        big_in = b'{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"x":"' + b"a" * (4 << 20) + b'"}}\n'
        many_in = b"".join(b'{"jsonrpc":"2.0","id":%d,"method":"ping"}\n' % i for i in range(500))
        big_out = b'{"jsonrpc":"2.0","id":1,"result":{"t":"' + "é".encode() * (2 << 20) + b'"}}\n'
        many_out = b"".join(b'{"jsonrpc":"2.0","id":%d,"result":{}}\n' % i for i in range(500))
        first_out = b'{"jsonrpc":"2.0","id":0,"result":{"first":true}}\n'

        def serve(conn, rest):
            # The first line is answered at once: the tool flushes both ways as bytes come.
            line, rest = fake_app.read_line(conn, rest)
            conn.sendall(b'{"echo":' + line + b"}\n")
            data = fake_app.read_to_end(conn, line + b"\n" + rest)
            conn.sendall(many_out)  # many lines in one chunk
            for start in range(0, len(big_out), 300000):  # one line over many chunks
                conn.sendall(big_out[start:start + 300000])
                time.sleep(0.01)
            return data

        # The first MCP line comes in the same chunk as the hello.
        app = self.app(serve=serve, answer=fake_app.HELLO + first_out)
        process = self.start_tool("mcp")
        first_in = b'{"jsonrpc":"2.0","id":0,"method":"initialize"}'
        process.stdin.write(first_in + b"\n")
        process.stdin.flush()
        self.assertEqual(process.stdout.readline(), first_out)
        self.assertEqual(process.stdout.readline(), b'{"echo":' + first_in + b"}\n")
        writer = threading.Thread(target=lambda: (process.stdin.write(many_in + big_in + many_in),
                                                  process.stdin.close()))
        writer.start()
        out = process.stdout.read()
        err = process.stderr.read()
        writer.join()
        self.assertEqual(process.wait(timeout=60), 0, err)
        process.stdout.close()
        process.stderr.close()
        self.assertTrue(app.done.wait(60))
        self.assertIsNone(app.error)
        self.assertEqual(app.secret_line, app.secret.encode())
        self.assertEqual(app.session_line, SESSION)
        self.assertEqual(app.received, first_in + b"\n" + many_in + big_in + many_in)
        self.assertEqual(out, many_out + big_out)
        self.assertEqual(err, b"")

    def test_the_app_closing_first_is_a_failure(self):
        def serve(conn, rest):
            conn.sendall(b'{"jsonrpc":"2.0","method":"notifications/message"}\n')
            return b""

        app = self.app(serve=serve)
        process = self.start_tool("mcp")
        out = process.stdout.read()  # ends when the app has closed; the input stays open
        err = process.stderr.read()
        self.assertEqual(process.wait(timeout=60), 1)
        process.stdin.close()
        process.stdout.close()
        process.stderr.close()
        self.assertEqual(out, b'{"jsonrpc":"2.0","method":"notifications/message"}\n')
        self.assertEqual(err.count(b"\n"), 1, err)
        self.assertIn(b"closed the connection", err)
        self.assertNoSecret(app.secret, out, err)

    def test_a_refused_session_prints_message_and_hint(self):
        refusal = {"type": "error", "error": {"kind": "versionMismatch", "message": "Versions differ.",
                                              "hint": "Start it anew."}}
        app = self.app(answer=json.dumps(refusal).encode() + b"\n")
        code, out, err = self.run_tool("mcp")
        self.assertEqual(code, 1)
        self.assertEqual(out, b"")
        self.assertEqual(err, b"quorvel mcp: Versions differ.\nquorvel mcp: Start it anew.\n")
        self.assertNoSecret(app.secret, err)

    def test_a_closed_door_without_answer_fails(self):
        # A wrong secret is met by a close and no byte.
        app = self.app(answer=b"")
        code, out, err = self.run_tool("mcp")
        self.assertEqual(code, 1)
        self.assertEqual(out, b"")
        self.assertIn(b"without opening the session", err)

    def test_stop_signals_close_the_connection(self):
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=number):
                closed = threading.Event()

                def serve(conn, rest):
                    fake_app.read_to_end(conn, rest)
                    closed.set()
                    return b""

                app = fake_app.FakeApp(self.home, serve=serve)
                self.addCleanup(app.close)
                process = self.start_tool("mcp")
                process.stdin.write(b'{"jsonrpc":"2.0","id":1,"method":"ping"}\n')
                process.stdin.flush()
                # Wait for the relay to run before the signal arrives.
                while app.session_line is None:
                    time.sleep(0.01)
                time.sleep(0.1)
                process.send_signal(number)
                self.assertEqual(process.wait(timeout=60), 128 + number)
                self.assertTrue(closed.wait(60))
                self.assertEqual(process.stdout.read(), b"")
                process.stdin.close()
                process.stdout.close()
                process.stderr.close()


class CommandWordTest(ToolCase):
    # Every other command line is a console session (console_relay_test.py, console_tool_test.py).
    def test_mcp_with_more_words_exits_two_with_one_line(self):
        for args in (["mcp", "extra"], ["mcp", "mcp"]):
            with self.subTest(args=args):
                code, out, err = self.run_tool(*args)
                self.assertEqual(code, 2)
                self.assertEqual(out, b"")
                self.assertEqual(err.count(b"\n"), 1, err)


class ChannelFileTrustTest(ToolCase):
    def refused(self, app):
        code, out, err = self.run_tool("mcp")
        self.assertEqual(code, 1)
        self.assertEqual(out, b"")
        self.assertEqual(err.count(b"\n"), 1, err)
        self.assertEqual(app.connections, 0)
        self.assertNoSecret(app.secret, err)
        return err

    def test_untrusted_files_are_refused_before_connecting(self):
        channel = os.path.join(self.home, "quorvel.channel")

        def wide_mode():
            os.chmod(channel, 0o644)

        def group_bit():
            os.chmod(channel, 0o640)

        def link():
            target = os.path.join(self.home, "real.channel")
            os.rename(channel, target)
            os.symlink(target, channel)

        def other_owner():
            os.chown(channel, 65534, 65534)

        def open_folder():
            os.chmod(self.home, 0o777)

        def folder_of_another():
            os.chown(self.home, 65534, 65534)

        def not_a_file():
            os.remove(channel)
            os.mkfifo(channel, 0o600)

        for name, spoil, expected in (("mode 0644", wide_mode, b"mode 644"), ("mode 0640", group_bit, b"mode 640"),
                                      ("link", link, b"is a link"), ("another owner", other_owner, b"another user"),
                                      ("folder writable by others", open_folder, b"not yours alone"),
                                      ("folder of another", folder_of_another, b"not yours alone"),
                                      ("fifo", not_a_file, b"not a regular file")):
            with self.subTest(name):
                if spoil in (other_owner, folder_of_another) and os.geteuid() != 0:
                    continue  # only root can give a file away
                shutil.rmtree(self.home)
                os.mkdir(self.home, 0o700)
                app = self.app()
                spoil()
                self.assertIn(expected, self.refused(app))
                app.close()

    def test_garbage_files_fail_with_one_line_and_no_connection(self):
        channel = os.path.join(self.home, "quorvel.channel")
        good = "0123456789abcdef" * 4
        for name, content in (("not JSON", "port=1"), ("empty", ""), ("array", "[1]"),
                              ("port 0", {"port": 0, "secret": good}), ("port 70000", {"port": 70000, "secret": good}),
                              ("port as text", {"port": "8080", "secret": good}),
                              ("port with fraction", {"port": 8080.5, "secret": good}),
                              ("no port", {"secret": good}), ("63 digits", {"port": 8080, "secret": good[:63]}),
                              ("65 digits", {"port": 8080, "secret": good + "0"}),
                              ("capitals", {"port": 8080, "secret": good.upper()}),
                              ("not hex", {"port": 8080, "secret": "g" * 64}),
                              ("secret as number", {"port": 8080, "secret": 1})):
            with self.subTest(name):
                app = self.app()
                text = content if isinstance(content, str) else json.dumps(content).replace("8080", str(app.port))
                with open(channel, "w") as out:
                    out.write(text)
                os.chmod(channel, 0o600)
                err = self.refused(app)
                self.assertIn(b"not a channel file", err)
                self.assertNotIn(good.encode(), err)
                app.close()


class AppStartTest(ToolCase):
    """A stand-in "Quorvel" beside a copy of the tool, or on the PATH."""

    def setUp(self):
        super().setUp()
        self.bin = os.path.join(self.scratch, "bin")
        os.mkdir(self.bin)
        self.tool = os.path.join(self.bin, "quorvel")
        shutil.copy(TOOL, self.tool)
        self.addCleanup(self.stop_standin)

    def stop_standin(self):
        # A stand-in left waiting for its connection: poke it so that it ends.
        channel = os.path.join(self.home, "quorvel.channel")
        try:
            with open(channel) as file:
                port = json.load(file)["port"]
            socket.create_connection(("127.0.0.1", port), timeout=5).close()
        except (OSError, ValueError, KeyError):
            pass

    def place_standin(self, folder):
        os.symlink(os.path.join(HERE, "quorvel_standin.py"), os.path.join(folder, "Quorvel"))

    def stale_file(self):
        stale_secret = "f" * 64
        fake_app.write_channel_file(self.home, closed_port(), stale_secret)
        return stale_secret

    def check_started_and_relayed(self, stale_secret=None, **extra):
        line = b'{"jsonrpc":"2.0","id":1,"method":"ping"}\n'
        code, out, err = self.run_tool("mcp", stdin=line, **extra)
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(out, line)  # the stand-in's own printing went elsewhere
        with open(os.path.join(self.home, "standin-start.json")) as note:
            start = json.load(note)
        self.assertEqual(start["argv"], ["--background"])
        self.assertTrue(start["sid"])
        self.assertEqual(start["stdout"], "/dev/null")
        if stale_secret:
            self.assertNotIn(stale_secret, json.dumps(start))

    def test_a_stale_file_with_a_closed_port_starts_the_app_beside_the_tool(self):
        self.place_standin(self.bin)
        self.check_started_and_relayed(self.stale_file())

    def test_no_channel_file_starts_the_app_from_the_path(self):
        path_folder = os.path.join(self.scratch, "path")
        os.mkdir(path_folder)
        self.place_standin(path_folder)
        self.path_env = path_folder + ":" + self.path_env
        self.check_started_and_relayed()

    def test_an_app_that_fails_to_start_is_reported(self):
        self.place_standin(self.bin)
        code, out, err = self.run_tool("mcp", STANDIN_EXIT="3")
        self.assertEqual((code, out), (1, b""))
        self.assertIn(b"exit code 3", err)
        self.assertEqual(err.count(b"\n"), 1, err)

    def test_no_app_to_start_is_reported(self):
        code, out, err = self.run_tool("mcp", PATH=self.bin)
        self.assertEqual((code, out), (1, b""))
        self.assertIn(b"neither beside this tool nor on the PATH", err)

    def test_an_app_that_never_opens_its_channel_fails_after_thirty_seconds(self):
        self.place_standin(self.bin)
        stale_secret = self.stale_file()
        began = time.monotonic()
        code, out, err = self.run_tool("mcp", STANDIN_SILENT="1", timeout=90)
        self.assertEqual((code, out), (1, b""))
        self.assertGreaterEqual(time.monotonic() - began, 30)
        self.assertIn(b"within 30 seconds", err)
        self.assertNotIn(stale_secret.encode(), err)


if __name__ == "__main__":
    TOOL = os.path.realpath(sys.argv.pop(1))
    unittest.main(verbosity=2)
