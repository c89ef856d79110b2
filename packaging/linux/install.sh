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
#   $XDG_CONFIG_HOME/mimeapps.list          the default for text files, as it was, where the launcher would change it
#
# An install records what it made, beside the program (.install-record: the program folder,
# then one line a file, link or folder, each with its kind). The installed copy repairs and
# removes exactly what that record names, and only while each one is still what the install
# made; it refuses to run anywhere but in the folder its record names. An install by an
# earlier version, which kept no record, is taken as the earlier installer saw it.
set -eu
# An exported CDPATH makes cd print the folder it found, which would become part of a path.
unset CDPATH

say() { printf '%s\n' "$*"; }
# A path as a shell takes it back whole when the user pastes the line: in single quotes, each
# single quote of it written as '\''. Nothing in it ($, `, \, ") is then read by the shell.
quoted() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }

# The folder this script's file is in, every link on the way resolved: run through a link (a
# command of the user's leading to the installed copy, say), it is still the install's copy.
script=$(readlink -f -- "$0") || { say "install.sh cannot find its own file ($0): run it by its path." >&2; exit 1; }
here=$(dirname -- "$script")
# The copy of this script that an install puts beside the program says yes here, so that it
# knows it belongs to that install.
installed_copy=no

# A path this script writes goes into the launcher, the record and the PATH. A line feed would
# end a line of the launcher or of the record; a launcher's text is UTF-8.
fit_path() {
  case $1 in *[[:cntrl:]]*) return 1 ;; esac
  ! command -v iconv >/dev/null 2>&1 || printf '%s' "$1" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1
}
check_path() {  # check_path WHAT PATH: refuses a path that does not fit, before anything is made
  fit_path "$2" && return 0
  say "The path of $1 holds a line feed, another control character or a byte that is not UTF-8, which a launcher cannot hold: nothing was changed." >&2
  exit 1
}

