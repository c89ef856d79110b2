#!/usr/bin/env bash
# Makes the packages a user downloads, in dist/:
#   nletter-VERSION-linux-x86_64.tar.gz   the program, its icon and launcher, install.sh
#   nletter-VERSION-windows-x86_64-setup.exe  the installer for 64-bit Windows (per user)
#   nletter-VERSION-windows-x86_64.zip    nletter.exe for 64-bit Windows, to use where unpacked
#   nletter-VERSION-windows-x86-setup.exe and nletter-VERSION-windows-x86.zip, for 32-bit Windows
# each with a short text on its use, the licence and the notices of what the program links in
# (the installers hold the zips' files; packaging/windows/nletter.nsi says what they do).
# The programs are release builds without symbols: the presets' builds (linux, win64, win32) when
# they are configured as releases, as the test command makes them, else builds of their own in
# build/package/.
#   scripts/package.sh [linux] [windows]     (both when none is named)
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname "$0")/.." && pwd)
cd "$root"

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(linux windows)
for target in "${targets[@]}"; do
  case $target in
    linux | windows) ;;
    *)
      echo "usage: $0 [linux] [windows]" >&2
      exit 2
      ;;
  esac
done

work=build/package
mkdir -p "$work" dist
# The archives' dates: the last commit's, so that the same sources give the same archives.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}

# release_build FOLDER PRESET [CMAKE ARGS...]: sets `built` to the folder of a release build of
# the program. The preset's own build serves when it is configured as a release (the test
# command builds the presets so): the package then holds the very program the tests tried.
# Otherwise the program alone is built in FOLDER.
release_build() {
  local folder=$1 preset=$2
  shift 2
  if grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "build/$preset/CMakeCache.txt" 2>/dev/null; then
    built=build/$preset
    cmake --build "$built" --target nletter >"$work/$preset.build.log" 2>&1 ||
      { tail -n 30 "$work/$preset.build.log" >&2; return 1; }
    return
  fi
  built=$folder
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNLETTER_TESTS=OFF "$@" >"$folder.configure.log" 2>&1 ||
    { cat "$folder.configure.log" >&2; return 1; }
  ninja -C "$folder" -j2 nletter >"$folder.build.log" 2>&1 || { tail -n 30 "$folder.build.log" >&2; return 1; }
}

# The text of a licence file on the build machine, or a note where to find it.
licence_text() {  # licence_text FILE
  if [ -f "$1" ]; then
    cat "$1"
  else
    echo "(The build machine had no $1; the text is in the project's sources.)"
    echo "warning: $1 is missing; the notices only point to it" >&2
  fi
}

# The GCC Runtime Library Exception, as Debian's GCC copyright file quotes it: from its title
# to the end of its last section.
runtime_exception() {  # runtime_exception COPYRIGHT_FILE
  if [ -f "$1" ] && grep -q '^GCC RUNTIME LIBRARY EXCEPTION' "$1"; then
    awk '/^GCC RUNTIME LIBRARY EXCEPTION/ { on = 1 }
         on { print }
         on && /^2\. No Weakening/ { last = 1 }
         last && /^$/ && ++blanks == 2 { exit }' "$1"
  else
    licence_text "$1"
  fi
}

notices() {  # notices linux|windows
  local gcc_copyright
  cat packaging/notices/head.txt
  echo
  if [ "$1" = linux ]; then
    gcc_copyright=$(find /usr/share/doc -maxdepth 2 -path "/usr/share/doc/gcc-*-base/copyright" 2>/dev/null | sort -V | tail -n 1)
  else
    cat packaging/notices/mingw-w64.txt
    licence_text /usr/share/doc/mingw-w64-common/copyright
    echo
    gcc_copyright=/usr/share/doc/gcc-mingw-w64-base/copyright
  fi
  cat packaging/notices/gcc-runtime.txt
  runtime_exception "${gcc_copyright:-/usr/share/doc/gcc-12-base/copyright}"
}

version=
built=

