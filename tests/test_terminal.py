# ctest: e2e.terminal builds=linux,sanitize labels=e2e
"""The Linux program without a display: every question is answered on standard input, a
stand-in editor named SciTE records how it was started."""

import contextlib
import hashlib
import os
import shutil
import socket
import stat
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from harness.program import (GTK_MODULE, LIST_OF_3, SAMPLE, SAMPLE_LIST_OF_5, WORDS, Installation, bytes_of, contents,
                             message)
from harness.dictionary_kinds import KINDS
from harness.texts import HINT, UNREADABLE, UNWRITABLE



@pytest.fixture
def dead_display():
    """A display name no server answers to for the whole case: a number whose lock file this case
    holds, so that no X server started meanwhile takes it (they skip a number whose lock names a
    live process), and on which nothing listens."""
    for number in range(4095, 3999, -1):
        lock = Path(f"/tmp/.X{number}-lock")
        try:
            descriptor = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        with os.fdopen(descriptor, "w") as file:
            file.write(f"{os.getpid():10d}\n")
        try:
            name = f":{number}"
            for address in (f"\0/tmp/.X11-unix/X{number}", f"/tmp/.X11-unix/X{number}"):
                with socket.socket(socket.AF_UNIX) as probe, contextlib.suppress(OSError):
                    probe.connect(address)
                    pytest.fail(f"a server listens on {name} without its lock file")
            opened = subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=name),
                                    capture_output=True, timeout=30)
            assert opened.returncode != 0, f"{name} opened"
            yield name
            return
        finally:
            lock.unlink()
    pytest.fail("no display number free of a server")


def test_without_a_dictionary_only_the_hint(app):
    run = app.run()
    assert run.status == 0
    assert HINT in run.out
    assert "List words" not in run.out
    assert app.outputs() == []
    assert app.editor_calls() is None


# --- What the run is on -----------------------------------------------------------------------
@pytest.mark.parametrize("option", ["--help", "-h"])
def test_help_tells_the_use_and_where_the_lists_go(app, option):
    quiet = subprocess.run([app.program, option], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=app.env(), timeout=20)
    assert quiet.returncode == 0
    out = quiet.stdout.decode()
    assert out.startswith("nletter lists the words of one length"), out
    assert "nletter --choose [DICTIONARY]" in out
    assert out.endswith(f"\n{app.app}/\n"), "where the lists go, last"
    assert quiet.stderr == b""
    assert app.outputs() == [] and app.editor_calls() is None


def test_version(app):
    run = app.run("--version")
    assert run.status == 0
    assert run.out == "nletter 1.0.0\n"


# What was asked about and could not be told (the output a full disk) is no success.
@pytest.mark.parametrize("option", ["--help", "--version"])
def test_help_and_version_that_cannot_be_written_fail(app, option):
    with open("/dev/full", "wb") as full:
        told = subprocess.run([app.program, option], stdin=subprocess.DEVNULL, stdout=full,
                              stderr=subprocess.DEVNULL, env=app.env(), timeout=20)
    assert told.returncode == 1


@pytest.mark.parametrize("name", ["--help", "--version", "--choose", "-h"])
def test_a_dictionary_named_like_an_option_is_read_when_named_as_a_path(app, name):
    (app.words / name).write_bytes(WORDS)
    run = app.run(f"./{name}", answers="3\ny\n", cwd=app.words)
    assert run.status == 0, run.out
    assert "2 3-letter words found !" in run.out
    (written,) = app.outputs()
    assert bytes_of(app.output(written)) == LIST_OF_3


def test_choose_followed_by_a_file_runs_on_it_as_if_dropped(app):
    run = app.run("--choose", app.dictionary, answers="3\ny\n")
    output = app.output("3_letter_wordsX19.txt")
    assert run.status == 0
    assert "Choose a dictionary" not in run.out
    assert bytes_of(output) == LIST_OF_3
    assert run.out.endswith(f"The word list is in\n{output}\n"), run.out


