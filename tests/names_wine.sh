#!/usr/bin/env bash
# Names through the Windows build under Wine, on a virtual X display: a command line that
# starts with a control character, made by a parent program as any program may make it, and
# the program, its dictionary and its stand-in editor in folders with Cyrillic names. The
# dialogs are answered with keys. Expects the Wine environment of scripts/wine-env.sh to be
# started (the test command does it), or starts it itself.
#   tests/names_wine.sh BUILD_DIR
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

[ -f "$WINE_ROOT/prefix/system.reg" ] || wine_start

start_display 141 190 || exit 1

export WINE_TIMEOUT=60
cases=0
windows_path() { echo "Z:${1//\//\\}"; }
type_three='key End;key shift+Home;type 3;key Return'

# run_case WHAT APP_FOLDER DICTIONARY COMMAND...: installs the program and the stand-in editor
# in APP_FOLDER, writes the dictionary, runs the command (which starts the program on it),
# answers 3 and Yes, and checks that the dictionary named was read and that the output and
# the editor's argument name the file in the program's folder.
run_case() {
  local what=$1 app=$2 dictionary=$3
  shift 3
  mkdir -p "$app" "$(dirname "$dictionary")"
  cp "$build/nletter.exe" "$app/"
  cp "$build/fake_editor.exe" "$app/SciTE.exe"
  printf 'LEX\ncat\ndog\nbird\n' >"$dictionary"
  # The log's own name stays ASCII: the editor reads it through the code page.
  cases=$((cases + 1))
  export NLETTER_EDITOR_LOG=$scratch/editor$cases.log
  no_windows
  "$@" >/dev/null 2>&1 &
  answer $! "$type_three" 'key Return' "$artifacts/wine-names-${what// /-}"
  local status=$?
  local output=$app/3_letter_wordsX19.txt
  same "wine, $what: exit 0" "$status" 0
  check "wine, $what: the dictionary read and the output written beside the program" \
    [ "$(bytes_of "$output" 2>/dev/null)" = "efbbbf6361740a646f67" ]
  check "wine, $what: the editor got the output's path" \
    [ "$(tr -d '\r' <"$NLETTER_EDITOR_LOG" 2>/dev/null)" = "<$(windows_path "$output")> sizes 10" ]
}

# --- A command line whose first character is a control character ------------------------------
# The program name is that character and the rest of the first word; argument 1 is the
# dictionary.
for first in 9 1; do
  case_dir=$scratch/first$first
  run_case "first character $first" "$case_dir/app" "$case_dir/words/LEX19.txt" \
    wine_run "$build/command_line_parent.exe" "$(windows_path "$case_dir/app/nletter.exe")" "$first" \
    "nletter.exe $(windows_path "$case_dir/words/LEX19.txt")"
done

# --- Cyrillic folders -------------------------------------------------------------------------
case_dir=$scratch/Папка
run_case "Cyrillic folders" "$case_dir/Программа" "$case_dir/Словари/LEX19.txt" \
  wine_run "$case_dir/Программа/nletter.exe" "$(windows_path "$case_dir/Словари/LEX19.txt")"

finish names-wine
