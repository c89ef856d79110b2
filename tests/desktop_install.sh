#!/usr/bin/env bash
# The packages as a user gets them (made by scripts/package.sh): the Linux archive installed,
# used, updated and uninstalled for a user whose home is a scratch folder; the Windows zips'
# programs read back for their resources, version and symbols.
#   tests/desktop_install.sh DIST_DIR
set -u
dist=$(cd "${1:?folder of the packages}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
# shellcheck source=lib.sh
source "$root/tests/lib.sh"
trap 'rm -rf "$scratch"' EXIT

one_package() {  # one_package PATTERN: the one package of that name, or nothing
  local found
  mapfile -t found < <(compgen -G "$dist/$1")
  [ ${#found[@]} -eq 1 ] && echo "${found[0]}"
}

# True when no line of the file matches the pattern.
no_line() { ! grep -qE "$1" "$2"; }

# The width and height of a PNG file, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" 2>/dev/null | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }

# --- The icon: its bitmaps are drawn from its SVG source --------------------------------------------
# Renderers differ by a few shades at the edges; a changed drawing differs by far more.
"$root/assets/icon/make-icons.sh" "$scratch/icons" >/dev/null 2>&1
for png in "$root"/assets/icon/nletter-*.png; do
  difference=$(compare -metric RMSE "$png" "$scratch/icons/$(basename "$png")" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
  check "icon: $(basename "$png") is made from nletter.svg" awk -v d="${difference:-1}" 'BEGIN { exit !(d < 0.01) }'
done
same "icon: the .ico holds the sizes Windows asks for" \
  "$(identify -format '%wx%h ' "$root/assets/icon/nletter.ico" 2>/dev/null)" "16x16 24x24 32x32 48x48 64x64 256x256 "

# --- Linux: the archive -------------------------------------------------------------------------
tarball=$(one_package 'nletter-*-linux-x86_64.tar.gz')
check "linux: one archive" [ -n "$tarball" ]
name=$(basename "$tarball" .tar.gz)
version=${name#nletter-}
version=${version%-linux-x86_64}
tar -xzf "$tarball" -C "$scratch"
unpacked=$scratch/$name
for f in nletter install.sh nletter.desktop README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt icons/nletter.svg; do
  check "linux archive: $f" [ -f "$unpacked/$f" ]
done
check "linux archive: the program without symbols" no_line '\.symtab' <(readelf -S "$unpacked/nletter")
check "linux archive: FLTK's static-linking exception in the notices" \
  grep -q 'Static linking of applications and widgets to the' "$unpacked/THIRD-PARTY-NOTICES.txt"
check "linux archive: the version in the text" grep -q "nletter $version " "$unpacked/README.txt"

# --- Linux: install for a user ------------------------------------------------------------------
# A home whose path has a blank, as the launcher must quote it; with a desktop folder.
home="$scratch/home of a user"
mkdir -p "$home/Desktop" "$scratch/bin"
printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/SciTE"  # the editor, found and closed at once
chmod +x "$scratch/bin/SciTE"
as_user() {  # as_user COMMAND...: with the scratch home and no display
  env -u DISPLAY -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" \
    PATH="$home/.local/bin:$scratch/bin:/usr/bin:/bin" "$@"
}
data=$home/.local/share
app=$data/nletter

as_user sh "$unpacked/install.sh" >"$scratch/install.out" 2>&1
same "install: exit code" "$?" 0
hint=$(as_user nletter </dev/null 2>&1)
same "installed: nletter without a dictionary, no display: exit code" "$?" 0
check "installed: ... shows the hint on the terminal" contains "$hint" "Drag and drop"
printf 'LEX\ncat\ndog\nbird\n' >"$scratch/LEX19.txt"
printf '3\ny\n' | as_user "$home/.local/bin/nletter" "$scratch/LEX19.txt" >/dev/null 2>&1
same "installed: a run through the link: exit code" "$?" 0
check "installed: the list written beside the program, not the link" \
  [ "$(bytes_of "$app/3_letter_wordsX19.txt" 2>/dev/null)" = efbbbf6361740a646f67 ]

for size in 16 22 24 32 48 64 128 256; do
  same "installed: the ${size}x$size icon" "$(png_size "$data/icons/hicolor/${size}x$size/apps/nletter.png")" "${size}x$size"
done
check "installed: the scalable icon" [ -f "$data/icons/hicolor/scalable/apps/nletter.svg" ]

launcher=$data/applications/nletter.desktop
for entry in "$launcher" "$home/Desktop/nletter.desktop"; do
  check "launcher ${entry#"$home"/}: desktop-file-validate" desktop-file-validate "$entry"
done
check "launcher: on the desktop, runnable" [ -x "$home/Desktop/nletter.desktop" ]
same "launcher: starts the installed program on the dropped file" "$(grep '^Exec=' "$launcher")" \
  "Exec=\"$app/nletter\" %f"
same "launcher: matches the windows' class" "$(grep '^StartupWMClass=' "$launcher")" "StartupWMClass=nletter"
same "launcher: the icon of the theme" "$(grep '^Icon=' "$launcher")" "Icon=nletter"
# A launcher that names file types can become their default opener.
check "launcher: names no file type" no_line '^MimeType=' "$launcher"

# --- Linux: update, uninstall -------------------------------------------------------------------
as_user sh "$unpacked/install.sh" >/dev/null 2>&1
same "update over the install: exit code" "$?" 0
check "update: the word list kept" [ -f "$app/3_letter_wordsX19.txt" ]

as_user sh "$app/install.sh" --uninstall >"$scratch/uninstall.out" 2>&1
same "uninstall: exit code" "$?" 0
left=$(cd "$home" && find . -type f -o -type l | sort | tr '\n' ' ')
same "uninstall: only the word list and the means to remove it are left" "$left" \
  "./.local/share/nletter/.made-folders ./.local/share/nletter/3_letter_wordsX19.txt ./.local/share/nletter/install.sh "
as_user sh "$app/install.sh" --uninstall --remove-word-lists >/dev/null 2>&1
same "uninstall with the word lists: exit code" "$?" 0
same "uninstall with the word lists: nothing left but the desktop folder" \
  "$(cd "$home" && find . -mindepth 1 | sort | tr '\n' ' ')" "./Desktop "
# Never used, so no word list: a plain uninstall leaves nothing.
as_user sh "$unpacked/install.sh" >/dev/null 2>&1 && as_user sh "$app/install.sh" --uninstall >/dev/null 2>&1
same "install, then uninstall: nothing left but the desktop folder" \
  "$(cd "$home" && find . -mindepth 1 | sort | tr '\n' ' ')" "./Desktop "

# --- Windows: the zips --------------------------------------------------------------------------
for arch in x86_64 x86; do
  zip=$(one_package "nletter-*-windows-$arch.zip")
  check "windows $arch: one zip" [ -n "$zip" ] || continue
  name=$(basename "$zip" .zip)
  mkdir -p "$scratch/$arch"
  (cd "$scratch/$arch" && cmake -E tar xf "$zip")
  folder=$scratch/$arch/$name
  for f in nletter.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    check "windows $arch: $f" [ -f "$folder/$f" ]
  done
  check "windows $arch: texts with CR LF line ends" grep -q $'\r$' "$folder/README.txt"
  check "windows $arch: the MinGW-w64 runtime in the notices" grep -q 'mingw-w64' "$folder/THIRD-PARTY-NOTICES.txt"
  check "windows $arch: the GCC runtime exception in the notices" \
    grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$folder/THIRD-PARTY-NOTICES.txt"

  exe=$folder/nletter.exe
  objdump=x86_64-w64-mingw32-objdump
  # The resource types at the top of the resource tree.
  types=$("$objdump" -p "$exe" | sed -n 's/^[0-9a-f]\{3\}   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' | tr '\n' ' ')
  same "windows $arch: icon (3, 14), version (16) and manifest (24) resources" "$types" "3 e 10 18 "
  check "windows $arch: no symbols, no debugging information" no_line 'HAS_SYMS|HAS_DEBUG' <("$objdump" -f "$exe")
  same "windows $arch: the file version is the package's" \
    "$(strings -el "$exe" | grep -A1 -x FileVersion | tail -n 1)" "$version"
  check "windows $arch: the manifest asks for the current controls" \
    grep -qa 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$exe"
done

finish desktop-install