case ${HOME:-} in
  /*) ;;
  "") say "HOME is not set, so install.sh cannot tell where your home folder is: run it as yourself, in your own session. Nothing was changed." >&2; exit 1 ;;
  *) say "HOME ($HOME) is not the full path of a folder: run install.sh as yourself, in your own session. Nothing was changed." >&2; exit 1 ;;
esac
check_path "your home folder (HOME)" "$HOME"
# Root with another user's HOME (sudo -E) would make that user's folders root's, and the
# program could then no longer write its word lists there.
if [ ! -O "$HOME" ]; then
  say "$HOME is not yours: run install.sh as the user it is for, without sudo." >&2
  exit 1
fi

# The folder a path names, with every link resolved as the system resolves it (so a .. after a
# link leads out of the link's target); empty when there is no such folder.
real_folder() { (cd -P -- "$1" 2>/dev/null && pwd -P) || true; }

# A path as this script writes and compares it, whatever way HOME or XDG_DATA_HOME spell it: no
# doubled or trailing slash, no "." between, and the folders it is in with every link resolved,
# so that a folder reached through a link is the same folder. Its last part is never resolved:
# the path still names the very entry it named (a link stays a link), and acting on it acts on
# nothing else. The part of a path that does not exist yet is kept as it is written. It is set
# in `canon`, in this shell, so that the folder resolved last is remembered (most paths are in
# the folder of the one before).
canonical_of() {  # canonical_of PATH
  case $1 in
    *//* | */./* | */. | ?*/) c_whole=$(printf '%s\n' "$1" | sed -e 's|//*|/|g' -e ':dot' -e 's|/\./|/|g' -e 'tdot' -e 's|/\.$||' -e 's|\(.\)/$|\1|') ;;
    *) c_whole=$1 ;;
  esac
  case $c_whole in
    /) canon=/; return 0 ;;
    # A last part of .. names a folder other than the one it is written in.
    */..) canon=$(real_folder "$c_whole"); [ -z "$canon" ] || return 0 ;;
  esac
  c_rest=${c_whole##*/}
  c_folder=${c_whole%/*}
  while :; do
    if [ "${c_folder:-/}" = "$resolved_from" ]; then c_resolved=$resolved_to; else c_resolved=$(real_folder "${c_folder:-/}"); fi
    [ -z "$c_resolved" ] || break
    c_rest=${c_folder##*/}/$c_rest
    c_folder=${c_folder%/*}
  done
  resolved_from=${c_folder:-/}
  resolved_to=$c_resolved
  canon=${c_resolved%/}/$c_rest
}
resolved_from=
resolved_to=
canonical() { canonical_of "$1"; say "$canon"; }

# "KIND PATH" lines, each path made canonical.
canonical_lines() {  # canonical_lines LINES
  printf '%s\n' "$1" | while IFS= read -r line; do
    if [ -n "$line" ]; then canonical_of "${line#* }" && say "${line%% *} $canon"; fi
  done
}

# The record of the install in a folder: its first line names that very folder, so that a copy
# of a whole install elsewhere has none. Sets `recorded` to its lines, their paths canonical (a
# record written by an earlier version holds them as HOME spelt them then).
read_record() {  # read_record FOLDER
  recorded=
  [ -f "$1/.install-record" ] && [ ! -L "$1/.install-record" ] || return 1
  recorded=$(cat -- "$1/.install-record")
  program=$(printf '%s\n' "$recorded" | sed -n '1s/^program //p')
  if [ -n "$program" ] && [ "$(real_folder "$program")" = "$(real_folder "$1")" ]; then
    recorded=$(canonical_lines "$recorded")
    program=$(canonical "$program")
    return 0
  fi
  recorded=
  return 1
}

if [ "$installed_copy" = yes ]; then
  # The installed copy updates or removes the install it belongs to, wherever the environment
  # would now put one. Anywhere else, the files beside it are not an install's.
  if ! read_record "$here"; then
    say "$here is not an nletter install (no record there names it), so this install.sh has nothing to act on: nothing was changed." >&2
    say "To install nletter, run install.sh from the unpacked archive; to remove it, run the install.sh in its folder, ~/.local/share/nletter unless XDG_DATA_HOME said otherwise." >&2
    exit 1
  fi
  app=$program
  data=$(dirname -- "$app")
  data_from="the install's record"
else
  # The XDG rules ignore a relative XDG_DATA_HOME.
  case ${XDG_DATA_HOME:-} in
    /*) data=$XDG_DATA_HOME; data_from=XDG_DATA_HOME; check_path "$data_from" "$data" ;;
    *) data=$HOME/.local/share; data_from="your home folder (HOME)" ;;
  esac
  app=$(canonical "$data/nletter")
  data=$(dirname -- "$app")
  # The folders on the way may be links, which lead anywhere.
  check_path "$data_from" "$app"
  read_record "$app" || true
fi
bin=$(canonical "$HOME/.local/bin")
applications=$data/applications
# The desktop database of the launchers there, by the file types they open.
database=$applications/mimeinfo.cache
# The user's choices of applications by file type (XDG_CONFIG_HOME is ~/.config unless set to an
# absolute path).
case ${XDG_CONFIG_HOME:-} in
  /*) config=$XDG_CONFIG_HOME ;;
  *) config=$HOME/.config ;;
esac
config=$(canonical "$config")
mimeapps=$config/mimeapps.list
icons=$data/icons/hicolor
record=$app/.install-record
# The checksum of each file as the install put it there (cksum's lines): a file the user has
# since changed or replaced is theirs, and is neither overwritten nor removed.
sums=$app/.install-sums
# Where an earlier version noted the folders it made.
made=$app/.made-folders
earlier=no
# The desktop folder, where a launcher goes; found when one is made.
desktop=
icon_sizes="16 22 24 32 48 64 128 256"
program_files="nletter nletter-gtk.so install.sh nletter.desktop README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt words.txt"
icon_files="icons/nletter.svg"
for size in $icon_sizes; do icon_files="$icon_files icons/nletter-$size.png"; done

desktop_folder() {
  folder=$(xdg-user-dir DESKTOP 2>/dev/null || true)
  [ -n "$folder" ] || folder=$HOME/Desktop
  # Without a configured desktop folder xdg-user-dir answers the home folder itself.
  [ "$(real_folder "$folder")" != "$(real_folder "$HOME")" ] && [ -d "$folder" ] && canonical "$folder"
  return 0
}

# The files and links the install makes, one "KIND PATH" line each, where the environment puts
# them now; the files of the program folder first.
targets() {
  for f in $program_files $icon_files; do say "file $app/$f"; done
  say "command $bin/nletter"
  for size in $icon_sizes; do say "icon $icons/${size}x$size/apps/nletter.png"; done
  say "icon $icons/scalable/apps/nletter.svg"
  say "launcher $applications/nletter.desktop"
  if [ -n "$desktop" ]; then say "desktop $desktop/nletter.desktop"; fi
}

# An install by an earlier version, which kept no record: it left the list of the folders it
# made, or its installed copy of this script, in the program folder.
earlier_install() {
  { [ -f "$made" ] && [ ! -L "$made" ]; } ||
    { [ -f "$app/install.sh" ] && [ ! -L "$app/install.sh" ] && grep -qx 'installed_copy=yes' "$app/install.sh"; }
}

# The program folder's files that an earlier install put there, as its copy of this script
# lists them (the earliest had no sample dictionary and no icons beside the program; a file of
# the user's of such a name is the user's); this version's names where it tells nothing.
earlier_files() {
  listed=$program_files
  extra=$icon_files
  if [ -f "$app/install.sh" ] && [ ! -L "$app/install.sh" ] && grep -q '^program_files="' "$app/install.sh"; then
    listed=$(sed -n 's/^program_files="\(.*\)"$/\1/p' "$app/install.sh" | head -n 1)
    grep -q '^icon_files=' "$app/install.sh" || extra=
  fi
  for f in $program_files; do
    case " $listed " in *" $f "*) say "$f" ;; esac
  done
  for f in $extra; do say "$f"; done
}

# What an earlier install made, as it saw it: every file and link of the install that is still
# what it made (the same tests as the record's), and the folders it noted.
earlier_record() {
  say "program $app"
  for f in $(earlier_files); do say "file $app/$f"; done
  targets | grep -v '^file '
  say "folder $app/icons"
  if database_of_ours; then say "database $database"; fi
  if [ -f "$made" ] && [ ! -L "$made" ]; then sed -n 's/^\(.\)/folder \1/p' "$made"; fi
}

# Whether what is at PATH is still what the install made there, by its kind: a link of the
# command that leads to the program, a launcher of ours, a folder or a file; never a link in
# the place of a file or a folder.
still_ours() {  # still_ours KIND PATH
  case $1 in
    command) links_to_program "$2" ;;
    folder) [ -d "$2" ] && [ ! -L "$2" ] ;;
    launcher | desktop) [ -f "$2" ] && [ ! -L "$2" ] && ours "$2" ;;
    pin-*) pinned_there "${1#*=}" "$2" ;;
    *) [ -f "$2" ] && [ ! -L "$2" ] && unchanged "$2" ;;
  esac
}

# The checksums noted ("CRC SIZE PATH" lines, cksum's), their paths canonical; none without the
# file (an install from before the checksums).
read_sums() {
  noted_sums=
  [ -f "$sums" ] && [ ! -L "$sums" ] || return 0
  noted_sums=$(while IFS= read -r line; do
    crc=${line%% *}
    line=${line#* }
    size=${line%% *}
    canonical_of "${line#* }"
    say "$crc $size $canon"
  done <"$sums")
}

# Sets `sum` to the checksum noted for a file ("CRC SIZE"); empty where none was noted.
noted_sum() {  # noted_sum PATH
  sum=
  [ -n "$noted_sums" ] || return 0
  canonical_of "$1"
  # The lines of the file's path, found by a test of the shell's rather than a program's.
  case "
$noted_sums
" in
    *" $canon
"*) ;;
    *) return 0 ;;
  esac
  sum=$(printf '%s\n' "$noted_sums" | P=" $canon" awk '$1 " " $2 ENVIRON["P"] == $0 { print $1 " " $2; exit }')
}

# Whether a file is as the install put it: its checksum is the one noted, or none was noted for
# it (an install from before the checksums, a record's own files).
unchanged() {  # unchanged PATH
  noted_sum "$1"
  [ -n "$sum" ] || return 0
  now=$(cksum <"$1") || return 1
  [ "$now" = "$sum" ]
}

# Whether a file the install put there is the user's now: changed since, by its checksum.
changed_by_user() {  # changed_by_user PATH
  [ -f "$1" ] && [ ! -L "$1" ] && ! unchanged "$1"
}

# Whether the install may make or replace PATH: nothing is there, or what is there is still
# what the install made. A launcher and the command's link show by themselves that they are
# nletter's (those of an install elsewhere too); a file is the install's only by the record.
may_write() {  # may_write KIND PATH
  if [ ! -e "$2" ] && [ ! -L "$2" ]; then return 0; fi
  still_ours "$1" "$2" || return 1
  case $1 in command | launcher | desktop) return 0 ;; esac
  recorded_as "$1" "$2"
}

# Whether the record names PATH as an entry of that kind.
recorded_as() {  # recorded_as KIND PATH
  # A whole line of the record (the quoted pattern is taken as it is).
  canonical_of "$2"
  case "
$recorded
" in
    *"
$1 $canon
"*) return 0 ;;
  esac
  return 1
}

# A file or a folder made beside the target and left by a run that was stopped is removed on
# the way out.
beside=
staged=
trap '[ -z "$beside" ] || rm -f -- "$beside"; [ -z "$staged" ] || rm -rf -- "$staged"' EXIT
trap 'exit 1' HUP INT TERM
# A new name beside PATH (a full path: its folder is what comes before its last /), made for
# this run alone.
new_beside() { beside=$(mktemp -- "${1%/*}/.nletter.XXXXXX"); }
# Moves what was made beside in place of PATH in one step: a link or a file there is replaced,
# never written through, and a running program stays whole.
put_beside() {  # put_beside PATH
  mv -f -T -- "$beside" "$1"
  beside=
}

# Writes the record anew from the "KIND PATH" lines given, each once and only while it is there
# and still what the install made, or a file of it that the user has changed since (theirs, it
# stays, and an update knows it for the install's file it was).
write_record() {  # write_record LINES
  new_beside "$record"
  {
    say "program $app"
    printf '%s\n' "$1" | awk 'length && !seen[$0]++' | while IFS= read -r line; do
      kind=${line%% *}
      path=${line#* }
      if [ "$kind" = program ]; then continue; fi
      if still_ours "$kind" "$path" || { [ "$kind" = file ] && changed_by_user "$path"; }; then say "$line"; fi
    done
  } >"$beside"
  put_beside "$record"
}

# Notes in the record what is about to be made, so that whatever stops the install leaves
# nothing made that the record does not name. The first note starts the record afresh with
# what the record named before.
started=no
note() {  # note KIND PATH
  if [ "$started" = no ]; then
    write_record "$recorded"
    started=yes
  fi
  canonical_of "$2"
  printf '%s %s\n' "$1" "$canon" >>"$record"
}

make_folder() {  # make_folder FOLDER: creates it and its parents, noting each one made
  missing=
  folder=$1
  while [ ! -d "$folder" ]; do
    missing="$folder
$missing"
    case $folder in
      /*/*) folder=${folder%/*} ;;
      /*) folder=/ ;;
      *) folder=. ;;
    esac
  done
  if [ -n "$missing" ]; then mkdir -p "$1"; fi
  while IFS= read -r folder; do
    if [ -n "$folder" ]; then note folder "$folder"; fi
  done <<END
$missing
END
}

# The program's path as the launcher's Exec key wants it, with % doubled. A path that holds one
# of the characters the launcher's command line reserves goes in double quotes, with ", `, $ and
# \ escaped for the command line and every \ escaped again for the file; any other goes as it
# is, since some desktops' xdg-open cannot run a quoted program at all.
exec_reserved=" 	\"'\\><~|&;\$*?#()\`"
exec_value() {
  case $1 in
    *["$exec_reserved"]*)
      printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g' -e 's/^/"/' -e 's/$/"/' ;;
    *) printf '%s' "$1" | sed -e 's/%/%%/g' ;;
  esac
}

# A launcher of ours, and not one of the same name that something else put there; also the
# launcher of an older install, which named no window class but started the program in a
# folder named nletter.
ours() {
  [ -f "$1" ] || return 1
  grep -q '^StartupWMClass=nletter$' "$1" && return 0
  grep -q '^Name=N letter words$' "$1" && grep -q '^Exec=.*/nletter/nletter"\{0,1\} %f$' "$1"
}

# Whether the link leads to our program: a link of ours, which an install may replace.
links_to_program() {
  [ -L "$1" ] || return 1
  target=$(readlink -- "$1")
  [ "$(basename -- "$target")" = nletter ] && [ -n "$(real_folder "$app")" ] &&
    [ "$(real_folder "$(dirname -- "$target")")" = "$(real_folder "$app")" ]
}

# Puts a copy of the file in place, with the mode given.
put_file() {  # put_file SOURCE TARGET MODE
  new_beside "$2"
  cp -- "$1" "$beside"
  chmod "$3" "$beside"
  put_beside "$2"
}

# The theme's icon at PATH comes from the copy of its size beside the program.
icon_source() {  # icon_source PATH
  case $1 in
    */scalable/apps/nletter.svg) say "$app/icons/nletter.svg" ;;
    *)
      size=${1%/apps/nletter.png}
      size=${size##*/}
      say "$app/icons/nletter-${size%%x*}.png"
      ;;
  esac
}

