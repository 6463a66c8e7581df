"""Hostile keyword files through `quorvel import-preview` and `quorvel import` against the
real Quorvel over a seeded database: JSON nested past the bound wherever it sits, paths
that are no file, files of other kinds and hidden ones, and a kill during an import.
Each gets a clear error, the app lives on with bounded memory and answers other calls,
and the database stays as it was.

    python3 keyword_import_bad_input_test.py BIN_FOLDER SOURCE_ROOT
"""

import hashlib
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import unittest

import console_tool_test as console

# The depths of tests/support/deep_json.h: the bound, one past it, a deep real-looking
# document, and depths that overflow a recursive parser's or copier's stack.
HOSTILE_DEPTHS = [64, 65, 1000, 60000, 200000, 1000000]
BOUND = 64
JSON_REFUSAL = "This JSON is neither an export of this app nor a list of phrases."


def nested_arrays(depth):
    return "[" * depth + "]" * depth


def nested_objects(depth):
    return '{"k":' * (depth - 1) + "{}" + "}" * (depth - 1)


def export_with(members, first="", last=""):
    return '{' + first + '"format":"quorvel-export","version":1,"keywords":[{' + members + '}]' + last + '}'


# Where the deep value sits: its name, the file's suffix, the levels of the document
# around it, and the document made of it.
PLACES = [
    ("a keyword", "json", 3, lambda deep: export_with('"market":"us","keyword":' + deep)),
    ("a note", "json", 3, lambda deep: export_with('"keyword":"chess","market":"us","note":' + deep)),
    ("the first key", "json", 1, lambda deep: export_with('"keyword":"chess","market":"us"', '"x":' + deep + ",")),
    ("the last key", "json", 1, lambda deep: export_with('"keyword":"chess","market":"us"', "", ',"x":' + deep)),
    ("a row of a list", "json", 1, lambda deep: '["chess",' + deep + "]"),
    ("the head of a table", "csv", 0, lambda deep: deep + ",country\nchess,us\n"),
    ("a pasted table's row", "txt", 0, lambda deep: "keyword\tcountry\n" + deep + "\tus\n"),
]


def expected(place, arrays, depth):
    """None for a refusal of the JSON; else the preview's line counts."""
    if place == "a pasted table's row":
        return {"lines": 1, "invalid": 1}  # a phrase far too long, never read as JSON
    if place == "a row of a list" or depth > BOUND:
        return None
    if place == "a keyword":
        return {"lines": 1, "invalid": 1}  # no phrase
    if place == "the head of a table":
        # Brackets and more after them are no JSON: a table of two lines without a head,
        # whose one phrase goes into every market of the app, as no country is named.
        return {"lines": 2, "invalid": 1, "us": 1} if arrays else None
    return {"lines": 1, "invalid": 0, "us": 1}


def status_kib(pid, field):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise AssertionError("no %s for %d" % (field, pid))


class Memory:
    """The app's peak resident size, started afresh at what it holds now."""

    def __init__(self, pid):
        self.pid = pid
        with open("/proc/%d/clear_refs" % pid, "w") as clear:
            clear.write("5")
        self.idle = status_kib(pid, "VmRSS")

    def growth_kib(self):
        return status_kib(self.pid, "VmHWM") - self.idle


class KeywordImportBadInputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="quorvel-import-bad-")
        cls.home = console.Home(cls.scratch, "home")
        code, _, err = cls.home.run("apps")
        assert code == 0, err
        cls.files = os.path.join(cls.scratch, "files")
        os.mkdir(cls.files)

    @classmethod
    def tearDownClass(cls):
        console.stop_app(cls.home.home)
        shutil.rmtree(cls.scratch, True)

    def app_pid(self):
        pids = console.app_processes(self.home.home)
        self.assertEqual(len(pids), 1, pids)
        return pids[0]

    def database_sha256(self):
        with open(self.home.database(), "rb") as database:
            return hashlib.sha256(database.read()).hexdigest()

    def written(self, name, text):
        path = os.path.join(self.files, name)
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
        return path

    def assert_apps_answer(self):
        code, out, err = self.home.run("apps")
        self.assertEqual((code, err), (0, b""))
        self.assertIn(b"Notes", out)

    def test_nesting_past_the_bound_anywhere_is_refused_with_the_app_alive(self):
        pid = self.app_pid()
        before = self.database_sha256()
        for place, suffix, around, make in PLACES:
            for arrays in (True, False):
                for depth in HOSTILE_DEPTHS:
                    inner = depth - around
                    path = self.written("list." + suffix, make(nested_arrays(inner) if arrays else nested_objects(inner)))
                    with self.subTest(place=place, arrays=arrays, depth=depth):
                        memory = Memory(pid)
                        code, out, err = self.home.run("import-preview", "a1", path, "--json")
                        want = expected(place, arrays, depth)
                        answer = json.loads(out)
                        if want is None:
                            self.assertEqual(code, 1, out)
                            self.assertEqual(answer["error"]["message"], JSON_REFUSAL)
                        else:
                            self.assertEqual((code, err), (0, b""))
                            self.assertEqual(answer["lines"], want["lines"])
                            self.assertEqual(answer["invalid"], want["invalid"])
                            self.assertEqual(answer["byMarket"].get("us", 0), want.get("us", 0))
                        self.assertLess(memory.growth_kib(), 64 * 1024)
                        self.assertEqual(self.app_pid(), pid)
        self.assert_apps_answer()
        self.assertEqual(self.database_sha256(), before)

    def test_a_path_that_is_no_file_is_refused_at_once_and_other_calls_answer(self):
        pipe = os.path.join(self.files, "waiting.csv")
        os.mkfifo(pipe)
        self.addCleanup(os.unlink, pipe)
        folder = os.path.join(self.files, "folder.csv")
        os.mkdir(folder)
        self.addCleanup(os.rmdir, folder)
        before = self.database_sha256()
        for path, told in ((pipe, b"This is no file to read"), (folder, b"This is no file to read"),
                           ("/dev/zero", b"zero is no keyword file")):
            for command in ("import-preview", "import"):
                with self.subTest(path=path, command=command):
                    preview = subprocess.Popen([os.path.join(console.BIN, "quorvel"), command, "a1", path],
                                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.home.env())
                    try:
                        # The app's other calls answer whatever the import does meanwhile.
                        self.assert_apps_answer()
                        out, err = preview.communicate(timeout=120)
                    finally:
                        if preview.poll() is None:
                            # A reader waiting for a writer is let go, then the command ends.
                            os.close(os.open(pipe, os.O_WRONLY | os.O_NONBLOCK))
                            preview.kill()
                            preview.communicate()
                    self.assertEqual(preview.returncode, 1, out)
                    self.assertIn(told, err)
        self.assertEqual(self.database_sha256(), before)

    def test_only_keyword_files_on_no_hidden_path_are_imported(self):
        secret = os.path.join(self.home.home, ".fake_credentials")
        with open(secret, "w") as file:
            file.write("user=me\npassword=hunter2\n")
        hidden_folder = os.path.join(self.home.home, ".private")
        os.makedirs(hidden_folder, exist_ok=True)
        hidden_list = os.path.join(hidden_folder, "list.csv")
        with open(hidden_list, "w") as file:
            file.write("keyword,country\nsecret,us\n")
        link = self.written("innocent.csv", "")
        os.unlink(link)
        os.symlink(secret, link)
        other_kind = self.written("notes.md", "keyword\nchess\n")
        before = self.database_sha256()
        for path, name in ((secret, b".fake_credentials"), ("~/.fake_credentials", b".fake_credentials"),
                           (hidden_list, b"list.csv"), (link, b"innocent.csv"), (other_kind, b"notes.md")):
            for command in ("import", "import-preview"):
                with self.subTest(path=path, command=command):
                    code, out, err = self.home.run(command, "a1", path)
                    self.assertEqual(code, 1, out)
                    self.assertIn(name + b" is no keyword file", err)
        self.assertEqual(self.database_sha256(), before)
        self.assertEqual(self.home.query("SELECT COUNT(*) FROM d_b_keyword_items WHERE phrase LIKE '%password%'"),
                         [(0,)])

    def test_a_kill_during_an_import_leaves_the_old_rows_and_a_sound_file(self):
        old = self.home.query("SELECT uid, phrase, market_code FROM d_b_keyword_items ORDER BY uid")
        lines = 400000
        path = self.written("many.csv", "keyword,country\n" + "".join("phrase %d,us\n" % i for i in range(lines)))
        pid = self.app_pid()
        importing = subprocess.Popen([os.path.join(console.BIN, "quorvel"), "import", "a1", path],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.home.env())
        # Killed in the middle of its write: as soon as the write's rollback journal is there.
        journal = self.home.database() + "-journal"
        while importing.poll() is None and not os.path.exists(journal):
            pass
        writing = os.path.exists(journal)
        os.kill(pid, signal.SIGKILL)
        importing.communicate(timeout=120)
        self.assertTrue(writing, "the import ended before its write was seen")
        console.stop_app(self.home.home)
        with sqlite3.connect(self.home.database()) as connection:
            self.assertEqual(connection.execute("PRAGMA integrity_check").fetchall(), [("ok",)])
            self.assertEqual(connection.execute(
                "SELECT uid, phrase, market_code FROM d_b_keyword_items WHERE uid IN (%s) ORDER BY uid" %
                ",".join("'%s'" % row[0] for row in old)).fetchall(), old)
            count = connection.execute("SELECT COUNT(*) FROM d_b_keyword_items").fetchone()[0]
        # Nothing half-written: the write that was cut off is rolled back whole.
        self.assertEqual(count, len(old))
        self.assert_apps_answer()


if __name__ == "__main__":
    console.BIN, console.ROOT = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
