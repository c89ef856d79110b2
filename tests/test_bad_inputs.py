# ctest: e2e.bad_inputs builds=linux labels=e2e
"""Bad inputs through the real program on a terminal. Whatever the input, the program must end by
itself with the exit code it gives (0, or 1 when it could not do the job and said why), and the
dictionary must be byte for byte as it was: it is the user's file, only ever read.
docs/reliability.md lists the same cases."""

import errno
import hashlib
import os
import random
import re
import socket
import stat
import subprocess
import sys
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Optional, Union

import pytest

from harness.program import bytes_of, message
from harness.texts import UNNAMABLE_REASON, UNREADABLE, UNWRITABLE

HELD = "Another program is using it."


# --- What every case checks ------------------------------------------------------------------
def _digest(path):
    """The bytes of a file as a digest of its data regions and their places. The holes of a
    sparse file are not read: a 1 GB file of nothing is checked without reading a gigabyte."""
    digest = hashlib.sha1()
    with open(path, "rb") as file:
        fd = file.fileno()
        size = os.fstat(fd).st_size
        position = 0
        while position < size:
            try:
                start = os.lseek(fd, position, os.SEEK_DATA)
            except OSError as error:
                if error.errno == errno.ENXIO:  # only a hole to the end
                    break
                raise
            end = os.lseek(fd, start, os.SEEK_HOLE)
            digest.update(start.to_bytes(8, "little"))
            os.lseek(fd, start, os.SEEK_SET)
            left = end - start
            while left > 0:
                chunk = os.read(fd, min(left, 1 << 24))
                if not chunk:
                    break
                digest.update(chunk)
                left -= len(chunk)
            position = end
        digest.update(size.to_bytes(8, "little"))
    return digest.hexdigest()


def fingerprint(path):
    """What the dictionary is: a link's target, a regular file's bytes, and for anything else
    (a folder, a FIFO, a device) its kind and size, never opened: a FIFO would block. Zeros
    written into a hole show too: the dictionary is never to be written at all."""
    path = Path(path)
    link = os.readlink(path) if path.is_symlink() else None
    try:
        info = path.stat()
    except FileNotFoundError:
        return (link, None)
    if stat.S_ISREG(info.st_mode):
        return (link, "file", info.st_size, _digest(path))
    return (link, stat.S_IFMT(info.st_mode), info.st_size if stat.S_ISDIR(info.st_mode) else None)


def run_checked(app, dictionary, answers, status, timeout=20, **options):
    """Runs the program on the dictionary; checks that it ended by itself (the timeout only
    guards against a hang) with the exit code, and left the dictionary as it was."""
    before = fingerprint(dictionary)
    run = app.run(dictionary, answers=answers, timeout=timeout, **options)
    assert run.status == status, f"exit code {run.status}, not {status}:\n{run.out}"
    assert fingerprint(dictionary) == before, "the dictionary was changed"
    return run


def list_told(app, run):
    """The list named in the confirmation is in the program's folder, and the terminal says so
    last; no editor was started (there is no display to show one)."""
    named = re.search(r'dump to "(.*)" \?', run.out, re.DOTALL)
    assert named, run.out
    output = app.app / named.group(1)
    assert output.is_file()
    assert app.editor_calls() is None
    lines = run.out.rstrip("\n").split("\n")
    assert lines[-2] == "The word list is in" and lines[-1].startswith(f"{app.app}/"), run.out
    return output


# --- Another program holding a file --------------------------------------------------------------
# The holder takes the lock, says so on its output, and keeps it until it is killed.
HOLDER = ("import fcntl, sys, time\n"
          "held = open(sys.argv[1], 'rb')\n"
          "fcntl.flock(held, fcntl.LOCK_EX)\n"
          "print('held', flush=True)\n"
          "time.sleep(120)\n")


@pytest.fixture
def hold():
    """hold(path): another program holds an exclusive lock on the file until the case ends."""
    holders = []

    def start(path):
        holder = subprocess.Popen([sys.executable, "-c", HOLDER, os.fsencode(path)], stdout=subprocess.PIPE)
        holders.append(holder)
        assert holder.stdout.readline() == b"held\n", "the holder took no lock"

    yield start
    for holder in holders:
        holder.kill()
        holder.wait()
        holder.stdout.close()




# --- The table -----------------------------------------------------------------------------------
def _link(path, hold):
    path.with_name("real.txt").write_bytes(b"LEX\ncat\ndog\n")
    path.symlink_to(path.with_name("real.txt"))


def _socket(path, hold):
    listening = socket.socket(socket.AF_UNIX)
    listening.bind(str(path))
    listening.close()  # the socket's name stays


def _held(path, hold):
    path.write_bytes(b"LEX\ncat\n")
    hold(path)


# Random bytes, different each run; the case's name gives the seed that repeats them, whatever
# check fails.
SEED = random.SystemRandom().randrange(1 << 32)


