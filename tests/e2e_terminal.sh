#!/usr/bin/env bash
# Black-box tests of the built program on Linux without a display: every question is answered
# on standard input, a stand-in editor named SciTE records how it was started.
#   tests/e2e_terminal.sh BUILD_DIR
set -u
build=$(cd "${1:?build folder}" && pwd)
scratch=$(mktemp -d)
trap 'chmod -R u+rwX "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# Whatever the folder it was started from, the run works in its scratch folder.
cd "$scratch" || exit 1

# A fresh installation: the program in its own folder, the editor on the PATH.
setup() {
  case_dir=$scratch/case$((passed + failed))-$RANDOM
  mkdir -p "$case_dir/app" "$case_dir/bin" "$case_dir/words"
  cp "$build/nletter" "$case_dir/app/"
  cp "$build/fake_editor" "$case_dir/bin/SciTE"
  printf 'LEX\ncat\ndog\nbird\n' >"$case_dir/words/LEX19.txt"
  dictionary=$case_dir/words/LEX19.txt
  editor_log=$case_dir/editor.log
}

# run ANSWERS [ARGS...]: runs the program with the answers on its input; sets out, status.
run() {
  local answers=$1
  shift
  out=$(printf '%b' "$answers" | timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY \
    PATH="$case_dir/bin:${rest_of_path-$PATH}" NLETTER_EDITOR_LOG="$editor_log" \
    NLETTER_EDITOR_SLEEP_MS="${editor_sleep:-0}" "$case_dir/app/nletter" "$@" 2>&1)
  status=$?
}

no_outputs() { [ -z "$(ls "$case_dir/app" | grep -v '^nletter$')" ]; }

# --- No dictionary: only the hint. ---------------------------------------------------------
setup
run ""
check "no argument: exit 0" [ "$status" -eq 0 ]
check "no argument: the hint" contains "$out" "Drag and drop scrabble dictionary (Unicode) on this program"
check "no argument: no question" bash -c '! grep -q "List words" <<<"$0"' "$out"
check "no argument: nothing written" no_outputs
check "no argument: no editor" [ ! -e "$editor_log" ]

# --- The main road: length 3, Yes. ------------------------------------------------------------
setup
editor_sleep=300 run "3\ny\n" "$dictionary"
editor_sleep=0
output=$case_dir/app/3_letter_wordsX19.txt
check "yes: exit 0 although the editor exits 3" [ "$status" -eq 0 ]
check "yes: the count" contains "$out" "2 3-letter words found !"
check "yes: the file name" contains "$out" 'Shuffle their index and dump to "3_letter_wordsX19.txt" ?'
check "yes: the output bytes" [ "$(bytes_of "$output")" = "efbbbf6361740a646f67" ]
check "yes: the editor got the path and was waited for" \
  [ "$(cat "$editor_log" 2>/dev/null)" = "<$output> sizes 10" ]
check "yes: the dictionary is unchanged" [ "$(cat "$dictionary")" = "$(printf 'LEX\ncat\ndog\nbird')" ]

# A second run deletes the earlier file and writes the same bytes again.
printf 'an older, longer output that must go' >"$output"
run "3\ny\n" "$dictionary"
check "second run: byte-identical output" [ "$(bytes_of "$output")" = "efbbbf6361740a646f67" ]

# --- Endings before anything is written. ------------------------------------------------------
for answers in "3\nn\n" "" "abc\n" "0\n" "0.4\n" "-0.5\n" "&H100000000\n"; do
  setup
  run "$answers" "$dictionary"
  check "answers '$answers': exit 0" [ "$status" -eq 0 ]
  check "answers '$answers': nothing written" no_outputs
  check "answers '$answers': no editor" [ ! -e "$editor_log" ]
done

