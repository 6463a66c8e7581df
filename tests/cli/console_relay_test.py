"""The console tool's side of a console session, against a fake app on loopback: the
session message, output relayed as it comes, questions answered from the input, the end
of the input, SIGINT relayed as interrupts, SIGTERM, the exit code and refusals.

    python3 console_relay_test.py QUORVEL_TOOL
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, HERE)
import fake_app  # noqa: E402

TOOL = None


def send(conn, message):
    conn.sendall(json.dumps(message, ensure_ascii=False).encode() + b"\n")


class ConsoleRelayTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="quorvel-console-relay-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.home = os.path.join(self.scratch, "home")
        os.mkdir(self.home, 0o700)

    def env(self):
        return {"PATH": os.environ.get("PATH", ""), "QUORVEL_HOME": self.home, "HOME": self.scratch}

    def app(self, serve, **kwargs):
        app = fake_app.FakeApp(self.home, serve=serve, **kwargs)
        self.addCleanup(app.close)
        return app

    def start(self, *args):
        return subprocess.Popen([TOOL, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=self.env())

    def test_output_questions_and_the_exit_code(self):
        def serve(conn, rest):
            send(conn, {"type": "output", "stream": "out", "text": "first "})
            send(conn, {"type": "output", "stream": "err", "text": "\r\x1b[2Kprogress"})
            send(conn, {"type": "output", "text": "é\n"})
            send(conn, {"type": "ask"})
            answer, rest = fake_app.read_line(conn, rest)
            send(conn, {"type": "ask"})
            second, rest = fake_app.read_line(conn, rest)
            send(conn, {"type": "ask"})
            third, rest = fake_app.read_line(conn, rest)
            send(conn, {"type": "exit", "code": 3})
            return [answer, second, third]

        app = self.app(serve)
        process = self.start("remove-folder", "Old", "--json")
        out, err = process.communicate(b"yes\r\nn\xff\n", timeout=60)
        self.assertEqual(process.returncode, 3)
        self.assertEqual(out, "first é\n".encode())
        self.assertEqual(err, b"\r\x1b[2Kprogress")
        self.assertTrue(app.done.wait(60))
        self.assertIsNone(app.error)
        session = json.loads(app.session_line)
        self.assertEqual(list(session), ["type", "version", "kind", "appVersion", "argv", "terminal"])
        self.assertEqual(session["kind"], "console")
        self.assertEqual(session["argv"], ["remove-folder", "Old", "--json"])
        self.assertEqual(session["terminal"], {"input": False, "output": False, "errors": False})
        self.assertEqual([json.loads(line) for line in app.received],
                         [{"type": "line", "text": "yes"}, {"type": "line", "text": "n\ufffd"}, {"type": "line"}])

    def test_interrupts_are_relayed_and_the_app_decides_the_end(self):
        def serve(conn, rest):
            send(conn, {"type": "output", "stream": "err", "text": "waiting"})
            first, rest = fake_app.read_line(conn, rest)
            send(conn, {"type": "output", "stream": "err", "text": "\nStopping\n"})
            second, rest = fake_app.read_line(conn, rest)
            send(conn, {"type": "exit", "code": 0})
            return [first, second]

        app = self.app(serve)
        process = self.start("scan", "a1")
        self.assertEqual(process.stderr.read(7), b"waiting")
        process.send_signal(signal.SIGINT)
        self.assertEqual(process.stderr.read(10), b"\nStopping\n")
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 0)
        self.assertTrue(app.done.wait(60))
        self.assertEqual(app.received, [b'{"type":"interrupt"}', b'{"type":"interrupt"}'])

    def test_sigterm_closes_the_session(self):
        def serve(conn, rest):
            send(conn, {"type": "output", "stream": "out", "text": "running\n"})
            return fake_app.read_to_end(conn, rest)

        app = self.app(serve)
        process = self.start("scan", "a1")
        self.assertEqual(process.stdout.readline(), b"running\n")
        process.send_signal(signal.SIGTERM)
        process.communicate(timeout=60)
        self.assertEqual(process.returncode, 128 + signal.SIGTERM)
        self.assertTrue(app.done.wait(60))
        self.assertEqual(app.received, b"")

    def test_refusals_and_an_app_that_ends_first(self):
        refusal = {"type": "error", "error": {"kind": "versionMismatch", "message": "Versions differ.",
                                              "hint": "Start it anew."}}
        self.app(None, answer=json.dumps(refusal).encode() + b"\n")
        process = self.start("apps")
        out, err = process.communicate(b"", timeout=60)
        self.assertEqual((process.returncode, out, err), (1, b"", b"quorvel: Versions differ.\nquorvel: Start it anew.\n"))

    def test_an_app_that_closes_without_exit(self):
        def serve(conn, rest):
            send(conn, {"type": "output", "stream": "out", "text": "half"})
            return b""

        self.app(serve)
        process = self.start("apps")
        out, err = process.communicate(b"", timeout=60)
        self.assertEqual((process.returncode, out), (1, b"half"))
        self.assertIn(b"closed the connection", err)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main(verbosity=2)