# Without a display, the Open dialog is a question on the terminal: the typed path is the
# dictionary; an empty line or the end of input ends the run quietly.
@pytest.mark.parametrize("typed, written", [
    ("{dictionary}\n3\ny\n", True),
    ("\n3\ny\n", False),
    ("", False),
], ids=["a path typed", "an empty line", "the end of input"])
def test_choose_alone_asks_for_the_file(app, typed, written):
    run = app.run("--choose", answers=typed.format(dictionary=app.dictionary))
    assert run.status == 0, run.out
    assert run.out.startswith("Choose a dictionary\nThe file's path (an empty line cancels): "), run.out
    if written:
        assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3
    else:
        assert "List words" not in run.out
        assert app.outputs() == [] and app.editor_calls() is None


# A name the terminal's question cannot take is told, and the question comes again, as the Open
# dialog stays open on one; an empty line or the end of input after it still ends the run quietly.
# {home} is a home folder of the case's own; {dictionary} is in it, beside a folder.
CHOOSE_AGAIN_CASES = {
    "a mistyped path, then the path": ("{dictionary}x\n{dictionary}\n", ["There is no such file: {dictionary}x"], True),
    "a folder, then the path": ("{home}\n{dictionary}\n", ["{home} is a folder: type the path of a file in it."], True),
    "a mistyped path, then an empty line": ("nowhere.txt\n\n", ["There is no such file: nowhere.txt"], False),
    "two mistyped paths, then the end of input": ("nowhere.txt\n~/nowhere.txt\n",
                                                   ["There is no such file: nowhere.txt",
                                                    "There is no such file: {home}/nowhere.txt"], False),
    # A leading ~/ is the home folder, as a shell reads it; ~ alone is the folder itself.
    "the home folder as ~/": ("~/LEX19.txt\n", [], True),
    "the home folder as ~": ("~\n~/LEX19.txt\n", ["{home} is a folder: type the path of a file in it."], True),
    "a ~ further on is a name's own": ("{home}/~/LEX19.txt\n\n", ["There is no such file: {home}/~/LEX19.txt"], False),
    # A path pasted from elsewhere, with a blank or a tab that no file's name has.
    "a trailing blank of a paste": ("{dictionary} \n", [], True),
    "blanks and tabs of a paste around ~/": (" \t~/LEX19.txt\t \n", [], True),
    "a blank line is no name": ("   \n\n", ["There is no such file:    "], False),
    # A path pasted from a drag and drop, or copied as a path on Windows, in one pair of quotes;
    # inside single quotes '\'' is a quote, as a shell reads them.
    "single quotes and a blank of a drag and drop": ("'{dictionary}' \n", [], True),
    "a quote inside single quotes": ("'{home}/it'\\''s LEX19.txt'\n", [], True),
    "double quotes of a path copied": ('"{dictionary}"\n', [], True),
    "a quote at one end is the name's own": ("'{dictionary}\n\n", ["There is no such file: '{dictionary}"], False),
    "quotes that do not match are the name's own": ("'{dictionary}\"\n\n",
                                                     ["There is no such file: '{dictionary}\""], False),
    "a ~ inside quotes is the name's own": ("'~/LEX19.txt'\n\n", ["There is no such file: '~/LEX19.txt'"], False),
    # Every CR a paste brings is no part of the name.
    "CR line ends": ("{dictionary}\r\r\n", [], True),
    # A name too long to read on a line is shown by its start and its end.
    "a long name of no file": ("/" + "x" * 4999 + "\n\n", ["There is no such file: /" + "x" * 99 + "\u2026" + "x" * 100],
                               False),
}


@pytest.mark.parametrize("case", CHOOSE_AGAIN_CASES)
def test_choose_asks_again_for_a_name_of_no_file(app, case):
    typed, told, written = CHOOSE_AGAIN_CASES[case]
    home = app.scratch / "home"
    (home / "folder").mkdir(parents=True)
    dictionary = home / "LEX19.txt"
    dictionary.write_bytes(WORDS)
    (home / "it's LEX19.txt").write_bytes(WORDS)
    fill = {"home": home, "dictionary": dictionary}
    answers = typed.format(**fill) + ("3\ny\n" if written else "")
    run = app.run("--choose", answers=answers, HOME=home)
    assert run.status == 0, run.out
    question = "The file's path (an empty line cancels): \n"
    expected = "Choose a dictionary\n" + question + "".join(line.format(**fill) + "\n" + question for line in told)
    assert run.out.startswith(expected), run.out
    if written:
        assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3
        assert "2 3-letter words found !" in run.out
    else:
        assert "List words" not in run.out
        assert app.outputs() == [] and app.editor_calls() is None


