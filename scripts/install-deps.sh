#!/usr/bin/env bash
# Installs the Debian packages nletter needs. Quick when everything is already present: apt-get
# is only called for packages dpkg does not list as installed.
#   scripts/install-deps.sh             everything: building, running, testing, packaging
#   scripts/install-deps.sh --desktop   only building and running the Linux program
#   ... --also PACKAGE...                 adds what one tool alone needs (the benchmark's lists)
set -euo pipefail

# Building and running on Linux: the compiler and build tools, GTK 3 (its windows), and the
# editor the word list opens in.
desktop=(
  cmake ninja-build g++ pkg-config
  libgtk-3-dev libx11-dev
  scite
)
# Testing and packaging: unit tests, sanitizers, fuzzing and benchmarks; the black-box suites;
# the Windows builds and Wine with its own fonts (Marlett draws the caption buttons, Tahoma the
# text); the Windows installer's compiler, and 7-Zip, which lists an installer's files; the
# virtual display with its key presses, window properties, screenshots and resources; a window
# manager; the accessibility bus and its Python client; the icon tools; the launcher's validator
# and the desktop database's reader (gio), and xdg-utils, whose xdg-open starts the launcher
# outside the known desktops; the sources of the
# locales that the double-byte cases make for themselves, and unshare for a run without /proc.
tests=(
  clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev
  python3-pytest xvfb xdotool x11-utils x11-xserver-utils imagemagick librsvg2-bin desktop-file-utils libglib2.0-bin xdg-utils time
  openbox dbus-daemon at-spi2-core python3-pyatspi
  locales util-linux
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 fonts-wine nsis p7zip-full
)

packages=("${desktop[@]}")
if [ "${1:-}" = "--desktop" ]; then
  shift
else
  packages+=("${tests[@]}")
fi
if [ "${1:-}" = "--also" ]; then
  shift
  packages+=("$@")
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--desktop] [--also PACKAGE...]" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  # A removed package whose settings remain is known to dpkg too: only "installed" counts.
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = installed ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# apt may be busy with another install for a while: wait for its lock rather than fail.
apt_options=(-o DPkg::Lock::Timeout=600)
"${sudo_cmd[@]}" apt-get "${apt_options[@]}" update -qq
"${sudo_cmd[@]}" apt-get "${apt_options[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
