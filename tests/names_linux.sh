#!/usr/bin/env bash
# Names through the real program on Linux, without a display: a dictionary, and the program's
# own folder, whose names hold quotes, backslashes before quotes or at the end, blanks, tabs
# or bytes that are not UTF-8. Each must name the same file from start to end: the dictionary
# read is the one named (and no stray file appears beside it), the output is written into the
# program's folder, and the stand-in editor gets that very path.
#   tests/names_linux.sh BUILD_DIR
set -u
build=$(cd "${1:?build folder}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

words=$'LEX\ncat\ndog\nbird\n'
expected_bytes=efbbbf6361740a646f67  # the byte-order mark, cat, dog

# listing FOLDER: every name under the folder, one a line, bytes as they are.
listing() { (cd "$1" && find . -print0 | sort -z | tr '\0' '\n'); }

# run_case WHAT APP_FOLDER DICTIONARY: installs the program in APP_FOLDER, runs it on the
# dictionary with the answers 3 and Yes, and checks the whole trip of both names.
run_case() {
  local what=$1 app=$2 dictionary=$3
  local case_dir=$scratch/$cases failed_before=$failed
  mkdir -p "$case_dir/bin" "$app" "$(dirname "$dictionary")"
  cp "$build/nletter" "$app/"
  cp "$build/fake_editor" "$case_dir/bin/SciTE"
  printf '%s' "$words" >"$dictionary"
  local before
  before=$(listing "$(dirname "$dictionary")")
  local out status
  out=$(printf '3\ny\n' | timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY PATH="$case_dir/bin:$PATH" \
    NLETTER_EDITOR_LOG="$case_dir/editor.log" "$app/nletter" "$dictionary" 2>&1)
  status=$?
  # The output's name as the confirmation gives it.
  local name
  name=$(sed -n 's/.*dump to "\(.*\)" ?.*/\1/p' <<<"$out" | head -n1)
  check "$what: exit 0" [ "$status" -eq 0 ]
  check "$what: the dictionary named is the one read" contains "$out" "2 3-letter words found !"
  check "$what: nothing new beside the dictionary" [ "$(listing "$(dirname "$dictionary")")" = "$before" ]
  check "$what: the output in the program's folder" [ "$(bytes_of "$app/$name" 2>/dev/null)" = "$expected_bytes" ]
  check "$what: the editor got the output's path" \
    [ "$(cat "$case_dir/editor.log" 2>/dev/null)" = "<$app/$name> sizes 10" ]
  [ "$failed" -eq "$failed_before" ] || echo "  program output: $out" >&2
}

# --- Dictionary names -------------------------------------------------------------------------
dictionary_names=(
  '"quotedX19.txt'              # a leading quote
  'sp dir/a"b cX19.txt'         # a quote and a space in one argument
  'back\"slashX19.txt'          # a backslash before a quote
  'two\\"X19.txt'               # two backslashes before a quote
  'sp tailX19.txt\'             # a trailing backslash, in an argument that needs quotes
  'tailX19.txt\\'               # trailing backslashes, no quotes needed
  $'tab\tX19.txt'               # a tab
  $'lat\xe9X19.txt'             # a byte that is not UTF-8
  $'\xff\xfe dir/X19.txt'       # in the folder, with a space
  $'caf\xc3\xa9 "X19".txt'      # well-formed UTF-8 with quotes
)
cases=0
for name in "${dictionary_names[@]}"; do
  cases=$((cases + 1))
  run_case "dictionary $(printf '%q' "$name")" "$scratch/$cases/app" "$scratch/$cases/words/$name"
done

# --- Program folders --------------------------------------------------------------------------
folder_names=(
  'app "q"'
  '"lead'
  'a\"b'
  'bs\'
  $'tab\tdir'
  $'\xff'
  $'lat\xe9 "x"'
)
for name in "${folder_names[@]}"; do
  cases=$((cases + 1))
  run_case "program folder $(printf '%q' "$name")" "$scratch/$cases/$name" "$scratch/$cases/words/LEX19.txt"
done

finish names-linux
