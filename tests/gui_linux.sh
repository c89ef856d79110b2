#!/usr/bin/env bash
# GUI tests of the real FLTK windows on a virtual X display: each dialog is shown by the
# dialog driver (or by the program itself), answered with real key presses, and
# photographed into build/artifacts/.
#   tests/gui_linux.sh BUILD_DIR
set -u
build=$(cd "${1:?build folder}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
artifacts=$root/build/artifacts
mkdir -p "$artifacts"
scratch=$(mktemp -d)
# shellcheck source=lib.sh
source "$root/tests/lib.sh"
trap 'stop_display; rm -rf "$scratch"' EXIT
# Whatever the folder it was started from, the run works in its scratch folder.
cd "$scratch" || exit 1
start_display 90 140 || exit 1

driver=$build/dialog_driver

# --- The input box ----------------------------------------------------------------------------
same "input box: Enter gives the default" "$(drive linux input-box 'key Return' "$driver" ask)" "answer=<3>"
same "input box: typing replaces the selected default" "$(drive linux typed 'key End;key shift+Home;type 5;key Return' "$driver" ask)" "answer=<5>"
same "input box: Escape cancels" "$(drive linux escape 'key Escape' "$driver" ask)" "answer=<>"
# The buttons are reached by the tab order (the field, OK, Cancel, round again) and pressed
# with Space: Shift+Tab from the field reaches Cancel, Tab reaches OK.
same "input box: Cancel cancels" "$(drive linux cancel 'key shift+Tab;key space' "$driver" ask)" "answer=<>"
same "input box: OK confirms" "$(drive linux ok 'key End;key shift+Home;type 12;key Tab;key space' "$driver" ask)" "answer=<12>"
same "input box: an emptied field gives the empty text" \
  "$(drive linux emptied 'key End;key shift+Home;key BackSpace;key Return' "$driver" ask)" "answer=<>"
# Enter presses the button that has the focus, as on Windows; in the field, the default (OK).
same "input box: Enter on a focused Cancel cancels" "$(drive linux tab-cancel 'key Tab;key Tab;key Return' "$driver" ask)" "answer=<>"
same "input box: Enter on a focused OK confirms" "$(drive linux tab-ok 'key Tab;key Return' "$driver" ask)" "answer=<3>"
check "input box: placed where asked" bash -c '
  "$0" ask 100 50 >/dev/null & pid=$!
  id=$(timeout 10 xdotool search --sync --onlyvisible --name "^N letter words$" | head -n1)
  geometry=$(xdotool getwindowgeometry "$id")
  kill $pid
  grep -q "Position: 100,50" <<<"$geometry"' "$driver"

# --- Message boxes ----------------------------------------------------------------------------
question='2 3-letter words found !\nShuffle their index and dump to "3_letter_wordsX19.txt" ?'
same "question: Enter is Yes" "$(drive linux confirmation 'key Return' "$driver" message 0x24 "$question")" "answer=<6>"
same "question: No" "$(drive linux no 'key n' "$driver" message 0x24 "$question")" "answer=<7>"
same "question: Escape does not close a Yes/No box" \
  "$(drive linux stays 'key Escape;key Return' "$driver" message 0x24 "$question")" "answer=<6>"
same "question: Enter on a focused No is No" "$(drive linux tab-no 'key Tab;key Return' "$driver" message 0x24 "$question")" "answer=<7>"
same "hint: OK" "$(drive linux hint 'key Return' "$driver" message 0x40 'Drag and drop scrabble dictionary (Unicode) on this program')" "answer=<1>"
same "warning with OK and Cancel: Escape is Cancel" \
  "$(drive linux warning 'key Escape' "$driver" message 0x31 'Careful')" "answer=<2>"

# --- The program itself -------------------------------------------------------------------------
app=$scratch/app
mkdir -p "$app" "$scratch/bin"
cp "$build/nletter" "$app/"
cp "$build/fake_editor" "$scratch/bin/SciTE"
printf 'LEX\ncat\ndog\nbird\n' >"$scratch/LEX19.txt"
export PATH="$scratch/bin:$PATH" NLETTER_EDITOR_LOG=$scratch/editor.log
"$app/nletter" "$scratch/LEX19.txt" >/dev/null 2>&1 &
answer $! 'key End;key shift+Home;type 3;key Return' 'key Return' "$artifacts/linux-program"
status=$?
check "program: exit 0" [ "$status" -eq 0 ]
check "program: the output written" [ "$(od -An -tx1 "$app/3_letter_wordsX19.txt" | tr -d ' \n')" = "efbbbf6361740a646f67" ]
check "program: the editor opened it" [ "$(cat "$scratch/editor.log" 2>/dev/null)" = "<$app/3_letter_wordsX19.txt> sizes 10" ]

# An answered box leaves the screen at once, also while the program waits for the editor.
no_box_within() {  # no_box_within TENTHS
  local IFS=$' \t\n'
  for _ in $(seq "$1"); do
    [ -z "$(xdotool search --onlyvisible --name '^N letter words$' 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}
rm -f "$scratch/editor.log" "$app"/3_letter_words*
no_windows
NLETTER_EDITOR_SLEEP_MS=5000 "$app/nletter" "$scratch/LEX19.txt" >/dev/null 2>&1 &
pid=$!
input_box=$(dialog_window) && press "$input_box" Return  # the default length, 3
question=$(dialog_window "$input_box") && press "$question" Return  # Yes
check "program: the answered boxes are gone while the editor runs" no_box_within 30
check "program: ...and the editor was still running then" [ ! -e "$scratch/editor.log" ]
wait "$pid"

# --- Endings with a message ---------------------------------------------------------------------
no_windows
"$app/nletter" "$scratch/absent.txt" >/dev/null 2>&1 &
answer $! '' 'key Return' "$artifacts/linux-unreadable-dictionary"
status=$?
check "missing dictionary: an error box, then exit 1" [ "$status" -eq 1 ]
check "missing dictionary: not created" [ ! -e "$scratch/absent.txt" ]
check "missing dictionary: the box was shown" [ -s "$artifacts/linux-unreadable-dictionary-message.png" ]

# yes_then_last_box PID SHOT: the default length, Yes, then the box that follows: photographed
# as SHOT.png and closed with Enter; sets status to the program's exit code.
yes_then_last_box() {
  local input_box question box
  input_box=$(dialog_window) && press "$input_box" Return
  question=$(dialog_window "$input_box") && press "$question" Return
  box=$(dialog_window "$question") && import -window root "$2.png" 2>/dev/null
  [ -n "$box" ] && press "$box" Return
  wait "$1"
  status=$?
}

rm -f "$scratch/editor.log" "$app"/3_letter_words*
printf 'an earlier list' >"$app/3_letter_wordsX19.txt"
chmod a-w "$app/3_letter_wordsX19.txt"
no_windows
"$app/nletter" "$scratch/LEX19.txt" >/dev/null 2>&1 &
yes_then_last_box $! "$artifacts/linux-unwritable-list"
check "read-only earlier output: exit 1" [ "$status" -eq 1 ]
check "read-only earlier output: kept as it was" [ "$(cat "$app/3_letter_wordsX19.txt")" = "an earlier list" ]
check "read-only earlier output: no editor" [ ! -e "$scratch/editor.log" ]
rm -f "$app/3_letter_wordsX19.txt"

mkdir -p "$scratch/nothing"
no_windows
PATH="$scratch/nothing" "$app/nletter" "$scratch/LEX19.txt" >/dev/null 2>&1 &
yes_then_last_box $! "$artifacts/linux-no-editor"
check "no editor: exit 0 after the information box" [ "$status" -eq 0 ]
check "no editor: the list is written" [ "$(od -An -tx1 "$app/3_letter_wordsX19.txt" | tr -d ' \n')" = "efbbbf6361740a646f67" ]

finish gui-linux