# --- The forms of an answer. ------------------------------------------------------------------
setup
printf 'LEX\nsixsix\nsevense\neighteig\n' >"$dictionary"
for pair in " 7:7" "+7:7" "7.5:8" "6.5:6" "&H7:7" "1e1:10" "6abc:6"; do
  answer=${pair%%:*}
  n=${pair##*:}
  run "$answer\nn\n" "$dictionary"
  check "answer '$answer' is the length $n" contains "$out" "-letter words found !" 
  check "answer '$answer' names ${n}_letter_words" contains "$out" "\"${n}_letter_wordsX19.txt\""
done

setup
run "-3\ny\n" "$dictionary"
check "-3: count 0" contains "$out" "0 -3-letter words found !"
check "-3: the file name" contains "$out" '"-3_letter_wordsX19.txt"'
check "-3: only the byte-order mark" [ "$(bytes_of "$case_dir/app/-3_letter_wordsX19.txt")" = "efbbbf" ]

setup
run "9\ny\n" "$dictionary"
check "no word of the length: the count 0" contains "$out" "0 9-letter words found !"
check "no word of the length: only the byte-order mark" [ "$(bytes_of "$case_dir/app/9_letter_wordsX19.txt")" = "efbbbf" ]
check "no word of the length: the editor still opens it" [ -s "$editor_log" ]

# --- Dictionaries of other shapes. ------------------------------------------------------------
setup
printf 'LEX\r\ncat\r\ndog\r\n' >"$dictionary"
run "4\ny\n" "$dictionary"
check "CR LF lines: three letters and the CR" [ "$(bytes_of "$case_dir/app/4_letter_wordsX19.txt")" = "efbbbf6361740d0a646f670d" ]

setup
missing=$case_dir/words/absent.txt
run "3\ny\n" "$missing"
check "missing dictionary: created empty" test -f "$missing" -a ! -s "$missing"
check "missing dictionary: count 0" contains "$out" "0 3-letter words found !"

setup
mkdir -p "$case_dir/My Dicts"
printf 'h\nab\n' >"$case_dir/My Dicts/lex 6.txt"
run "2\ny\n" "$case_dir/My Dicts/lex 6.txt"
check "a path with spaces: read whole" contains "$out" '1 2-letter words found !'
check "a path with spaces: the tag" [ -f "$case_dir/app/2_letter_wordsx 6.txt" ]

setup
run "3\ny\n" "$case_dir/words/no-folder/x.txt"
check "dictionary in a missing folder: count 0, exit 0" contains "$out" "0 3-letter words found !"
check "dictionary in a missing folder: exit 0" [ "$status" -eq 0 ]

setup
printf 'LEX\ncat\n' >"$case_dir/words/中文字.txt"
printf 'keep' >"$case_dir/app/3_letter_wordsabc.txt"
run "3\ny\n" "$case_dir/words/中文字.txt"
check "a tag the code page cannot hold: shown as ???" contains "$out" '"3_letter_words???.txt"'
check "a tag the code page cannot hold: nothing written or deleted" \
  [ "$(ls "$case_dir/app" | sort | tr '\n' ' ')" = "3_letter_wordsabc.txt nletter " ]
check "a tag the code page cannot hold: the editor is still started on the path" \
  [ "$(cat "$editor_log" 2>/dev/null)" = "<$case_dir/app/3_letter_words???.txt> sizes -1" ]

# --- Earlier outputs that cannot simply be replaced. ----------------------------------------------
setup
output=$case_dir/app/3_letter_wordsX19.txt
printf 'old contents' >"$output"
chmod a-w "$output"
run "3\ny\n" "$dictionary"
check "read-only earlier output: kept" [ "$(cat "$output")" = "old contents" ]
check "read-only earlier output: the editor still opens it" [ -s "$editor_log" ]
check "read-only earlier output: exit 0" [ "$status" -eq 0 ]

setup
mkdir "$case_dir/app/3_letter_wordsX19.txt"
run "3\ny\n" "$dictionary"
check "a folder in the output's place: untouched" [ -d "$case_dir/app/3_letter_wordsX19.txt" ]
check "a folder in the output's place: exit 0" [ "$status" -eq 0 ]

setup
mkfifo "$case_dir/app/3_letter_wordsX19.txt"
run "3\ny\n" "$dictionary"
check "a FIFO in the output's place: no hang, exit 0" [ "$status" -eq 0 ]

# --- The editor. ---------------------------------------------------------------------------
# (The rest of the PATH is left out: an editor installed on the machine would be found.)
setup
rm "$case_dir/bin/SciTE"
rest_of_path=/nonexistent run "3\ny\n" "$dictionary"
check "no editor: the file is written" [ "$(bytes_of "$case_dir/app/3_letter_wordsX19.txt")" = "efbbbf6361740a646f67" ]
check "no editor: exit 0" [ "$status" -eq 0 ]

setup
mv "$case_dir/bin/SciTE" "$case_dir/bin/scite"
rest_of_path=/nonexistent run "3\ny\n" "$dictionary"
check "an editor installed as scite answers to SciTE" [ -s "$editor_log" ]

finish e2e-terminal