def _well_formed_utf8(output):
    written = output.read_bytes()
    assert written.startswith(b"\xef\xbb\xbf")
    try:
        text = written[3:].decode("utf-8")
    except UnicodeDecodeError as error:
        raise AssertionError(f"not UTF-8 ({error}); the dictionary was random.Random({SEED}).randbytes(2_000_000)")
    # Not an empty list, which would be well-formed whatever the program's decoding does: random
    # bytes hold some lines of four units, and U+FFFD stands in their bytes that are no UTF-8.
    assert text and "\ufffd" in text, f"random.Random({SEED}).randbytes(2_000_000)"


@dataclass
class Case:
    name: str                            # the dictionary: in words/, or an absolute path
    contents: Union[bytes, Callable, None] = b"LEX\ncat\n"  # its bytes, or make(path, hold)
    answers: str = "3\ny\n"
    status: int = 0
    found: Optional[str] = None          # the count and length the program tells: "0 3"
    reason: Optional[str] = None         # the failure's reason: told with the dictionary's full path
    written: dict = field(default_factory=dict)  # lists written: name -> bytes, or a check of the file
    unwritable: Optional[str] = None     # a list whose name the system refuses, as the terminal shows it
    earlier: dict = field(default_factory=dict)  # lists already there: each must be kept as it was
    unnamable: bool = False              # a tag no list's name may hold: refused before the question


CASES = [
    # The dictionary's contents.
    pytest.param(Case("empty.txt", b"", written={"3_letter_wordspty.txt": b"\xef\xbb\xbf"}, found="0 3"),
                 id="empty file"),
    pytest.param(Case("oneline.txt", b"catdogcow", found="0 3"), id="no line feed"),
    pytest.param(Case("feeds.txt", b"\n\n\n\n", found="0 3"), id="only line feeds"),
    # A NUL is a character like any other.
    pytest.param(Case("nul.txt", b"x\nc\0t\ndog\n", written={"3_letter_wordsnul.txt": bytes.fromhex("efbbbf6300740a646f67")}),
                 id="NUL bytes"),
    pytest.param(Case("random.bin", random.Random(SEED).randbytes(2_000_000), answers="4\ny\n",
                      written={"4_letter_wordsdom.txt": _well_formed_utf8}), id=f"random binary, seed {SEED}"),
    # Read as bytes: its pieces of NUL-padded letters.
    pytest.param(Case("utf16.txt", b"\xff\xfeL\0E\0X\0\n\0c\0a\0t\0\n\0", answers="7\ny\n", found="1 7"),
                 id="UTF-16 dictionary"),
    # What the dictionary path names.
    pytest.param(Case("folder.txt", lambda path, hold: path.mkdir(), status=1, reason="It is a folder, not a file."),
                 id="a folder"),
    pytest.param(Case("held.txt", _held, status=1, reason=HELD), id="held by another program"),
    pytest.param(Case("fifo.txt", lambda path, hold: os.mkfifo(path), found="0 3"), id="a FIFO, not waited on"),
    pytest.param(Case("socket.txt", _socket, status=1, reason="It is not a file but a pipe, a device or a socket. "
                      "Drop a dictionary file."), id="a socket"),
    # A device is read to its end, and one without an end is too large for any memory.
    pytest.param(Case("/dev/zero", None, status=1,
                      reason="It is too large to fit in memory. Use a smaller dictionary or close other programs."),
                 id="/dev/zero, a device without an end"),
    pytest.param(Case("link.txt", _link, written={"3_letter_wordsink.txt": bytes.fromhex("efbbbf6361740a646f67")}),
                 id="a symbolic link, read through"),
    # A tag no Windows file name may hold is refused on Linux too, before anything is deleted: a
    # list made here could not be copied to Windows, and there `"` is a wildcard.
    pytest.param(Case('a"b.txt', status=1, unnamable=True, earlier={"3_letter_wordsaZb.txt": b"keep"}),
                 id="a double quote"),
    pytest.param(Case("a*b.txt", status=1, reason="The system does not accept this name.",
                      earlier={"3_letter_wordsaZZb.txt": b"keep"}), id="an asterisk"),
    pytest.param(Case("a?b.txt", status=1, reason="The system does not accept this name.",
                      earlier={"3_letter_wordsaZb.txt": b"keep"}), id="a question mark"),
    # The terminal shows the line feed of the name as an escape, so that a name cannot draw on it.
    pytest.param(Case("a\nb.txt", status=1, unnamable=True), id="a line feed"),
    pytest.param(Case("wörter.txt", written={"3_letter_wordster.txt": b"\xef\xbb\xbfcat"}), id="non-ASCII letters"),
]