# A line longer than any answer or path (64 KiB) is not kept: endless input, a device or a
# binary file piped in by mistake, is never held whole nor echoed. At the path's question it is
# told and the question comes again; at the length's and at Yes/No it is no answer, told, and
# the run ends as at the end of input, nothing written.
LONGEST = 64 * 1024
LONG_LINE_CASES = {
    "zeros without a line end at the path": (["--choose"], b"\0" * 3_000_000, "path", False),
    "a long line at the path, then the path": (["--choose"], b"x" * 100_000 + b"\n{dictionary}\n3\ny\n", "path", True),
    "a long line at the length": (["{dictionary}"], b"7" * 100_000 + b"\n3\ny\n", "answer", False),
    "zeros at the length": (["{dictionary}"], b"\0" * 3_000_000, "answer", False),
    "a long line at Yes/No": (["{dictionary}"], b"3\n" + b"y" * 100_000 + b"\ny\n", "answer", False),
    "the longest answer kept": (["{dictionary}"], b"3" + b" " * (LONGEST - 1) + b"\ny\n", None, True),
    "a byte more": (["{dictionary}"], b"3" + b" " * LONGEST + b"\ny\n", "answer", False),
}


@pytest.mark.parametrize("case", LONG_LINE_CASES)
def test_a_line_longer_than_any_answer(app, case):
    arguments, answers, told, written = LONG_LINE_CASES[case]
    fill = {"dictionary": str(app.dictionary)}
    run = app.run(*[argument.format(**fill) for argument in arguments],
                  answers=answers.replace(b"{dictionary}", str(app.dictionary).encode()))
    assert run.status == 0, run.out[:2000]
    assert len(run.out) < 2000, "nothing of the line is echoed"
    assert "There is no such file" not in run.out, "the line is read to its end, and no more"
    messages = {"path": "The path is too long (over 64 KiB): no file has such a name.\n"
                        "The file's path (an empty line cancels): \n",
                "answer": "The answer is too long (over 64 KiB): taken as no answer.\n"}
    for name, message in messages.items():
        assert (message in run.out) == (name == told), run.out
    if written:
        assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3
    else:
        assert app.outputs() == [] and app.editor_calls() is None


# A file whose name does end in a blank is the one named, though a file without it is there too.
@pytest.mark.parametrize("blank", [" ", "\t"], ids=["a blank", "a tab"])
def test_a_name_that_ends_in_a_blank_is_taken_whole(app, blank):
    (app.words / f"LEX19.txt{blank}").write_bytes(WORDS + b"owl\n")
    run = app.run("--choose", answers=f"words/LEX19.txt{blank}\n3\ny\n")
    assert run.status == 0, run.out
    assert "3 3-letter words found !" in run.out, run.out
    assert "There is no such file" not in run.out


def test_the_main_road_writes_the_list_and_tells_where(app):
    run = app.run(app.dictionary, answers="3\ny\n")
    output = app.output("3_letter_wordsX19.txt")
    assert run.status == 0
    assert "2 3-letter words found !" in run.out
    assert 'Shuffle their index and dump to "3_letter_wordsX19.txt" ?' in run.out
    assert bytes_of(output) == LIST_OF_3
    assert app.dictionary.read_bytes() == WORDS
    # Without a display an editor would show nothing: none is started, whether SciTE or the
    # desktop's opener, and the terminal says where the list is, last.
    assert app.editor_calls() is None
    assert run.out.endswith(f"The word list is in\n{output}\n"), run.out

    # A second run replaces an earlier, longer file with the same bytes.
    output.write_bytes(b"an older, longer output that must go")
    app.run(app.dictionary, answers="3\ny\n")
    assert bytes_of(output) == LIST_OF_3


