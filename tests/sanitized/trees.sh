# The sanitized trees: each one's sanitizers and the test folders it builds and runs.
# Sourced by build.sh and run.sh beside it.

# AddressSanitizer and UndefinedBehaviorSanitizer: the code that reads untrusted bytes
# (archives, codecs, the script language, the MCP server's lines, the action channel, the
# bounded JSON reader and the JSON of the AI services, agent programs and modules, the
# agent actions and the action server), every screen, the runner and the real program.
asan_sanitizers="address,undefined"
asan_folders="tests/platform/dava;tests/platform/worker;tests/platform/mcp;tests/platform/json;tests/app/files;tests/app/ai/server;tests/app/ai/doors;tests/app/ai/actions;tests/app/core/backup;tests/app/keywords/import;tests/app/ui;tests/runner;tests/program;tests/sanitized"
# Of those, the ones whose leaks are reports too. The screens and the program are left
# out: a dialog's coroutine still waiting when a test or the program ends is reported as
# leaked, with the frame it holds.
asan_leak_folders="tests/platform/dava;tests/platform/worker;tests/platform/mcp;tests/platform/json;tests/app/files;tests/app/ai/server;tests/app/ai/doors;tests/app/ai/actions;tests/app/core/backup;tests/app/keywords/import;tests/sanitized"
# Left out for now: the drafts page's program tests. Under the sanitizers the program
# redraws slower than their waits for a still screen assume, and a click lands before the
# control it aims at is there (the own variant's Delete, the chosen badge). And the killed
# restore: it kills a child at ever later points until the child's restore ends, so the
# sanitizer's slower starts only add kills (a minute and more); the restore's code runs
# sanitized in the other backup tests.
asan_excluded="^(DraftsProgram|KilledRestore)\\."

# ThreadSanitizer: the worker threads (ports, jobs, kills) and the script language they run.
# The database worker, the exchange, the formula and module workers and the scan engine
# are left out for now: they hand results over through Qt's futures and event queue,
# whose locks (inside Qt, which is not built with ThreadSanitizer) it cannot see.
tsan_sanitizers="thread"
tsan_folders="tests/platform/worker;tests/platform/dava"
# The peak-memory tests read the process's size, which the sanitizer's shadow memory
# swells; the deep-structure tests nest to the language's limits, which the sanitizer's
# larger frames overflow the stack before.
tsan_excluded="^(DavaRunMemory\\.|TenTimesTheLimits/DeepStructure\\.)"

# tree_settings KIND: sets sanitizers, folders, leak_folders and excluded (a test name
# pattern, or empty) for KIND (asan or tsan), or fails.
tree_settings() {
  case "$1" in
    asan) sanitizers=$asan_sanitizers folders=$asan_folders leak_folders=$asan_leak_folders excluded=$asan_excluded ;;
    tsan) sanitizers=$tsan_sanitizers folders=$tsan_folders leak_folders="" excluded=$tsan_excluded ;;
    *) echo "sanitized: unknown tree '$1' (asan or tsan)" >&2; return 2 ;;
  esac
}
