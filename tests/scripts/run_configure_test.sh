#!/usr/bin/env bash
# scripts/run.sh as a new user runs it, on a machine with GoogleTest and Google Benchmark
# but without the libraries only the tests link: it must configure the program alone and
# start it. The packages are taken as installed (nothing is installed here), the build
# itself is left out (the configure is what such a machine refuses) and a stand-in takes
# the program's place at the end.
#
#   tests/scripts/run_configure_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
real_cmake=$(command -v cmake)

# Installing is not what is tried here: an install the check asks for is only written down.
for tool in apt-get sudo npm; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/installs"\n' "$tool" "$work" > "$work/bin/$tool"
done
# The configure as run.sh asks for it, with the test libraries hidden; its build step
# makes only the program's stand-in.
cat > "$work/bin/cmake" <<SHIM
#!/usr/bin/env bash
if [[ "\${1:-}" == "--build" ]]; then
  mkdir -p "\$2/bin"
  printf '#!/bin/sh\necho "started: \$*" > "%s/started"\n' "\$2" > "\$2/bin/Quorvel"
  chmod +x "\$2/bin/Quorvel"
  exit 0
fi
exec "$real_cmake" -DCMAKE_PROJECT_INCLUDE_BEFORE="$here/hide_test_libraries.cmake" "\$@"
SHIM
chmod +x "$work/bin/"*

build="$work/build"
if ! PATH="$work/bin:$PATH" QUORVEL_BUILD_DIR="$build" QUORVEL_TESTS=AUTO \
    "$source_dir/scripts/run.sh" --background > "$work/log" 2>&1; then
  cat "$work/log"
  echo "FAIL: scripts/run.sh stopped on a machine without the test libraries" >&2
  exit 1
fi
grep -q '^QUORVEL_TESTS:STRING=OFF$' "$build/CMakeCache.txt" || {
  echo "FAIL: run.sh configured with the tests: $(grep '^QUORVEL_TESTS' "$build/CMakeCache.txt")" >&2
  exit 1
}
[[ ! -d "$build/tests" ]] || { echo "FAIL: the configure entered tests/" >&2; exit 1; }
grep -q 'started: --background' "$build/started" 2>/dev/null || {
  echo "FAIL: run.sh did not start the program with its arguments" >&2
  exit 1
}
echo "run.sh configures the program alone and starts it"