# The launcher as the install writes it, from the one given; with "typeless", one that declares
# no file types.
launcher_text() {  # launcher_text SOURCE [typeless]
  exec_path=$(exec_value "$app/nletter")
  # The value goes in as sed's replacement text, where \, & and | would mean something.
  exec_path=$(printf '%s' "$exec_path" | sed -e 's/[\\&|]/\\&/g')
  if [ "${2:-}" = typeless ]; then
    sed -e "s|@EXEC@|$exec_path|" -e '/^MimeType=/d' "$1"
  else
    sed -e "s|@EXEC@|$exec_path|" "$1"
  fi
}

# Makes or replaces one file or link of the install, where it is ours to; anything else in its
# place is left as it is.
make_entry() {  # make_entry KIND PATH
  if ! may_write "$1" "$2"; then
    say "Note: $2 is not nletter's own: left as it is." >&2
    return 0
  fi
  make_folder "${2%/*}"
  note "$1" "$2"
  case $1 in
    command)
      new_beside "$2"
      rm -f -- "$beside"
      ln -s "$app/nletter" "$beside"
      put_beside "$2"
      ;;
    icon) put_file "$(icon_source "$2")" "$2" 0644 ;;
    launcher | desktop)
      new_beside "$2"
      launcher_text "$app/nletter.desktop" >"$beside"
      # A launcher on the desktop is one that runs.
      if [ "$1" = desktop ]; then chmod 0755 "$beside"; else chmod 0644 "$beside"; fi
      put_beside "$2"
      # GNOME asks before it runs a launcher on the desktop that it has not been told to trust.
      if [ "$1" = desktop ] && command -v gio >/dev/null 2>&1; then
        gio set "$2" metadata::trusted true >/dev/null 2>&1 || true
      fi
      ;;
  esac
}

