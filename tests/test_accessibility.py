# ctest: gui.accessibility builds=linux labels=gui fixtures=display locks=display
"""The boxes as a screen reader meets them: through the accessibility bus (AT-SPI), read and
answered as its user would, by names and actions alone. The suite runs its own session bus,
on which the accessibility bus is started on demand, as on a desktop."""

import os
import subprocess

import pytest

from harness.dictionary_kinds import KINDS
from harness.display import until
from harness.program import LIST_OF_3, bytes_of
from harness.texts import PROMPT, QUESTION

TITLE = "N letter words"


@pytest.fixture(scope="module")
def atspi(tmp_path_factory):
    """pyatspi, on a session bus of the suite's own (never the machine's). The accessibility bus
    that the session bus starts puts its socket in the runtime folder, and without one in the
    user's cache, under one name for every session: another suite's bus would take it over. The
    suite's session has a runtime folder of its own."""
    runtime = tmp_path_factory.mktemp("runtime")
    runtime.chmod(0o700)
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              env=dict(os.environ, XDG_RUNTIME_DIR=str(runtime)),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = daemon.stdout.readline().strip()
    if not address:
        daemon.kill()
        pytest.fail("no session bus")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    import pyatspi  # connects to the bus named above
    yield pyatspi
    daemon.terminate()
    daemon.wait()


class Reader:
    """What a screen reader sees of one program: its windows, their names and roles, and the
    actions of their controls."""

    def __init__(self, atspi, process):
        self.atspi = atspi
        self.process = process

    def application(self):
        for app in self.atspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:  # an application that went away while it was asked
                continue
        return None

    def window(self, role, seconds=20):
        """The program's showing window of that role ("dialog", "alert")."""
        def showing():
            app = self.application()
            for window in app or ():
                if window is not None and window.getRoleName() == role and self.has(window, "showing"):
                    return window
            # A program that has ended shows nothing more: what it said is the report.
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended ({self.process.returncode}) without an accessible {role}: "
                                     f"{self.output()!r}")
            return None
        return until(showing, seconds, f"an accessible {role} of the program")

    def has(self, accessible, state):
        return any(self.atspi.stateToString(s) == state for s in accessible.getState().getStates())

    def controls(self, window, role):
        """The descendants of that role, in the order a reader walks them."""
        found = []

        def walk(node):
            for child in node:
                if child is None:
                    continue
                if child.getRoleName() == role:
                    found.append(child)
                walk(child)
        walk(window)
        return found

    def named(self, window, role, name):
        matches = [c for c in self.controls(window, role) if c.name == name]
        assert matches, f"no {role} named {name!r} in {[c.name for c in self.controls(window, role)]}"
        return matches[0]

    def press(self, button):
        """The button's own action, as a reader's user gives it."""
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("click"))


    def output(self):
        """What the program printed, once it has ended."""
        return self.process.communicate(timeout=20)[0].decode()