@pytest.mark.parametrize("case", CASES)
def test_a_bad_dictionary(app, hold, case):
    path = Path(case.name) if case.name.startswith("/") else app.words / case.name
    if isinstance(case.contents, bytes):
        path.write_bytes(case.contents)
    elif case.contents:
        case.contents(path, hold)
    for name, contents in case.earlier.items():
        app.output(name).write_bytes(contents)

    run = run_checked(app, path, case.answers, case.status)

    if case.found:
        assert f"{case.found}-letter words found !" in run.out
    if case.status == 0:
        written = [list_told(app, run).name]
    elif case.unnamable:
        # Refused once the dictionary is read, before any question; the name's line feed shown
        # as an escape, so that a name cannot draw on the terminal.
        assert message("No word list can be named after this dictionary:", str(path).replace("\n", "\\n"),
                       UNNAMABLE_REASON) in run.out
        assert "List words" not in run.out
        assert app.editor_calls() is None
        written = []
    elif case.unwritable:
        # The dictionary was read and the questions asked; the list's name is refused.
        assert message(UNWRITABLE, f"{app.app}/{case.unwritable}", case.reason) in run.out
        assert app.editor_calls() is None
        written = []
    else:
        # A failure is told, with the full path, before anything is asked, written or deleted.
        assert message(UNREADABLE, path, case.reason) in run.out
        assert "List words" not in run.out
        assert app.editor_calls() is None
        written = []
    assert app.outputs() == sorted([*written, *case.earlier])
    for name, expected in case.written.items():
        assert name in written
        if callable(expected):
            expected(app.output(name))
        else:
            assert bytes_of(app.output(name)) == expected, name
    for name, contents in case.earlier.items():
        assert bytes_of(app.output(name)) == contents, f"{name} was not kept"
    if case.contents is _link:
        assert path.is_symlink(), "the link stays a link"


# --- A line of 1 GB -------------------------------------------------------------------------------
@pytest.fixture
def huge(app):
    """A dictionary of one line of 1 GB of NULs: a sparse file, gone after the case, so that no
    kept scratch folder holds a gigabyte for a tool that copies holes as data."""
    path = app.words / "huge.txt"
    with open(path, "wb") as file:
        file.truncate(1 << 30)
    yield path
    path.unlink(missing_ok=True)


def test_one_line_of_1_gb_in_memory_bounded_by_its_size(app, huge):
    peak = app.scratch / "peak"
    run = run_checked(app, huge, "5\ny\n", 0, timeout=60, prefix=("/usr/bin/time", "-f", "%M", "-o", peak))
    assert "0 5-letter words found !" in run.out
    kilobytes = int(peak.read_text().split()[-1])
    assert kilobytes < 1300000, f"a peak of {kilobytes} kB"


def test_a_dictionary_too_large_for_memory(app, huge):
    run = run_checked(app, huge, "5\ny\n", 1, timeout=60, prefix=("prlimit", "--as=300000000"))
    assert message(UNREADABLE, huge, "It is too large to fit in memory.") in run.out
    assert "List words" not in run.out
    assert app.outputs() == []


# --- Where the list goes -------------------------------------------------------------------------
def test_a_read_only_program_folder(app):
    app.app.chmod(0o555)
    # Root writes anywhere: it runs as nobody, still able to read and search every folder.
    as_user = () if os.geteuid() else ("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                       "--inh-caps=+dac_read_search", "--ambient-caps=+dac_read_search")
    try:
        run = run_checked(app, app.dictionary, "3\ny\n", 1, prefix=as_user)
    finally:
        app.app.chmod(0o755)
    assert message(UNWRITABLE, app.output("3_letter_wordsX19.txt"), "Access is denied.") in run.out
    assert app.outputs() == []
    assert app.editor_calls() is None


def test_an_earlier_list_held_by_another_program(app, hold):
    output = app.output("3_letter_wordsX19.txt")
    output.write_bytes(b"old")
    hold(output)
    run = run_checked(app, app.dictionary, "3\ny\n", 1)
    assert message(UNWRITABLE, output, HELD) in run.out
    assert bytes_of(output) == b"old", "kept as it was"
    assert app.editor_calls() is None


# --- Many runs in a row --------------------------------------------------------------------------
def _processes_of(*programs):
    """The processes running one of the programs, or started by its path."""
    found = []
    paths = {os.fsencode(p) for p in programs}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            command = (entry / "cmdline").read_bytes().split(b"\0")[0]
            running = os.readlink(os.fsencode(entry / "exe"))
        except OSError:
            continue  # gone meanwhile, or not ours to look into
        if command in paths or running in paths:
            found.append(int(entry.name))
    return found


def test_200_runs_in_a_row_give_the_same_list(app):
    words = [b"w%03d" % i for i in range(1, 501)]
    app.dictionary.write_bytes(b"LEX\n" + b"".join(word + b"\n" for word in words))
    output = app.output("4_letter_wordsX19.txt")
    contents = set()
    for _ in range(200):
        run_checked(app, app.dictionary, "4\ny\n", 0)
        contents.add(output.read_bytes())
    assert len(contents) == 1, "byte-identical lists"
    written = contents.pop()
    assert written.startswith(b"\xef\xbb\xbf")
    listed = written[3:].split(b"\n")
    assert sorted(listed) == words, "every word, once"
    assert listed != words, "shuffled"
    assert app.editor_calls() is None, "no editor on a terminal"
    assert _processes_of(app.program, app.bin / "SciTE") == [], "no process left behind"
