# The prefix's screen settings are shared by every Windows window: the suites that show windows
# take turns (wine-screen).
# ctest: wine.program builds=windows labels=wine,gui fixtures=wine,display locks=display,wine-screen
"""The Windows build under Wine on a virtual display: the boxes are the system's own, answered
with real key presses; the stand-in SciTE.exe beside the program records how it was started.
What a message box says is read from the screen by window_text.exe."""

import contextlib
import difflib
import random
import shutil
import subprocess
from pathlib import Path

import pytest

from harness.dictionary_kinds import KINDS
from harness.display import until
from harness.program import LIST_OF_3, SAMPLE, SAMPLE_LIST_OF_5, WORDS, bytes_of, contents, message
from harness.texts import HINT, UNREADABLE, UNWRITABLE

NO_EDITOR = "SciTE could not be started. Install SciTE, or put SciTE.exe beside nletter.exe."

# The input box: its default replaced by 3, then OK.
TYPE_THREE = "key End;key shift+Home;type 3;key Return"
# Nothing a Windows program does here takes a minute; a run that does is hung.
SECONDS = 60
# Random bytes, different each run; the case's name gives the seed that repeats them.
SEED = random.SystemRandom().randrange(1 << 32)


def random_lines(seed):
    """Lines of one to eight random bytes (no line feed among them): many of them three units
    long once decoded, most of those with bytes that are no UTF-8."""
    generator = random.Random(seed)
    lines = (bytes(generator.choice(range(11, 256)) for _ in range(generator.randint(1, 8))) for _ in range(20000))
    return b"LEX\n" + b"\n".join(lines) + b"\n"


def started(wine, display, app, *args, **variables):
    """The program under Wine on the display, with these arguments."""
    return wine.started(display, app, wine.command(app.program, *args), **variables)


def run(wine, display, app, *args, input_actions=TYPE_THREE, message_actions="key Return"):
    """Runs the program, answers its boxes until it ends; returns its exit code."""
    with started(wine, display, app, *args) as process:
        return display.answer(process, input_actions, message_actions, seconds=SECONDS)


def box_text(wine, display, window_text):
    """The texts of the program's boxes now on the screen: each control's text on a line, '--'
    after each box. Read again until a box with text is there: a box just mapped may not yet be
    listed."""
    def read():
        result = subprocess.run(wine.command(window_text), capture_output=True, timeout=SECONDS,
                                stdin=subprocess.DEVNULL, env=wine.environment({"DISPLAY": display.name}))
        text = result.stdout.decode(errors="replace").replace("\r", "")
        return text if text.strip("-\n") else None
    return until(read, 20, "a box's text read from the screen", pause=0.2)


def one_box(wine, display, window_text, app, dictionary, shot=None):
    """Runs the program on a dictionary, reads the one box that comes, keeps the screen as SHOT
    and answers it; returns the box's text and the exit code."""
    with started(wine, display, app, dictionary) as process:
        box = display.box()
        text = box_text(wine, display, window_text)
        if shot:
            display.screenshot(shot)
        display.press(box, "Return")
        return text, process.wait(timeout=SECONDS)


def three_boxes(wine, display, window_text, app, dictionary, shot):
    """Runs the program on a dictionary: the default length, Yes, then reads the box that
    follows and keeps the screen as SHOT; returns that box's text and the exit code."""
    with started(wine, display, app, dictionary) as process:
        input_box = display.box()
        display.press(input_box, "Return")
        question = display.box(other_than=input_box)
        display.press(question, "Return")
        box = display.box(other_than=(input_box, question))
        text = box_text(wine, display, window_text)
        display.screenshot(shot)
        display.press(box, "Return")
        return text, process.wait(timeout=SECONDS)


# --- The program's own roads ----------------------------------------------------------------------

def test_the_main_road_writes_the_list_and_waits_for_the_editor(wine, display, app):
    # The editor takes a while and exits with 3: the program waits for it and ignores its code.
    with started(wine, display, app, wine.windows_path(app.dictionary), NLETTER_EDITOR_SLEEP_MS=300) as process:
        status = display.answer(process, TYPE_THREE, "key Return", "wine", seconds=SECONDS)
    output = app.output("3_letter_wordsX19.txt")
    assert status == 0
    assert bytes_of(output) == LIST_OF_3
    assert app.editor_calls() == f"<{wine.windows_path(output)}> sizes 10\n"


