"""Faults a user or an attacker can provoke, tried through the Linux program on a terminal:
too little memory for the words, a dictionary that is its own output, tags that are no file
name, links, FIFOs and short reads in the list's or the dictionary's place, and control
characters in the names shown. Each case checks what the user is told, the exit code, and
that no file but the list is touched."""

import os
import shutil
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
BUILD = Path(os.environ.get("NLETTER_LINUX_BUILD", ROOT / "build" / "linux"))
PROGRAM = BUILD / "nletter"
HANG_GUARD = 100  # seconds: a run that takes longer has hung

UNFIT = "The words of this length do not fit in memory:"
UNWRITTEN = "The word list cannot be written:"
REFUSED_NAME = "The system does not accept this name."
LIST_IS_DICTIONARY = "It would replace the dictionary."
BOM = b"\xef\xbb\xbf"

pytestmark = pytest.mark.skipif(not PROGRAM.exists(), reason=f"{PROGRAM} is not built")


class Install:
    """The program copied into a folder of its own (its lists are written beside it), an editor
    that closes at once, and a folder for dictionaries."""

    def __init__(self, root: Path):
        self.root = root
        self.app = root / "app"
        self.words = root / "words"
        self.bin = root / "bin"
        for folder in (self.app, self.words, self.bin):
            folder.mkdir()
        shutil.copy2(PROGRAM, self.app / "nletter")
        editor = self.bin / "SciTE"
        editor.write_text("#!/bin/sh\nexit 0\n")
        editor.chmod(0o755)

    def run(self, dictionary, answers, limit=None, locale="C.UTF-8"):
        env = {
            "PATH": f"{self.bin}:/usr/bin:/bin",
            "HOME": str(self.root),
            "LC_ALL": locale,
        }
        argv = [str(self.app / "nletter"), os.fsdecode(dictionary)]
        if limit is not None:
            argv = ["prlimit", f"--as={limit}", "--"] + argv
        done = subprocess.run(argv, input=answers.encode(), capture_output=True, env=env,
                              cwd=self.root, timeout=HANG_GUARD)
        return done.returncode, done.stderr.decode("utf-8", "replace")

    def listing(self):
        return sorted(os.fsdecode(p.name) for p in self.app.iterdir())


@pytest.fixture
def install(tmp_path):
    return Install(tmp_path)


def error_text(stderr):
    """The text of the last box shown on the terminal, after its title."""
    return stderr[stderr.rindex("N letter words\n") + len("N letter words\n"):].rstrip("\n")


# --- Too little memory for the words ------------------------------------------------------------

# Five million one-letter words: a 10 MB dictionary whose list takes 40 MB and whose output
# text 10 MB more. Under the smallest limit (in MiB of address space) the words cannot be
# kept; a little more, and either the words or the text of the list find no room; under the
# largest everything fits. Whatever fails, no count but the whole one is ever shown, nothing
# is written, and the run ends at once with exit code 1.
@pytest.mark.parametrize("limit, ending", [
    (40, "unfit"),
    (60, "unfit or unwritten"),
    (80, "unfit or unwritten"),
    (400, "written"),
])
def test_words_that_do_not_fit_in_memory_end_the_run(install, limit, ending):
    words = 5_000_000
    dictionary = install.words / "onesX19.txt"
    dictionary.write_bytes(b"header\n" + b"a\n" * words)
    code, stderr = install.run(dictionary, "1\ny\n", limit=limit << 20)
    output = install.app / "1_letter_wordsX19.txt"
    unfit = f"{UNFIT}\n{dictionary}\n\nUse a smaller dictionary or close other programs."
    unwritten = f"{UNWRITTEN}\n{output}\n\nIt is too large to fit in memory."
    if ending == "written":
        assert code == 0, stderr
        assert f"{words} 1-letter words found !" in stderr
        assert output.read_bytes() == BOM + b"\n".join([b"a"] * words)
        return
    assert code == 1, stderr
    shown = error_text(stderr)
    assert shown == unfit or (ending == "unfit or unwritten" and shown == unwritten), shown
    if shown == unfit:
        assert "found !" not in stderr and "[Yes/no]" not in stderr, "nothing more is asked"
    else:
        assert f"{words} 1-letter words found !" in stderr
    assert install.listing() == ["nletter"]


# --- The dictionary as its own output -----------------------------------------------------------

def make_same_file(install, how):
    """A dictionary and, in the list's place, the same file under the name `how` says."""
    listed = install.app / "5_letter_wordsX19.txt"
    dictionary = install.words / "LEX19.txt"
    if how == "the list itself":
        return listed, listed
    if how == "a hard link":
        os.link(dictionary, listed)
    elif how == "a symbolic link":
        listed.symlink_to(dictionary)
    return dictionary, listed


