#!/usr/bin/env python3
"""The source checks over small trees made for each case: what they must catch and what
they must let through."""

import contextlib
import io
import json
import pathlib
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import coawait_temporaries  # noqa: E402
import json_parses  # noqa: E402
import layer_includes  # noqa: E402
import type_names  # noqa: E402


def quietly(run, argv):
    """The check's exit code, its report kept off the test's output."""
    with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
        return run(argv)


def make_tree(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(textwrap.dedent(text))


class LayerIncludes(unittest.TestCase):
    CASES = [
        # (what, files, the crossings expected as (file, line, include))
        ("the core includes a screen",
         {"app/core/startup/start.cpp": '#include "app/core/db/db.h"\n#include "app/ui/core/fonts.h"\n'},
         [("app/core/startup/start.cpp", 2, "app/ui/core/fonts.h")]),
        ("the keywords include the AI",
         {"app/keywords/ideas/rows.cpp": '#include "app/ai/clients/gateway.h"\n'},
         [("app/keywords/ideas/rows.cpp", 1, "app/ai/clients/gateway.h")]),
        ("the core includes the keywords, the files the core",
         {"app/core/a.h": '#  include <app/keywords/b.h>\n', "app/files/c.cpp": '#include "app/core/d.h"\n'},
         [("app/core/a.h", 1, "app/keywords/b.h"), ("app/files/c.cpp", 1, "app/core/d.h")]),
        ("the platform includes the app",
         {"platform/mcp/server.cpp": '#include "app/core/x.h"\n'},
         [("platform/mcp/server.cpp", 1, "app/core/x.h")]),
        ("screens over everything, the AI over the keywords",
         {"app/ui/page.cpp": '#include "app/ai/a.h"\n#include "app/core/b.h"\n',
          "app/ai/c.cpp": '#include "app/keywords/d.h"\n', "app/app_library.cpp": '#include "app/ui/e.h"\n'},
         []),
        ("an include in a comment or a mere mention",
         {"app/core/a.cpp": '// #include "app/ui/x.h"\nconst char *p = "app/ui/x.h";\n'},
         []),
    ]

    def test_cases(self):
        for what, files, expected in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                (root / "app").mkdir()
                make_tree(root, files)
                found = [(file, line, include) for file, line, include, _ in layer_includes.crossings(root)]
                self.assertEqual(sorted(found), sorted(expected))
                self.assertEqual(quietly(layer_includes.main, ["layer_includes.py", folder]), 1 if expected else 0)


class TypeNames(unittest.TestCase):
    CASES = [
        # (what, files, the names defined more than once)
        ("two headers, one namespace",
         {"app/ui/spark.h": "namespace quorvel {\nstruct HistoryPoint { double rank; };\n}\n",
          "app/keywords/export.h": "namespace quorvel {\n\nstruct HistoryPoint\n{\n    int day;\n};\n}\n"},
         {"quorvel::HistoryPoint": [("app/keywords/export.h", 3), ("app/ui/spark.h", 2)]}),
        ("a class and a struct, a nested namespace spelt two ways",
         {"app/a.h": "namespace quorvel::desktop { class Tray : public QObject { Q_OBJECT }; }\n",
          "app/b.h": "namespace quorvel {\nnamespace desktop {\nstruct Tray final {};\n} }\n"},
         {"quorvel::desktop::Tray": [("app/a.h", 1), ("app/b.h", 3)]}),
        ("a header and a source",
         {"app/a.h": "namespace quorvel { struct Row {}; }\n",
          "app/b.cpp": "namespace quorvel {\nstruct Row { int x; };\n}\n"},
         {"quorvel::Row": [("app/a.h", 1), ("app/b.cpp", 2)]}),
        ("forward declarations, elaborated types and friends",
         {"app/a.h": "namespace quorvel { struct Row {}; }\n",
          "app/b.h": "namespace quorvel { struct Row; class Other { friend struct Row; struct Row *p; }; }\n"},
         {}),
        ("one name in two namespaces or two classes",
         {"app/a.h": "namespace quorvel { struct Row {}; class A { struct State {}; }; }\n",
          "app/b.h": "namespace quorvel::test { struct Row {}; }\nnamespace quorvel { class B { struct State {}; }; }\n"},
         {}),
        ("unnamed namespaces, function bodies and specialisations",
         {"app/a.cpp": "namespace quorvel { namespace { struct Case {}; } void f() { struct Local {}; } }\n"
                       "template <> struct std::hash<quorvel::A> { int x; };\n",
          "app/b.cpp": "namespace quorvel { namespace { struct Case {}; } void g() { struct Local {}; } }\n"
                       "namespace std { template <> struct hash<quorvel::B> {}; }\n"},
         {}),
        ("names in comments, strings and macros",
         {"app/a.h": "namespace quorvel {\n// struct Row {};\nconst char *s = \"struct Row {}\";\n"
                     "#define MAKE(Name) struct Name {};\nstruct Row {};\n}\n",
          "app/b.h": "namespace quorvel { /* struct Row {}; */ auto r = R\"x(struct Row {})x\"; }\n"},
         {}),
        ("templates, bases and enums",
         {"app/a.h": "namespace quorvel {\ntemplate <typename T, class U = int>\nclass Box : public Base<T, U> {};\n"
                     "enum class Kind { a };\n}\n",
          "app/b.h": "namespace quorvel {\nenum struct Kind : int { b };\ntemplate <class T> struct Box;\n}\n"},
         {}),
    ]

    def test_cases(self):
        for what, files, expected in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                make_tree(root, files)
                found = {name: sorted(places) for name, places in type_names.collect(root, ["app"]).items()
                         if len(places) > 1}
                self.assertEqual(found, {name: sorted(places) for name, places in expected.items()})
                self.assertEqual(quietly(type_names.main, ["type_names.py", folder, "app"]), 1 if expected else 0)

    def test_a_definition_is_listed_with_its_namespace_and_class(self):
        text = "namespace quorvel {\nclass Outer\n{\n    struct Inner {};\n};\n}\nstruct Global {};\n"
        self.assertEqual(type_names.definitions(text),
                         [("quorvel::Outer", 2), ("quorvel::Outer::Inner", 4), ("Global", 7)])


class JsonParses(unittest.TestCase):
    OWN = {"app/core/own.cpp": (1, "rows the program wrote")}
    CASES = [
        # (what, files, the list, the parses reported as (file, line); line None for the list's entry)
        ("nlohmann's parse through any name of its type",
         {"app/ai/a.cpp": "auto v = AiJson::parse(text);\nauto w = nlohmann::ordered_json::parse(a, b, nullptr, false);\n",
          "cli/b.cpp": "const Json j = Json :: parse(line);\nJson::sax_parse(bytes, &reader);\n"}, {},
         [("app/ai/a.cpp", 1), ("app/ai/a.cpp", 2), ("cli/b.cpp", 1), ("cli/b.cpp", 2)]),
        ("Qt's reader and simdjson's",
         {"app/ui/c.cpp": "auto d = QJsonDocument::fromJson(bytes);\n",
          "platform/d.cpp": "#include <simdjson.h>\nif (parser.parse(p, n).get(root)) {}\nreader->iterate(padded);\n"},
         {}, [("app/ui/c.cpp", 1), ("platform/d.cpp", 2), ("platform/d.cpp", 3)]),
        ("the bounded reader, mentions, comments and other parses",
         {"platform/json/bounded_json.cpp": "return nlohmann::ordered_json::parse(a, b, check);\n",
          "app/e.cpp": "// json::parse(text) would recurse\nconst char *s = \"QJsonDocument::fromJson(x)\";\n"
                       "auto v = parseBoundedJson(bytes, limit);\nauto u = QUrl(text).parse(x);\n",
          "tests/f.cpp": "auto v = json::parse(text);\n"},
         {}, []),
        ("a listed file within its count", {"app/core/own.cpp": "auto v = Json::parse(row);\n"}, OWN, []),
        ("a listed file past its count",
         {"app/core/own.cpp": "auto v = Json::parse(row);\nauto w = Json::parse(other);\n"}, OWN,
         [("app/core/own.cpp", 1), ("app/core/own.cpp", 2)]),
        ("a listed file that no longer parses", {"app/core/own.cpp": "auto v = parseBoundedJson(row, 10);\n"},
         OWN, [("app/core/own.cpp", None)]),
    ]

    def test_cases(self):
        for what, files, allowed, expected in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                (root / "app").mkdir()
                make_tree(root, files)
                found = []
                for line in json_parses.problems(root, allowed):
                    file, rest = line.split(":", 1)
                    number = rest.split(":", 1)[0]
                    found.append((file, int(number) if number.isdigit() else None))
                self.assertEqual(sorted(found, key=str), sorted(expected, key=str))
                status = quietly(lambda argv: json_parses.main(argv, allowed), ["json_parses.py", folder])
                self.assertEqual(status, 1 if expected else 0)

    def test_every_entry_of_the_list_gives_its_reason(self):
        for file, (count, why) in json_parses.ALLOWED.items():
            with self.subTest(file):
                self.assertGreater(count, 0)
                self.assertTrue(why.strip())


COROUTINE = """\
#include <coroutine>
#include <string>
struct Task {
    struct promise_type {
        Task get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    bool await_ready() { return true; }
    void await_suspend(std::coroutine_handle<>) {}
    void await_resume() {}
};
struct Labels { std::string title; std::string cancel; };
struct Rules { bool strict = false; };
struct Named { explicit Named(std::string s) : s(s) {} std::string s; };
Task ask(const Labels &labels);
Task run(auto work) { work(); co_return; }
Task take(const Named &named);
"""


@unittest.skipUnless(coawait_temporaries.find_clang_query(None), "clang-query-16 is not installed")
class CoawaitTemporaries(unittest.TestCase):
    # (what, the body of a coroutine `Task f(std::string s)`, the lines of the hits in it)
    CASES = [
        ("a braced aggregate", "co_await ask(Labels{s, s});", [1]),
        ("a braced list for a parameter", "co_await ask({s, s});", [1]),
        ("a designated initializer", "co_await run([] {});\nco_await ask(Labels{.title = s});", [2]),
        ("a lambda that captures", "co_await run([s] { (void)s; });", [1]),
        ("a lambda that captures by reference", "co_await run([&s] { (void)s; });", [1]),
        ("a constructor call in braces", "co_await take(Named{s});", [1]),
        ("a braced default argument", "co_await need();", [1]),
        ("named first", "const Labels labels{s, s};\nco_await ask(labels);\nauto work = [s] {};\nco_await run(work);", []),
        ("a constructor call in parentheses and a lambda without captures",
         "co_await take(Named(s));\nco_await run([] {});", []),
        ("a line marked allowed", "co_await ask(Labels{s, s}); // coawait-check: allowed", []),
    ]

    def check(self, body):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            build = root / "build"
            build.mkdir()
            source = root / "unit.cpp"
            lead = COROUTINE + "Task need(int n = 0, const Rules &rules = {});\nTask f(std::string s)\n{\n"
            source.write_text(lead + body + "\n}\n")
            (build / "compile_commands.json").write_text(json.dumps([
                {"directory": str(build), "file": str(source), "command": f"c++ -std=c++20 -c {source} -o unit.o"}]))
            output = io.StringIO()
            with contextlib.redirect_stdout(output), contextlib.redirect_stderr(io.StringIO()):
                status = coawait_temporaries.main([str(build), str(root)])
            first_line = lead.count("\n") + 1
            lines = [int(line.split(":")[1]) - first_line + 1 for line in output.getvalue().splitlines()
                     if line.startswith("unit.cpp:")]
            return status, lines

    def test_cases(self):
        for what, body, expected in self.CASES:
            with self.subTest(what):
                status, lines = self.check(body)
                self.assertEqual(sorted(lines), expected)
                self.assertEqual(status, 1 if expected else 0)

    def test_a_unit_that_does_not_parse_fails_the_check(self):
        status, lines = self.check("co_await ask(undeclared);")
        self.assertEqual((status, lines), (1, []))


if __name__ == "__main__":
    unittest.main()