@pytest.mark.parametrize("input_actions, message_actions", [
    ("key Return", "key n"),
    ("key Escape", ""),
], ids=["No", "Escape in the input box"])
def test_endings_before_anything_is_written(wine, display, app, input_actions, message_actions):
    status = run(wine, display, app, wine.windows_path(app.dictionary), input_actions=input_actions,
                 message_actions=message_actions)
    assert status == 0
    assert app.outputs() == []
    assert app.editor_calls() is None


def test_without_a_dictionary_only_the_hint(wine, display, window_text, app):
    with started(wine, display, app) as process:
        box = display.box()
        text = box_text(wine, display, window_text)
        display.screenshot("wine-hint-message")
        display.press(box, "Return")
        status = process.wait(timeout=SECONDS)
    assert status == 0
    assert HINT in text
    assert app.outputs() == []
    assert app.editor_calls() is None


def test_version_in_a_box(wine, display, window_text, app):
    # A Windows program has no console: the version comes in a box.
    with started(wine, display, app, "--version") as process:
        box = display.box()
        text = box_text(wine, display, window_text)
        display.press(box, "Return")
        status = process.wait(timeout=SECONDS)
    assert status == 0
    assert "nletter 1.0.0" in text
    assert app.outputs() == []


def _open_dialogs(display):
    return display.xdotool("search", "--onlyvisible", "--name", "^Choose a dictionary$").split()


# The launcher's option alone shows the common Open dialog: a path typed into its name field and
# Enter go on with that file as if it had been dropped; Escape ends the run quietly.
@pytest.mark.parametrize("typed, written", [
    pytest.param(True, True, id="a typed path and Enter"),
    pytest.param(False, False, id="Escape"),
])
def test_the_open_dialog(wine, display, app, typed, written):
    with started(wine, display, app, "--choose") as process:
        (dialog,) = until(lambda: _open_dialogs(display), 30, "the Open dialog on the screen")
        display.focus(dialog)
        display.screenshot("wine-open-dialog")
        if typed:
            display.act(f"type {wine.windows_path(app.dictionary)}")
        for _ in range(5):
            display.focus(dialog)
            display.act("key Return" if typed else "key Escape")
            try:
                until(lambda: not _open_dialogs(display), 3, "the Open dialog gone")
                break
            except AssertionError:
                continue
        if written:
            assert display.answer(process, TYPE_THREE, "key Return", seconds=SECONDS) == 0
        else:
            assert process.wait(timeout=SECONDS) == 0
    if written:
        assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3
    else:
        assert app.outputs() == [] and app.editor_calls() is None


def _choose_in_the_open_dialog(wine, display, app, typed, shot=None):
    """A run from the launcher's option: TYPED into the Open dialog's name field and Enter, then
    the length and Yes; returns the exit code."""
    with started(wine, display, app, "--choose") as process:
        (dialog,) = until(lambda: _open_dialogs(display), 30, "the Open dialog on the screen")
        display.focus(dialog)
        display.act(f"type {typed}")
        if shot:
            display.screenshot(shot)
        for _ in range(5):
            display.focus(dialog)
            display.act("key Return")
            with contextlib.suppress(AssertionError):
                until(lambda: not _open_dialogs(display), 3, "the Open dialog gone")
                break
        return display.answer(process, TYPE_THREE, "key Return", seconds=SECONDS)


@pytest.fixture
def documents(wine, app):
    """The prefix's documents folder (the user's own, which Wine links to its home), and a name
    of the case's own in it, removed when the case ends."""
    users = Path(wine.environment()["WINEPREFIX"]) / "drive_c" / "users"
    (folder,) = [user for user in users.iterdir() if user.name != "Public"]
    name = folder / "Documents" / f"{app.scratch.name[-12:]}def.txt"
    yield name
    name.unlink(missing_ok=True)