# --- The default application for text files ------------------------------------------------------
# The launcher declares text files, so that file managers offer nletter for them under Open With.
# A launcher in the user's own applications folder that declares a type is taken for its default
# wherever none was chosen explicitly: every text file would then open in nletter. Where the
# install would change the default so, it writes the default as it was into the user's
# mimeapps.list, in [Default Applications], and notes in its record that it did (a kind
# "pin-HOW=ID": HOW says whether it wrote the line alone, the section too (joined: after ending
# the file's last line), the whole file, or the line in place of a chosen one that did not take
# (over:CODES, the octal codes of that line's bytes). The uninstall takes out that line, and what
# it made with it, or puts back the line it replaced, while the line is still there as written:
# a default chosen since stays.

# The default for text files, as GLib answers it ("" for none), and as xdg-utils answer it.
gio_text_default() {
  command -v gio >/dev/null 2>&1 || return 0
  LC_ALL=C gio mime text/plain 2>/dev/null | sed -n '1s/^Default application for .*: //p' || true
}
xdg_text_default() {
  command -v xdg-mime >/dev/null 2>&1 || return 0
  xdg-mime query default text/plain 2>/dev/null | head -n 1 || true
}

# Sets gio_before and xdg_before to the default for text files as the tools answer it without
# nletter's launcher declaring them. The launcher an earlier install made (one from before this
# script kept the default, say) would be counted in: it gives way first to one that declares no
# file types, so that a default the user chose for nletter itself is still answered.
text_defaults_before() {
  launcher=$applications/nletter.desktop
  # Only a launcher this run then makes anew (a repair makes only what the record names).
  if [ -f "$here/nletter.desktop" ] && still_ours launcher "$launcher" && grep -q '^MimeType=' "$launcher" &&
    { [ "$installed_copy" = no ] || recorded_as launcher "$launcher"; }; then
    new_beside "$launcher"
    launcher_text "$here/nletter.desktop" typeless >"$beside"
    chmod 0644 "$beside"
    put_beside "$launcher"
    if [ -f "$database" ] && [ ! -L "$database" ] && command -v update-desktop-database >/dev/null 2>&1; then
      update-desktop-database -q "$applications" 2>/dev/null || true
    fi
  fi
  gio_before=$(gio_text_default)
  xdg_before=$(xdg_text_default)
}

# The line that names the default in the list, as this script writes it.
pin_line() { say "text/plain=$1;"; }