def test_the_sample_dictionary_gives_the_same_list_in_the_same_order(app):
    # The file itself holds every word of five letters of the sample, each once.
    expected = SAMPLE_LIST_OF_5.read_bytes()
    assert expected.startswith(b"\xef\xbb\xbf") and not expected.endswith(b"\n")
    words = expected[3:].split(b"\n")
    assert len(words) == 96
    assert sorted(words) == sorted(w for w in SAMPLE.read_bytes().split(b"\n")[1:] if len(w.decode()) == 5)
    assert words != sorted(words), "shuffled"

    dictionary = app.words / "words.txt"
    shutil.copy(SAMPLE, dictionary)
    for _ in range(2):
        run = app.run(dictionary, answers="5\ny\n")
        assert run.status == 0, run.out
        assert "96 5-letter words found !" in run.out
        assert bytes_of(app.output("5_letter_wordsrds.txt")) == expected


def test_without_a_display_no_program_with_windows_is_started(app):
    # An opener that would be found: it is not started either.
    for opener in ("xdg-open", "gio"):
        (app.bin / opener).symlink_to(app.bin / "SciTE")
    run = app.run(app.dictionary, answers="3\ny\n", path_rest="/nonexistent")
    assert run.status == 0
    assert app.editor_calls() is None
    assert "could not be started" not in run.out


def test_a_display_that_does_not_open_leaves_the_questions_to_the_terminal(app, dead_display):
    # A desktop session gone, or a display named that has no server: the same questions here.
    run = app.run(app.dictionary, answers="3\ny\n", DISPLAY=dead_display)
    output = app.output("3_letter_wordsX19.txt")
    assert run.status == 0, run.out
    assert run.out.startswith(f"The windows cannot be shown (the display {dead_display} does not answer). "
                              "The questions are asked here.\n"), run.out
    assert "List words of which length ? [3]" in run.out
    assert bytes_of(output) == LIST_OF_3
    assert run.out.endswith(f"The word list is in\n{output}\n"), run.out


def test_a_broken_windows_module_is_told_as_such(app, dead_display):
    # A module that is no module (a copy gone wrong) is no sign of a missing GTK.
    (app.app / GTK_MODULE).write_bytes(b"not a module")
    run = app.run(app.dictionary, answers="3\ny\n", DISPLAY=dead_display)
    assert run.status == 0, run.out
    assert run.out.startswith("The windows cannot be shown (") and "; install nletter again)" in run.out, run.out
    assert "GTK 3" not in run.out


def test_without_its_windows_module_the_program_asks_on_the_terminal(app, dead_display):
    # The windows come from a module beside the program (GTK's, loaded only for a display): a
    # copy without it, or a system without GTK, still runs, and says why there are no windows.
    (app.app / GTK_MODULE).unlink()
    run = app.run(app.dictionary, answers="3\ny\n", DISPLAY=dead_display)
    assert run.status == 0, run.out
    assert run.out.startswith(f"The windows cannot be shown ({GTK_MODULE} is missing beside the program: install "
                              "nletter again). The questions are asked here."), run.out
    assert "List words of which length ? [3]" in run.out
    assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3


@pytest.mark.parametrize("answers", ["3\nn\n", "", "abc\n", "0\n", "0.4\n", "-0.5\n", "&H100000000\n"],
                         ids=["no", "no answer", "not a number", "zero", "0.4", "-0.5", "too large"])
def test_endings_before_anything_is_written(app, answers):
    run = app.run(app.dictionary, answers=answers)
    assert run.status == 0
    assert app.outputs() == []
    assert app.editor_calls() is None


@pytest.mark.parametrize("answer, length", [(" 7", 7), ("+7", 7), ("7.5", 8), ("6.5", 6), ("&H7", 7), ("1e1", 10),
                                            ("6abc", 6)])
def test_the_forms_of_an_answer(app, answer, length):
    app.dictionary.write_bytes(b"LEX\nsixsix\nsevense\neighteig\n")
    run = app.run(app.dictionary, answers=f"{answer}\nn\n")
    assert "-letter words found !" in run.out
    assert f'"{length}_letter_wordsX19.txt"' in run.out


