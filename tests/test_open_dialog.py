# The Open dialog, on the build's display and on displays of its own that a window manager
# (openbox) manages, as on a desktop.
# ctest: gui.open_dialog builds=linux labels=gui fixtures=display locks=display timeout=300
# ctest: gui.open_dialog.managed builds=linux labels=gui args=--window-manager=openbox timeout=300
"""GTK's Open dialog, "Choose a dictionary", as the program shows it when started from the menu
(its launcher's --choose without a file): where it starts, what it does with a typed name, how
it fits the screen, and the run's ending when it is destroyed from outside; answered with real
key presses, and photographed into the artifacts folder for a person to look at."""


import contextlib
import os
import shutil
import subprocess
import time

import pytest

from harness.display import Deadline, on_display, open_dialogs, until
from harness.program import LIST_OF_3, WORDS, bytes_of, installation_of_another_user

# The default length 3 replaced by 3, typed: the input box's answer on the main road.
TYPE_3 = "key End;key shift+Home;type 3;key Return"


# --- The Open dialog --------------------------------------------------------------------------
class OpenDialogRun:
    """The program started from the menu (the launcher's option, no file) in a home of its own,
    up to its Open dialog having the keyboard. The dialog reads its bookmarks, the desktop's
    recent files and the user's folders (user-dirs.dirs) from that home, and keeps its settings in
    memory (there is no settings service here). What GTK says on standard error is kept."""

    def __init__(self, app, display, home, cwd=None, number=0, prefix=(), **variables):
        self.display = display
        # GTK's own complaints a case expects, as parts of their lines.
        self.tolerated = ()
        self.stderr = app.scratch / f"open-dialog-{number}.stderr"
        env = on_display(app, display, HOME=home, XDG_CONFIG_HOME=home / ".config",
                         XDG_DATA_HOME=home / ".local/share", XDG_CACHE_HOME=home / ".cache",
                         GSETTINGS_BACKEND="memory", **variables)
        display.no_boxes()
        with open(self.stderr, "wb") as errors:
            self.process = subprocess.Popen([*prefix, app.program, "--choose"], env=env, cwd=cwd or app.scratch,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
        (self.dialog,) = until(lambda: open_dialogs(display), 20, "the Open dialog on the screen")
        display.focus(self.dialog)
        time.sleep(0.5)  # a dialog just mapped may not yet take keys

    def type_name(self, name):
        """A name typed into the location field (Ctrl+L): a bare name is one in the dialog's
        folder."""
        self.display.act(f"key ctrl+l;sleep 0.5;type {name};sleep 0.5")

    def close_with(self, key):
        """The key given again until the dialog takes it: the dialog reads the typed folder
        first, and a key given meanwhile is lost."""
        for _ in range(5):
            self.display.focus(self.dialog)
            self.display.act(f"key {key}")
            with contextlib.suppress(Deadline):
                until(lambda: not open_dialogs(self.display), 3, "the Open dialog gone")
                return
        raise AssertionError(f"the Open dialog stays after {key}")

    def told(self):
        """What GTK printed: nothing, from a dialog used as it is meant to be."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        return self.stderr.read_text(errors="replace")


@pytest.fixture
def open_dialog(app, display):
    """open_dialog(home, cwd=None, installation=app, prefix=(), **variables) starts a run on its
    Open dialog; each run's standard error holds no GTK complaint once the case is done."""
    runs = []

    def run(home, cwd=None, installation=None, prefix=(), **variables):
        runs.append(OpenDialogRun(installation or app, display, home, cwd, len(runs), prefix, **variables))
        return runs[-1]

    yield run
    for run in runs:
        told = "\n".join(line for line in run.told().splitlines()
                         if not any(part in line for part in run.tolerated))
        # And no warning of GTK's for a recent file of another program's, which would print the
        # user's other files into the session's log.
        assert "Gtk-CRITICAL" not in told and "No registered application" not in told, told


def _home(app, documents=None):
    """A fresh home; with DOCUMENTS, its user-dirs.dirs names that folder (relative to the home)
    as the documents folder, as xdg-user-dirs writes it."""
    home = app.scratch / "home"
    home.mkdir(exist_ok=True)
    if documents is not None:
        (home / ".config").mkdir(exist_ok=True)
        (home / ".config" / "user-dirs.dirs").write_text(f'XDG_DOCUMENTS_DIR="$HOME/{documents}"\n')
    return home


_RECENT = """<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
{}
</xbel>
"""
_RECENT_ITEM = """  <bookmark href="{uri}" added="2027-01-01T10:00:00Z" modified="2027-01-01T10:00:00Z"
            visited="2027-01-01T10:00:00Z">
    <info><metadata owner="http://freedesktop.org">
      <mime:mime-type type="text/plain"/>
      <bookmark:applications>
        <bookmark:application name="{program}" exec="&apos;{program} %u&apos;"
                              modified="2027-01-01T10:00:00Z" count="1"/>
      </bookmark:applications>
    </metadata></info>
  </bookmark>"""


def _others_recent_files(home, folder):
    """The desktop's recent files of a home whose user opened files of FOLDER with other
    programs, never with this one."""
    items = []
    for name, program in (("report.odt", "LibreOffice"), ("notes.txt", "org.gnome.gedit")):
        (folder / name).write_bytes(b"LEX\nzzz\n")
        items.append(_RECENT_ITEM.format(uri=(folder / name).as_uri(), program=program))
    recent = home / ".local" / "share" / "recently-used.xbel"
    recent.parent.mkdir(parents=True, exist_ok=True)
    recent.write_text(_RECENT.format("\n".join(items)))


@pytest.fixture
def as_a_user(build, app):
    """An installation whose folders and home a user owns, and the prefix that runs the program
    as that user: permissions hold for a user, not for root. From root, a user number of the
    run's own; otherwise the suite's own user and installation."""
    if os.geteuid() != 0:
        home = app.scratch / "home"
        home.mkdir()
        yield app, home, ()
        return
    with installation_of_another_user(build, "nletter-user-", owns_all=True) as made:
        yield made


# Started from the menu, the program asks for the dictionary in GTK's Open dialog: a path typed
# into its location field and Enter go on with that file as if it had been dropped; Escape ends
# the run quietly.
@pytest.mark.parametrize("typed, last, written", [
    pytest.param(True, "Return", True, id="a typed path and Enter"),
    pytest.param(False, "Escape", False, id="Escape"),
])
def test_the_open_dialog(app, open_dialog, typed, last, written):
    run = open_dialog(_home(app))
    if typed:
        run.type_name(app.dictionary)
    run.display.screenshot("linux-open-dialog")
    run.close_with(last)
    if written:
        assert run.display.answer(run.process, TYPE_3, "key Return") == 0
        assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3
    else:
        assert run.process.wait(timeout=20) == 0
        assert app.outputs() == [] and app.editor_calls() is None


# Where the dialog opens, found by the name alone typed into it: a bare name is a file in the
# dialog's folder. The folder of the dictionary last chosen in it, else the documents folder, else
# the home; never the folder the program is started in, nor its own (a file of the same name
# waits in each), nor that of files other programs opened.
@pytest.mark.parametrize("documents, made, chosen_before, expected", [
    pytest.param("Papers", "Papers", False, "Papers", id="the documents folder in a fresh home"),
    pytest.param("Papers", None, False, ".", id="the home when the documents folder is missing"),
    pytest.param(None, "Papers", False, ".", id="the home without user-dirs.dirs"),
    pytest.param("Papers", "Papers", True, "words", id="the folder of the dictionary chosen before"),
    pytest.param("Papers", "Papers", "others", "Papers", id="the documents folder after other programs' files"),
])
def test_the_open_dialog_starts_where_dictionaries_are(app, open_dialog, documents, made, chosen_before, expected):
    home = _home(app, documents)
    if made:
        (home / made).mkdir()
    if chosen_before == "others":
        _others_recent_files(home, app.scratch)
    elif chosen_before:
        first = open_dialog(home)
        first.type_name(app.dictionary)
        first.close_with("Return")
        assert first.display.answer(first.process, TYPE_3, "key Return") == 0
        app.output("3_letter_wordsX19.txt").unlink()
    for elsewhere in (app.app, app.scratch):
        (elsewhere / "ABCdef.txt").write_bytes(b"LEX\nzzz\n")
    (app.words if expected == "words" else home / expected).joinpath("ABCdef.txt").write_bytes(WORDS)
    run = open_dialog(home, cwd=app.app)
    run.type_name("ABCdef.txt")
    run.display.screenshot("linux-open-dialog-start")
    run.close_with("Return")
    assert run.display.answer(run.process, TYPE_3, "key Return") == 0
    assert bytes_of(app.output("3_letter_wordsdef.txt")) == LIST_OF_3


# A start folder that is there but cannot be listed by the user (a folder they may pass through
# and not read, or one closed to them) would open on GTK's "Permission denied": the dialog opens
# in the next folder of the order instead.
@pytest.mark.parametrize("locked, mode, expected", [
    pytest.param("last", 0o311, "Papers", id="the documents folder when the last one cannot be listed"),
    pytest.param("documents", 0o000, ".", id="the home when the documents folder is closed"),
    pytest.param("documents", 0o100, ".", id="the home when the documents folder cannot be listed"),
])
def test_the_open_dialog_passes_over_a_folder_it_cannot_list(as_a_user, open_dialog, locked, mode, expected):
    installation, home, prefix = as_a_user
    (home / ".config").mkdir(exist_ok=True)
    (home / ".config" / "user-dirs.dirs").write_text('XDG_DOCUMENTS_DIR="$HOME/Papers"\n')
    last = installation.scratch / "last"
    for folder in (home / "Papers", last):
        folder.mkdir()
        folder.joinpath("ABCdef.txt").write_bytes(b"LEX\nzzz\n")
    if locked == "last":
        recent = home / ".local" / "share" / "recently-used.xbel"
        recent.parent.mkdir(parents=True)
        recent.write_text(_RECENT.format(_RECENT_ITEM.format(uri=(last / "ABCdef.txt").as_uri(), program="nletter")))
    (home / expected / "ABCdef.txt").write_bytes(WORDS)
    for path in (home, *home.rglob("*")):
        shutil.chown(path, home.stat().st_uid, home.stat().st_gid)
    (last if locked == "last" else home / "Papers").chmod(mode)
    run = open_dialog(home, cwd=installation.app, installation=installation, prefix=prefix)
    run.type_name("ABCdef.txt")
    run.display.screenshot("linux-open-dialog-unlisted-folder")
    run.close_with("Return")
    assert run.display.answer(run.process, TYPE_3, "key Return") == 0
    assert bytes_of(installation.output("3_letter_wordsdef.txt")) == LIST_OF_3


def _message_over(run):
    """The message the Open dialog shows over itself, once it is there."""
    def shown():
        windows = run.display.xdotool("search", "--onlyvisible", "--pid", str(run.process.pid)).split()
        return [w for w in windows if w != run.dialog and f"# {hex(int(run.dialog))}" in
                run.display.property(w, "WM_TRANSIENT_FOR")]
    return shown


# Without a window manager to fit it, GTK's file chooser took a size of its own, taller than a
# screen of 800 lines (its buttons cut off): it fits the screen, whole, whatever the screen.
@pytest.mark.parametrize("size", ["1280x800", "1024x600"])
def test_the_open_dialog_fits_a_small_screen_without_a_window_manager(app, new_display, size):
    screen = new_display(size, managed=False)
    run = OpenDialogRun(app, screen, _home(app))
    shape = dict(line.split("=") for line in screen.xdotool("getwindowgeometry", "--shell", run.dialog).split())
    x, y, width, height = (int(shape[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
    wide, high = (int(n) for n in size.split("x"))
    assert 0 <= x and 0 <= y and x + width <= wide and y + height <= high, shape
    run.close_with("Escape")
    assert run.process.wait(timeout=20) == 0
    assert "Gtk-CRITICAL" not in run.told()


# A typed name that names no file is told in the dialog, as GTK tells its own errors (a message
# over it), and the dialog stays with the name for the user to mend; the run goes on only with a
# file that is there, here none: Escape ends it quietly.
def test_the_open_dialog_tells_a_name_of_no_file(app, open_dialog):
    run = open_dialog(_home(app))
    display = run.display
    run.type_name(app.scratch / "absent.txt")
    display.act("key Return")
    error = _message_over(run)
    (told,) = until(error, 20, "a message over the Open dialog")
    display.screenshot("linux-open-dialog-no-file")
    display.focus(told)
    display.act("key Return")
    until(lambda: not error(), 20, "the message answered")
    assert open_dialogs(display) == [run.dialog], "the dialog stays"
    assert run.process.poll() is None, "the run goes on asking"
    run.close_with("Escape")
    assert run.process.wait(timeout=20) == 0
    assert display.boxes() == [], "no box of the program's says the file is missing"
    assert app.outputs() == [] and app.editor_calls() is None


# Where GTK is told to use the desktop's portal (here none answers, and GTK shows its own dialog in
# its place), the dialog is not the program's to keep open: a typed name of no file is told in a
# message, and a new dialog asks again from the start folder, taking a typed name as the first.
def test_the_portals_dialog_tells_a_name_of_no_file_and_asks_again(app, open_dialog):
    home = _home(app, "Papers")
    (home / "Papers").mkdir()
    (home / "Papers" / "ABCdef.txt").write_bytes(WORDS)
    run = open_dialog(home, GTK_USE_PORTAL="1")
    display = run.display
    run.type_name(app.scratch / "absent.txt")
    run.close_with("Return")

    def message():
        return display.xdotool("search", "--onlyvisible", "--pid", str(run.process.pid)).split()
    (told,) = until(message, 20, "the message that tells the name")
    display.screenshot("linux-portal-dialog-no-file")
    display.focus(told)
    display.act("key Return")
    (run.dialog,) = until(lambda: open_dialogs(display), 20, "the Open dialog again")
    display.focus(run.dialog)
    time.sleep(0.5)  # a dialog just mapped may not yet take keys
    run.type_name("ABCdef.txt")
    run.close_with("Return")
    assert display.answer(run.process, TYPE_3, "key Return") == 0
    assert bytes_of(app.output("3_letter_wordsdef.txt")) == LIST_OF_3


# A typed path to a file the user may not reach (in a folder closed to them) names a file that is
# there: the dialog takes it, and the run ends on the program's own error box with the reason, not
# on "There is no such file" over the dialog.
def test_the_open_dialog_takes_a_file_the_user_may_not_reach(as_a_user, open_dialog):
    installation, home, prefix = as_a_user
    closed = installation.scratch / "closed"
    closed.mkdir()
    closed.joinpath("LEX19.txt").write_bytes(WORDS)
    shutil.chown(closed, home.stat().st_uid, home.stat().st_gid)
    closed.chmod(0)
    run = open_dialog(home, cwd=installation.app, installation=installation, prefix=prefix)
    # The location field's completion, typed into a folder that cannot be listed, asks a list it
    # never made of every further letter: GTK's own fault, whoever types there.
    run.tolerated = ("gtk_tree_model_get_iter_first: assertion 'GTK_IS_TREE_MODEL (tree_model)'",)
    run.type_name(closed / "LEX19.txt")
    run.close_with("Return")
    assert run.display.answer(run.process, "", "key Return", shots="linux-open-dialog-unreachable") == 1
    assert installation.outputs() == [] and installation.editor_calls() is None


# The Open dialog's window destroyed from outside (a tool, a window manager, the session ending),
# alone or under its message, ends the run as Cancel would, never a crash. Memory given back is
# filled with a pattern (and GLib takes all of it from malloc), so that a freed dialog used again
# shows. The portal's dialog, where no portal answers, is GTK's own file chooser in the program,
# which tells the desktop's dialog nothing when it is destroyed: the run must not wait for ever.
@pytest.mark.parametrize("under_its_message, portal", [(False, False), (True, False), (False, True)],
                         ids=["the dialog", "the dialog under its message", "the portal's dialog"])
def test_an_open_dialog_destroyed_from_outside_ends_the_run_quietly(app, open_dialog, under_its_message, portal):
    variables = {"GTK_USE_PORTAL": "1"} if portal else {}
    run = open_dialog(_home(app), MALLOC_PERTURB_="165", G_SLICE="always-malloc", **variables)
    if under_its_message:
        run.type_name(app.scratch / "absent.txt")
        run.display.act("key Return")
        until(_message_over(run), 20, "a message over the Open dialog")
    run.display.xdotool("windowclose", run.dialog, check=True)
    assert run.process.wait(timeout=20) == 0, run.told()
    assert app.outputs() == [] and app.editor_calls() is None