# Whether the list's [Default Applications] names ID for text files in the line this script
# writes: the first text/plain key there, and no other value.
pinned_there() {  # pinned_there ID LIST
  [ -f "$2" ] && [ ! -L "$2" ] || return 1
  awk -v line="$(pin_line "$1")" '
    /^\[/ { section = $0; next }
    section == "[Default Applications]" && /^text\/plain[ \t]*=/ { found = $0 == line; exit }
    END { exit !found }' "$2"
}

# Whether the list's [Default Applications] has a text/plain key at all.
default_chosen_in() {  # default_chosen_in LIST
  [ -f "$1" ] && awk '
    /^\[/ { section = $0; next }
    section == "[Default Applications]" && /^text\/plain[ \t]*=/ { found = 1; exit }
    END { exit !found }' "$1"
}

# The default chosen in the list for text files (the first text/plain key of its [Default
# Applications], the one both tools read), as the octal codes of its bytes, its line end left
# out; nothing where there is none.
chosen_line() {  # chosen_line LIST
  LC_ALL=C awk '
    /^\[/ { section = $0; next }
    section == "[Default Applications]" && /^text\/plain[ \t]*=/ { printf "%s", $0; exit }' "$1" |
    od -An -v -to1 | tr -d ' \n'
}
# The bytes of such a line, from their codes (three octal digits each, and nothing else).
decoded_line() {  # decoded_line CODES
  # shellcheck disable=SC2059 # the format holds escapes made of digits alone
  printf "$(printf '%s' "$1" | sed 's/\(...\)/\\\1/g')"
}

# Writes the default as it was (ID) into the user's list; false where it cannot be written as
# the user's own choices stand, with the reason in pin_reason: a list that is a link or no file,
# a folder that cannot be written, an ID a line of the record cannot hold. A default chosen
# there already does not take (its launcher is gone, or it names none): its line gives way to
# the pin, and the record keeps its bytes, so that the uninstall puts it back as it was. A
# default of nletter's own there is the user's choice: 2, and nothing is written.
pin_text_default() {  # pin_text_default ID
  case $1 in "" | *[!A-Za-z0-9._+-]*) pin_reason="its name holds characters this install does not write"; return 1 ;; esac
  fit_path "$mimeapps" || return 1
  if [ -L "$mimeapps" ]; then pin_reason="it is a link"; return 1; fi
  if [ -e "$mimeapps" ] && [ ! -f "$mimeapps" ]; then pin_reason="it is no file"; return 1; fi
  eol=1
  if [ -f "$mimeapps" ]; then
    # A last line without its line end keeps it so; one would run into the section's header.
    if [ -s "$mimeapps" ] && [ -n "$(tail -c 1 -- "$mimeapps")" ]; then eol=0; fi
    how=section
    if [ "$eol" = 0 ]; then how=joined; fi
    if grep -qx '\[Default Applications\]' "$mimeapps"; then how=line; fi
    if default_chosen_in "$mimeapps"; then
      chosen=$(chosen_line "$mimeapps")
      if [ "$(decoded_line "$chosen" | sed -n 's/^text\/plain[ \t]*=[ \t]*\([^;]*\).*/\1/p')" = nletter.desktop ]; then return 2; fi
      # Only a line of text is kept in the record (a tab and a CR of a CR LF list are text).
      if [ -z "$chosen" ] || printf '%s' "$chosen" | sed 's/\(...\)/\1 /g' | grep -qE '(^| )(00[0-7]|01[023467]|0[23][0-7]|177) '; then
        pin_reason="it names another default for text files, which does not take"
        return 1
      fi
      how=over:$chosen
    fi
  else
    how="file"
    make_folder "$config" 2>/dev/null
    if [ ! -d "$config" ]; then pin_reason="its folder cannot be made"; return 1; fi
  fi
  # A folder that cannot be written is told in the note alone.
  if ! new_beside "$mimeapps" 2>/dev/null; then
    pin_reason="its folder cannot be written"
    return 1
  fi
  pin_kind=pin-$how=$1
  note "$pin_kind" "$mimeapps"
  # Called where a failure is told rather than the end of the run, so each step says its own:
  # nothing half written ever takes the list's place.
  case $how in
    file)
      { say "[Default Applications]" && pin_line "$1"; } >"$beside" || return 1
      chmod 0644 "$beside" || return 1
      ;;
    line | over:*)
      # The line after the section's header, or in place of the one chosen; the rest as it is.
      LC_ALL=C awk -v line="$(pin_line "$1")" -v how="$how" -v eol="$eol" '
        { text[NR] = $0 }
        END {
          for (i = 1; i <= NR; i++) {
            if (text[i] ~ /^\[/) section = text[i]
            else if (how != "line" && section == "[Default Applications]" && text[i] ~ /^text\/plain[ \t]*=/) { text[i] = line; break }
          }
          for (i = 1; i <= NR; i++) {
            printf "%s", text[i]
            if (how == "line" && !done && text[i] == "[Default Applications]") { printf "\n%s", line; done = 1 }
            if (i < NR || eol) printf "\n"
          }
        }' "$mimeapps" >"$beside" || return 1
      ;;
    *)
      { cat -- "$mimeapps" && if [ "$how" = joined ]; then say; fi &&
        say "[Default Applications]" && pin_line "$1"; } >"$beside" || return 1
      ;;
  esac
  if [ "$how" != file ]; then chmod "$(stat -c %a -- "$mimeapps")" "$beside" || return 1; fi
  put_beside "$mimeapps"
}

