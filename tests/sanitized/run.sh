#!/usr/bin/env bash
# Builds one sanitized tree (a no-op when scripts/test.sh built it already) and runs its
# tests. Every report fails the run: a sanitizer ends the process that hit it, and each
# report, of a test or of a program a test started, is written to the tree's reports
# folder, which must stay empty.
#
#   tests/sanitized/run.sh KIND ROOT BUILD_DIR [JOBS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kind=$1 root=$2 build=$3 jobs=${4:-${QUORVEL_JOBS:-$(nproc)}}
"$here/build.sh" "$kind" "$root" "$build"

reports="$build/reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$here/lsan_suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$reports/tsan:suppressions=$here/tsan_suppressions.txt"
export QT_QPA_PLATFORM=offscreen
cd "$build"
status=0
ctest --output-on-failure -L sanitized --parallel "$jobs" --timeout 900 || status=$?
if compgen -G "$reports/*" > /dev/null; then
  for report in "$reports"/*; do
    echo "==== $report"
    cat "$report"
  done
  echo "sanitized: $(ls "$reports" | wc -l) report(s) in the $kind tree" >&2
  exit 1
fi
exit $status