@pytest.fixture
def read(atspi, display):
    """read(command, env, on) starts a program on the display (the suite's, unless another is
    named), on the suite's session bus, and returns its Reader; a program still running at the end of the case is stopped."""
    started = []

    def start(command, env=None, on=None):
        on = on or display
        on.no_boxes()
        env = dict(env or on.env, DISPLAY=on.name,
                   DBUS_SESSION_BUS_ADDRESS=os.environ["DBUS_SESSION_BUS_ADDRESS"])
        process = subprocess.Popen([str(part) for part in command], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        started.append(process)
        return Reader(atspi, process)

    yield start
    for process in started:
        if process.poll() is None:
            process.kill()
        process.communicate()


def test_the_input_box_read_and_answered(read, dialog_driver):
    reader = read([dialog_driver, "ask"])
    box = reader.window("dialog")
    assert box.name == TITLE
    assert [label.name for label in reader.controls(box, "label")] == [PROMPT]
    field, = reader.controls(box, "text")
    assert field.name == PROMPT, "the field is named by its prompt"
    assert field.queryText().getText(0, -1) == "3"
    until(lambda: reader.has(field, "focused"), 10, "the focus in the field")
    assert [b.name for b in reader.controls(box, "push button")] == ["OK", "Cancel"]
    field.queryEditableText().setTextContents("5")
    reader.press(reader.named(box, "push button", "OK"))
    assert "answer=<5>\n" in reader.output()


def _overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def _inside(inner, outer):
    return (outer[0] <= inner[0] and inner[0] + inner[2] <= outer[0] + outer[2] and
            outer[1] <= inner[1] and inner[1] + inner[3] <= outer[1] + outer[3])


# The input box at the text scales desktops set: its places follow the text's real size, so the
# question, the field and the buttons each stay inside the window and clear of one another, and
# the question's text inside its own place. Read back through the accessibility bus, in the
# screen's pixels; each case on a display of its own, with its X resources.
# GDK_SCALE takes whole numbers only.
@pytest.mark.parametrize("setting, scale", [(setting, scale) for setting in ("GDK_DPI_SCALE", "Xft.dpi")
                                            for scale in (1.0, 1.25, 1.6, 2.0)] + [("GDK_SCALE", 1), ("GDK_SCALE", 2)])
def test_the_input_box_keeps_its_controls_apart_at_any_text_scale(read, new_display, dialog_driver, atspi, setting,
                                                                     scale):
    screen = new_display("2560x1600")
    env = {k: v for k, v in screen.env.items() if k not in ("GDK_SCALE", "GDK_DPI_SCALE")}
    if setting == "Xft.dpi":
        subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi: {96 * scale:g}\n".encode(), env=screen.env,
                       check=True, timeout=30)
    else:
        env[setting] = f"{scale:g}"
    reader = read([dialog_driver, "ask"], env, on=screen)
    box = reader.window("dialog")

    def extents(accessible):
        e = accessible.queryComponent().getExtents(atspi.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)
    window = extents(box)
    (label,), (field,) = reader.controls(box, "label"), reader.controls(box, "text")
    controls = {"question": label, "field": field, **{b.name: b for b in reader.controls(box, "push button")}}
    places = {name: extents(control) for name, control in controls.items()}
    screen.screenshot(f"scale-linux-input-box-{setting}-{scale:g}", window=screen.box())
    for name, place in places.items():
        assert _inside(place, window), f"{name} {place} out of the window {window}"
    names = list(places)
    for i, first in enumerate(names):
        for second in names[i + 1:]:
            assert not _overlap(places[first], places[second]), f"{first} {places[first]} on {second} {places[second]}"
    text = label.queryText()
    written = text.getRangeExtents(0, text.characterCount, atspi.DESKTOP_COORDS)
    assert _inside(tuple(written), places["question"]), f"the question's text {tuple(written)} out of its place"
    reader.press(reader.named(box, "push button", "Cancel"))
    assert "answer=<>\n" in reader.output()


# A message box with a path of thousands of letters, at large text on a small screen: it fits the
# screen with the window manager's title bar, its OK button on it, and a reader still reads the
# whole text. Each case on a display of its own, managed as a desktop's.
LONG_PATH = "/" + "/".join(f"segment{i:03}-of-a-long-path" for i in range(120)) + ".txt"


