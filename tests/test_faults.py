"""Faults a user or an attacker can provoke, tried through the Linux program on a terminal:
too little memory for the words, a dictionary that is its own output, tags that are no file
name, links, FIFOs and short reads in the list's or the dictionary's place, and control
characters in the names shown. Each case checks what the user is told, the exit code, and
that no file but the list is touched."""

import os
import subprocess
from pathlib import Path

import pytest

from harness.program import message

# The run of five million words under a memory limit takes a few seconds; far longer is a hang.
HANG_GUARD = 60

UNFIT = "The words of this length do not fit in memory:"
UNWRITTEN = "The word list cannot be written:"
UNREADABLE = "The dictionary cannot be read:"
REFUSED_NAME = ("The system does not accept this name. Rename the dictionary so that its name ends with letters "
                "or digits, such as words-en1.txt.")
LIST_IS_DICTIONARY = "It would replace the dictionary. Copy or rename the dictionary, and use that."
TITLE = "N letter words\n"
BOM = b"\xef\xbb\xbf"


@pytest.fixture(autouse=True)
def linux_build(windows):
    if windows:
        pytest.skip("the Linux program on a terminal; the Windows faults are test_faults_wine.py")


def run(app, dictionary, answers, locale="C.UTF-8", **options):
    """Runs the installed program on a dictionary with the answers typed. Only the system's own
    folders follow the stand-in editor on the PATH, and HOME is the case's own folder, so that
    nothing of the machine's user takes part."""
    return app.run(dictionary, answers=answers, path_rest="/usr/bin:/bin", HOME=app.scratch, LC_ALL=locale,
                   **options)


def error_text(out):
    """The text of the last box shown on the terminal, after its title."""
    return out[out.rindex(TITLE) + len(TITLE):].rstrip("\n")


# --- Too little memory for the words ------------------------------------------------------------

@pytest.fixture(scope="module")
def address_space_at_start(build, tmp_path_factory):
    """The program's own address space in MiB while it asks its question: its libraries (GTK
    among them) are mapped whether or not they are used, and count against a limit."""
    folder = tmp_path_factory.mktemp("start")
    dictionary = folder / "words.txt"
    dictionary.write_bytes(b"header\nabc\n")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    process = subprocess.Popen([build / "nletter", dictionary], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=env)
    try:
        process.stderr.read1(4096)  # the question: the program is waiting for its answer
        status = Path(f"/proc/{process.pid}/status").read_text()
        size = next(int(line.split()[1]) for line in status.splitlines() if line.startswith("VmSize:"))
    finally:
        process.kill()
        process.wait()
    return size >> 10


# Five million one-letter words: a 10 MB dictionary whose list takes 40 MB and whose output
# text 10 MB more. Under the smallest limit (in MiB of address space beyond what the program
# takes at its start) the words cannot be kept; a little more, and either the words or the
# text of the list find no room; under the largest everything fits. Whatever fails, no count
# but the whole one is ever shown, nothing is written, and the run ends at once with exit
# code 1.
@pytest.mark.parametrize("limit, ending", [
    (30, "unfit"),
    (50, "unfit or unwritten"),
    (70, "unfit or unwritten"),
    (400, "written"),
])
def test_words_that_do_not_fit_in_memory_end_the_run(app, address_space_at_start, limit, ending):
    words = 5_000_000
    dictionary = app.words / "onesX19.txt"
    dictionary.write_bytes(b"header\n" + b"a\n" * words)
    limit += address_space_at_start
    result = run(app, dictionary, "1\ny\n", prefix=["prlimit", f"--as={limit << 20}", "--"], timeout=HANG_GUARD)
    output = app.output("1_letter_wordsX19.txt")
    unfit = message(UNFIT, dictionary, "Use a smaller dictionary or close other programs.")
    unwritten = message(UNWRITTEN, output, "It is too large to fit in memory. Use a smaller dictionary or close other programs.")
    if ending == "written":
        assert result.status == 0, result.out
        assert f"{words} 1-letter words found !" in result.out
        assert output.read_bytes() == BOM + b"\n".join([b"a"] * words)
        return
    assert result.status == 1, result.out
    shown = error_text(result.out)
    assert shown == unfit or (ending == "unfit or unwritten" and shown == unwritten), shown
    if shown == unfit:
        assert "found !" not in result.out and "[Yes/no]" not in result.out, "nothing more is asked"
    else:
        assert f"{words} 1-letter words found !" in result.out
    assert app.outputs() == []


# --- The dictionary as its own output -----------------------------------------------------------

def make_same_file(app, how):
    """A dictionary and, in the list's place, the same file under the name `how` says."""
    listed = app.output("5_letter_wordsX19.txt")
    dictionary = app.dictionary
    if how == "the list itself":
        return listed, listed
    if how == "a hard link":
        os.link(dictionary, listed)
    elif how == "a symbolic link":
        listed.symlink_to(dictionary)
    return dictionary, listed