# Where the Open dialog starts, found by a bare name typed into it (a file in the dialog's folder):
# the user's documents folder, never the folder it is started in (a Start menu shortcut makes that
# the program's own) nor the program's folder, where a file of the same name waits with other words.
# Wine's dialog lets the folder it is given win over its memory of the last one (Windows 7 and later
# go back to the last folder when given the same one as the first time), so here it is always there.
def test_the_open_dialog_starts_in_the_documents_folder(wine, display, app, documents):
    documents.write_bytes(WORDS)
    for elsewhere in (app.scratch, app.app):
        (elsewhere / documents.name).write_bytes(b"LEX\nzzz\n")
    assert _choose_in_the_open_dialog(wine, display, app, documents.name, "wine-open-dialog-start") == 0
    assert bytes_of(app.output("3_letter_wordsdef.txt")) == LIST_OF_3


def test_the_sample_dictionary_gives_the_same_list_as_on_linux(wine, display, app):
    dictionary = app.words / "words.txt"
    shutil.copy(SAMPLE, dictionary)
    status = run(wine, display, app, wine.windows_path(dictionary), input_actions=TYPE_THREE.replace("3", "5"))
    assert status == 0
    assert app.outputs() == ["5_letter_wordsrds.txt"]
    assert bytes_of(app.output("5_letter_wordsrds.txt")) == SAMPLE_LIST_OF_5.read_bytes()


def test_an_empty_dictionary_gives_an_empty_list(wine, display, app):
    app.dictionary.write_bytes(b"")
    status = run(wine, display, app, wine.windows_path(app.dictionary))
    assert status == 0
    assert app.dictionary.read_bytes() == b""
    assert app.outputs() == ["3_letter_wordsX19.txt"]
    assert bytes_of(app.output("3_letter_wordsX19.txt")) == bytes.fromhex("efbbbf"), "only the byte-order mark"


@pytest.mark.parametrize("seed", [SEED], ids=lambda seed: f"seed {seed}")
def test_random_bytes_give_well_formed_utf8(wine, display, app, seed):
    # The run goes on to its end with a list of its own, in UTF-8 however broken the bytes it
    # was made from; the dictionary stays as it was.
    contents = random_lines(seed)
    app.dictionary.write_bytes(contents)
    status = run(wine, display, app, wine.windows_path(app.dictionary))
    assert status == 0
    assert app.dictionary.read_bytes() == contents
    assert app.outputs() == ["3_letter_wordsX19.txt"]
    written = bytes_of(app.output("3_letter_wordsX19.txt"))
    assert written.startswith(b"\xef\xbb\xbf")
    text = written[3:].decode("utf-8")  # raises where it is not UTF-8
    words = text.split("\n")
    assert all(len(word.encode("utf-16-le")) == 6 for word in words), "three units each"
    assert len(words) > 100 and any("\ufffd" in word for word in words), "words made of broken bytes among them"


def _registry(wine, key, into):
    """The registry under a key as the running Wine has it (its files are written only now and
    then), as text."""
    subprocess.run(wine.command("reg", "export", key, wine.windows_path(into), "/y"), env=wine.environment(),
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=SECONDS, check=True)
    return into.read_bytes().decode("utf-16", errors="replace")


def test_nothing_is_written_anywhere_but_the_list(wine, display, app):
    # No settings, no registry: the registry, the user's profile (but its folder for temporary
    # files, which the unit tests running beside this suite use) and the folder the run starts in
    # are as they were after a whole run.
    exports = app.scratch.parent / f"{app.scratch.name}-registry"
    exports.mkdir()
    profile = wine.root() / "prefix" / "drive_c" / "users"

    def everything():
        return {"HKCU": _registry(wine, "HKCU", exports / "user.reg"),
                "HKLM": _registry(wine, r"HKLM\Software", exports / "machine.reg"),
                "profile": {name: entry for name, entry in contents(profile).items()
                            if "Temp" not in Path(name).parts},
                "start": contents(app.scratch, leaving_out=("app", "editor.log"))}

    everything()  # the first export of a prefix can make keys of reg's own
    before = everything()
    status = run(wine, display, app, wine.windows_path(app.dictionary))
    assert status == 0
    assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3
    after = everything()
    for place in before:
        if isinstance(before[place], str):
            changed = [line for line in difflib.unified_diff(before[place].splitlines(), after[place].splitlines(),
                                                             lineterm="", n=1)]
            assert not changed, "\n".join(changed[:40])
        assert after[place] == before[place], place
    assert app.outputs() == ["3_letter_wordsX19.txt"]


# --- The question before Yes, as the box holds it -------------------------------------------------

