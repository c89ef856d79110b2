#!/usr/bin/env bash
# The Windows build of the program under Wine, on a virtual X display: the dialogs are the
# system's own, answered with real key presses; a stand-in SciTE.exe beside the program
# records how it was started. Expects the Wine environment of scripts/wine-env.sh to be
# started (the test command does it), or starts it itself.
#   tests/wine_program.sh BUILD_DIR
set -u
build=$(cd "${1:?build folder}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
artifacts=$root/build/artifacts
mkdir -p "$artifacts"
scratch=$(mktemp -d)
# shellcheck source=lib.sh
source "$root/tests/lib.sh"
trap 'stop_display; rm -rf "$scratch"' EXIT
# Whatever the folder it was started from, the run works in its scratch folder.
cd "$scratch" || exit 1

[ -f "$WINE_ROOT/prefix/system.reg" ] || wine_start

start_display 141 190 || exit 1

# The program in a folder of its own, with the stand-in editor beside it.
app=$scratch/app
mkdir -p "$app"
cp "$build/nletter.exe" "$app/"
cp "$build/fake_editor.exe" "$app/SciTE.exe"
printf 'LEX\ncat\ndog\nbird\n' >"$scratch/LEX19.txt"
export NLETTER_EDITOR_LOG=$scratch/editor.log WINE_TIMEOUT=60

windows_path() { echo "Z:${1//\//\\}"; }

# run_program INPUT_ACTIONS MESSAGE_ACTIONS [SHOTS] [DICTIONARY]: runs the program, answers
# its dialogs (see answer in lib.sh) and sets status to its exit code.
type_three='key End;key shift+Home;type 3;key Return'
run_program() {
  no_windows
  if [ -n "${4:-}" ]; then
    wine_run "$app/nletter.exe" "$(windows_path "$4")" >/dev/null 2>&1 &
  else
    wine_run "$app/nletter.exe" >/dev/null 2>&1 &
  fi
  answer $! "$1" "$2" "${3:-}"
  status=$?
}

# --- The main road: the dictionary as argument 1, 3, Yes. -----------------------------------
run_program "$type_three" 'key Return' "$artifacts/wine" "$scratch/LEX19.txt"
output=$app/3_letter_wordsX19.txt
same "wine: exit 0 although the editor exits 3" "$status" 0
check "wine: the output bytes" [ "$(od -An -tx1 "$output" 2>/dev/null | tr -d ' \n')" = "efbbbf6361740a646f67" ]
check "wine: SciTE got the quoted path and was waited for" \
  [ "$(tr -d '\r' <"$scratch/editor.log" 2>/dev/null)" = "<$(windows_path "$output")> sizes 10" ]

# --- No: nothing written. ---------------------------------------------------------------------
rm -f "$output" "$scratch/editor.log"
run_program 'key Return' 'key n' "" "$scratch/LEX19.txt"
same "wine, No: exit 0" "$status" 0
check "wine, No: nothing written" [ ! -e "$output" ]
check "wine, No: no editor" [ ! -e "$scratch/editor.log" ]

# --- Escape in the input box: the run ends. ---------------------------------------------------
run_program 'key Escape' '' "" "$scratch/LEX19.txt"
same "wine, Escape: exit 0" "$status" 0
check "wine, Escape: nothing written" [ ! -e "$output" ]

# --- No argument: the hint alone. ----------------------------------------------------------------
run_program '' 'key Return' "$artifacts/wine-hint"
same "wine, no argument: exit 0" "$status" 0
check "wine, no argument: nothing written" [ -z "$(ls "$app" | grep -v -e '^nletter.exe$' -e '^SciTE.exe$')" ]

# --- Bad dictionaries: the run goes on to its end, the dictionary stays as it was. ----------------
: >"$scratch/empty.txt"
head -c 100000 /dev/urandom >"$scratch/random.txt"
for bad in empty.txt random.txt; do
  rm -f "$app"/3_letter_words*
  before=$(cksum <"$scratch/$bad" 2>/dev/null || echo folder)
  run_program "$type_three" 'key Return' "" "$scratch/$bad"
  same "wine, $bad: exit 0" "$status" 0
  check "wine, $bad: unchanged" [ "$(cksum <"$scratch/$bad" 2>/dev/null || echo folder)" = "$before" ]
  check "wine, $bad: an output of its own" bash -c 'ls "$0"/3_letter_words* >/dev/null 2>&1' "$app"
  if [ "$bad" != random.txt ]; then
    check "wine, $bad: no word, only the byte-order mark" \
      [ "$(od -An -tx1 "$app"/3_letter_words*.txt 2>/dev/null | tr -d ' \n')" = "efbbbf" ]
  fi
done

# --- Endings with a message: what the box says is read from the screen by window_text.exe. -----
box_text() { wine_run "$build/window_text.exe" 2>/dev/null | tr -d '\r'; }
# The message as the box holds it: the first line, the full path, the reason.
message() { printf '%s\n%s\n\n%s' "$1" "$2" "$3"; }

# one_box DICTIONARY [SHOT]: runs the program on a dictionary it cannot read; sets text and
# status, and keeps the screen as SHOT.png.
one_box() {
  local box
  no_windows
  wine_run "$app/nletter.exe" "$1" >/dev/null 2>&1 &
  local pid=$!
  box=$(dialog_window) && text=$(box_text)
  [ -n "$box" ] && [ -n "${2:-}" ] && import -window root "$2.png" 2>/dev/null
  [ -n "$box" ] && press "$box" Return
  wait "$pid"
  status=$?
}

# three_boxes DICTIONARY: the default length, Yes, then the box that follows, whose text is kept
# in text and whose screen is kept as SHOT.png; sets status.
three_boxes() {
  local input_box question box
  no_windows
  wine_run "$app/nletter.exe" "$1" >/dev/null 2>&1 &
  local pid=$!
  input_box=$(dialog_window) && press "$input_box" Return
  question=$(dialog_window "$input_box") && press "$question" Return
  box=$(dialog_window "$question") && text=$(box_text) && import -window root "$2.png" 2>/dev/null
  [ -n "$box" ] && press "$box" Return
  wait "$pid"
  status=$?
}

rm -f "$app"/3_letter_words* "$scratch/editor.log"
absent=$(windows_path "$scratch/absent.txt")
one_box "$absent" "$artifacts/wine-unreadable-dictionary"
same "wine, missing dictionary: exit 1" "$status" 1
check "wine, missing dictionary: its full path and the reason" \
  contains "$text" "$(message "The dictionary cannot be read:" "$absent" "There is no such file.")"
check "wine, missing dictionary: not created" [ ! -e "$scratch/absent.txt" ]
check "wine, missing dictionary: nothing written" [ -z "$(ls "$app" | grep -v -e '^nletter.exe$' -e '^SciTE.exe$')" ]

mkdir "$scratch/folder.txt"
one_box "$(windows_path "$scratch/folder.txt")"
same "wine, a folder as dictionary: exit 1" "$status" 1
check "wine, a folder as dictionary: the reason" contains "$text" "It is a folder, not a file."

mkdir "$output"
three_boxes "$(windows_path "$scratch/LEX19.txt")" "$artifacts/wine-unwritable-list"
same "wine, a folder in the output's place: exit 1" "$status" 1
check "wine, a folder in the output's place: the message" contains "$text" \
  "$(message "The word list cannot be written:" "$(windows_path "$output")" "It is a folder, not a file.")"
check "wine, a folder in the output's place: no editor" [ ! -e "$scratch/editor.log" ]
rmdir "$output"

# Put away where no search looks: not the current folder, which the search visits too.
mkdir -p "$scratch/away"
mv "$app/SciTE.exe" "$scratch/away/SciTE.exe"
three_boxes "$(windows_path "$scratch/LEX19.txt")" "$artifacts/wine-no-editor"
mv "$scratch/away/SciTE.exe" "$app/SciTE.exe"
same "wine, no editor: exit 0" "$status" 0
check "wine, no editor: where the list is, and what to do" contains "$text" "$(message "The word list is in" \
  "$(windows_path "$output")" "SciTE could not be started. Install SciTE, or put SciTE.exe beside nletter.exe.")"
check "wine, no editor: the list is written" [ "$(od -An -tx1 "$output" 2>/dev/null | tr -d ' \n')" = "efbbbf6361740a646f67" ]

# --- The tag never reaches into the folder; either slash separates folders. ------------------------
mkdir -p "$scratch/w"
printf 'LEX\ncat\n' >"$scratch/w/ab.txt"
printf 'LEX\ncat\n' >"$scratch/w/cd.txt"
rm -f "$app"/3_letter_words*
run_program "$type_three" 'key Return' "" "$scratch/w/ab.txt"
check "wine, a short name: the tag is the name alone" [ -f "$app/3_letter_wordsab.txt" ]
no_windows
wine_run "$app/nletter.exe" "$(windows_path "$scratch/w")/cd.txt" >/dev/null 2>&1 &
answer $! "$type_three" 'key Return'
check "wine, a forward slash: the tag is the name alone" [ -f "$app/3_letter_wordscd.txt" ]
check "wine, short names: no other output" [ "$(ls "$app" | grep -c letter_words)" -eq 2 ]

# --- Each dialog through the dialog driver. -------------------------------------------------------
wine_driver() { wine_run "$build/dialog_driver.exe" "$@"; }

same "wine input box: Enter gives the default" "$(drive wine box-enter 'key Return' wine_driver ask)" "answer=<3>"
same "wine input box: typing replaces the default" "$(drive wine box-typed 'key End;key shift+Home;type 5;key Return' wine_driver ask)" "answer=<5>"
same "wine input box: Escape cancels" "$(drive wine box-escape 'key Escape' wine_driver ask)" "answer=<>"
# Alt+F4 is the close box's command (the system menu's Close) from the keyboard.
same "wine input box: closing the window cancels" "$(drive wine box-close 'key alt+F4' wine_driver ask)" "answer=<>"
# Cancel by the tab order: Shift+Tab from the field goes round to it, Space presses it.
same "wine input box: Cancel" "$(drive wine box-cancel 'key shift+Tab;key space' wine_driver ask)" "answer=<>"
question='2 3-letter words found !\nShuffle their index and dump to "3_letter_wordsX19.txt" ?'
same "wine question: Yes" "$(drive wine yes 'key Return' wine_driver message 0x24 "$question")" "answer=<6>"
same "wine question: No" "$(drive wine no 'key n' wine_driver message 0x24 "$question")" "answer=<7>"
same "wine hint: OK" "$(drive wine ok 'key Return' wine_driver message 0x40 'Drag and drop')" "answer=<1>"

finish wine-program
