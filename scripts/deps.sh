#!/usr/bin/env bash
# Installs every Debian package the build, the app and the tests need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config python3
  # fuzz targets and sanitizer runs
  clang libclang-rt-14-dev
  # the style check of scripts/test.sh
  clang-format
  # Qt 6 and coroutines
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libqt6opengl6-dev
  qcoro-qt6-dev libgl-dev libxkbcommon-dev
  # Qt's own texts (dialog buttons, tooltips) in the app's languages
  qt6-translations-l10n
  # storage, formats, secrets
  libsqlite3-dev sqlite3 zlib1g-dev nlohmann-json3-dev libsecret-1-dev
  # the fast JSON reader of the AI replies
  libsimdjson-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the script-interpreter benchmark compares with Lua, warm through its C API and as a process
  lua5.4 liblua5.4-dev
  # peak memory of a process (the interpreter's memory-limit tests)
  time
  # reference peers used by the tests (openssl: the key and certificate of a loopback TLS server)
  openssl
  zip unzip xz-utils zstd bzip2 libzstd-dev liblzma-dev libbz2-dev p7zip-full
  gnome-keyring libsecret-tools dbus dbus-x11
  # the list of public suffixes that module host patterns are checked against
  publicsuffix
  # headless windows; xclip reads the clipboard a test window serves
  xvfb xauth x11-utils xclip
  xdotool jq libxcb-damage0-dev # the shell: its program test and start benchmark
  # the JSON Schema checks the AI answer schemas are compiled with in the tests
  python3-jsonschema
  # the look kit: emoji flags, the monospace face, the Japanese, Chinese and Korean faces, and
  # the references its tests compare with
  fonts-noto-color-emoji fonts-dejavu-core fonts-noto-cjk python3-fonttools
  python3-numpy python3-scipy librsvg2-bin imagemagick libharfbuzz-bin
  # the desktop's look as a real Settings portal reports it (tests)
  xdg-desktop-portal xdg-desktop-portal-gtk gsettings-desktop-schemas dconf-service libglib2.0-bin
  # the golden agent actions through the real app on their day (its clock set by LD_PRELOAD)
  libfaketime
  # npm packages (below)
  nodejs
)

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

# npm packages, pinned in package.json and package-lock.json at the root: the font files the
# app bundles, the official MCP SDK the tests talk to and the MCP Inspector (1.0.5, whose --cli mode
# runs on Node.js 20), the MCP project's reference server, the AI
# services' official SDKs (openai, @anthropic-ai/sdk, @google/genai, ollama) with eventsource-parser
# and ajv, which tests/ai/sdk drives against the AI stand-in, and the agent programs the
# agent-connection tests ask (claude-code, codex, and opencode's linux-x64 package, whose wrapper
# package needs an install script). No package runs install scripts.
root=$(cd "$(dirname "$0")/.." && pwd)
# The installed set is the lock file's when a copy of that lock sits beside it.
installed_lock="$root/node_modules/.quorvel-package-lock.json"
if ! cmp -s "$root/package-lock.json" "$installed_lock"; then
  echo "deps: installing npm packages"
  (cd "$root" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
  cp "$root/package-lock.json" "$installed_lock"
fi