# Takes out of the list what pin_text_default wrote there, while its line is still as written:
# the line (or puts back the one it replaced), and the section's header or the whole file where
# the install made them and nothing else is in them now; the list's last line keeps the line
# end it has, or the none it had. False where the list cannot be rewritten.
unpin_text_default() {  # unpin_text_default KIND LIST
  id=${1#*=}
  how=${1%%=*}
  how=${how#pin-}
  pinned_there "$id" "$2" || return 0
  if [ "$how" = file ] && [ "$(cat -- "$2")" = "$(say "[Default Applications]"; pin_line "$id")" ]; then
    rm -f -- "$2" 2>/dev/null
    return
  fi
  # Called where a failure is told and the uninstall goes on, so each step says its own. The
  # copy is written before it takes the list's mode, which may leave its owner no write.
  new_beside "$2" 2>/dev/null || return 1
  eol=1
  if [ -s "$2" ] && [ -n "$(tail -c 1 -- "$2")" ]; then eol=0; fi
  original=
  case $how in over:*) original=$(decoded_line "${how#over:}") ;; esac
  header=no
  case $how in line | over:*) ;; *) header=yes ;; esac
  # pinned_there found the line as written: the first text/plain key of the section.
  ORIGINAL=$original LC_ALL=C awk -v header="$header" -v how="$how" -v eol="$eol" '
    { text[NR] = $0 }
    END {
      for (i = 1; i <= NR; i++) {
        if (text[i] ~ /^\[/) { section = text[i]; at = i }
        else if (section == "[Default Applications]" && text[i] ~ /^text\/plain[ \t]*=/) {
          if (how ~ /^over:/) text[i] = ENVIRON["ORIGINAL"]; else drop[i] = 1
          break
        }
      }
      if (header == "yes") {
        empty = 1
        for (j = at + 1; j <= NR && text[j] !~ /^\[/; j++) if (!drop[j] && text[j] != "") empty = 0
        if (empty) drop[at] = 1
      }
      # The line end the install gave the last line goes with the section it made at the end.
      if (how == "joined" && drop[at]) eol = 0
      last = NR
      while (last > 0 && drop[last]) last--
      for (i = 1; i <= last; i++) if (!drop[i]) printf "%s%s", text[i], (i < last || eol) ? "\n" : ""
    }' \
    "$2" >"$beside" || return 1
  chmod "$(stat -c %a -- "$2")" "$beside" || return 1
  put_beside "$2" 2>/dev/null
}

# Whether a tool's answer after the pin is as before: the same, or the default pinned (which
# xdg-mime reads where it answered otherwise than GLib), and never nletter.
answer_kept() {  # answer_kept NOW BEFORE PINNED
  [ "$1" != nletter.desktop ] && { [ "$1" = "$2" ] || [ "$1" = "$3" ]; }
}

# Keeps the default for text files as it was before the install made its launcher: where either
# tool answers otherwise now, the default as it was is written down (GLib's answer where both
# had one; a default of nletter's own is the user's already). A pin the desktop does not take
# (a list GLib cannot read) is taken back out, and the user is told.
keep_text_default() {  # keep_text_default GIO_BEFORE XDG_BEFORE
  if [ "$(gio_text_default)" = "$1" ] && [ "$(xdg_text_default)" = "$2" ]; then return 0; fi
  was=$1
  if [ -z "$was" ]; then was=$2; fi
  case $was in "" | nletter.desktop) return 0 ;; esac
  pin_reason="a link, or a list that names one which does not take"
  if pin_text_default "$was"; then pinned=0; else pinned=$?; fi
  if [ "$pinned" = 2 ]; then return 0; fi
  if [ -n "$beside" ]; then rm -f -- "$beside"; beside=; fi
  told_default=yes
  if [ "$pinned" != 0 ]; then
    say "Note: text files would now open in N letter words: the default they had, $was, cannot be written"
    say "into $mimeapps ($pin_reason). To keep it:"
    say "  gio mime text/plain $was"
    return 0
  fi
  if answer_kept "$(gio_text_default)" "$1" "$was" && answer_kept "$(xdg_text_default)" "$2" "$was"; then
    told_default=no
    return 0
  fi
  if ! unpin_text_default "$pin_kind" "$mimeapps" && [ -n "$beside" ]; then rm -f -- "$beside"; beside=; fi
  write_record "$(cat -- "$record")"
  say "Note: text files may now open in N letter words: the default they had, $was, does not take in"
  say "$mimeapps, which the desktop cannot read as it is (a byte-order mark, or a line before its"
  say "first section, say). Mend that list, or choose the default in your file manager (Open With,"
  say "then set as default), or: gio mime text/plain $was   (either writes the list anew, without its other lines)"
}
told_default=no

# Whether a launcher in the applications folder declares file types, so that the desktop
# database lists it: update-desktop-database reads the folders inside it too (and through links),
# so this looks there as well.
types_declared() {
  [ -n "$(find -L "$applications" -name '*.desktop' -type f -exec grep -l '^MimeType=' {} + 2>/dev/null | head -n 1)" ]
}

# Whether the desktop database lists no launcher but nletter's: an earlier version, which kept
# no record, took such a one for its own.
database_of_ours() {
  [ -f "$database" ] && [ ! -L "$database" ] &&
    awk -F= 'NR > 1 && length && $2 != "nletter.desktop;" { other = 1 } END { exit other }' "$database"
}