@pytest.mark.parametrize("size, dpi_scale", [("800x600", "1"), ("1280x800", "1.6")])
def test_a_message_box_with_a_long_path_fits_the_screen(read, new_display, dialog_driver, atspi, size, dpi_scale):
    screen = new_display(size, manager="openbox")
    env = dict({k: v for k, v in screen.env.items() if k != "GDK_SCALE"}, GDK_DPI_SCALE=dpi_scale)
    text = f"The dictionary cannot be read:\n{LONG_PATH}\n\nIt is not there."
    reader = read([dialog_driver, "message", "0x10", text.replace("\n", "\\n")], env, on=screen)
    box = reader.window("alert")

    def extents(accessible):
        e = accessible.queryComponent().getExtents(atspi.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)
    width, height = (int(n) for n in size.split("x"))
    # A window just shown may not yet have its size from the window manager.
    window = until(lambda: (lambda e: e if e[2] > 1 and e[3] > 1 else None)(extents(box)), 10, "the box's size")
    screen.screenshot(f"linux-long-message-{size}-{dpi_scale}", window=screen.box())
    assert _inside(window, (0, 0, width, height)), f"the box {window} off the screen {size}"
    (ok,) = reader.controls(box, "push button")
    assert _inside(extents(ok), window), f"OK {extents(ok)} out of the box {window}"
    (label,) = reader.controls(box, "label")
    assert label.queryText().getText(0, -1) == text, "the whole text is there to be read"
    until(lambda: reader.has(ok, "focused"), 10, "the focus on OK")
    # The text read by the keys: from OK back to the text, its caret to the end; the view follows
    # it, and the last line is then on the screen.
    screen.focus(screen.box())
    screen.act("key shift+Tab")
    until(lambda: reader.has(label, "focused"), 10, "the focus on the text")
    last = label.queryText()
    end = tuple(last.getCharacterExtents(len(text) - 1, atspi.DESKTOP_COORDS))
    assert not _inside(end, window), "the last line starts out of the view"
    screen.act("key ctrl+End")
    until(lambda: _inside(tuple(last.getCharacterExtents(len(text) - 1, atspi.DESKTOP_COORDS)), window), 10,
          "the last line in the view")
    reader.press(ok)
    assert "answer=<1>\n" in reader.output()


def test_the_input_box_cancelled(read, dialog_driver):
    reader = read([dialog_driver, "ask"])
    reader.press(reader.named(reader.window("dialog"), "push button", "Cancel"))
    assert "answer=<>\n" in reader.output()


def test_a_question_read_and_answered(read, dialog_driver):
    reader = read([dialog_driver, "message", "0x24", QUESTION.replace("\n", "\\n")])
    box = reader.window("alert")
    assert box.name == TITLE
    assert [label.name for label in reader.controls(box, "label")] == [QUESTION]
    assert [icon.name for icon in reader.controls(box, "icon")] == ["Question"]
    # The desktop's order, the affirmative button at the right end; each with its mnemonic.
    no, yes = reader.controls(box, "push button")
    assert (no.name, yes.name) == ("No", "Yes")
    assert [b.queryAction().getKeyBinding(0).split(";")[0] for b in (no, yes)] == ["<Alt>n", "<Alt>y"]
    until(lambda: reader.has(yes, "focused"), 10, "the focus on Yes, the default")
    reader.press(no)
    assert "answer=<7>\n" in reader.output()


def test_the_program_driven_through_its_boxes(app, read):
    """The main road as a screen reader's user takes it: the length typed into the named
    field, OK, then Yes, each by its action."""
    reader = read([app.program, app.dictionary], app.env())
    box = reader.window("dialog")
    field, = reader.controls(box, "text")
    field.queryEditableText().setTextContents("3")
    reader.press(reader.named(box, "push button", "OK"))
    question = reader.window("alert")
    assert [label.name for label in reader.controls(question, "label")] == [QUESTION]
    reader.press(reader.named(question, "push button", "Yes"))
    reader.output()
    assert reader.process.returncode == 0
    assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3


# The question as the box holds it: a dictionary whose lines give wrong words adds one line
# after the usual two, a right one none. Yes writes the list the rules make all the same.
@pytest.mark.parametrize("kind", KINDS, ids=lambda kind: kind.name)
def test_the_question_tells_a_dictionary_that_gives_wrong_words(app, read, kind):
    app.dictionary.write_bytes(kind.dictionary)
    reader = read([app.program, app.dictionary], app.env())
    box = reader.window("dialog")
    field, = reader.controls(box, "text")
    field.queryEditableText().setTextContents(str(kind.length))
    reader.press(reader.named(box, "push button", "OK"))
    question = reader.window("alert")
    assert [label.name for label in reader.controls(question, "label")] == [kind.question()]
    reader.press(reader.named(question, "push button", "Yes"))
    reader.output()
    assert reader.process.returncode == 0
    assert bytes_of(app.output(kind.list_name())) == kind.written


