#!/bin/sh
# Installs nletter for the current user, from the folder this script is in: no compiler, no
# package manager, no administrator. The program goes in a folder of its own that the user
# owns, because it writes its word lists beside itself.
#
#   ./install.sh                                  install, or update an earlier install
#   ./install.sh --uninstall                      remove it all but the word lists
#   ./install.sh --uninstall --remove-word-lists  remove the word lists as well
#
# What goes where (XDG_DATA_HOME is ~/.local/share unless set to an absolute path; the
# installed copy of this script works on the install it is part of):
#   $XDG_DATA_HOME/nletter/                 the program, this script, the licences, the icons; the word lists
#   ~/.local/bin/nletter                    a link to the program, for the shell
#   $XDG_DATA_HOME/applications/nletter.desktop   the launcher in the applications menu
#   $XDG_DATA_HOME/icons/hicolor/*/apps/    the icon
#   the desktop folder                      a copy of the launcher, when there is a desktop folder
set -eu
# An exported CDPATH makes cd print the folder it found, which would become part of a path.
unset CDPATH

here=$(cd -- "$(dirname -- "$0")" && pwd)
# The copy of this script that an install puts beside the program says yes here, so that it
# knows it belongs to that install.
installed_copy=no

say() { printf '%s\n' "$*"; }

# Root with another user's HOME (sudo -E) would make that user's folders root's, and the
# program could then no longer write its word lists there.
if [ ! -O "$HOME" ]; then
  say "$HOME is not yours: run install.sh as the user it is for, without sudo." >&2
  exit 1
fi

if [ "$installed_copy" = yes ]; then
  # The installed copy updates or removes the install it belongs to, wherever the environment
  # would now put one.
  app=$here
  data=$(dirname -- "$app")
else
  # The XDG rules ignore a relative XDG_DATA_HOME.
  case ${XDG_DATA_HOME:-} in
    /*) data=$XDG_DATA_HOME ;;
    *) data=$HOME/.local/share ;;
  esac
  app=$data/nletter
fi
bin=$HOME/.local/bin
applications=$data/applications
icons=$data/icons/hicolor
# The folders this script made, so that an uninstall removes them again when they are empty.
made=$app/.made-folders
icon_sizes="16 22 24 32 48 64 128 256"
program_files="nletter nletter-gtk.so install.sh nletter.desktop README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt words.txt"
icon_files="icons/nletter.svg"
for size in $icon_sizes; do icon_files="$icon_files icons/nletter-$size.png"; done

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

# A launcher of ours, and not one of the same name that something else put there; also the
# launcher of an older install, which named no window class but started the program in a
# folder named nletter.
ours() {
  [ -f "$1" ] || return 1
  grep -q '^StartupWMClass=nletter$' "$1" && return 0
  grep -q '^Name=N letter words$' "$1" && grep -q '^Exec=.*/nletter/nletter"\{0,1\} %f$' "$1"
}

# The folder a path is in, with every link resolved; empty when there is no such folder.
real_folder() { (cd -- "$1" 2>/dev/null && pwd -P) || true; }

# Whether the link leads to our program: a link of ours, which an install may replace.
links_to_program() {
  [ -L "$1" ] || return 1
  target=$(readlink -- "$1")
  [ "$(basename -- "$target")" = nletter ] && [ -n "$(real_folder "$app")" ] &&
    [ "$(real_folder "$(dirname -- "$target")")" = "$(real_folder "$app")" ]
}

# Puts a copy of the file in place. A link in its place is removed first, never written
# through: it may lead to anything, and to the very file copied.
put_file() {  # put_file SOURCE TARGET
  if [ -L "$2" ]; then rm -f -- "$2"; fi
  cp -- "$1" "$2"
}

