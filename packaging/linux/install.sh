#!/bin/sh
# Installs nletter for the current user, from the folder this script is in: no compiler, no
# package manager, no administrator. The program goes in a folder of its own that the user
# owns, because it writes its word lists beside itself.
#
#   ./install.sh                                  install, or update an earlier install
#   ./install.sh --uninstall                      remove it all but the word lists
#   ./install.sh --uninstall --remove-word-lists  remove the word lists as well
#
# What goes where (XDG_DATA_HOME is ~/.local/share unless set):
#   $XDG_DATA_HOME/nletter/                 the program, this script, the licences; the word lists
#   ~/.local/bin/nletter                    a link to the program, for the shell
#   $XDG_DATA_HOME/applications/nletter.desktop   the launcher in the applications menu
#   $XDG_DATA_HOME/icons/hicolor/*/apps/    the icon
#   the desktop folder                      a copy of the launcher, when there is a desktop folder
set -eu

here=$(cd "$(dirname "$0")" && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
app=$data/nletter
bin=$HOME/.local/bin
applications=$data/applications
icons=$data/icons/hicolor
# The folders this script made, so that an uninstall removes them again when they are empty.
made=$app/.made-folders
icon_sizes="16 22 24 32 48 64 128 256"
program_files="nletter install.sh nletter.desktop README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt"

say() { printf '%s\n' "$*"; }

desktop_folder() {
  folder=$(xdg-user-dir DESKTOP 2>/dev/null || true)
  [ -n "$folder" ] || folder=$HOME/Desktop
  # Without a configured desktop folder xdg-user-dir answers the home folder itself.
  [ "$folder" != "$HOME" ] && [ -d "$folder" ] && printf '%s\n' "$folder"
  return 0
}

make_folder() {  # make_folder FOLDER: creates it and its parents, noting each one made
  missing=
  folder=$1
  while [ ! -d "$folder" ]; do
    missing="$folder
$missing"
    folder=$(dirname "$folder")
  done
  mkdir -p "$1"
  if [ -n "$missing" ]; then
    mkdir -p "$app"
    printf '%s' "$missing" >>"$made"
  fi
}

# The program's path as the launcher's Exec key wants it: in double quotes, with ", `, $ and \
# escaped for the command line and every \ escaped again for the file, and % doubled.
exec_value() {
  printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g' -e 's/^/"/' -e 's/$/"/'
}

# A launcher of ours, and not one of the same name that something else put there.
ours() { [ -f "$1" ] && grep -q '^StartupWMClass=nletter$' "$1"; }

# Drops stale entries from the caches some desktops keep of launchers and icons, where the
# user already has such caches (an older launcher of this program did name file types).
refresh_caches() {
  if [ -f "$applications/mimeinfo.cache" ] && command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$applications" 2>/dev/null || true
  fi
  if [ -f "$icons/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null 2>&1; then
    gtk-update-icon-cache -q -t -f "$icons" 2>/dev/null || true
  fi
  [ -d "$icons" ] && touch "$icons"
  return 0
}

install_all() {
  for f in $program_files icons/nletter.svg; do
    [ -f "$here/$f" ] || { say "$here/$f is missing: unpack the whole archive and run install.sh from it." >&2; exit 1; }
  done
  make_folder "$app"
  if [ "$here" != "$app" ]; then
    for f in $program_files; do
      rm -f "$app/$f"  # a running program is replaced, not overwritten in place
      cp "$here/$f" "$app/$f"
    done
  fi
  chmod 0755 "$app/nletter" "$app/install.sh"

  make_folder "$bin"
  if [ -e "$bin/nletter" ] && [ ! -L "$bin/nletter" ]; then
    say "$bin/nletter exists and is not a link to nletter: left as it is." >&2
  else
    ln -sf "$app/nletter" "$bin/nletter"
  fi

  for size in $icon_sizes; do
    make_folder "$icons/${size}x$size/apps"
    cp "$here/icons/nletter-$size.png" "$icons/${size}x$size/apps/nletter.png"
  done
  make_folder "$icons/scalable/apps"
  cp "$here/icons/nletter.svg" "$icons/scalable/apps/nletter.svg"

  make_folder "$applications"
  exec_path=$(exec_value "$app/nletter")
  # The value goes in as sed's replacement text, where \, & and | would mean something.
  exec_path=$(printf '%s' "$exec_path" | sed -e 's/[\\&|]/\\&/g')
  sed -e "s|@EXEC@|$exec_path|" "$app/nletter.desktop" >"$applications/nletter.desktop"
  chmod 0644 "$applications/nletter.desktop"

  desktop=$(desktop_folder)
  if [ -n "$desktop" ] && { [ ! -e "$desktop/nletter.desktop" ] || ours "$desktop/nletter.desktop"; }; then
    cp "$applications/nletter.desktop" "$desktop/nletter.desktop"
    chmod 0755 "$desktop/nletter.desktop"
    # GNOME asks before it runs a launcher on the desktop that it has not been told to trust.
    if command -v gio >/dev/null 2>&1; then
      gio set "$desktop/nletter.desktop" metadata::trusted true >/dev/null 2>&1 || true
    fi
  fi
  refresh_caches

  say "nletter is installed in $app; its word lists are written there."
  say "Drop a dictionary on its launcher (N letter words), or type: nletter DICTIONARY"
  case ":$PATH:" in
    *":$bin:"*) ;;
    *) say "Note: $bin is not on your PATH yet; it usually is after you log in again." ;;
  esac
  if ! command -v SciTE >/dev/null 2>&1 && ! command -v scite >/dev/null 2>&1; then
    say "Note: the word lists open in the SciTE editor, which is not installed:"
    say "  sudo apt install scite     (Debian, Ubuntu; other systems have a scite package too)"
  fi
  if command -v ldd >/dev/null 2>&1; then
    missing_libraries=$(ldd "$app/nletter" 2>/dev/null | sed -n 's/^[[:space:]]*\([^ ]*\) => not found.*/\1/p' | tr '\n' ' ')
    if [ -n "$missing_libraries" ]; then
      say "Note: nletter needs these X libraries, which this system lacks: $missing_libraries"
    fi
  fi
}