@pytest.mark.parametrize("dictionary, answer, count, name, written", [
    (b"LEX\ncat\ndog\nbird\n", "-3", "0 -3", "-3_letter_wordsX19.txt", "efbbbf"),
    (b"LEX\ncat\ndog\nbird\n", "9", "0 9", "9_letter_wordsX19.txt", "efbbbf"),
    (b"LEX\r\ncat\r\ndog\r\n", "4", "2 4", "4_letter_wordsX19.txt", "efbbbf6361740d0a646f670d"),  # the CR counts
    (b"", "3", "0 3", "3_letter_wordsX19.txt", "efbbbf"),
], ids=["a negative length", "no word of the length", "CR LF lines", "an empty dictionary"])
def test_lists_of_other_shapes(app, dictionary, answer, count, name, written):
    app.dictionary.write_bytes(dictionary)
    run = app.run(app.dictionary, answers=f"{answer}\ny\n")
    assert run.status == 0
    assert f"{count}-letter words found !" in run.out
    assert f'"{name}"' in run.out
    assert bytes_of(app.output(name)) == bytes.fromhex(written)
    assert run.out.endswith(f"The word list is in\n{app.output(name)}\n"), "told even for an empty list"


# A dictionary whose lines give wrong words is told with the question, in one more line right
# before the answer is asked for; a right one is asked exactly as ever. The list is the same
# either way.
@pytest.mark.parametrize("kind", KINDS, ids=lambda kind: kind.name)
def test_a_dictionary_that_gives_wrong_words_is_told_with_the_question(app, kind):
    app.dictionary.write_bytes(kind.dictionary)
    run = app.run(app.dictionary, answers=f"{kind.length}\ny\n")
    assert run.status == 0, run.out
    assert f"N letter words\n{kind.question()}\n[Yes/no] " in run.out, run.out
    assert bytes_of(app.output(kind.list_name())) == kind.written
    assert app.dictionary.read_bytes() == kind.dictionary


# A dictionary that cannot be read: a message with its full path, exit 1, nothing created,
# asked or written.
@pytest.mark.parametrize("where, reason", [
    ("words/absent.txt", "There is no such file."),
    ("words/no-folder/x.txt", "A folder on its path does not exist."),
    ("words", "It is a folder, not a file."),
], ids=["missing", "in a missing folder", "a folder"])
def test_a_dictionary_that_cannot_be_read(app, where, reason):
    path = app.scratch / where
    run = app.run(path, answers="3\ny\n")
    assert run.status == 1
    assert message(UNREADABLE, path, reason) in run.out
    assert "List words" not in run.out
    assert app.outputs() == []
    assert app.editor_calls() is None
    assert not (app.words / "absent.txt").exists() and not (app.words / "no-folder").exists(), "nothing created"


@pytest.fixture
def other_user(build, tmp_path):
    """How to run the program as a user who owns none of the case's files: (installation, prefix).
    As root, whom no permission stops, the program runs as nobody, from an installation of its own
    outside the case's folder (which only root may enter); otherwise as this user, who is refused
    too once a file's permissions leave its owner out."""
    if os.geteuid() != 0:
        yield Installation(build, tmp_path), ()
        return
    if not shutil.which("setpriv"):
        pytest.skip("setpriv, to run as another user, is missing")
    folder = Path(tempfile.mkdtemp(prefix="nletter-other-user-"))
    try:
        folder.chmod(0o755)
        yield Installation(build, folder), ("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--")
    finally:
        shutil.rmtree(folder)


def test_a_dictionary_the_user_may_not_read(other_user):
    app, as_user = other_user
    app.dictionary.chmod(0)
    try:
        run = app.run(app.dictionary, answers="3\ny\n", prefix=as_user)
    finally:
        app.dictionary.chmod(0o644)
    assert run.status == 1, run.out
    assert message(UNREADABLE, app.dictionary, "Access is denied.") in run.out
    assert "List words" not in run.out
    assert app.dictionary.read_bytes() == WORDS
    assert app.outputs() == [] and app.editor_calls() is None