# Refreshes the caches desktops keep of launchers and icons. The launcher names the file types it
# opens: file managers offer it under "Open With" once the desktop database lists it, and no
# longer once it is gone. A database of no launchers at all is the one made here, and goes.
refresh_caches() {
  if [ -d "$applications" ] && command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$applications" 2>/dev/null || true
    [ -n "$(find "$applications" -maxdepth 1 -name '*.desktop' | head -n 1)" ] || rm -f "$applications/mimeinfo.cache"
  fi
  if [ -f "$icons/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null 2>&1; then
    gtk-update-icon-cache -q -t -f "$icons" 2>/dev/null || true
  fi
  [ -d "$icons" ] && touch "$icons"
  return 0
}

# The libraries a file of the program needs and this system lacks, one line each; nothing
# where ldd cannot tell.
missing_libraries() {
  command -v ldd >/dev/null 2>&1 || return 0
  ldd "$1" 2>/dev/null | sed -n 's/^[[:space:]]*\([^ ]*\) => not found.*/\1/p'
}

install_all() {
  for f in $program_files $icon_files; do
    [ -f "$here/$f" ] || { say "$here/$f is missing: unpack the whole archive and run install.sh from it." >&2; exit 1; }
  done
  # A program that cannot start at all is not installed.
  lacking=$(missing_libraries "$here/nletter")
  if [ -n "$lacking" ]; then
    say "nletter cannot start here: this system lacks $(printf '%s' "$lacking" | tr '\n' ' ')" >&2
    say "Nothing was installed." >&2
    exit 1
  fi
  make_folder "$app"
  if [ "$(real_folder "$here")" != "$(real_folder "$app")" ]; then
    mkdir -p "$app/icons"
    for f in $program_files $icon_files; do
      rm -f "$app/$f"  # a running program is replaced, not overwritten in place
      if [ "$f" = install.sh ]; then
        sed -e 's/^installed_copy=no$/installed_copy=yes/' "$here/$f" >"$app/$f"
      else
        cp "$here/$f" "$app/$f"
      fi
    done
  fi
  chmod 0755 "$app/nletter" "$app/install.sh"

  make_folder "$bin"
  if links_to_program "$bin/nletter"; then
    rm -f "$bin/nletter"
    ln -s "$app/nletter" "$bin/nletter"
  elif [ -e "$bin/nletter" ] || [ -L "$bin/nletter" ]; then
    say "$bin/nletter exists and is not a link to nletter: left as it is." >&2
  else
    ln -s "$app/nletter" "$bin/nletter"
  fi

  for size in $icon_sizes; do
    make_folder "$icons/${size}x$size/apps"
    put_file "$app/icons/nletter-$size.png" "$icons/${size}x$size/apps/nletter.png"
  done
  make_folder "$icons/scalable/apps"
  put_file "$app/icons/nletter.svg" "$icons/scalable/apps/nletter.svg"

  make_folder "$applications"
  exec_path=$(exec_value "$app/nletter")
  # The value goes in as sed's replacement text, where \, & and | would mean something.
  exec_path=$(printf '%s' "$exec_path" | sed -e 's/[\\&|]/\\&/g')
  if [ -L "$applications/nletter.desktop" ]; then rm -f "$applications/nletter.desktop"; fi
  sed -e "s|@EXEC@|$exec_path|" "$app/nletter.desktop" >"$applications/nletter.desktop"
  chmod 0644 "$applications/nletter.desktop"

  # A launcher of ours on the desktop is replaced; anything else there, a link included (one to
  # the menu's launcher shows it as it is), is the user's and stays.
  desktop=$(desktop_folder)
  if [ -n "$desktop" ] && [ ! -L "$desktop/nletter.desktop" ] &&
    { [ ! -e "$desktop/nletter.desktop" ] || ours "$desktop/nletter.desktop"; }; then
    cp "$applications/nletter.desktop" "$desktop/nletter.desktop"
    chmod 0755 "$desktop/nletter.desktop"
    # GNOME asks before it runs a launcher on the desktop that it has not been told to trust.
    if command -v gio >/dev/null 2>&1; then
      gio set "$desktop/nletter.desktop" metadata::trusted true >/dev/null 2>&1 || true
    fi
  fi
  refresh_caches

  say "nletter is installed in $app; its word lists are written there."
  say "Open a dictionary with N letter words from your file manager, drop one on its launcher, start"
  say "it from the applications menu and choose one, or type: nletter DICTIONARY"
  case ":$PATH:" in
    *":$bin:"*) ;;
    *) say "Note: $bin is not on your PATH yet; it usually is after you log in again." ;;
  esac
  if ! command -v SciTE >/dev/null 2>&1 && ! command -v scite >/dev/null 2>&1; then
    say "Note: the word lists open in the SciTE editor, which is not installed:"
    say "  sudo apt install scite     (Debian, Ubuntu; other systems have a scite package too)"
  fi
  say "Try it on the sample dictionary: nletter \"$app/words.txt\""
  # Without GTK 3 the program still runs, with its questions on the terminal.
  lacking=$(missing_libraries "$app/nletter-gtk.so")
  if [ -n "$lacking" ]; then
    say "Note: nletter's windows need GTK 3, and this system lacks $(printf '%s' "$lacking" | tr '\n' ' ')"
    say "Until it is installed, the questions come on the terminal. Install it with your package manager:"
    say "  sudo apt install libgtk-3-0     (Debian, Ubuntu, Mint)"
    say "  sudo dnf install gtk3           (Fedora)"
    say "  sudo zypper install libgtk-3-0  (openSUSE)"
    say "  sudo pacman -S gtk3             (Arch)"
  fi
}

uninstall_all() {
  remove_lists=$1
  desktop=$(desktop_folder)
  if [ -n "$desktop" ] && ours "$desktop/nletter.desktop"; then rm -f "$desktop/nletter.desktop"; fi
  if ours "$applications/nletter.desktop"; then rm -f "$applications/nletter.desktop"; fi
  for size in $icon_sizes; do rm -f "$icons/${size}x$size/apps/nletter.png"; done
  rm -f "$icons/scalable/apps/nletter.svg"
  if links_to_program "$bin/nletter"; then rm -f "$bin/nletter"; fi
  for f in $program_files $icon_files; do
    [ "$f" = install.sh ] || rm -f "$app/$f"
  done
  rmdir "$app/icons" 2>/dev/null || true
  if [ "$remove_lists" = yes ]; then
    rm -f "$app"/*_letter_words*.txt
  fi
  refresh_caches
  # Word lists (or anything else the user put there) keep the folder, and this script with
  # them, so that they can be removed later the same way. The folder may be a link to one
  # elsewhere, which is looked into all the same.
  others=$(find -H "$app" -mindepth 1 -maxdepth 1 ! -name install.sh ! -name .made-folders 2>/dev/null | head -n 1)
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