uninstall_all() {
  remove_lists=$1
  desktop=$(desktop_folder)
  if [ -n "$desktop" ] && ours "$desktop/nletter.desktop"; then rm -f "$desktop/nletter.desktop"; fi
  if ours "$applications/nletter.desktop"; then rm -f "$applications/nletter.desktop"; fi
  for size in $icon_sizes; do rm -f "$icons/${size}x$size/apps/nletter.png"; done
  rm -f "$icons/scalable/apps/nletter.svg"
  if [ -L "$bin/nletter" ] && [ "$(readlink "$bin/nletter")" = "$app/nletter" ]; then rm -f "$bin/nletter"; fi
  for f in $program_files; do
    [ "$f" = install.sh ] || rm -f "$app/$f"
  done
  if [ "$remove_lists" = yes ]; then
    rm -f "$app"/*_letter_words*.txt
  fi
  refresh_caches
  # Word lists (or anything else the user put there) keep the folder, and this script with
  # them, so that they can be removed later the same way.
  others=$(find "$app" -mindepth 1 -maxdepth 1 ! -name install.sh ! -name .made-folders 2>/dev/null | head -n 1)
  if [ -n "$others" ]; then
    say "nletter is removed. Your word lists stay in $app;"
    say "$app/install.sh --uninstall --remove-word-lists removes them too."
    return 0
  fi
  rm -f "$app/install.sh"
  # The folders the install made, deepest first (a path sorts after the folder it is in), as
  # long as nothing else is in them.
  folders=
  [ -f "$made" ] && folders=$(sort -r -u "$made")
  rm -f "$made"
  printf '%s\n' "$folders" "$app" | while IFS= read -r folder; do
    if [ -n "$folder" ]; then rmdir "$folder" 2>/dev/null || true; fi
  done
  say "nletter is removed."
}

case "${1:-}" in
  "") install_all ;;
  --uninstall)
    case "${2:-}" in
      "") uninstall_all no ;;
      --remove-word-lists) uninstall_all yes ;;
      *) say "usage: $0 [--uninstall [--remove-word-lists]]" >&2; exit 2 ;;
    esac
    ;;
  *) say "usage: $0 [--uninstall [--remove-word-lists]]" >&2; exit 2 ;;
esac
