# Memory limits: not in the sanitizers' build, whose own reservations would not fit under them.
# ctest: e2e.faults builds=linux labels=e2e
"""Faults a user or an attacker can provoke, tried through the Linux program on a terminal:
too little memory for the words, a dictionary that is its own output, tags that are no file
name, links, FIFOs and short reads in the list's or the dictionary's place, and control
characters in the names shown. Each case checks what the user is told, the exit code, and
that no file but the list is touched."""

import fcntl
import os
import signal
import socket
import subprocess
from pathlib import Path

import pytest

from harness.program import message
from harness.texts import UNNAMABLE_REASON
from harness.texts import UNWRITABLE as UNWRITTEN

# The run of five million words under a memory limit takes a few seconds; far longer is a hang.
HANG_GUARD = 60

UNFIT = "The words of this length do not fit in memory:"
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

UNNAMABLE = "No word list can be named after this dictionary:"


@pytest.mark.parametrize("stem", ["LEX<<<", "LEX>>>", 'LEX"""', "LEXa:b", "LEXa|b", "LEXa\\b", "LEXa\tb",
                                  "LEX\x1b]0"])
def test_a_tag_that_is_no_file_name_is_refused_before_the_question(app, stem):
    others = {"5_letter_wordsabc.txt": b"another list", "5_letter_wordsxyz.txt": b"and another"}
    for name, content in others.items():
        app.output(name).write_bytes(content)
    dictionary = app.words / f"{stem}.txt"
    dictionary.write_text("LEX\napple\nberry\n")
    result = run(app, dictionary, "5\ny\n")
    assert result.status == 1, result.out
    assert "[3]" not in result.out, "no length is asked in vain"
    shown = error_text(result.out)
    assert shown.startswith(UNNAMABLE + "\n") and shown.endswith("\n\n" + UNNAMABLE_REASON), shown
    assert app.outputs() == sorted(others)
    for name, content in others.items():
        assert app.output(name).read_bytes() == content


# The tag is the last characters of the name whose bytes in the locale's code page fit in three,
# never a piece of a character: in code page 932 "ソア" is 83 5C 83 41, whose last three bytes
# would begin with the trail byte '\\'; in 936 "单词" is B5 A5 B4 CA.
@pytest.mark.parametrize("stem, locale, tag", [
    ("ソア", "ja_JP.UTF-8", "ア"),
    ("表示", "ja_JP.UTF-8", "示"),
    ("单词", "zh_CN.UTF-8", "词"),
    ("LEX19", "ja_JP.UTF-8", "X19"),
])
def test_a_double_byte_tag_is_whole_characters(app, stem, locale, tag):
    dictionary = app.words / f"{stem}.txt"
    dictionary.write_text("LEX\napple\nberry\n")
    result = run(app, dictionary, "5\ny\n", locale=locale)
    assert result.status == 0, result.out
    assert f'dump to "5_letter_words{tag}.txt" ?' in result.out
    assert app.outputs() == [f"5_letter_words{tag}.txt"]
    assert app.output(f"5_letter_words{tag}.txt").read_bytes() in (BOM + b"apple\nberry", BOM + b"berry\napple")


def test_the_tag_never_comes_from_a_folder(app):
    dictionary = app.words / "john.smith" / "words"
    dictionary.parent.mkdir()
    dictionary.write_text("LEX\napple\n")
    result = run(app, dictionary, "5\ny\n")
    assert result.status == 0, result.out
    assert app.outputs() == ["5_letter_wordsrds.txt"]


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


# A pipe, a device or a socket with the list's name is never written to, nor replaced: the run
# says what it is, and the earlier list's place stays as it was.
@pytest.mark.parametrize("make", ["fifo", "socket"])
def test_something_not_a_file_in_the_lists_place(app, make):
    listed = app.output("3_letter_wordsX19.txt")
    if make == "fifo":
        os.mkfifo(listed)
    else:
        sock = socket.socket(socket.AF_UNIX)
        sock.bind(str(listed))
        sock.close()
    app.dictionary.write_text("LEX\n" + "cat\n" * 40000)
    result = run(app, app.dictionary, "3\ny\n", timeout=HANG_GUARD)
    assert result.status == 1, result.out
    assert error_text(result.out) == message(
        UNWRITTEN, listed, "It is not a file but a pipe, a device or a socket. Rename or move what has the list's name.")
    assert (listed.is_fifo() if make == "fifo" else listed.is_socket())
    assert app.outputs() == ["3_letter_wordsX19.txt"], "no draft is left behind"
    assert app.editor_calls() is None


# --- File systems without flock of their own -----------------------------------------------------
# NFS carries flock by byte-range locks: the dictionary, opened to be read and locked against
# writers, and the draft, opened to be written and locked against removal, are locks it cannot
# give (EBADF). A server without a lock manager refuses every lock (ENOLCK), and some file systems
# have none (EOPNOTSUPP, ENOSYS). The program's own flock answers as they do for the files under
# one folder, preloaded: the run goes on without those locks, as on a Windows share without share
# modes, and an earlier list is replaced as usual.
def run_on_locks(app, build, folder, answer, **options):
    """Runs the program on the dictionary, 3 and Yes, with flock answering as ANSWER says for the
    files under FOLDER."""
    return run(app, app.dictionary, "3\ny\n", LD_PRELOAD=build / "libflock_as_nfs.so",
               NLETTER_FLOCK_FOLDER=os.path.realpath(folder), NLETTER_FLOCK_ANSWER=answer, **options)


