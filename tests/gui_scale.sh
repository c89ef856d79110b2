#!/usr/bin/env bash
# The program's windows on a normal and on a high-density screen: on Linux at 96 and 192 dpi
# (Xft.dpi, as the desktops' display settings write it, and GDK_SCALE without it), under Wine
# at 96 and 192 dpi. Each run answers the real program's boxes with keys and keeps
# screenshots in build/artifacts/scale-*.png for a person to look at; with SciTE installed,
# a last run opens the word list in it (build/artifacts/scale-linux-word-list.png).
#   tests/gui_scale.sh LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]
set -u
build=$(cd "${1:?Linux build folder}" && pwd)
windows_build=${2:+$(cd "$2" && pwd)}
root=$(cd "$(dirname "$0")/.." && pwd)
artifacts=$root/build/artifacts
mkdir -p "$artifacts"
scratch=$(mktemp -d)
# shellcheck source=lib.sh
source "$root/tests/lib.sh"
wine_dpi_changed=
restore() {
  stop_display
  if [ -n "$wine_dpi_changed" ]; then
    wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
  fi
  rm -rf "$scratch"
}
trap restore EXIT

app=$scratch/app
mkdir -p "$app" "$scratch/bin"
cp "$build/nletter" "$app/"
printf 'LEX\ncat\ndog\nbird\n' >"$scratch/LEX19.txt"
list=$app/3_letter_wordsX19.txt

# A stand-in editor that notes the file it was given and stays open until it is let go, so
# that the screen can be looked at while the program waits for it.
cat >"$scratch/bin/SciTE" <<'EDITOR'
#!/bin/sh
printf '%s\n' "$1" >"$EDITOR_LOG"
while [ ! -e "$EDITOR_RELEASE" ]; do sleep 0.1; done
EDITOR
chmod +x "$scratch/bin/SciTE"
export EDITOR_LOG=$scratch/editor.log EDITOR_RELEASE=$scratch/editor.release

geometry() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: //p'; }

# linux_run NAME SCREEN INPUT_BOX_SIZE RESOURCES [VARIABLE=VALUE...]: the whole road on the
# real program, on a display of its own whose X resources (xrdb lines) were set beforehand.
linux_run() {
  local name=$1 screen=$2 size=$3 resources=$4 id message pid
  shift 4
  start_display 191 240 "$screen" || { check "$name: a display" false; return; }
  [ -n "$resources" ] && printf '%s\n' "$resources" | xrdb -nocpp -merge
  rm -f "$list" "$EDITOR_LOG" "$EDITOR_RELEASE"
  env PATH="$scratch/bin:$PATH" "$@" "$app/nletter" "$scratch/LEX19.txt" >/dev/null 2>&1 &
  pid=$!
  id=$(dialog_window)
  same "$name: the input box's size" "$(geometry "$id")" "$size"
  check "$name: the input box carries the class nletter" grep -qx "$id" <<<"$(xdotool search --class '^nletter$')"
  import -window root "$artifacts/scale-$name-input-box.png" 2>/dev/null
  xdotool type 3
  press "$id" Return
  message=$(dialog_window "$id")
  check "$name: the confirmation came" [ -n "$message" ]
  import -window root "$artifacts/scale-$name-confirmation.png" 2>/dev/null
  press "$message" Return
  for _ in $(seq 100); do [ -e "$EDITOR_LOG" ] && break; sleep 0.1; done
  check "$name: the editor was started on the list" [ "$(cat "$EDITOR_LOG" 2>/dev/null)" = "$list" ]
  # The program now waits for the editor: its boxes must be gone from the screen.
  sleep 0.5
  same "$name: no box left on the screen while the editor is open" \
    "$(xdotool search --onlyvisible --name '^N letter words$' 2>/dev/null)" ""
  touch "$EDITOR_RELEASE"
  wait "$pid"
  same "$name: exit code" "$?" 0
  check "$name: the list written" [ "$(bytes_of "$list" 2>/dev/null)" = efbbbf6361740a646f67 ]
  stop_display
}

# --- Linux ----------------------------------------------------------------------------------------
# An input box of 150 by 100 dialog units, 2 pixels each at 96 dpi.
linux_run linux-96dpi 1280x800 300x200 ''
linux_run linux-192dpi 2560x1600 600x400 'Xft.dpi: 192'
# Xft.dpi wins over GDK_SCALE; GDK_SCALE counts without it.
linux_run linux-xft-over-gdk 1280x800 300x200 'Xft.dpi: 96' GDK_SCALE=2
linux_run linux-gdk-scale-2 2560x1600 600x400 '' GDK_SCALE=2

# The result as a user sees it: the list open in the real editor.
if command -v SciTE >/dev/null 2>&1; then
  start_display 191 240 1280x800
  cp "$root/examples/words.txt" "$scratch/LEX19.txt"
  rm -f "$app"/*_letter_words*.txt
  mkdir -p "$scratch/home"
  # SciTE keeps its settings under HOME: a scratch one.
  HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config "$app/nletter" "$scratch/LEX19.txt" >/dev/null 2>&1 &
  pid=$!
  id=$(dialog_window)
  xdotool type 5
  press "$id" Return
  press "$(dialog_window "$id")" Return
  editor=$(timeout 20 xdotool search --sync --onlyvisible --class '^scite$' 2>/dev/null | head -n1)
  check "SciTE shows the list" contains "$(xdotool getwindowname "$editor" 2>/dev/null)" 5_letter_wordsX19.txt
  sleep 1
  import -window "$editor" "$artifacts/scale-linux-word-list.png" 2>/dev/null
  editor_pid=$(xdotool getwindowpid "$editor" 2>/dev/null)
  [ -n "$editor_pid" ] && kill "$editor_pid"
  wait "$pid"
  same "with SciTE: exit code once it is closed" "$?" 0
  stop_display
fi

# --- Windows under Wine ---------------------------------------------------------------------------
if [ -n "$windows_build" ] && [ -f "$windows_build/nletter.exe" ]; then
  # shellcheck source=../scripts/wine-env.sh
  source "$root/scripts/wine-env.sh"
  [ -f "$WINE_ROOT/prefix/system.reg" ] || wine_start
  cp "$windows_build/nletter.exe" "$app/nletter.exe"
  printf 'LEX\ncat\ndog\nbird\n' >"$scratch/LEX19.txt"
  export WINE_TIMEOUT=60
  for dpi in 96 192; do
    wine_dpi_changed=yes
    wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    if [ "$dpi" = 96 ]; then screen=1280x800; else screen=2560x1600; fi
    start_display 191 240 "$screen" || { check "wine at $dpi dpi: a display" false; break; }
    rm -f "$app/3_letter_wordsX19.txt"
    # Its stand-in editor is the Windows one of the Wine tests, when built; else the list is
    # written and the editor just not found.
    [ -f "$windows_build/fake_editor.exe" ] && cp "$windows_build/fake_editor.exe" "$app/SciTE.exe"
    wine_run "$app/nletter.exe" "Z:${scratch//\//\\}\\LEX19.txt" >/dev/null 2>&1 &
    answer $! 'key End;key shift+Home;type 3;key Return' 'key Return' "$artifacts/scale-wine-${dpi}dpi"
    same "wine at $dpi dpi: exit code" "$?" 0
    check "wine at $dpi dpi: the list written" [ "$(bytes_of "$app/3_letter_wordsX19.txt" 2>/dev/null)" = efbbbf6361740a646f67 ]
    stop_display
  done
fi

finish gui-scale
