# The sanitized trees: each one's sanitizers and the test folders it builds and runs.
# Sourced by build.sh and run.sh beside it.

# AddressSanitizer and UndefinedBehaviorSanitizer: the code that reads untrusted bytes
# (archives, codecs, the script language, the MCP server's lines, the action channel, the
# agent actions and the action server), every screen, the runner and the real program.
asan_sanitizers="address,undefined"
asan_folders="tests/platform/dava;tests/platform/worker;tests/platform/mcp;tests/app/files;tests/app/ai/server;tests/app/ai/actions;tests/app/ui;tests/runner;tests/program;tests/sanitized"

# ThreadSanitizer: the parts that run on threads of their own: the worker, the database
# worker, the module workers of the script language, the formula worker, the exchange
# worker and the scan engine's tasks.
tsan_sanitizers="thread"
tsan_folders="tests/platform/worker;tests/platform/dava;tests/app/core/db;tests/app/sources/dava_modules;tests/app/keywords/numbers;tests/app/core/exchange;tests/app/keywords/scans"

# tree_settings KIND: sets sanitizers and folders for KIND (asan or tsan), or fails.
tree_settings() {
  case "$1" in
    asan) sanitizers=$asan_sanitizers folders=$asan_folders ;;
    tsan) sanitizers=$tsan_sanitizers folders=$tsan_folders ;;
    *) echo "sanitized: unknown tree '$1' (asan or tsan)" >&2; return 2 ;;
  esac
}