# A dictionary whose lines give wrong words adds one line to the question, after the usual two; a
# right one asks exactly as ever. Yes writes the same list either way, and the same as on Linux.
@pytest.mark.parametrize("kind", KINDS, ids=lambda kind: kind.name)
def test_the_question_tells_a_dictionary_that_gives_wrong_words(wine, display, window_text, app, kind):
    app.dictionary.write_bytes(kind.dictionary)
    with started(wine, display, app, wine.windows_path(app.dictionary)) as process:
        input_box = display.box()
        display.act(f"key End;key shift+Home;type {kind.length}")
        display.press(input_box, "Return")
        question = display.box(other_than=input_box)
        text = box_text(wine, display, window_text)
        display.screenshot(f"wine-question-{kind.name.replace(' ', '-').replace(',', '')}")
        display.press(question, "Return")
        status = process.wait(timeout=SECONDS)
    assert status == 0
    # The buttons' texts, then the message's whole, then the end of the box.
    assert text == f"&Yes\n&No\n{kind.question()}\n--\n", text
    assert bytes_of(app.output(kind.list_name())) == kind.written
    assert app.dictionary.read_bytes() == kind.dictionary


# --- Endings with a message: exit 1, the message as the box holds it ----------------------------------

def test_a_missing_dictionary(wine, display, window_text, app):
    absent = app.words / "absent.txt"
    text, status = one_box(wine, display, window_text, app, wine.windows_path(absent), "wine-unreadable-dictionary")
    assert status == 1
    assert message(UNREADABLE, wine.windows_path(absent), "There is no such file.") in text
    assert not absent.exists(), "not created"
    assert app.outputs() == []
    assert app.editor_calls() is None


def test_a_folder_as_dictionary(wine, display, window_text, app):
    folder = app.words / "folder.txt"
    folder.mkdir()
    text, status = one_box(wine, display, window_text, app, wine.windows_path(folder))
    assert status == 1
    assert message(UNREADABLE, wine.windows_path(folder), "It is a folder, not a file.") in text
    assert app.outputs() == []


def test_a_folder_in_the_lists_place(wine, display, window_text, app):
    output = app.output("3_letter_wordsX19.txt")
    output.mkdir()
    text, status = three_boxes(wine, display, window_text, app, wine.windows_path(app.dictionary),
                               "wine-unwritable-list")
    assert status == 1
    assert message(UNWRITABLE, wine.windows_path(output), "It is a folder, not a file.") in text
    assert output.is_dir() and not any(output.iterdir())
    assert app.editor_calls() is None


def test_without_an_editor_the_list_is_written_and_the_user_told(wine, display, window_text, app):
    # Gone from beside the program, and none on the PATH.
    (app.app / "SciTE.exe").unlink()
    text, status = three_boxes(wine, display, window_text, app, wine.windows_path(app.dictionary), "wine-no-editor")
    output = app.output("3_letter_wordsX19.txt")
    assert status == 0
    assert message("The word list is in", wine.windows_path(output), NO_EDITOR) in text
    assert bytes_of(output) == LIST_OF_3


# --- Where the editor is found ---------------------------------------------------------------------
# SciTE.exe is found beside the program, then along the PATH; never in the folder the run was
# started from (a downloads folder beside the dictionary), which Windows' own search visits before
# the PATH, nor through a PATH entry that names that folder ("." or an empty one). Each copy of the
# stand-in logs where it is; the command line is the same whichever is started.
@pytest.mark.parametrize("beside", [True, False], ids=["beside the program", "on the PATH"])
def test_the_editor_is_never_one_left_in_the_working_folder(wine, display, app, beside):
    on_path = app.scratch / "editor" / "SciTE.exe"
    on_path.parent.mkdir()
    shutil.copy(app.app / "SciTE.exe", on_path)
    shutil.copy(app.app / "SciTE.exe", app.scratch / "SciTE.exe")  # the run starts in app.scratch
    if not beside:
        (app.app / "SciTE.exe").unlink()
    where = app.scratch / "where.log"
    with started(wine, display, app, wine.windows_path(app.dictionary),
                 NLETTER_EDITOR_WHERE_LOG=wine.windows_path(where),
                 WINEPATH=f".;;{wine.windows_path(on_path.parent)}") as process:
        status = display.answer(process, TYPE_THREE, "key Return", seconds=SECONDS)
    assert status == 0
    expected = app.app / "SciTE.exe" if beside else on_path
    assert where.read_text(encoding="utf-8").lower().splitlines() == [wine.windows_path(expected).lower()]
    output = app.output("3_letter_wordsX19.txt")
    assert app.editor_calls() == f"<{wine.windows_path(output)}> sizes 10\n"


