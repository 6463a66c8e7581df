#!/usr/bin/env bash
# Installs the Debian and npm packages Quorvel needs. Safe to run again: packages already
# present are skipped.
#
#   scripts/deps.sh            what the program and every test need (scripts/test.sh)
#   scripts/deps.sh --program  what building and running the program needs (scripts/run.sh)
set -euo pipefail

scope=all
if [[ "${1:-}" == "--program" ]]; then
  scope=program
elif [[ $# -gt 0 ]]; then
  echo "usage: scripts/deps.sh [--program]" >&2
  exit 2
fi

# The program: its toolchain and libraries, the build's generators, and what it reads at run time.
program_packages=(
  # toolchain; python3 runs the text tables' generator, fontTools makes the tabular figures
  build-essential cmake ninja-build ccache pkg-config python3 python3-fonttools
  # Qt 6 and coroutines
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libqt6opengl6-dev
  qcoro-qt6-dev libgl-dev libxkbcommon-dev
  # the system's font configuration, read beside the toolkit's start
  libfontconfig-dev
  # Qt's own texts (dialog buttons, tooltips) in the app's languages
  qt6-translations-l10n
  # storage, formats, secrets
  libsqlite3-dev zlib1g-dev nlohmann-json3-dev libsecret-1-dev
  # the fast JSON reader of the AI replies
  libsimdjson-dev
  # the look kit: emoji flags, the monospace face, and the Japanese, Chinese and Korean faces
  fonts-noto-color-emoji fonts-dejavu-core fonts-noto-cjk
  # the list of public suffixes that module host patterns are checked against
  publicsuffix
  # npm, for the fonts and icons the app bundles (below)
  nodejs
)

# The tests: their libraries, the reference programs they compare with and the peers they drive.
test_packages=(
  # fuzz targets and sanitizer runs
  clang libclang-rt-14-dev
  # the style check of scripts/test.sh
  clang-format
  # clang-query, whose view of the code checks every co_await (tests/checks)
  clang-tools-16
  # the database files' reader
  sqlite3
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the script-interpreter benchmark compares with Lua, warm through its C API and as a process
  lua5.4 liblua5.4-dev
  # and with Python 3, warm through its C API
  python3-dev
  # peak memory of a process (the interpreter's memory-limit tests)
  time
  # the stacks of a program a test drives when it stops answering
  gdb
  # reference peers used by the tests (openssl: the key and certificate of a loopback TLS server)
  openssl
  zip unzip xz-utils zstd bzip2 libzstd-dev liblzma-dev libbz2-dev p7zip-full
  gnome-keyring libsecret-tools dbus dbus-x11
  # headless windows; xclip reads the clipboard a test window serves
  xvfb xauth x11-utils xclip
  xdotool jq libxcb-damage0-dev # the shell: its program test and start benchmark
  # the JSON Schema checks the AI answer schemas are compiled with in the tests
  python3-jsonschema
  # the references the look kit's tests compare with
  python3-numpy python3-scipy librsvg2-bin imagemagick libharfbuzz-bin
  # the desktop's look as a real Settings portal reports it (tests)
  xdg-desktop-portal xdg-desktop-portal-gtk gsettings-desktop-schemas dconf-service libglib2.0-bin
  # the golden agent actions through the real app on their day (its clock set by LD_PRELOAD)
  libfaketime
  # the keyword exports' outside readers and the workbook benchmark's reference writer
  python3-openpyxl libxlsxwriter-dev
  # load beside the suite, to show it passes on a busy machine
  stress-ng
)

packages=("${program_packages[@]}")
[[ $scope == program ]] || packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages, each set pinned in its package.json and package-lock.json. No package runs
# install scripts. The installed set is the lock file's when a copy of that lock sits in
# its node_modules.
install_npm() {
  local folder=$1 what=$2
  local installed_lock="$folder/node_modules/.quorvel-package-lock.json"
  if ! cmp -s "$folder/package-lock.json" "$installed_lock"; then
    echo "deps: installing $what from npm"
    (cd "$folder" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
    cp "$folder/package-lock.json" "$installed_lock"
  fi
}

root=$(cd "$(dirname "$0")/.." && pwd)
# The program's, at the root: the Montserrat font files and the outline icons it bundles.
install_npm "$root" "the app's fonts and icons"
# The tests', in tests/: the official MCP SDK the tests talk to and the MCP Inspector (1.0.5,
# whose --cli mode runs on Node.js 20), the MCP project's reference server, the AI services'
# official SDKs (openai, @anthropic-ai/sdk, @google/genai, ollama) with eventsource-parser and
# ajv, which tests/ai/sdk drives against the AI stand-in, and the agent programs the
# agent-connection tests ask (claude-code, codex, and the linux-x64 packages of opencode and
# of claude-code, whose wrapper packages only link their native programs by install scripts).
[[ $scope == program ]] || install_npm "$root/tests" "the tests' SDKs, agent programs and MCP peers"
