#!/usr/bin/env bash
# Black-box tests of the built program on Linux without a display: every question is answered
# on standard input, a stand-in editor named SciTE records how it was started.
#   tests/e2e_terminal.sh BUILD_DIR
set -u
build=$(cd "${1:?build folder}" && pwd)
scratch=$(mktemp -d)
mounted=
trap '[ -n "$mounted" ] && umount "$mounted"; chmod -R u+rwX "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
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
# The locale is a Western one unless lc_all, lc_ctype or lang say otherwise.
run() {
  local answers=$1
  shift
  out=$(printf '%b' "$answers" | timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY \
    LC_ALL="${lc_all-C.UTF-8}" LC_CTYPE="${lc_ctype-}" LANG="${lang-C.UTF-8}" \
    PATH="$case_dir/bin:${rest_of_path-$PATH}" NLETTER_EDITOR_LOG="$editor_log" \
    NLETTER_EDITOR_SLEEP_MS="${editor_sleep:-0}" "$case_dir/app/nletter" "$@" 2>&1)
  status=$?
}

no_outputs() { [ -z "$(ls "$case_dir/app" | grep -v '^nletter$')" ]; }
lacks() { ! contains "$@"; }
# The message of a failure, as the terminal shows it: the first line, the full path, the reason.
message() { printf '%s\n%s\n\n%s' "$1" "$2" "$3"; }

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

# --- A dictionary that cannot be read: a message, exit 1, nothing created, asked or written. ----
setup
cd "$case_dir/words" || exit 1
run "3\ny\n" absent.txt
cd - >/dev/null || exit 1
check "missing dictionary: exit 1" [ "$status" -eq 1 ]
check "missing dictionary: its full path and the reason" \
  contains "$out" "$(message "The dictionary cannot be read:" "$case_dir/words/absent.txt" "There is no such file.")"
check "missing dictionary: not created" [ ! -e "$case_dir/words/absent.txt" ]
check "missing dictionary: no question" lacks "$out" "List words"
check "missing dictionary: nothing written" no_outputs
check "missing dictionary: no editor" [ ! -e "$editor_log" ]
stderr_only=$(env -u DISPLAY -u WAYLAND_DISPLAY "$case_dir/app/nletter" "$case_dir/words/absent.txt" </dev/null 2>/dev/null)
check "missing dictionary: the message goes to standard error" [ -z "$stderr_only" ]

setup
mkdir -p "$case_dir/My Dicts"
printf 'h\nab\n' >"$case_dir/My Dicts/lex 6.txt"
run "2\ny\n" "$case_dir/My Dicts/lex 6.txt"
check "a path with spaces: read whole" contains "$out" '1 2-letter words found !'
check "a path with spaces: the tag" [ -f "$case_dir/app/2_letter_wordsx 6.txt" ]

setup
run "3\ny\n" "$case_dir/words/no-folder/x.txt"
check "dictionary in a missing folder: the reason" \
  contains "$out" "$(message "The dictionary cannot be read:" "$case_dir/words/no-folder/x.txt" "A folder on its path does not exist.")"
check "dictionary in a missing folder: exit 1" [ "$status" -eq 1 ]
check "dictionary in a missing folder: nothing created" [ ! -e "$case_dir/words/no-folder" ]

setup
run "3\ny\n" "$case_dir/words"
check "a folder as dictionary: the reason" \
  contains "$out" "$(message "The dictionary cannot be read:" "$case_dir/words" "It is a folder, not a file.")"
check "a folder as dictionary: exit 1" [ "$status" -eq 1 ]
check "a folder as dictionary: nothing written" no_outputs

setup
: >"$dictionary"
run "3\nn\n" "$dictionary"
check "an empty dictionary: 0 words" contains "$out" "0 3-letter words found !"
check "an empty dictionary: exit 0" [ "$status" -eq 0 ]

# --- The tag: never into the folder; letters of the user's own language. ----------------------
setup
mkdir -p "$case_dir/w"
printf 'LEX\ncat\n' >"$case_dir/w/ab.txt"
run "3\ny\n" "$case_dir/w/ab.txt"
check "a short name: the tag is the name alone" [ -f "$case_dir/app/3_letter_wordsab.txt" ]
printf 'LEX\ncat\n' >"$case_dir/w/.txt"
run "3\ny\n" "$case_dir/w/.txt"
check "no name before the extension: the empty tag" [ -f "$case_dir/app/3_letter_words.txt" ]
check "the tag never reaches into the folder: no other file" \
  [ "$(ls "$case_dir/app" | sort | tr '\n' ' ')" = "3_letter_words.txt 3_letter_wordsab.txt nletter " ]