# --- The tag is the file's name alone: either slash separates folders --------------------------------

@pytest.mark.parametrize("separator", ["\\", "/"], ids=["backslash", "forward slash"])
def test_the_tag_never_reaches_into_the_folder(wine, display, app, separator):
    (app.words / "ab.txt").write_bytes(b"LEX\ncat\n")
    status = run(wine, display, app, f"{wine.windows_path(app.words)}{separator}ab.txt")
    assert status == 0
    assert app.outputs() == ["3_letter_wordsab.txt"]



# --- Without SciTE: the application Windows opens text files with --------------------------------

def _reg(wine, *args):
    subprocess.run(wine.command("reg", *args), env=wine.environment(), stdin=subprocess.DEVNULL,
                   capture_output=True, timeout=SECONDS, check=True)


@contextlib.contextmanager
def text_files_open_with(wine, program):
    """The application for .txt files is PROGRAM (a Windows path) for the case. Wine reads the
    classes of the machine alone, where a fresh prefix has none for .txt: the case's keys are
    removed after it."""
    classes = r"HKCR"
    if subprocess.run(wine.command("reg", "query", rf"{classes}\.txt"), env=wine.environment(), stdin=subprocess.DEVNULL,
                      capture_output=True, timeout=SECONDS).returncode == 0:
        pytest.skip("this prefix has an application for .txt files of its own")
    _reg(wine, "add", rf"{classes}\.txt", "/ve", "/d", "nletter.test.text", "/f")
    try:
        _reg(wine, "add", rf"{classes}\nletter.test.text\shell\open\command", "/ve", "/d", f'"{program}" "%1"', "/f")
        yield
    finally:
        _reg(wine, "delete", rf"{classes}\.txt", "/f")
        subprocess.run(wine.command("reg", "delete", rf"{classes}\nletter.test.text", "/f"), env=wine.environment(),
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=SECONDS)


def test_without_scite_the_list_opens_with_the_application_for_text_files(wine, display, app):
    # The stand-in editor, registered for .txt files and not named SciTE.exe anywhere.
    opener = app.scratch / "opener" / "textopener.exe"
    opener.parent.mkdir()
    shutil.move(app.app / "SciTE.exe", opener)
    with text_files_open_with(wine, wine.windows_path(opener)):
        with started(wine, display, app, wine.windows_path(app.dictionary)) as process:
            input_box = display.box()
            display.press(input_box, "Return")
            display.press(display.box(other_than=input_box), "Return")
            assert process.wait(timeout=SECONDS) == 0
        output = app.output("3_letter_wordsX19.txt")
        assert until(app.editor_calls, 20, "the list opened") == f"<{wine.windows_path(output)}> sizes 10\n"
    assert display.boxes() == [], "no box after the list was handed over"


def test_text_files_opened_with_nletter_itself_get_where_the_list_is(wine, display, window_text, app):
    # "Always use this app" chosen for .txt files with nletter: the shell starts it on the list.
    (app.app / "SciTE.exe").unlink()
    with text_files_open_with(wine, wine.windows_path(app.program)):
        with started(wine, display, app, wine.windows_path(app.dictionary)) as process:
            input_box = display.box()
            display.press(input_box, "Return")
            display.box(other_than=input_box)
            # Yes, once: a key given again would answer the box that the run on the list shows.
            display.act("key Return")
            assert process.wait(timeout=SECONDS) == 0
            # The run on the list is another process, whose box may take over an id of the
            # ended run's: it is known by its text.
            text = box_text(wine, display, window_text)
            display.press(display.box(), "Return")
    output = app.output("3_letter_wordsX19.txt")
    assert "this system opens text files with nletter itself" in text
    assert wine.windows_path(output) in text
    assert bytes_of(output) == LIST_OF_3
    until(lambda: display.boxes() == [], 20, "the box answered")

