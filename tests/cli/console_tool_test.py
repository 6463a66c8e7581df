"""The console tool against the real Quorvel, started in the background by the tool
itself over a seeded database: each command line's standard output, error stream and
exit code compared byte for byte, through pipes and through terminals (python3 pty),
and the database after each command that changes it.

    QUORVEL_STORE_SETTINGS=… python3 console_tool_test.py BIN_FOLDER SOURCE_ROOT
"""

import json
import os
import pty
import select
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import tty
import unittest

BIN = None
ROOT = None
STORE_SETTINGS = os.environ.get("QUORVEL_STORE_SETTINGS", "")
DATABASE = "quorvel_app_db.sqlite"


def app_processes(home):
    """The ids of the Quorvel processes that serve the home."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            exe = os.readlink("/proc/%s/exe" % name)
            with open("/proc/%s/environ" % name, "rb") as environ:
                variables = environ.read().split(b"\0")
        except OSError:
            continue
        if os.path.basename(exe) == "Quorvel" and ("QUORVEL_HOME=" + home).encode() in variables:
            found.append(int(name))
    return found


def stop_app(home):
    for pid in app_processes(home):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + 60
    while app_processes(home) and time.monotonic() < deadline:
        time.sleep(0.05)


class Home:
    """A support folder with the seeded database, and the tool run in it."""

    def __init__(self, scratch, name, locale=None):
        self.home = os.path.join(scratch, name)
        os.mkdir(self.home, 0o700)
        self.locale = locale
        # The first command starts the app, which makes the empty file; then the seeds.
        code, _, err = self.run("apps")
        assert code == 0, err
        stop_app(self.home)
        with sqlite3.connect(self.database()) as connection:
            with open(os.path.join(ROOT, "tests/fixtures/actions/stage1_seed.sql"), encoding="utf-8") as seed:
                connection.executescript(seed.read())

    def database(self):
        return os.path.join(self.home, DATABASE)

    def env(self):
        env = {"PATH": os.environ.get("PATH", ""), "QUORVEL_HOME": self.home, "HOME": self.home,
               "QT_QPA_PLATFORM": "offscreen"}
        if self.locale:
            env["LC_ALL"] = self.locale
        return env

    def run(self, *args, stdin=b""):
        """Through pipes: standard output, error stream and exit code."""
        process = subprocess.run([os.path.join(BIN, "quorvel"), *args], input=stdin, capture_output=True,
                                 env=self.env(), timeout=120)
        return process.returncode, process.stdout, process.stderr

    def run_on_terminals(self, *args, answers=None, stdin_terminal=True):
        """Each standard stream on a terminal of its own, raw; `answers` typed one line
        per question (None: the input ends). Gives exit code, output, error stream."""
        terminals = [pty.openpty() for _ in range(3)]
        for master, slave in terminals:
            tty.setraw(slave)
        stdin = terminals[0][1] if stdin_terminal else subprocess.DEVNULL
        process = subprocess.Popen([os.path.join(BIN, "quorvel"), *args], stdin=stdin, stdout=terminals[1][1],
                                   stderr=terminals[2][1], env=self.env(), close_fds=True)
        for _, slave in terminals:
            os.close(slave)
        collected = {terminals[1][0]: b"", terminals[2][0]: b""}
        answers = list(answers or [])
        open_ends = set(collected)
        asked = 0
        while open_ends:
            ready, _, _ = select.select(list(open_ends), [], [], 60)
            if not ready:
                process.kill()
                raise AssertionError("no output for 60 s")
            for fd in ready:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    open_ends.discard(fd)
                    continue
                collected[fd] += chunk
                if fd == terminals[2][0] and collected[fd].count(b"[y/N] ") > asked and answers:
                    asked += 1
                    answer = answers.pop(0)
                    if answer is None:
                        os.write(terminals[0][0], b"\x04")  # the end of input on a raw terminal: none here
                        os.close(terminals[0][0])
                    else:
                        os.write(terminals[0][0], answer.encode() + b"\n")
        code = process.wait(timeout=60)
        for master, _ in terminals:
            try:
                os.close(master)
            except OSError:
                pass
        return code, collected[terminals[1][0]], collected[terminals[2][0]]

    def query(self, sql):
        with sqlite3.connect(self.database()) as connection:
            return connection.execute(sql).fetchall()


class ConsoleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="quorvel-console-")
        cls.home = Home(cls.scratch, "en")
        code, out, err = cls.home.run("help")
        assert code == 0 and err == b"", err
        cls.hint = b"quorvel help <command> tells more of a command."
        cls.usage = out[: -len(b"\n\n" + cls.hint + b"\n")]

    @classmethod
    def tearDownClass(cls):
        stop_app(cls.home.home)
        shutil.rmtree(cls.scratch, True)

    def help_of(self, command):
        code, out, err = self.home.run("help", command)
        self.assertEqual((code, err), (0, b""))
        return out[:-1]

    def test_general_usage_has_sixty_lines_with_titles_at_column_21(self):
        lines = self.usage.decode().split("\n")
        self.assertEqual(len(lines), 60)
        self.assertEqual(lines[0], "quorvel \u2014 the console of Quorvel, and its MCP server for AI agents.")
        for line in lines[4:58]:
            self.assertEqual(line[18:20], "  ", line)
            self.assertNotEqual(line[20], " ", line)
        self.assertEqual(lines[4], "  apps              List apps")
        self.assertEqual(lines[55][2:18].rstrip(), "restore")

    def test_command_lines_through_pipes_and_terminals(self):
        usage, hint = self.usage, self.hint
        general = usage + b"\n\n" + hint + b"\n"
        rows = [
            ((), 0, general, b""),
            (("help",), 0, general, b""),
            (("--help",), 0, general, b""),
            (("-h",), 0, general, b""),
            (("--json",), 0, general, b""),
            (("help", "nosuch"), 2, general, b""),
            (("help", "Apps"), 2, general, b""),
            (("help", "keywords"), 0, self.help_of("keywords") + b"\n", b""),
            (("Apps",), 2, b"", b"Error: No such command: Apps\n\n" + usage + b"\n"),
            (("overview",), 2, b"", b"Error: Missing <app>\n\n" + self.help_of("overview") + b"\n"),
            (("export", "a1"), 2, b"", b"Error: Missing --out\n\n" + self.help_of("export") + b"\n"),
            (("keywords", "a1", "--rank-from", "x"), 2, b"", b"Error: Wrong value of rank_from: x\n\n" + usage + b"\n"),
            (("keywords", "a1", "extra"), 2, b"", b"Error: Wrong value of: extra\n\n" + self.help_of("keywords") + b"\n"),
            (("remove", "a1", "budget"), 2, b"",
             b"Error: Give the market of the phrases with --market, or write each as phrase@market.\n\n"
             + self.help_of("remove") + b"\n"),
            (("keywords", "a1", "--sort", "name"), 2, b"",
             b'Error: "name" is not an allowed value for option "--sort".\n\n' + self.help_of("keywords") + b"\n"),
            (("overview", "a1", "--app", "other"), 2, b"",
             b'Error: Could not find an option named "--app".\n\n' + self.help_of("overview") + b"\n"),
            (("overview", "a1", "--market", "--json"), 2, b"",
             b'Error: Missing argument for "--market".\n\n' + self.help_of("overview") + b"\n"),
            (("overview", "a1", "-5"), 2, b"",
             b'Error: Could not find an option or flag "-5".\n\n' + self.help_of("overview") + b"\n"),
        ]
        for args, code, out, err in rows:
            with self.subTest(args=args, through="pipes"):
                self.assertEqual(self.home.run(*args), (code, out, err))
            with self.subTest(args=args, through="terminals"):
                self.assertEqual(self.home.run_on_terminals(*args), (code, out, err))

    def test_help_texts(self):
        remove_app = self.help_of("remove-app").split(b"\n")
        self.assertEqual(remove_app[0:2], [b"quorvel remove-app <app>", b""])
        self.assertEqual(remove_app[3:], [b"", b"--yes   Without the question: it removes or replaces data.",
                                          b"--json  The answer as JSON, for scripts."])
        add_idea = self.help_of("add-idea").split(b"\n")[2].decode()
        self.assertIn("Asks the sources of data chosen in Quorvel", add_idea)
        self.assertTrue(add_idea.endswith("ask before running it for many apps or markets."))
        self.assertLess(add_idea.index("Asks the sources"), add_idea.index("Spends the AI"))
        export = self.help_of("export").split(b"\n")
        self.assertTrue(export[4].startswith(b"--out "), export[4])
        keywords = self.help_of("keywords").split(b"\n")
        self.assertEqual(keywords[0], b"quorvel keywords <app> [options]")
        self.assertNotIn(b"--yes   Without the question: it removes or replaces data.", keywords)

    def test_answers_as_text_and_json(self):
        code, out, err = self.home.run("keywords", "a1", "--starred", "--no-hidden", "--json")
        self.assertEqual((code, err), (0, b""))
        self.assertTrue(out.startswith(b"{\n  \""), out[:40])
        code, out, err = self.home.run("apps")
        self.assertEqual((code, err), (0, b""))
        self.assertIn(b"Notes Pro", out)
        self.assertTrue(out.endswith(b"\n") and not out.endswith(b"\n\n"))
        code, out, err = self.home.run("overview", "nosuch-app", "--json")
        self.assertEqual((code, err), (1, b""))
        self.assertTrue(out.startswith(b'{\n  "error": {\n    "kind": "not_found"'), out)
        code, out, err = self.home.run("overview", "nosuch-app")
        self.assertEqual((code, out), (1, b""))
        self.assertTrue(err.startswith(b"Error: "), err)

    def test_changing_commands_write_the_database(self):
        before = self.home.query("SELECT count(*) FROM d_b_keyword_items")
        code, out, err = self.home.run("add", "a1", "--phrases", "家計簿", "--markets", "us", "--meanings",
                                       "家計簿=budget=money")
        self.assertEqual((code, err), (0, b""), out)
        self.assertEqual(self.home.query("SELECT meaning FROM d_b_keyword_items WHERE phrase = '家計簿'"),
                         [("budget=money",)])
        code, out, err = self.home.run("remove", "a1", "家計簿", "--market", "us")
        self.assertEqual((code, out), (2, b""))  # removing asks, and no terminal can
        self.assertEqual(len(self.home.query("SELECT uid FROM d_b_keyword_items WHERE phrase = '家計簿'")), 1)
        code, out, err = self.home.run("remove", "a1", "家計簿", "--market", "us", "--yes")
        self.assertEqual((code, err), (0, b""), out)
        self.assertEqual(self.home.query("SELECT count(*) FROM d_b_keyword_items"), before)
        code, out, err = self.home.run("hide", "a1", "--keywords", "me@you@us")
        self.assertEqual(code, 1, (out, err))
        self.assertIn("me@you".encode(), err)

    def test_questions_on_terminals(self):
        rows = [("Y", True), ("YES", True), (" Да ", True), ("n", False), ("", False), (None, False)]
        for answer, agreed in rows:
            with self.subTest(answer=answer):
                self.assertEqual(self.home.run("add-folder", "Old")[0], 0)
                code, out, err = self.home.run_on_terminals("remove-folder", "Old", answers=[answer])
                question = "Remove a folder \u2014 Old. Sure? [y/N] ".encode()
                self.assertEqual(code, 0 if agreed else 1, (out, err))
                self.assertEqual(err, question if agreed else question + b"Not done.\n")
                remaining = self.home.query("SELECT count(*) FROM d_b_folder_items WHERE name = 'Old'")[0][0]
                self.assertEqual(remaining, 0 if agreed else 1)
                if not agreed:
                    self.home.run("remove-folder", "Old", "--yes")
        # The input from a file: no question, the usage error and the help.
        self.assertEqual(self.home.run("add-folder", "Old")[0], 0)
        code, out, err = self.home.run("remove-folder", "Old", stdin=b"y\n")
        self.assertEqual((code, out), (2, b""))
        self.assertEqual(err, b"Error: This removes or replaces data: add --yes to do it without the question.\n\n"
                         + self.help_of("remove-folder") + b"\n")
        self.assertEqual(self.home.query("SELECT count(*) FROM d_b_folder_items WHERE name = 'Old'")[0][0], 1)
        self.home.run("remove-folder", "Old", "--yes")

    def test_bad_input(self):
        many = ["w%d" % index for index in range(10000)]
        code, out, err = self.home.run("keywords", "a1", *many)
        self.assertEqual((code, out), (2, b""))
        self.assertTrue(err.startswith(b"Error: Wrong value of: w0 w1"), err[:40])
        # One word of a command line holds at most 128 KiB on Linux: the longest there is.
        code, out, err = self.home.run("keywords", "x" * 131000)
        self.assertEqual((code, out), (1, b""))
        self.assertTrue(err.startswith(b"Error: "), err[:200])
        process = subprocess.run([os.path.join(BIN, "quorvel"), b"Apps\xff"], capture_output=True, env=self.home.env(),
                                 timeout=60)
        self.assertEqual(process.returncode, 2)
        self.assertTrue(process.stderr.startswith("Error: No such command: Apps\ufffd\n".encode()), process.stderr[:60])


class WaitingTest(unittest.TestCase):
    """scan over the fake store, read through the Python store module."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="quorvel-console-wait-")
        log = os.path.join(cls.scratch, "store.log")
        cls.store = subprocess.Popen([sys.executable, os.path.join(ROOT, "tests/fixtures/sources/store/fake_store.py"), log],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        cls.port = int(cls.store.stdout.readline())
        cls.home = Home(cls.scratch, "home")
        module = os.path.join(cls.home.home, "python-store")
        shutil.copytree(os.path.join(ROOT, "tests/fixtures/sources/modules/python-store"), module)
        manifest = os.path.join(module, "quorvel-module.json")
        with open(manifest, encoding="utf-8") as text:
            paced = text.read().replace('"every": 1', '"every": 0.001')
        with open(manifest, "w", encoding="utf-8") as text:
            text.write(paced)
        subprocess.run([STORE_SETTINGS, cls.home.home, module, "http://127.0.0.1:%d" % cls.port], check=True)

    @classmethod
    def tearDownClass(cls):
        stop_app(cls.home.home)
        cls.store.stdin.close()
        cls.store.wait(timeout=60)
        shutil.rmtree(cls.scratch, True)

    def control(self, plan):
        import urllib.request
        request = urllib.request.Request("http://127.0.0.1:%d/control" % self.port, data=json.dumps(plan).encode(),
                                         headers={"Content-Type": "application/json"})
        urllib.request.urlopen(request, timeout=30).read()

    def test_the_progress_line_is_rewritten_then_erased_before_the_answer(self):
        code, out, err = self.home.run_on_terminals("scan", "a1")
        self.assertEqual(code, 0, (out, err))
        self.assertTrue(err.startswith(b"\r\x1b[2K") and err.endswith(b"\r\x1b[2K"), err)
        self.assertNotIn(b"\n", err)
        self.assertTrue(out.startswith(b"tasks:\n"), out)
        self.assertNotIn(b"queued", out)
        self.assertNotIn(b"running", out)

    def test_without_a_terminal_only_the_answer(self):
        code, out, err = self.home.run("scan", "a1")
        self.assertEqual((code, err), (0, b""), out)
        self.assertTrue(out.startswith(b"tasks:\n"), out)

    def test_an_interrupt_stops_the_tasks_and_a_second_changes_nothing(self):
        self.control({"delay": 3, "count": 100})
        terminals = [pty.openpty() for _ in range(3)]
        for master, slave in terminals:
            tty.setraw(slave)
        process = subprocess.Popen([os.path.join(BIN, "quorvel"), "scan", "a1"], stdin=terminals[0][1],
                                   stdout=terminals[1][1], stderr=terminals[2][1], env=self.home.env())
        for _, slave in terminals:
            os.close(slave)
        err = b""
        while b"\r\x1b[2K" not in err:
            ready, _, _ = select.select([terminals[2][0]], [], [], 60)
            self.assertTrue(ready, "no progress line")
            err += os.read(terminals[2][0], 65536)
        process.send_signal(signal.SIGINT)
        process.send_signal(signal.SIGINT)
        out = b""
        open_ends = {terminals[1][0], terminals[2][0]}
        while open_ends:
            ready, _, _ = select.select(list(open_ends), [], [], 120)
            self.assertTrue(ready, "the command did not end")
            for fd in ready:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    open_ends.discard(fd)
                elif fd == terminals[1][0]:
                    out += chunk
                else:
                    err += chunk
        self.assertEqual(process.wait(timeout=60), 0, (out, err))
        for master, _ in terminals:
            os.close(master)
        self.control({"delay": 0, "count": 0})
        self.assertEqual(err.count("\nStopping the task\u2026\n".encode()), 1, err)
        self.assertTrue(err.endswith(b"\r\x1b[2K"), err[-40:])
        self.assertTrue(out.startswith(b"tasks:\n"), out)
        self.assertNotIn(b" queued", out)


class ExportProgressTest(unittest.TestCase):
    """An export with history on terminals: its progress on the error stream as it reads."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="quorvel-console-export-")
        cls.home = Home(cls.scratch, "export")
        # Sudoku Daily: three searched keywords in the us, two in de.
        with sqlite3.connect(cls.home.database()) as connection:
            with open(os.path.join(ROOT, "tests/fixtures/actions/stage2_seed.sql"), encoding="utf-8") as seed:
                connection.executescript(seed.read())

    @classmethod
    def tearDownClass(cls):
        stop_app(cls.home.home)
        shutil.rmtree(cls.scratch, True)

    def test_the_history_read_is_told_then_the_writing(self):
        path = os.path.join(self.scratch, "sudoku.zip")
        code, out, err = self.home.run_on_terminals("export", "m1", "--out", path, "--format", "csv")
        self.assertEqual(code, 0, (out, err))
        self.assertTrue(os.path.exists(path), out)
        self.assertNotIn(b"\n", err)
        self.assertTrue(err.endswith(b"\r\x1b[2K"), err)
        shown = [line.decode() for line in err.split(b"\r\x1b[2K") if line]
        # Five keywords, the us's three read before de's two. Lines closer than a quarter
        # second apart are not all shown, but the first and the last are: the read's end is
        # told before the file is written.
        self.assertEqual(shown[0], "Exporting\u2026", shown)
        self.assertEqual(shown[-1], "Exporting\u2026 (5/5)", shown)
        for line in shown[1:-1]:
            self.assertEqual(line, "Reading the history of the keywords (3/5)", shown)

    def test_through_pipes_no_progress(self):
        path = os.path.join(self.scratch, "piped.json")
        code, out, err = self.home.run("export", "m1", "--out", path)
        self.assertEqual((code, err), (0, b""), out)
        self.assertTrue(os.path.exists(path), out)


class RussianTest(unittest.TestCase):
    def test_the_runner_speaks_the_apps_locale_and_the_usage_stays_english(self):
        scratch = tempfile.mkdtemp(prefix="quorvel-console-ru-")
        self.addCleanup(shutil.rmtree, scratch, True)
        home = Home(scratch, "ru", locale="ru_RU.UTF-8")
        self.addCleanup(stop_app, home.home)
        code, out, err = home.run("Apps")
        self.assertEqual((code, out), (2, b""))
        self.assertTrue(err.startswith("Ошибка: Нет такой команды: Apps\n\nquorvel \u2014 the console".encode()), err[:80])
        code, out, err = home.run()
        self.assertTrue(out.endswith("quorvel help <команда> расскажет о команде подробнее.\n".encode()), out[-80:])


if __name__ == "__main__":
    BIN, ROOT = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