setup
printf 'LEX\nkot\npies\n' >"$case_dir/words/słowa_łąb.txt"
lc_all=pl_PL.UTF-8 run "3\ny\n" "$case_dir/words/słowa_łąb.txt"
check "a Polish locale: the tag in Polish letters" contains "$out" '"3_letter_wordsłąb.txt"'
check "a Polish locale: the file" [ "$(bytes_of "$case_dir/app/3_letter_wordsłąb.txt" 2>/dev/null)" = "efbbbf6b6f74" ]

setup
printf 'LEX\nкіт\n' >"$case_dir/words/словник.txt"
lc_all="" lang=uk_UA.UTF-8 run "3\ny\n" "$case_dir/words/словник.txt"
check "a Ukrainian locale from LANG: the tag in Cyrillic letters" contains "$out" '"3_letter_wordsник.txt"'
check "a Ukrainian locale from LANG: the file" [ -f "$case_dir/app/3_letter_wordsник.txt" ]
lc_all="" lc_ctype=el_GR.UTF-8 lang=uk_UA.UTF-8 run "3\nn\n" "$case_dir/words/словник.txt"
check "LC_CTYPE comes before LANG: Cyrillic is not Greek" contains "$out" '"3_letter_words???.txt"'

setup
printf 'LEX\ncat\n' >"$case_dir/words/中文字.txt"
printf 'keep' >"$case_dir/app/3_letter_wordsabc.txt"
run "3\ny\n" "$case_dir/words/中文字.txt"
check "a tag the code page cannot hold: shown as ???" contains "$out" '"3_letter_words???.txt"'
check "a tag the code page cannot hold: nothing written or deleted" \
  [ "$(ls "$case_dir/app" | sort | tr '\n' ' ')" = "3_letter_wordsabc.txt nletter " ]
check "a tag the code page cannot hold: the message" contains "$out" \
  "$(message "The word list cannot be written:" "$case_dir/app/3_letter_words???.txt" "The system does not accept this name.")"
check "a tag the code page cannot hold: no editor" [ ! -e "$editor_log" ]
check "a tag the code page cannot hold: exit 1" [ "$status" -eq 1 ]

# --- Earlier outputs that cannot simply be replaced. ----------------------------------------------
setup
output=$case_dir/app/3_letter_wordsX19.txt
printf 'old contents' >"$output"
chmod a-w "$output"
run "3\ny\n" "$dictionary"
check "read-only earlier output: kept" [ "$(cat "$output")" = "old contents" ]
check "read-only earlier output: the message" \
  contains "$out" "$(message "The word list cannot be written:" "$output" "Access is denied.")"
check "read-only earlier output: no editor" [ ! -e "$editor_log" ]
check "read-only earlier output: exit 1" [ "$status" -eq 1 ]

setup
mkdir "$case_dir/app/3_letter_wordsX19.txt"
run "3\ny\n" "$dictionary"
check "a folder in the output's place: untouched" [ -d "$case_dir/app/3_letter_wordsX19.txt" ]
check "a folder in the output's place: the message" contains "$out" \
  "$(message "The word list cannot be written:" "$case_dir/app/3_letter_wordsX19.txt" "It is a folder, not a file.")"
check "a folder in the output's place: exit 1" [ "$status" -eq 1 ]

# A disk that fills up in the middle of the list: a small disk of its own for the program.
setup
if mount -t tmpfs -o size=$(($(stat -c %s "$build/nletter") + 65536)) tmpfs "$case_dir/app" 2>/dev/null; then
  mounted=$case_dir/app
  cp "$build/nletter" "$case_dir/app/"
  { echo LEX; yes cat | head -n 100000; } >"$dictionary"
  run "3\ny\n" "$dictionary"
  check "a full disk: the message" contains "$out" \
    "$(message "The word list cannot be written:" "$case_dir/app/3_letter_wordsX19.txt" "The disk is full.")"
  check "a full disk: no list cut short is left" no_outputs
  check "a full disk: no editor" [ ! -e "$editor_log" ]
  check "a full disk: exit 1" [ "$status" -eq 1 ]
  umount "$mounted" && mounted=
else
  echo "(a full disk is skipped: no small disk can be mounted here)"
fi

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
check "no editor: where the list is, and what to do" contains "$out" "$(message "The word list is in" \
  "$case_dir/app/3_letter_wordsX19.txt" "SciTE could not be started. Install SciTE (Debian and Ubuntu: the scite package).")"
check "no editor: exit 0" [ "$status" -eq 0 ]

setup
mv "$case_dir/bin/SciTE" "$case_dir/bin/scite"
rest_of_path=/nonexistent run "3\ny\n" "$dictionary"
check "an editor installed as scite answers to SciTE" [ -s "$editor_log" ]

finish e2e-terminal