def _the_last_box(reader, after):
    """The program's showing alert once it is another than the one answered before (whose label
    is AFTER): a box just answered may still be listed a moment."""
    def showing():
        for window in reader.application() or ():
            if window is not None and window.getRoleName() == "alert" and reader.has(window, "showing"):
                if [label.name for label in reader.controls(window, "label")] != [after]:
                    return window
        return None
    return until(showing, 20, "the box after the question")


def _read_only_earlier_list(app, env):
    output = app.output("3_letter_wordsX19.txt")
    output.write_bytes(b"an earlier list")
    output.chmod(0o444)


def _no_editor_nor_opener(app, env):
    nothing = app.scratch / "nothing"
    nothing.mkdir()
    env["PATH"] = str(nothing)


# The box that ends a run, as a screen reader reads it: the whole text, the full path and the
# advice among it, and the icon that says what kind of ending it is. Those that end the run on
# the dictionary come before any question; the others after the length and Yes.
@pytest.mark.parametrize("dictionary, prepare, asked, text, icon, status, written", [
    pytest.param("words/absent.txt", None, False,
                 "The dictionary cannot be read:\n{dictionary}\n\n"
                 "There is no such file. Check the dictionary's name and folder.", "Error", 1, None,
                 id="a missing dictionary"),
    pytest.param("words", None, False,
                 "The dictionary cannot be read:\n{dictionary}\n\n"
                 "It is a folder, not a file. Drop the dictionary file itself, not its folder.", "Error", 1, None,
                 id="a folder as the dictionary"),
    pytest.param("words/a|b.txt", None, False,
                 "No word list can be named after this dictionary:\n{dictionary}\n\n"
                 "The last letters of its name cannot be part of a file name here. Rename the dictionary so that its "
                 "name ends with letters or digits, such as words-en1.txt.", "Error", 1, None,
                 id="a dictionary no list can be named after"),
    pytest.param("words/LEX19.txt", _read_only_earlier_list, True,
                 "The word list cannot be written:\n{list}\n\nAccess is denied. Check that you may write to "
                 "nletter's folder (its owner and permissions, see ls -ld), and to the earlier list, or put nletter in "
                 "a folder of your own.", "Error", 1, b"an earlier list",
                 id="a read-only earlier list"),
    pytest.param("words/LEX19.txt", _no_editor_nor_opener, True,
                 "The word list is in\n{list}\n\nSciTE could not be started. "
                 "Install SciTE (Debian and Ubuntu: the scite package).", "Information", 0, LIST_OF_3,
                 id="no editor and no opener"),
])
def test_the_box_that_ends_a_run_is_read_whole(app, read, dictionary, prepare, asked, text, icon, status, written):
    path = app.scratch / dictionary
    if dictionary.endswith("a|b.txt"):
        path.write_bytes(b"LEX\ncat\n")
    env = app.env()
    if prepare:
        prepare(app, env)
    reader = read([app.program, path], env)
    if asked:
        field, = reader.controls(reader.window("dialog"), "text")
        field.queryEditableText().setTextContents("3")
        reader.press(reader.named(reader.window("dialog"), "push button", "OK"))
        question = reader.window("alert")
        reader.press(reader.named(question, "push button", "Yes"))
        box = _the_last_box(reader, QUESTION)
    else:
        box = reader.window("alert")
    assert box.name == TITLE
    label, = reader.controls(box, "label")
    assert label.name == text.format(dictionary=path, list=app.output("3_letter_wordsX19.txt"))
    assert [i.name for i in reader.controls(box, "icon")] == [icon]
    assert [b.name for b in reader.controls(box, "push button")] == ["OK"]
    reader.press(reader.named(box, "push button", "OK"))
    reader.output()
    assert reader.process.returncode == status
    assert bytes_of(app.output("3_letter_wordsX19.txt")) == written
    assert app.editor_calls() is None
