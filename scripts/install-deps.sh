#!/usr/bin/env bash
# Installs what the builds and tests need. Quick when everything is already present:
# apt-get is only called for packages dpkg does not know as installed.
#   scripts/install-deps.sh [--with-editor] [--also PACKAGE...]
#   (--with-editor adds the SciTE text editor; --also adds what one tool alone needs)
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev
  libfltk1.3-dev libx11-dev libxcursor-dev libxinerama-dev libxfixes-dev libxext-dev
  libxft-dev libfontconfig1-dev libxrender-dev xvfb xdotool imagemagick time
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64
)
[ "${1:-}" = "--with-editor" ] && { packages+=(scite); shift; }
[ "${1:-}" = "--also" ] && { shift; packages+=("$@"); }

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
