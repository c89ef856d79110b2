#!/usr/bin/env bash
# Bad inputs through the real program on a terminal. Each case states what must happen; every
# case also checks that the program ended by itself in time with the exit code it gives (0, or
# 1 when it could not do the job and said why) and that the dictionary is byte for byte as it
# was. docs/reliability.md lists the same cases.
#   tests/bad_inputs.sh BUILD_DIR
set -u
build=$(cd "${1:?build folder}" && pwd)
scratch=$(mktemp -d)
holders=()
cleanup() {
  for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null; done
  chmod -R u+rwX "$scratch" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# Whatever the folder it was started from, the run works in its scratch folder.
cd "$scratch" || exit 1

setup() {
  case_dir=$scratch/case$((passed + failed))-$RANDOM
  mkdir -p "$case_dir/app" "$case_dir/bin" "$case_dir/words"
  cp "$build/nletter" "$case_dir/app/"
  cp "$build/fake_editor" "$case_dir/bin/SciTE"
  editor_log=$case_dir/editor.log
}

fingerprint() { if [ -f "$1" ] || [ -L "$1" ]; then cksum <"$1" 2>/dev/null; else stat -c '%F %s' "$1" 2>/dev/null; fi; }

# run NAME DICTIONARY ANSWERS [EXIT_CODE]: runs the program and checks what every case must give.
run() {
  local name=$1 dictionary=$2 answers=$3 expected=${4:-0}
  local before
  before=$(fingerprint "$dictionary")
  out=$(printf '%b' "$answers" | env -u DISPLAY -u WAYLAND_DISPLAY PATH="$case_dir/bin:$PATH" LC_ALL=C.UTF-8 \
    NLETTER_EDITOR_LOG="$editor_log" timeout 60 /usr/bin/time -f '%M' -o "$case_dir/rss" \
    ${limit_memory:+prlimit --as="$limit_memory"} "$case_dir/app/nletter" "$dictionary" 2>&1)
  status=$?
  check "$name: ends by itself with exit code $expected" [ "$status" -eq "$expected" ]
  check "$name: the dictionary is unchanged" [ "$(fingerprint "$dictionary")" = "$before" ]
}

# The message of a failure, as the terminal shows it: the first line, the full path, the reason.
message() { printf '%s\n%s\n\n%s' "$1" "$2" "$3"; }

outputs() { ls "$case_dir/app" | grep -v '^nletter$' | tr '\n' ' '; }

# --- The dictionary's contents ----------------------------------------------------------------
setup
: >"$case_dir/words/empty.txt"
run "empty file" "$case_dir/words/empty.txt" "3\ny\n"
check "empty file: 0 words, only the byte-order mark" [ "$(bytes_of "$case_dir/app/3_letter_wordspty.txt")" = "efbbbf" ]

setup
printf 'catdogcow' >"$case_dir/words/oneline.txt"
run "no line feed" "$case_dir/words/oneline.txt" "3\ny\n"
check "no line feed: 0 words" contains "$out" "0 3-letter words found !"

setup
printf '\n\n\n\n' >"$case_dir/words/feeds.txt"
run "only line feeds" "$case_dir/words/feeds.txt" "3\ny\n"
check "only line feeds: 0 words" contains "$out" "0 3-letter words found !"

setup
printf 'x\nc\0t\ndog\n' >"$case_dir/words/nul.txt"
run "NUL bytes" "$case_dir/words/nul.txt" "3\ny\n"
check "NUL bytes: a NUL is a character like any other" [ "$(bytes_of "$case_dir/app/3_letter_wordsnul.txt")" = "efbbbf630074""0a646f67" ]

setup
head -c 2000000 /dev/urandom >"$case_dir/words/random.bin"
run "random binary" "$case_dir/words/random.bin" "4\ny\n"
check "random binary: the words written are well-formed UTF-8" bash -c 'iconv -f UTF-8 -t UTF-8 "$0" >/dev/null' \
  "$case_dir/app/4_letter_wordsdom.txt"

setup
printf '\xff\xfeL\0E\0X\0\n\0c\0a\0t\0\n\0' >"$case_dir/words/utf16.txt"
run "UTF-16 dictionary" "$case_dir/words/utf16.txt" "7\ny\n"
check "UTF-16 dictionary: read as bytes, its pieces of NUL-padded letters" contains "$out" "1 7-letter words found !"

setup
truncate -s 1G "$case_dir/words/huge.txt"
run "one line of 1 GB" "$case_dir/words/huge.txt" "5\ny\n"
check "one line of 1 GB: 0 words" contains "$out" "0 5-letter words found !"
check "one line of 1 GB: memory bounded by the file's size" [ "$(tail -n1 "$case_dir/rss")" -lt 1300000 ]

setup
truncate -s 1G "$case_dir/words/huge.txt"
limit_memory=300000000 run "a dictionary too large for memory" "$case_dir/words/huge.txt" "5\ny\n" 1
limit_memory=
check "too large for memory: said so" contains "$out" \
  "$(message "The dictionary cannot be read:" "$case_dir/words/huge.txt" "It is too large to fit in memory.")"
check "too large for memory: no question" bash -c '! grep -q "List words" <<<"$0"' "$out"

# --- What the dictionary path names ----------------------------------------------------------
setup
mkdir "$case_dir/words/folder.txt"
run "the dictionary is a folder" "$case_dir/words/folder.txt" "3\ny\n" 1
check "a folder: said so" contains "$out" \
  "$(message "The dictionary cannot be read:" "$case_dir/words/folder.txt" "It is a folder, not a file.")"
check "a folder: nothing written" [ -z "$(outputs)" ]

setup
printf 'LEX\ncat\n' >"$case_dir/words/held.txt"
flock "$case_dir/words/held.txt" sleep 60 &
holders+=($!)
sleep 0.3
run "a dictionary held by another program" "$case_dir/words/held.txt" "3\ny\n" 1
check "a held dictionary: said so" contains "$out" \
  "$(message "The dictionary cannot be read:" "$case_dir/words/held.txt" "Another program is using it.")"

setup
mkfifo "$case_dir/words/fifo.txt"
run "the dictionary is a FIFO" "$case_dir/words/fifo.txt" "3\ny\n"
check "a FIFO: not waited on, 0 words" contains "$out" "0 3-letter words found !"

setup
run "the dictionary is /dev/zero" /dev/zero "3\ny\n"
check "/dev/zero: a device has no length, 0 words" contains "$out" "0 3-letter words found !"

setup
printf 'LEX\ncat\ndog\n' >"$case_dir/words/real.txt"
ln -s "$case_dir/words/real.txt" "$case_dir/words/link.txt"
run "a symbolic link" "$case_dir/words/link.txt" "3\ny\n"
check "a symbolic link: read through" [ "$(bytes_of "$case_dir/app/3_letter_wordsink.txt")" = "efbbbf6361740a646f67" ]
check "a symbolic link: stays a link" [ -L "$case_dir/words/link.txt" ]

setup
printf 'LEX\ncat\n' >"$case_dir/words/a\"b.txt"
run "a double quote in the path" "$case_dir/words/a\"b.txt" "3\ny\n"
check "a double quote: read" contains "$out" "1 3-letter words found !"

setup
printf 'LEX\ncat\n' >"$case_dir/words/a*b.txt"
printf 'keep' >"$case_dir/app/3_letter_wordsaZZb.txt"
run "an asterisk in the path" "$case_dir/words/a*b.txt" "3\ny\n" 1
check "an asterisk: refused, said so" contains "$out" \
  "$(message "The dictionary cannot be read:" "$case_dir/words/a*b.txt" "The system does not accept this name.")"
check "an asterisk: no file deleted or written" [ "$(outputs)" = "3_letter_wordsaZZb.txt " ]

setup
printf 'LEX\ncat\n' >"$case_dir/words/a?b.txt"
printf 'keep' >"$case_dir/app/3_letter_wordsaZb.txt"
run "a question mark in the path" "$case_dir/words/a?b.txt" "3\ny\n" 1
check "a question mark: no file deleted or written" [ "$(outputs)" = "3_letter_wordsaZb.txt " ]

setup
printf 'LEX\ncat\n' >"$case_dir/words/a
b.txt"
run "a line feed in the path" "$case_dir/words/a
b.txt" "3\ny\n"
check "a line feed: read" contains "$out" "1 3-letter words found !"

setup
printf 'LEX\ncat\n' >"$case_dir/words/wörter.txt"
run "non-ASCII letters in the path" "$case_dir/words/wörter.txt" "3\ny\n"
check "non-ASCII letters: read, tagged" [ -f "$case_dir/app/3_letter_wordster.txt" ]

# --- Where the output goes ---------------------------------------------------------------------
setup
printf 'LEX\ncat\n' >"$case_dir/words/LEX19.txt"
if [ "$(id -u)" -ne 0 ]; then
  chmod a-w "$case_dir/app"
  run "the program's folder is read-only" "$case_dir/words/LEX19.txt" "3\ny\n" 1
  check "read-only program folder: nothing written" [ -z "$(outputs)" ]
  check "read-only program folder: said so" contains "$out" "Access is denied."
  check "read-only program folder: no editor" [ ! -e "$editor_log" ]
  chmod u+w "$case_dir/app"
else
  echo "(the read-only program folder is skipped: root writes anywhere)"
fi

setup
printf 'LEX\ncat\n' >"$case_dir/words/LEX19.txt"
printf 'old' >"$case_dir/app/3_letter_wordsX19.txt"
flock "$case_dir/app/3_letter_wordsX19.txt" sleep 60 &
holders+=($!)
sleep 0.3
run "an earlier output locked by another process" "$case_dir/words/LEX19.txt" "3\ny\n" 1
check "locked earlier output: kept as it was" [ "$(cat "$case_dir/app/3_letter_wordsX19.txt")" = "old" ]
check "locked earlier output: said so" contains "$out" \
  "$(message "The word list cannot be written:" "$case_dir/app/3_letter_wordsX19.txt" "Another program is using it.")"
check "locked earlier output: no editor" [ ! -e "$editor_log" ]

# --- The editor ------------------------------------------------------------------------------
for ending in "SEGV" "KILL"; do
  setup
  printf 'LEX\ncat\n' >"$case_dir/words/LEX19.txt"
  printf '#!/bin/sh\nkill -%s $$\n' "$ending" >"$case_dir/bin/SciTE"
  chmod +x "$case_dir/bin/SciTE"
  run "an editor killed by SIG$ending" "$case_dir/words/LEX19.txt" "3\ny\n"
  check "editor killed by SIG$ending: the output is written" [ "$(bytes_of "$case_dir/app/3_letter_wordsX19.txt")" = "efbbbf636174" ]
done

# --- Many runs in a row ----------------------------------------------------------------------------
setup
printf 'LEX\n' >"$case_dir/words/LEX19.txt"
for i in $(seq 500); do printf 'w%03d\n' "$i"; done >>"$case_dir/words/LEX19.txt"
reference=
identical=0
for i in $(seq 200); do
  printf '4\ny\n' | env -u DISPLAY PATH="$case_dir/bin:$PATH" timeout 20 "$case_dir/app/nletter" \
    "$case_dir/words/LEX19.txt" >/dev/null 2>&1
  sum=$(cksum <"$case_dir/app/4_letter_wordsX19.txt")
  [ -z "$reference" ] && reference=$sum
  [ "$sum" = "$reference" ] && identical=$((identical + 1))
done
check "200 runs in a row: byte-identical outputs" [ "$identical" -eq 200 ]
check "200 runs in a row: no process left behind" bash -c '! pgrep -f "$0/app/nletter" >/dev/null' "$case_dir"

finish bad-inputs