def test_a_write_protected_disk(app):
    # The program's folder on a mount that refuses every write, as a locked memory card does. An
    # earlier list on it stays as it was.
    output = app.output("3_letter_wordsX19.txt")
    output.write_bytes(b"an earlier list")
    mounted = subprocess.run(["mount", "--bind", str(app.app), str(app.app)], capture_output=True)
    if mounted.returncode != 0:
        pytest.skip(f"no read-only mount can be made here: {mounted.stderr.decode().strip()}")
    try:
        subprocess.run(["mount", "-o", "remount,bind,ro", str(app.app)], check=True, capture_output=True)
        with pytest.raises(OSError):
            (app.app / "probe").write_bytes(b"")
        run = app.run(app.dictionary, answers="3\ny\n")
    finally:
        subprocess.run(["umount", str(app.app)], check=True)
    assert run.status == 1, run.out
    assert message(UNWRITABLE, output, "The disk is write-protected.") in run.out
    assert app.outputs() == ["3_letter_wordsX19.txt"] and bytes_of(output) == b"an earlier list"
    assert app.editor_calls() is None


def test_nothing_is_written_anywhere_but_the_list(app):
    # The home folder, the folder the run starts in and the temporary folder, each with a file of
    # the user's, are as they were after a whole run (and after one that fails); the program's
    # folder has gained the list alone.
    places = {name: app.scratch / name for name in ("home", "start", "tmp")}
    for folder in places.values():
        (folder / ".config").mkdir(parents=True)
        (folder / "mine.txt").write_bytes(b"the user's")
    before = {name: contents(folder) for name, folder in places.items()}
    folder_before = contents(app.app)
    variables = dict(HOME=places["home"], TMPDIR=places["tmp"], TMP=places["tmp"], TEMP=places["tmp"],
                     XDG_CONFIG_HOME=places["home"] / ".config", XDG_CACHE_HOME=places["home"] / ".cache",
                     XDG_DATA_HOME=places["home"] / ".local" / "share", XDG_STATE_HOME=places["home"] / ".local" / "state")
    run = app.run(app.dictionary, answers="3\ny\n", cwd=places["start"], **variables)
    assert run.status == 0, run.out
    failed = app.run(app.words / "absent.txt", answers="3\ny\n", cwd=places["start"], **variables)
    assert failed.status == 1, failed.out
    assert {name: contents(folder) for name, folder in places.items()} == before
    after = contents(app.app)
    assert after.pop("3_letter_wordsX19.txt")[0] == hashlib.sha1(LIST_OF_3).hexdigest()
    assert after == folder_before
    assert sorted(p.name for p in app.words.iterdir()) == ["LEX19.txt"]