# Refreshes the caches desktops keep of launchers and icons. The launcher names the file types it
# opens: file managers offer it under "Open With" once the desktop database lists it, and no
# longer once it is gone. The install notes the database when it makes it; the uninstall
# removes it only then, and only when no launcher is left that would be in it.
refresh_caches() {  # refresh_caches install|uninstall
  tool=no
  if [ -d "$applications" ] && command -v update-desktop-database >/dev/null 2>&1; then tool=yes; fi
  if [ "$1" = install ] && [ "$tool" = yes ] && ! recorded_as database "$database"; then
    if [ ! -e "$database" ] && [ ! -L "$database" ]; then note database "$database"; fi
  fi
  if [ "$1" = uninstall ] && recorded_as database "$database" && still_ours database "$database" && ! types_declared; then
    rm -f -- "$database"
  elif [ "$tool" = yes ]; then
    update-desktop-database -q "$applications" 2>/dev/null || true
  fi
  if [ -f "$icons/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null 2>&1; then
    gtk-update-icon-cache -q -t -f "$icons" 2>/dev/null || true
  fi
  [ -d "$icons" ] && touch "$icons"
  return 0
}

# The libraries a file of the program needs and this system lacks, one line each; nothing
# where ldd cannot tell.
# What the dynamic loader would not find for a program: a library that is not there, and a version
# of one that is there but older than the program needs (GCC's C++ library of an older system):
# the loader names the latter on standard error, and the program cannot start either way.
missing_libraries() {
  command -v ldd >/dev/null 2>&1 || return 0
  ldd "$1" 2>&1 | sed -n -e 's/^[[:space:]]*\([^ ]*\) => not found.*/\1/p' \
    -e "s/^.*: \([^: ]*\): version [\`']\([^\`']*\)' not found.*/\2 (of \1)/p"
}

install_all() {
  # GLib takes the program's path from the launcher's Exec key without undoing its %% (the escape
  # the format gives for %), finds no such program, and so shows no launcher at all: no menu
  # entry, no Open With.
  case $app in
    *%*)
      say "The path of the program folder, $app (from $data_from), holds a %, and the desktop cannot start a program from a folder whose path holds one, so its launcher would not work: nothing was changed." >&2
      say "Set XDG_DATA_HOME to a folder whose path has no %, then run install.sh again." >&2
      exit 1
      ;;
  esac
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
  copying=no
  if [ "$installed_copy" = yes ]; then
    # The repair: what the record names, where it names it, and nothing else.
    entries=$(printf '%s\n' "$recorded" | grep -E '^(command|icon|launcher|desktop) ' || true)
    command_link=$(printf '%s\n' "$recorded" | sed -n 's/^command //p' | head -n 1)
    if [ -n "$command_link" ]; then bin=$(dirname -- "$command_link"); fi
  else
    desktop=$(desktop_folder)
    if [ -n "$desktop" ]; then check_path "your desktop folder" "$desktop"; fi
    if [ -z "$recorded" ] && earlier_install; then recorded=$(canonical_lines "$(earlier_record)"); fi
    entries=$(targets | grep -v '^file ')
    if [ "$(real_folder "$here")" != "$(real_folder "$app")" ]; then
      copying=yes
      # The program folder's files are replaced only where they are the install's own. One the
      # install put there and the user has changed since (the sample dictionary, say) is
      # theirs, and stays as it is; anything else of such a name is not the install's at all.
      not_ours=
      kept=
      for f in $program_files $icon_files; do
        if may_write file "$app/$f"; then continue; fi
        if recorded_as file "$app/$f" && changed_by_user "$app/$f"; then kept="$kept $f"; else not_ours="$not_ours $f"; fi
      done
      if [ -n "$not_ours" ]; then
        say "$app holds files that an install of nletter did not put there:$not_ours" >&2
        say "Nothing was installed: move them to another folder, then run install.sh again." >&2
        exit 1
      fi
    fi
  fi
  # The default for text files, before the launcher that declares them is made.
  text_defaults_before
  make_folder "$app"
  if [ "$copying" = yes ]; then
    make_folder "$app/icons"
    # All is copied into a folder beside the program first, then each file is moved in place in
    # one step.
    staged=$(mktemp -d -- "$app/.nletter.XXXXXX")
    mkdir -- "$staged/icons"
    # shellcheck disable=SC2086 # lists of plain names, split on purpose
    (cd -- "$here" && cp -- $program_files "$staged/" && cp -- $icon_files "$staged/icons/")
    sed -e 's/^installed_copy=no$/installed_copy=yes/' "$here/install.sh" >"$staged/install.sh"
    chmod 0755 "$staged/nletter" "$staged/install.sh"
    for f in $program_files $icon_files; do
      case " $kept " in
        *" $f "*)
          rm -f -- "$staged/$f"
          say "Note: $app/$f was changed after nletter put it there, so it is yours: kept as it is." >&2
          ;;
        *)
          note file "$app/$f"
          mv -f -T -- "$staged/$f" "$app/$f"
          ;;
      esac
    done
    rmdir -- "$staged/icons" "$staged"
    staged=
    # A file kept for the user keeps the checksum it was put there with, so that it stays theirs.
    new_beside "$sums"
    for f in $program_files $icon_files; do
      canonical_of "$app/$f"
      case " $kept " in
        *" $f "*) noted_sum "$canon" ;;
        *) sum=$(cksum <"$canon") ;;
      esac
      say "$sum $canon"
    done >"$beside"
    put_beside "$sums"
    read_sums
  else
    for f in $program_files $icon_files; do note file "$app/$f"; done
    for f in nletter install.sh; do
      if still_ours file "$app/$f"; then chmod 0755 "$app/$f"; fi
    done
  fi

  # The command, the icons and the launchers; a launcher of ours on the desktop is replaced, and
  # anything else there, a link included (one to the menu's launcher shows it as it is), is the
  # user's and stays.
  while IFS= read -r line; do
    if [ -n "$line" ]; then make_entry "${line%% *}" "${line#* }" </dev/null; fi
  done <<END