@pytest.mark.parametrize("how", ["the list itself", "a hard link", "a symbolic link"])
def test_the_dictionary_is_never_replaced_by_its_own_list(app, how):
    app.dictionary.write_text("LEX\n" + "".join(f"w{i:04d}\n" for i in range(96)))
    if how == "the list itself":
        # A list written by an earlier run, then dropped on the program.
        result = run(app, app.dictionary, "5\ny\n")
        assert result.status == 0, result.out
    dictionary, listed = make_same_file(app, how)
    before = dictionary.read_bytes()
    result = run(app, dictionary, "5\ny\n")
    assert result.status == 1, result.out
    assert error_text(result.out) == message(UNWRITTEN, listed, LIST_IS_DICTIONARY)
    assert dictionary.read_bytes() == before
    assert os.path.samefile(dictionary, listed)


# --- Tags that are no file name -----------------------------------------------------------------

# The tag is the last three bytes of the dictionary's name narrowed to the code page of the
# locale's language; under a Japanese locale that is code page 932, where the tag of "ソア" is a
# trail byte '\' and "ア".
@pytest.mark.parametrize("stem, locale", [
    ("LEX<<<", "C.UTF-8"),
    ("LEX>>>", "C.UTF-8"),
    ('LEX"""', "C.UTF-8"),
    ("LEXa:b", "C.UTF-8"),
    ("LEXa|b", "C.UTF-8"),
    ("LEXa\\b", "C.UTF-8"),
    ("LEXa\tb", "C.UTF-8"),
    ("LEX\x1b]0", "C.UTF-8"),
    ("ソア", "ja_JP.UTF-8"),
])
def test_a_tag_that_is_no_file_name_deletes_and_makes_nothing(app, stem, locale):
    others = {"5_letter_wordsabc.txt": b"another list", "5_letter_wordsxyz.txt": b"and another"}
    for name, content in others.items():
        app.output(name).write_bytes(content)
    dictionary = app.words / f"{stem}.txt"
    dictionary.write_text("LEX\napple\nberry\n")
    result = run(app, dictionary, "5\ny\n", locale=locale)
    assert result.status == 1, result.out
    shown = error_text(result.out)
    assert shown.startswith(UNWRITTEN + "\n") and shown.endswith("\n\n" + REFUSED_NAME), shown
    assert app.outputs() == sorted(others)
    for name, content in others.items():
        assert app.output(name).read_bytes() == content


# --- Links, FIFOs and short reads ---------------------------------------------------------------

@pytest.mark.parametrize("target_exists", [False, True])
def test_a_link_in_the_lists_place_is_replaced_never_written_through(app, target_exists):
    outside = app.scratch / "outside" / "target.txt"
    outside.parent.mkdir()
    if target_exists:
        outside.write_bytes(b"a file of the user's")
    listed = app.output("3_letter_wordsX19.txt")
    listed.symlink_to(outside)
    app.dictionary.write_text("LEX\ncat\ndog\n")
    result = run(app, app.dictionary, "3\ny\n")
    assert result.status == 0, result.out
    assert not listed.is_symlink()
    assert listed.read_bytes() == BOM + b"cat\ndog"
    if target_exists:
        assert outside.read_bytes() == b"a file of the user's"
    else:
        assert not outside.exists()


# A FIFO takes what fits in the pipe (64 KiB) without waiting for a reader: a short list goes in
# whole, a longer one finds the pipe full, which is told as another program using the file.
@pytest.mark.parametrize("words, code, reason", [
    (2, 0, None),
    (40000, 1, "Another program is using it. Close the earlier list in the editor and try again."),
])
def test_a_fifo_in_the_lists_place(app, words, code, reason):
    listed = app.output("3_letter_wordsX19.txt")
    os.mkfifo(listed)
    app.dictionary.write_text("LEX\n" + "cat\n" * words)
    result = run(app, app.dictionary, "3\ny\n")
    assert result.status == code, result.out
    if reason:
        assert error_text(result.out) == message(UNWRITTEN, listed, reason)
    assert listed.is_fifo()


def test_a_file_that_reads_shorter_than_its_length(app):
    # The system gives this file a length of a page and reads a few bytes of it.
    cut = Path("/sys/devices/system/cpu/online")
    if not cut.exists() or cut.stat().st_size <= len(cut.read_bytes()):
        pytest.skip("no file here reads shorter than its length")
    result = run(app, cut, "1\ny\n")
    assert result.status == 1, result.out
    assert error_text(result.out) == message(UNREADABLE, cut, "It changed while it was read. Try again once it is complete, or use a copy.")
    assert "[3]" not in result.out, "no length is asked"


# --- Control characters in the names shown ------------------------------------------------------

@pytest.mark.parametrize("stem, exists, shown", [
    # The dictionary cannot be read: its name in full in the message.
    ("LEX\x1b]0;owned\x07", False, "LEX\\x1B]0;owned\\x07"),
    ("two\nlines", False, "two\\nlines"),
    ("csi\x9b2J", False, "csi\\x9B2J"),
    # The tag in the question, then in the refusal.
    ("ab\x1b[J", True, "5_letter_words\\x1B[J.txt"),
])
def test_control_characters_are_shown_as_escapes(app, stem, exists, shown):
    dictionary = app.words / f"{stem}.txt"
    if exists:
        dictionary.write_text("LEX\napple\n")
    result = run(app, dictionary, "5\ny\n")
    assert result.status == 1, result.out
    assert shown in result.out
    assert all(c == "\n" or (c >= " " and not 0x7F <= ord(c) < 0xA0) for c in result.out), repr(result.out)
    assert dictionary.exists() == exists, "the name itself is as it was"