def test_a_relative_dictionary_path_is_told_in_full_on_standard_error(app):
    run = app.run("absent.txt", answers="3\ny\n", cwd=app.words)
    assert message(UNREADABLE, app.words / "absent.txt", "There is no such file.") in run.out
    quiet = subprocess.run([app.program, app.words / "absent.txt"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, env=app.env(), timeout=20)
    assert quiet.stdout == b"", "the message goes to standard error"


def test_a_path_with_spaces_is_one_argument(app):
    folder = app.scratch / "My Dicts"
    folder.mkdir()
    (folder / "lex 6.txt").write_bytes(b"h\nab\n")
    run = app.run(folder / "lex 6.txt", answers="2\ny\n")
    assert "1 2-letter words found !" in run.out
    assert app.output("2_letter_wordsx 6.txt").is_file()


def test_the_tag_never_reaches_into_the_folder(app):
    (app.words / "ab.txt").write_bytes(b"LEX\ncat\n")
    (app.words / ".txt").write_bytes(b"LEX\ncat\n")
    app.run(app.words / "ab.txt", answers="3\ny\n")
    app.run(app.words / ".txt", answers="3\ny\n")
    assert app.outputs() == ["3_letter_words.txt", "3_letter_wordsab.txt"]


@pytest.mark.parametrize("name, variables, tag", [
    ("słowa_łąb.txt", dict(LC_ALL="pl_PL.UTF-8"), "łąb"),
    ("словник.txt", dict(LC_ALL="", LANG="uk_UA.UTF-8"), "ник"),
    ("словник.txt", dict(LC_ALL="", LC_CTYPE="el_GR.UTF-8", LANG="uk_UA.UTF-8"), None),
], ids=["Polish from LC_ALL", "Ukrainian from LANG", "LC_CTYPE before LANG: Greek"])
def test_the_tag_in_the_letters_of_the_locale(app, name, variables, tag):
    (app.words / name).write_bytes(b"LEX\nkot\n")
    run = app.run(app.words / name, answers="3\ny\n", **variables)
    if tag:
        assert f'"3_letter_words{tag}.txt"' in run.out
        assert bytes_of(app.output(f"3_letter_words{tag}.txt")) == bytes.fromhex("efbbbf6b6f74")
    else:  # Greek has no Cyrillic letters: no list can be named after this dictionary
        assert "No word list can be named after this dictionary:" in run.out
        assert run.status == 1 and app.outputs() == []


def test_a_tag_the_code_page_cannot_hold(app):
    (app.words / "中文字.txt").write_bytes(b"LEX\ncat\n")
    app.output("3_letter_wordsabc.txt").write_bytes(b"keep")
    run = app.run(app.words / "中文字.txt", answers="3\ny\n")
    assert "List words" not in run.out, "refused before any question"
    assert message("No word list can be named after this dictionary:", app.words / "中文字.txt",
                   "The last letters of its name cannot be part of a file name here. Rename the dictionary so that "
                   "its name ends with letters or digits, such as words-en1.txt.") in run.out
    assert app.outputs() == ["3_letter_wordsabc.txt"], "nothing written or deleted"
    assert app.editor_calls() is None
    assert run.status == 1


# An earlier list that cannot simply be replaced: kept as it was, a message, exit 1, no editor.
def _read_only(path):
    path.write_bytes(b"old contents")
    path.chmod(stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)


@pytest.mark.parametrize("make, reason", [
    (_read_only, "Access is denied."),
    (lambda path: path.mkdir(), "It is a folder, not a file."),
], ids=["read-only", "a folder"])
def test_an_earlier_list_that_cannot_be_replaced(app, make, reason):
    output = app.output("3_letter_wordsX19.txt")
    make(output)
    before = bytes_of(output)
    run = app.run(app.dictionary, answers="3\ny\n")
    assert run.status == 1
    assert message(UNWRITABLE, output, reason) in run.out
    assert bytes_of(output) == before and output.exists()
    assert app.editor_calls() is None


def test_a_disk_that_fills_up_leaves_no_list_cut_short(app):
    # Room for the program and its windows' module, and 64 KiB more.
    size = sum(f.stat().st_size for f in (app.program, app.program.parent / GTK_MODULE) if f.exists()) + 65536
    if subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", str(app.app)],
                      capture_output=True).returncode != 0:
        pytest.skip("no small disk can be mounted here")
    try:
        app.install(app.app)
        # An earlier list stays whole: the new one never took its place.
        app.output("3_letter_wordsX19.txt").write_bytes(LIST_OF_3)
        app.dictionary.write_bytes(b"LEX\n" + b"cat\n" * 100000)
        run = app.run(app.dictionary, answers="3\ny\n")
        assert message(UNWRITABLE, app.output("3_letter_wordsX19.txt"), "The disk is full.") in run.out
        assert app.outputs() == ["3_letter_wordsX19.txt"], "no draft left behind"
        assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3
        assert app.editor_calls() is None
        assert run.status == 1
        # Once there is room, the next run succeeds.
        app.dictionary.write_bytes(WORDS)
        assert app.run(app.dictionary, answers="3\ny\n").status == 0
    finally:
        unmount(app.app)


def unmount(folder):
    """Unmounts a folder the case mounted. The system releases the files of a process that ran
    threads a few milliseconds after its end has been reported, and until then the mount is
    busy: it is tried again for a second before the failure counts."""
    for _ in range(100):
        if subprocess.run(["umount", str(folder)], capture_output=True).returncode == 0:
            return
        time.sleep(0.01)
    subprocess.run(["umount", str(folder)], check=True)


def test_a_fifo_in_the_lists_place_does_not_hang(app):
    os.mkfifo(app.output("3_letter_wordsX19.txt"))
    assert app.run(app.dictionary, answers="3\ny\n").status == 1
    assert app.output("3_letter_wordsX19.txt").is_fifo()