$entries
END
  write_record "$(cat -- "$record")"
  # An earlier version's list of folders is in the record now.
  if [ -f "$made" ] && [ ! -L "$made" ]; then rm -f -- "$made"; fi
  refresh_caches install
  keep_text_default "$gio_before" "$xdg_before"

  say "nletter is installed in $app; its word lists are written there."
  say "Open a dictionary with N letter words from your file manager, drop one on its launcher, start"
  say "it from the applications menu and choose one, or type: nletter DICTIONARY"
  on_path=no
  # PATH may name the folder in another way, through a link say.
  remaining=$PATH:
  while [ -n "$remaining" ]; do
    entry=${remaining%%:*}
    remaining=${remaining#*:}
    case $entry in /*) canonical_of "$entry" && if [ "$canon" = "$bin" ]; then on_path=yes; fi ;; esac
  done
  case $on_path in
    yes) ;;
    *)
      case $bin in
        # A colon in the folder's path would split it in two on the PATH.
        *:*) say "Note: $bin cannot be on your PATH, as a colon in its path would split it; type $(quoted "$app/nletter") for nletter." ;;
        *) say "Note: $bin is not on your PATH yet; it usually is after you log in again." ;;
      esac
      ;;
  esac
  if ! command -v SciTE >/dev/null 2>&1 && ! command -v scite >/dev/null 2>&1; then
    say "Note: the word lists open in the SciTE editor, which is not installed (until it is, they open in"
    say "your desktop's application for text files):"
    say "  sudo apt install scite     (Debian, Ubuntu; other systems have a scite package too)"
  fi
  # Where no application is the default for text files, the desktop takes the first that opens
  # them, which can now be this one: the user is told how to choose another. One the user chose
  # (nletter itself, say) is no such case.
  if [ "$told_default" = no ] && [ -z "$gio_before" ] && [ "$(gio_text_default)" = nletter.desktop ]; then
    say "Note: no application is chosen to open text files here, so they would open in N letter words."
    say "  Choose one in your file manager (Open With, then set as default), or: gio mime text/plain EDITOR.desktop"
  fi
  # Until the command's folder is on the PATH, the command is named by its full path.
  command_name=nletter
  if [ "$on_path" != yes ]; then command_name=$(quoted "$bin/nletter"); fi
  say "Try it on the sample dictionary: $command_name $(quoted "$app/words.txt")"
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

# The folders the install made, deepest first (a path sorts after the folder it is in), as
# long as nothing else is in them.
# Whether a file name is one the program gives its lists: a number, _letter_words, a tag of at
# most three characters (the program's three bytes in the system's code page), .txt.
# The number is the decimal text of a 32-bit length; the tag is text (UTF-8 here) without control
# characters. Anything else is no name the program gives.
is_list_name() {  # is_list_name NAME
  local number tag digits
  number=${1%%_letter_words*}
  tag=${1#*_letter_words}
  digits=${number#-}
  case $digits in '' | *[!0-9]*) return 1 ;; esac
  if [ "${#digits}" -gt 10 ] || { [ "${#digits}" -eq 10 ] && [ "$digits" -gt 2147483648 ]; }; then return 1; fi
  case $tag in *.txt) tag=${tag%.txt} ;; *) return 1 ;; esac
  if [ "$(printf '%s' "$tag" | LC_ALL=C tr -d '\001-\037\177' | wc -c)" -ne "$(printf '%s' "$tag" | wc -c)" ]; then
    return 1
  fi
  printf '%s' "$tag" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 || return 1
  [ "$(printf '%s' "$tag" | LC_ALL=C.UTF-8 wc -m)" -le 3 ]
}

remove_folders() {
  printf '%s\n' "$recorded" | sed -n 's/^folder //p' | LC_ALL=C sort -r -u | while IFS= read -r folder; do
    if still_ours folder "$folder"; then rmdir -- "$folder" 2>/dev/null || true; fi
  done
}

uninstall_all() {
  remove_lists=$1
  if [ -z "$recorded" ]; then
    if ! earlier_install; then
      say "There is no nletter install in $app: nothing was changed." >&2
      exit 1
    fi
    desktop=$(desktop_folder)
    recorded=$(canonical_lines "$(earlier_record)")
    earlier=yes
  fi
  # What the record names and is still what the install made; this script stays to the end.
  canonical_of "$app/install.sh"
  this_script=$canon
  while IFS= read -r line; do
    kind=${line%% *}
    path=${line#* }
    case $kind in
      # The desktop database goes once the launchers are gone, if nothing else needs it.
      program | folder | database) ;;
      pin-*)
        if ! unpin_text_default "$kind" "$path"; then
          if [ -n "$beside" ]; then rm -f -- "$beside"; beside=; fi
          say "Note: $path cannot be rewritten (its folder cannot be written), so the default for text files"
          say "that the install wrote there stays: $(pin_line "${kind#*=}")"
          say "Choose another in your file manager (Open With, then set as default), or take that line out yourself."
        fi
        ;;
      *) if [ "$path" != "$this_script" ] && still_ours "$kind" "$path"; then rm -f -- "$path"; fi ;;
    esac
  done <<END
$recorded
END
  # A list that a run killed outright was writing stays beside the program under its draft
  # name (~nletter, six hexadecimal digits, .tmp); it is no word list, and goes with the program.
  for draft in "$app"/~nletter[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f].tmp; do
    if [ -f "$draft" ] && [ ! -L "$draft" ]; then rm -f -- "$draft"; fi
  done
  if [ "$remove_lists" = yes ]; then
    for list in "$app"/*_letter_words*.txt; do
      if is_list_name "${list##*/}" && [ -f "$list" ] && [ ! -L "$list" ]; then rm -f -- "$list"; fi
    done
  fi
  refresh_caches uninstall
  remove_folders
  # Word lists (or anything else the user put there) keep the folder, and this script with
  # them, so that they can be removed later the same way. The folder may be a link to one
  # elsewhere, which is looked into all the same.
  others=$(find -H "$app" -mindepth 1 -maxdepth 1 ! -name install.sh ! -name .install-record ! -name .made-folders \
    ! -name .install-sums 2>/dev/null | head -n 1)
  if [ -z "$others" ]; then
    for f in "$app/install.sh" "$record" "$made" "$sums"; do
      if still_ours file "$f"; then rm -f -- "$f"; fi
    done
    remove_folders
  fi
  if [ -n "$others" ]; then
    # The record now names what is left: this script and the folders. An earlier version's
    # install keeps its own list, for its own copy of this script.
    if [ "$earlier" = no ]; then write_record "$recorded"; fi
    lists_left=no
    for list in "$app"/*_letter_words*.txt; do
      if is_list_name "${list##*/}" && [ -f "$list" ] && [ ! -L "$list" ]; then lists_left=yes; fi
    done
    if [ "$lists_left" = yes ]; then
      say "nletter is removed. Your word lists stay in $app;"
      say "$(quoted "$app/install.sh") --uninstall --remove-word-lists removes them too."
    else
      say "nletter is removed. Files of yours stay in $app, as they are."
    fi
    return 0
  fi
  say "nletter is removed."
}

read_sums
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