@pytest.mark.parametrize("how", ["the list itself", "a hard link", "a symbolic link"])
def test_the_dictionary_is_never_replaced_by_its_own_list(install, how):
    lex = install.words / "LEX19.txt"
    lex.write_text("LEX\n" + "".join(f"w{i:04d}\n" for i in range(96)))
    if how == "the list itself":
        # A list written by an earlier run, then dropped on the program.
        code, stderr = install.run(lex, "5\ny\n")
        assert code == 0, stderr
    dictionary, listed = make_same_file(install, how)
    before = dictionary.read_bytes()
    code, stderr = install.run(dictionary, "5\ny\n")
    assert code == 1, stderr
    assert error_text(stderr) == f"{UNWRITTEN}\n{listed}\n\n{LIST_IS_DICTIONARY}"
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
def test_a_tag_that_is_no_file_name_deletes_and_makes_nothing(install, stem, locale):
    others = {"5_letter_wordsabc.txt": b"another list", "5_letter_wordsxyz.txt": b"and another"}
    for name, content in others.items():
        (install.app / name).write_bytes(content)
    dictionary = install.words / f"{stem}.txt"
    dictionary.write_text("LEX\napple\nberry\n")
    code, stderr = install.run(dictionary, "5\ny\n", locale=locale)
    assert code == 1, stderr
    shown = error_text(stderr)
    assert shown.startswith(UNWRITTEN + "\n") and shown.endswith("\n\n" + REFUSED_NAME), shown
    assert install.listing() == sorted(["nletter", *others])
    for name, content in others.items():
        assert (install.app / name).read_bytes() == content


# --- Links, FIFOs and short reads ---------------------------------------------------------------

@pytest.mark.parametrize("target_exists", [False, True])
def test_a_link_in_the_lists_place_is_replaced_never_written_through(install, target_exists):
    outside = install.root / "outside" / "target.txt"
    outside.parent.mkdir()
    if target_exists:
        outside.write_bytes(b"a file of the user's")
    listed = install.app / "3_letter_wordsX19.txt"
    listed.symlink_to(outside)
    dictionary = install.words / "LEX19.txt"
    dictionary.write_text("LEX\ncat\ndog\n")
    code, stderr = install.run(dictionary, "3\ny\n")
    assert code == 0, stderr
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
    (40000, 1, "Another program is using it."),
])
def test_a_fifo_in_the_lists_place(install, words, code, reason):
    listed = install.app / "3_letter_wordsX19.txt"
    os.mkfifo(listed)
    dictionary = install.words / "LEX19.txt"
    dictionary.write_text("LEX\n" + "cat\n" * words)
    got, stderr = install.run(dictionary, "3\ny\n")
    assert got == code, stderr
    if reason:
        assert error_text(stderr) == f"{UNWRITTEN}\n{listed}\n\n{reason}"
    assert listed.is_fifo()


def test_a_file_that_reads_shorter_than_its_length(install):
    # The system gives this file a length of a page and reads a few bytes of it.
    cut = Path("/sys/devices/system/cpu/online")
    if not cut.exists() or cut.stat().st_size <= len(cut.read_bytes()):
        pytest.skip("no file here reads shorter than its length")
    code, stderr = install.run(cut, "1\ny\n")
    assert code == 1, stderr
    assert error_text(stderr) == f"The dictionary cannot be read:\n{cut}\n\nIt changed while it was read."
    assert "[3]" not in stderr, "no length is asked"


# --- Control characters in the names shown ------------------------------------------------------

@pytest.mark.parametrize("stem, exists, shown", [
    # The dictionary cannot be read: its name in full in the message.
    ("LEX\x1b]0;owned\x07", False, "LEX\\x1B]0;owned\\x07"),
    ("two\nlines", False, "two\\nlines"),
    ("csi\x9b2J", False, "csi\\x9B2J"),
    # The tag in the question, then in the refusal.
    ("ab\x1b[J", True, "5_letter_words\\x1B[J.txt"),
])
def test_control_characters_are_shown_as_escapes(install, stem, exists, shown):
    dictionary = install.words / f"{stem}.txt"
    if exists:
        dictionary.write_text("LEX\napple\n")
    code, stderr = install.run(dictionary, "5\ny\n")
    assert code == 1, stderr
    assert shown in stderr
    assert all(c == "\n" or (c >= " " and not 0x7F <= ord(c) < 0xA0) for c in stderr), repr(stderr)
    assert dictionary.exists() == exists, "the name itself is as it was"
