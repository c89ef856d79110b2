# ctest: gui.accessibility builds=linux labels=gui fixtures=display locks=display
"""The boxes as a screen reader meets them: through the accessibility bus (AT-SPI), read and
answered as its user would, by names and actions alone. The suite runs its own session bus,
on which the accessibility bus is started on demand, as on a desktop."""

import os
import subprocess

import pytest

from harness.display import until
from harness.program import LIST_OF_3, bytes_of
from harness.texts import PROMPT, QUESTION

TITLE = "N letter words"


@pytest.fixture(scope="module")
def atspi():
    """pyatspi, on a session bus of the suite's own (never the machine's)."""
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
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
    """read(command, env) starts a program on the display, on the suite's session bus, and
    returns its Reader; a program still running at the end of the case is stopped."""
    started = []

    def start(command, env=None):
        display.no_boxes()
        env = dict(env or display.env, DISPLAY=display.name,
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


def test_an_error_box_is_read_whole_with_its_advice(app, read):
    absent = app.words / "absent.txt"
    reader = read([app.program, absent], app.env())
    box = reader.window("alert")
    label, = reader.controls(box, "label")
    assert label.name == (f"The dictionary cannot be read:\n{absent}\n\n"
                          "There is no such file. Check the dictionary's name and folder.")
    assert [icon.name for icon in reader.controls(box, "icon")] == ["Error"]
    reader.press(reader.named(box, "push button", "OK"))
    reader.output()
    assert reader.process.returncode == 1