package_linux() {
  # GTK (for the windows' module beside the program) and the C and C++ libraries are the system's. Linking libstdc++ in
  # would make the program need a newer C library (2.36 instead of 2.34: Ubuntu 22.04 would
  # be left out). The system's libstdc++ must be GCC 12's or newer (GLIBCXX_3.4.30): the
  # installer asks the loader, and refuses a system whose library is older.
  release_build "$work/linux" linux
  version=$(cat "$built/nletter-version.txt")
  local name=nletter-$version-linux-x86_64
  local stage=$work/stage/$name
  rm -rf "$stage"
  mkdir -p "$stage/icons"
  install -m 0755 "$built/nletter" "$stage/nletter"
  local module
  module=$(cat "$built/nletter-module-name.txt")
  install -m 0644 "$built/$module" "$stage/$module"
  install -m 0755 packaging/linux/install.sh "$stage/install.sh"
  install -m 0644 packaging/linux/nletter.desktop "$stage/nletter.desktop"
  install -m 0644 assets/icon/nletter.svg assets/icon/nletter-*.png "$stage/icons/"
  sed "s/@VERSION@/$version/g" packaging/linux/README.txt >"$stage/README.txt"
  install -m 0644 examples/words.txt "$stage/words.txt"
  cp LICENSE "$stage/LICENSE.txt"
  notices linux >"$stage/THIRD-PARTY-NOTICES.txt"
  rm -f dist/nletter-*-linux-x86_64.tar.gz  # an older version's
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -C "$work/stage" -cf - "$name" |
    gzip -n -9 >"dist/$name.tar.gz"
  echo "dist/$name.tar.gz"
}

# Text files for Windows users get CR LF line ends, which every Windows editor shows.
crlf() { sed 's/$/\r/'; }

package_windows() {  # package_windows ARCH BUILD_FOLDER PRESET TOOLCHAIN
  local arch=$1 folder=$2 preset=$3 toolchain=$4
  release_build "$folder" "$preset" "-DCMAKE_TOOLCHAIN_FILE=$toolchain"
  version=$(cat "$built/nletter-version.txt")
  local name=nletter-$version-windows-$arch
  local stage=$work/stage/$name
  rm -rf "$stage"
  mkdir -p "$stage"
  cp "$built/nletter.exe" "$stage/nletter.exe"
  sed "s/@VERSION@/$version/g" packaging/windows/README.txt | crlf >"$stage/README.txt"
  crlf <LICENSE >"$stage/LICENSE.txt"
  # The sample dictionary keeps its line feeds: a CR before each would count as a letter.
  cp examples/words.txt "$stage/words.txt"
  notices windows | crlf >"$stage/THIRD-PARTY-NOTICES.txt"
  rm -f dist/nletter-*-windows-"$arch".zip dist/nletter-*-windows-"$arch"-setup.exe  # an older version's
  (cd "$work/stage" &&
    cmake -E tar cf "$root/dist/$name.zip" --format=zip --mtime="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S UTC')" "$name")
  echo "dist/$name.zip"
  # The installer keeps its files' times: the commit's, as in the zip.
  touch -d "@$epoch" "$stage"/*
  # Its pictures, made from the program's icon.
  packaging/windows/images.sh "$work/images"
  makensis -V2 -NOCD "-DVERSION=$version" "-DARCH=$arch" "-DSTAGE=$root/$stage" "-DIMAGES=$root/$work/images" \
    "-DOUTFILE=$root/dist/$name-setup.exe" packaging/windows/nletter.nsi >"$work/$name-setup.log" 2>&1 || { cat "$work/$name-setup.log" >&2; return 1; }
  echo "dist/$name-setup.exe"
}

for target in "${targets[@]}"; do
  if [ "$target" = linux ]; then
    package_linux
  else
    package_windows x86_64 "$work/win64" win64 cmake/mingw-x86_64.cmake
    package_windows x86 "$work/win32" win32 cmake/mingw-i686.cmake
  fi
done
