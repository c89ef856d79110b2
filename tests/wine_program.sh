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
mkdir "$scratch/folder.txt"
head -c 100000 /dev/urandom >"$scratch/random.txt"
for bad in empty.txt folder.txt random.txt; do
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