@pytest.mark.parametrize("answer", ["nfs", "ENOLCK", "EOPNOTSUPP", "ENOSYS"])
@pytest.mark.parametrize("where", ["words", "app"], ids=["the dictionary's folder", "the program's folder"])
def test_a_lock_the_file_system_cannot_give_is_done_without(app, build, where, answer):
    app.dictionary.write_text("LEX\ncat\n")
    listed = app.output("3_letter_wordsX19.txt")
    listed.write_bytes(b"an earlier list")
    result = run_on_locks(app, build, getattr(app, where), answer)
    assert result.status == 0, result.out
    assert result.out.rstrip("\n").endswith(f"The word list is in\n{listed}"), result.out
    assert listed.read_bytes() == BOM + b"cat"
    assert app.outputs() == ["3_letter_wordsX19.txt"], "no draft is left behind"


def test_on_nfs_a_list_another_program_holds_is_still_refused(app, build):
    # The test's own lock stands for another program's; it is one NFS gives (the shared lock the
    # run asks of the list, open for reading, meets it): the earlier list stays as it was.
    app.dictionary.write_text("LEX\ncat\n")
    listed = app.output("3_letter_wordsX19.txt")
    listed.write_bytes(b"an earlier list")
    with open(listed, "rb") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        result = run_on_locks(app, build, app.app, "nfs")
    assert result.status == 1, result.out
    assert error_text(result.out) == message(UNWRITTEN, listed, "Another program is using it. Close the earlier list "
                                             "in the editor and try again.")
    assert listed.read_bytes() == b"an earlier list"
    assert app.outputs() == ["3_letter_wordsX19.txt"], "no draft is left behind"


def stopped(process):
    """Whether the process has stopped itself (its state in /proc is T)."""
    with open(f"/proc/{process.pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0] == "T"


@pytest.mark.parametrize("answer", ["nfs", "ENOLCK", "EOPNOTSUPP", "ENOSYS"])
def test_on_nfs_a_draft_another_run_still_writes_is_never_removed(app, build, answer):
    # The first run stops itself just after locking its draft (the stand-in flock does it); a
    # second run, writing a list of another length into the same folder, cleans up drafts that
    # were left behind on its way. A draft the file system cannot show unused is not one of them.
    app.dictionary.write_text("LEX\ncat\ndog\nbird\n")
    locks = dict(LD_PRELOAD=build / "libflock_as_nfs.so", NLETTER_FLOCK_FOLDER=os.path.realpath(app.app),
                 NLETTER_FLOCK_ANSWER=answer)
    answers = app.scratch / "answers"
    answers.write_bytes(b"3\ny\n")
    with open(answers, "rb") as typed:
        first = subprocess.Popen([app.program, app.dictionary], stdin=typed, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, cwd=app.scratch,
                                 env=app.env("/usr/bin:/bin", HOME=app.scratch, LC_ALL="C.UTF-8",
                                             NLETTER_FLOCK_STOP_AT_DRAFT="1", **locks))
    try:
        while first.poll() is None and not stopped(first):
            pass
        assert first.poll() is None, first.stdout.read().decode()
        draft = [name for name in app.outputs() if name.startswith("~nletter")]
        assert len(draft) == 1, app.outputs()
        second = run(app, app.dictionary, "4\ny\n", **locks)
        assert second.status == 0, second.out
        assert draft[0] in app.outputs(), "the first run's draft was removed"
    finally:
        first.send_signal(signal.SIGCONT)
    out = first.communicate(timeout=20)[0].decode()
    assert first.returncode == 0, out
    assert app.output("3_letter_wordsX19.txt").read_bytes() == BOM + b"cat\ndog"
    assert app.output("4_letter_wordsX19.txt").read_bytes() == BOM + b"bird"
    assert sorted(app.outputs()) == ["3_letter_wordsX19.txt", "4_letter_wordsX19.txt"], "no draft is left behind"


@pytest.mark.parametrize("answer, removed", [
    ("nfs", True),  # NFS gives the exclusive lock on a file open for writing: shown unused
    ("ENOLCK", False), ("EOPNOTSUPP", False), ("ENOSYS", False),  # nothing can show it unused
])
def test_a_draft_left_behind_goes_only_where_the_file_system_shows_it_unused(app, build, answer, removed):
    app.dictionary.write_text("LEX\ncat\n")
    left = app.output("~nletter0a1b2c.tmp")
    left.write_bytes(b"half a list")
    result = run_on_locks(app, build, app.app, answer)
    assert result.status == 0, result.out
    assert app.output("3_letter_wordsX19.txt").read_bytes() == BOM + b"cat"
    assert left.exists() != removed


# --- Control characters in the names shown ------------------------------------------------------

@pytest.mark.parametrize("stem, exists, shown", [
    # The dictionary cannot be read: its name in full in the message.
    ("LEX\x1b]0;owned\x07", False, "LEX\\x1B]0;owned\\x07"),
    ("two\nlines", False, "two\\nlines"),
    ("csi\x9b2J", False, "csi\\x9B2J"),
    # A tag no list may hold: the dictionary's name in the refusal.
    ("ab\x1b[J", True, "ab\\x1B[J.txt"),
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
