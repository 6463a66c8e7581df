#!/usr/bin/env bash
# Builds one sanitized tree (a no-op when scripts/test.sh built it already) and runs its
# tests. Every report fails the run: a sanitizer ends the process that hit it, and each
# report, of a test or of a program a test started, is written to the tree's reports
# folder, which must stay empty.
#
#   tests/sanitized/run.sh KIND ROOT BUILD_DIR [JOBS [CTEST_ARGS...]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/trees.sh"
kind=$1 root=$2 build=$3 jobs=${4:-${QUORVEL_JOBS:-$(nproc)}}
shift $(($# < 4 ? $# : 4))
tree_settings "$kind"
"$here/build.sh" "$kind" "$root" "$build"

reports="$build/reports"
rm -rf "$reports"
mkdir -p "$reports"
asan_options="abort_on_error=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan:suppressions=$here/ubsan_suppressions.txt"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$reports/tsan:suppressions=$here/tsan_suppressions.txt"
export QT_QPA_PLATFORM=offscreen
# A sanitized program runs two to five times slower: every wait's limit gets more room.
export QUORVEL_TEST_WAIT_SCALE=${QUORVEL_TEST_WAIT_SCALE:-3}
cd "$build"
exclude=()
[[ -z "$excluded" ]] || exclude=(-E "$excluded")
status=0
if [[ -n "$leak_folders" ]]; then
  ASAN_OPTIONS="$asan_options:detect_leaks=1" \
    ctest --output-on-failure -L '^sanitized_leaks$' --parallel "$jobs" --timeout 900 "${exclude[@]}" "$@" || status=$?
  ASAN_OPTIONS="$asan_options:detect_leaks=0" \
    ctest --output-on-failure -L '^sanitized$' --parallel "$jobs" --timeout 900 "${exclude[@]}" "$@" || status=$?
else
  ASAN_OPTIONS="$asan_options" \
    ctest --output-on-failure -L '^sanitized' --parallel "$jobs" --timeout 900 "${exclude[@]}" "$@" || status=$?
fi
if compgen -G "$reports/*" > /dev/null; then
  for report in "$reports"/*; do
    echo "==== $report"
    cat "$report"
  done
  echo "sanitized: $(ls "$reports" | wc -l) report(s) in the $kind tree" >&2
  exit 1
fi
exit $status
