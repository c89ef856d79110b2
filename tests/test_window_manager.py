# ctest: gui.window_manager builds=linux labels=gui
"""The boxes under a window manager (openbox) as a desktop user meets them: the close box (the
window manager's Alt+F4) gives the safe answer, no box offers to be maximised, and a window
manager that has gone away leaves the program working. Each case has a display of its own."""

import signal
import subprocess

import pytest

from harness.display import root_property, start_window_manager, stop, until
from harness.program import LIST_OF_3, bytes_of
from harness.texts import QUESTION_ARGUMENT as QUESTION



@pytest.fixture
def managed(new_display):
    """A display with openbox managing it, whatever the suite's own setting."""
    display = new_display(managed=False)
    display.window_manager = start_window_manager(display.name)
    yield display
    stop(display.window_manager)


def allowed_actions(display, box):
    return display.property(box, "_NET_WM_ALLOWED_ACTIONS")


# The close box answers as Escape does: Cancel where there is one, No in a Yes/No question (so
# nothing is written), OK where it is the only button.
@pytest.mark.parametrize("command, answer", [
    pytest.param(["ask"], "answer=<>", id="the input box cancels"),
    pytest.param(["message", "0x24", QUESTION], "answer=<7>", id="a Yes-No question is No"),
    pytest.param(["message", "0x40", "Told"], "answer=<1>", id="an OK box is OK"),
    pytest.param(["message", "0x31", "Careful"], "answer=<2>", id="OK and Cancel is Cancel"),
])
def test_the_close_box_gives_the_safe_answer(managed, dialog_driver, command, answer):
    process = subprocess.Popen([dialog_driver, *command], env=managed.env, stdout=subprocess.PIPE,
                               stdin=subprocess.DEVNULL)
    try:
        box = managed.box()
        actions = allowed_actions(managed, box)
        assert "_NET_WM_ACTION_MAXIMIZE" not in actions, "a fixed-size box is not maximised"
        assert "_NET_WM_ACTION_RESIZE" not in actions
        assert "_NET_WM_ACTION_CLOSE" in actions
        managed.press(box, "alt+F4")
        assert process.communicate(timeout=20)[0].decode() == answer + "\n"
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def _desktops(display):
    return root_property(display.name, "_NET_NUMBER_OF_DESKTOPS")


def until_the_window_manager_has_caught_up(display):
    """Returns once the window manager has handled every key given before: it handles its events
    in turn, so once it has answered a request made after them (another number of desktops, then
    the old one again) it has acted on the keys, and what it sent the boxes is on its way to them
    ahead of any key given after."""
    before = _desktops(display)
    count = int(before.split("=")[1])
    for wanted in (count + 1, count):
        display.xdotool("set_num_desktops", str(wanted), check=True)
        until(lambda: _desktops(display).split("=")[1].strip() == str(wanted), 20, f"{wanted} desktops")
    assert _desktops(display) == before


def test_a_box_without_a_safe_answer_stays_until_answered(managed, dialog_driver):
    # Abort, Retry, Ignore: none of them is safe to guess, so the box must be answered. (It asks
    # for no close box; openbox does not read that request in the form GTK makes it.)
    process = subprocess.Popen([dialog_driver, "message", "0x2", "Stuck"], env=managed.env, stdout=subprocess.PIPE,
                               stdin=subprocess.DEVNULL)
    try:
        box = managed.box()
        # The close box acts on the window the window manager holds active: this one.
        until(lambda: int(box) == int(root_property(managed.name, "_NET_ACTIVE_WINDOW").split("#")[1].split(",")[0], 16),
              20, "the box active")
        managed.act("key alt+F4")
        until_the_window_manager_has_caught_up(managed)
        # Escape, then Retry by its first letter: the box takes its keys in turn, so the answer is
        # Retry only if neither the close box nor Escape ended it.
        managed.act("key Escape;key r")
        assert process.communicate(timeout=20)[0].decode() == "answer=<4>\n"
        assert process.returncode == 0
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def test_a_window_manager_gone_is_no_reason_to_fail(app, managed, start):
    # Killed, openbox leaves its check window named on the root window, which no longer exists.
    managed.window_manager.send_signal(signal.SIGKILL)
    managed.window_manager.wait()
    check = root_property(managed.name, "_NET_SUPPORTING_WM_CHECK")
    assert "window id" in check, check
    env = dict(app.env(), DISPLAY=managed.name)
    process = start([app.program, app.dictionary], env)
    input_box = managed.box()
    managed.press(input_box, "Return")  # the default length, 3
    managed.press(managed.box(input_box), "Return")  # Yes
    assert process.wait(timeout=20) == 0
    assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3
