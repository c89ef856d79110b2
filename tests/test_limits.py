# Limits on the address space and on threads with the windows shown, and the display lost while a
# box is up: each run on a virtual display of its own (one case kills its display).
# ctest: limits builds=linux labels=gui timeout=300
"""Runs of the real program under `prlimit` on a virtual X display, its boxes answered with real
key presses: the toolkit is brought up before the dictionary is read, so that a run ends with a
box or with the questions on the terminal, saying why, never by a signal. And the X server killed
while a box is up: the run ends as that box's Cancel would end it."""

import contextlib
import os
import subprocess
import time

import pytest

from harness import display as display_module
from harness.display import Deadline, until
from harness.program import GTK_MODULE, Installation, installation_of_another_user

MiB = 1 << 20
# What the program says on the terminal when the windows cannot come up for want of memory, or
# of threads, before it asks its questions there.
NO_ROOM = "The windows cannot be shown (there is too little memory for them). The questions are asked here."
NO_THREADS = ("The windows cannot be shown (the system lets the program start too few threads for them). "
              "The questions are asked here.")
# What a run came to (see _ending).
TERMINAL, REFUSED, DONE = "told on the terminal", "refused in a box", "done"
LOST = "The display was lost: the run ends as if the box were cancelled.\n"


@pytest.fixture
def screen(new_display):
    """A display of the case's own, without a window manager."""
    return new_display(managed=False)


def _on_display(app, display, **variables):
    return dict(app.env(**variables), DISPLAY=display.name, GSETTINGS_BACKEND="memory")


def _start(app, command, env, name):
    """Starts a run with its standard error kept in a file of the case's; returns (process, file)."""
    said = app.scratch / f"{name}.stderr"
    with open(said, "wb") as errors:
        process = subprocess.Popen([str(part) for part in command], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=errors)
    return process, said


def _answer_until_ended(display, process, length, seconds=60):
    """Answers every box of a run until it ends: the first with the length typed (an error box
    takes it as OK), each later one with Escape (No to the question, OK to a refusal). Returns the
    exit code and how many boxes came."""
    seen = []
    end = time.monotonic() + seconds
    try:
        while process.poll() is None:
            if time.monotonic() > end:
                raise Deadline(f"the run did not end within {seconds} s")
            fresh = [box for box in display.boxes() if box not in seen]
            if not fresh:
                time.sleep(0.1)
                continue
            box = fresh[0]
            seen.append(box)
            display.focus(box)
            time.sleep(0.3)  # a box just mapped may not yet take keys
            if len(seen) == 1:
                display.xdotool("key", "End", "shift+Home", str(length))
                display.press(box, "Return")
            else:
                display.press(box, "Escape")
    finally:
        if process.poll() is None:
            process.kill()
        process.wait()
    return process.returncode, len(seen)


def _ending(status, boxes, said):
    """What a run came to: "told on the terminal" (no box, the reason said, then the questions or
    a refusal there), "refused in a box" (exit 1 after its box) or "done" (every box answered,
    exit 0). A signal, or an ending without a word, fails the case."""
    assert status in (0, 1), f"ended by a signal or a fault: {status}; said {said!r}"
    if boxes == 0:
        assert said.startswith("The windows cannot be shown ("), said
        return TERMINAL
    return REFUSED if status == 1 else DONE


def _limited_run(app, screen, dictionary, kib):
    """A run on the dictionary under a limit of KIB KiB of address space, its boxes answered with
    the length 1: (exit code, boxes, what it said on standard error)."""
    screen.no_boxes()
    process, said = _start(app, ["prlimit", f"--as={kib << 10}", "--", app.program, dictionary],
                           _on_display(app, screen), f"limit-{kib}")
    status, boxes = _answer_until_ended(screen, process, 1)
    return status, boxes, said.read_text(errors="replace")


def _many_words(app, words):
    dictionary = app.words / "onesX19.txt"
    with open(dictionary, "wb") as file:
        file.write(b"header\n")
        file.write(b"a\n" * words)
    return dictionary


# Two dictionaries, each under a handful of address-space limits: from too little for the windows
# (the questions come on the terminal, saying why), past what the windows and then the dictionary
# and its words take (a refusal in a box: the dictionary read, or the words selected), to room for
# all. The length 1 makes every word of the large one a word of the list. At 145 MiB the windows
# and the large dictionary do not fit together: the windows come first, and the dictionary is
# refused in a box.
@pytest.mark.parametrize("words, endings", [
    pytest.param(3, {16: TERMINAL, 24: TERMINAL, 32: TERMINAL, 64: TERMINAL, 100: TERMINAL, 160: DONE, 300: DONE},
                 id="a small dictionary"),
    pytest.param(50_000_000, {100: TERMINAL, 145: REFUSED, 260: REFUSED, 1500: DONE}, id="a dictionary of 100 MB"),
])
def test_address_space_limits_never_end_a_run_by_a_signal(app, screen, words, endings):
    dictionary = _many_words(app, words)
    found = {}
    for limit in endings:
        status, boxes, text = _limited_run(app, screen, dictionary, limit << 10)
        found[limit] = _ending(status, boxes, text)
        if found[limit] == TERMINAL:
            # Memory is named as the cause: not a module to install again, nor a missing GTK.
            assert text.startswith(NO_ROOM), text
        assert app.outputs() == [], f"at {limit} MiB"
    dictionary.unlink()
    assert found == endings


# Where the limit leaves the dictionary just room enough to be read, the boxes that follow still
# have room to be drawn: the edge between a dictionary refused (its one box) and one read is
# found by halving, 64 KiB apart, and the limits around it are tried one by one.
def test_no_signal_where_the_dictionary_just_fits(app, screen):
    dictionary = _many_words(app, 50_000_000)

    def refused_at_once(kib):
        status, boxes, text = _limited_run(app, screen, dictionary, kib)
        return _ending(status, boxes, text) == REFUSED and boxes == 1

    low, high = 145 * 1024, 260 * 1024
    assert refused_at_once(low) and not refused_at_once(high)
    while high - low > 64:
        middle = (low + high) // 2 // 64 * 64
        if refused_at_once(middle):
            low = middle
        else:
            high = middle
    endings = {}
    for kib in range(low - 512, low + 1025, 64):
        status, boxes, text = _limited_run(app, screen, dictionary, kib)
        endings[kib] = _ending(status, boxes, text)
    assert set(endings.values()) == {REFUSED}, endings
    assert app.outputs() == []


# The Open dialog starts more threads than the boxes (the file chooser's own, the settings'):
# under a limit each would be given an arena of the allocator's (64 MiB of address space) while
# there is room, and the next thread's stack found none. Wherever it comes up, Escape ends the run.
def test_address_space_limits_never_end_the_open_dialog_by_a_signal(app, screen):
    home = app.scratch / "home"
    home.mkdir()
    env = _on_display(app, screen, HOME=home, XDG_CONFIG_HOME=home / ".config", XDG_DATA_HOME=home / ".local/share")
    endings = {}
    for limit in (100, 135, 140, 170, 200, 230):
        process, said = _start(app, ["prlimit", f"--as={limit * MiB}", "--", app.program, "--choose"], env,
                               f"choose-{limit}")
        try:
            shown = until(lambda: process.poll() is not None or _open_dialogs(screen), 20, "the Open dialog or the end")
            if shown is not True:
                screen.focus(shown[0])
                time.sleep(0.5)  # a dialog just mapped may not yet take keys
                for _ in range(20):  # a key lost while the dialog took the focus is given again
                    screen.xdotool("key", "Escape")
                    with contextlib.suppress(subprocess.TimeoutExpired):
                        process.wait(timeout=0.5)
                        break
            status = process.wait(timeout=20)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        text = said.read_text(errors="replace")
        assert status == 0, f"at {limit} MiB: {status}, said {text!r}"
        endings[limit] = DONE if shown is not True else TERMINAL
        if endings[limit] == TERMINAL:
            assert text.startswith(NO_ROOM), text
    assert endings[100] == TERMINAL and endings[230] == DONE, endings


def _open_dialogs(display):
    return display.xdotool("search", "--onlyvisible", "--name", "^Choose a dictionary$").split()


# The loader's own refusals under the same limits, on the terminal: memory is the reason given.
@pytest.mark.parametrize("limit", [16, 20, 24, 28, 32])
def test_windows_refused_for_memory_say_so(app, screen, limit):
    run = app.run(app.dictionary, answers="3\nn\n", prefix=("prlimit", f"--as={limit * MiB}", "--"),
                  DISPLAY=screen.name)
    assert run.status == 0, run.out
    assert "there is too little memory for them)" in run.out, run.out
    assert "install nletter again" not in run.out and "GTK 3" not in run.out, run.out
    assert "List words of which length ? [3]" in run.out


NO_STACK = ("The windows cannot be shown (the limit on the stack is too small for them). "
            "The questions are asked here.")
NOT_WHOLE = (f"The windows cannot be shown ({GTK_MODULE} beside the program is not whole; install nletter again). "
             "The questions are asked here.")


def _cut_module(app):
    """The windows' module cut off after 20000 bytes, as a copy stopped midway leaves it."""
    module = app.app / GTK_MODULE
    module.write_bytes(module.read_bytes()[:20000])


# Limits that GTK would meet only once loaded, and a module the loader would map past its end:
# each was a signal (GLib's trap starting a thread, a stack overrun, a bus error), with nothing
# said. A limit on data does not count address space only reserved; a thread's stack is as
# large as the limit on the stack. The terminal asks, saying why, where the windows cannot come.
@pytest.mark.parametrize("prefix, cut, told", [
    pytest.param(("prlimit", f"--data={16 * MiB}", "--"), False, NO_ROOM, id="data 16 MiB"),
    pytest.param(("prlimit", f"--data={24 * MiB}", "--"), False, NO_ROOM, id="data 24 MiB"),
    pytest.param(("prlimit", f"--stack={32 << 10}", "--"), False, NO_STACK, id="stack 32 KiB"),
    pytest.param(("prlimit", f"--stack={92 << 10}", "--"), False, NO_STACK, id="stack 92 KiB"),
    pytest.param((), True, NOT_WHOLE, id="a module cut off"),
])
def test_limits_the_windows_would_meet_later_are_told(app, screen, prefix, cut, told):
    if cut:
        _cut_module(app)
    run = app.run(app.dictionary, answers="3\nn\n", prefix=prefix, DISPLAY=screen.name)
    assert run.status == 0, run.out
    assert run.out.startswith(told + "\n"), run.out
    assert "List words of which length ? [3]" in run.out


# Room enough on the stack and for data: the windows come, and a run under them ends with exit 0.
@pytest.mark.parametrize("limit", [f"--stack={256 << 10}", f"--data={300 * MiB}"])
def test_windows_come_under_limits_that_leave_them_room(app, screen, limit):
    screen.no_boxes()
    process, said = _start(app, ["prlimit", limit, "--", app.program, app.dictionary], _on_display(app, screen),
                           "roomy")
    status, boxes = _answer_until_ended(screen, process, 3)
    assert (status, _ending(status, boxes, said.read_text(errors="replace"))) == (0, DONE)


@pytest.fixture
def as_another_user(build):
    """An installation that a user who owns none of it can run and read, and the prefix that runs
    a command as that user: a limit on threads is a limit on a user's processes, which root is not
    held to. The user is a number of the run's own, whom no other process counts against (two
    runs as nobody at once would share nobody's count)."""
    if os.geteuid() != 0:
        pytest.skip("a user's limit on threads is tried from root, running as another user")
    with installation_of_another_user(build, "nletter-threads-", owns_all=False) as made:
        yield made


# As few threads as the process alone up to room for the windows' own: the questions come on the
# terminal saying that threads are short, or the boxes come, never GLib's trap.
def test_a_thread_limit_never_ends_a_run_by_a_signal(as_another_user, screen):
    app, home, as_user = as_another_user
    endings = {}
    for limit in (1, 2, 3, 5, 64):
        screen.no_boxes()
        process, said = _start(app, ["prlimit", f"--nproc={limit}", "--", *as_user, app.program, app.dictionary],
                               _on_display(app, screen, HOME=home), f"threads-{limit}")
        status, boxes = _answer_until_ended(screen, process, 3)
        text = said.read_text(errors="replace")
        endings[limit] = _ending(status, boxes, text)
        if endings[limit] == TERMINAL:
            assert text.startswith(NO_THREADS), text
    assert endings[1] == TERMINAL, endings
    assert endings[64] == DONE, endings


# A dictionary large enough to be read in parts by the run's threads, under a limit that leaves
# room for the windows' threads but not for the whole pool as well: the pool takes what is left
# after the windows' threads, and the first box still has its own (GLib's worker thread was
# started there, and its refusal was GLib's trap). From one thread above the windows' check to
# as many as the machine has processors.
def test_a_thread_limit_leaves_the_boxes_their_threads_after_a_large_read(as_another_user, screen):
    app, home, as_user = as_another_user
    dictionary = app.words / "large.txt"
    dictionary.write_bytes(b"header\n" + b"abcdefgh\n" * 11_000_000)  # 99 MB
    for limit in sorted({9, 12, max(9, os.cpu_count() or 1)}):
        screen.no_boxes()
        process, said = _start(app, ["prlimit", f"--nproc={limit}", "--", *as_user, app.program, dictionary],
                               _on_display(app, screen, HOME=home), f"large-{limit}")
        status, boxes = _answer_until_ended(screen, process, 8)
        text = said.read_text(errors="replace")
        assert _ending(status, boxes, text) in (REFUSED, DONE), f"under {limit} threads: {text!r}"


# --- The display lost while a box is up ----------------------------------------------------------
@pytest.fixture
def own_server():
    """An X server of the case's own, for the case to kill: (its process, its display)."""
    process, name = display_module.start_xvfb()
    try:
        yield process, display_module.Display(name)
    finally:
        display_module.stop(process)


def _at_the_first_box(display):
    display.box()


def _at_the_confirmation(display):
    display.press(display.box(), "Return")  # the default length, 3
    display.box()


def _at_the_open_dialog(display):
    until(lambda: _open_dialogs(display), 20, "the Open dialog on the screen")


# The X server killed while a box is up (a session ended, a remote display dropped): the run ends
# as that box's Cancel would end it, saying in one line that the display was lost, and nothing is
# written. After an error box the run has failed all the same.
@pytest.mark.parametrize("arguments, reach, status", [
    pytest.param(("dictionary",), _at_the_first_box, 0, id="the length box"),
    pytest.param(("dictionary",), _at_the_confirmation, 0, id="the confirmation"),
    pytest.param(("--choose",), _at_the_open_dialog, 0, id="the Open dialog"),
    pytest.param(("absent",), _at_the_first_box, 1, id="an error box"),
])
def test_a_display_lost_at_a_box_ends_the_run_as_its_cancel(app, own_server, arguments, reach, status):
    server, display = own_server
    named = {"dictionary": app.dictionary, "absent": app.words / "absent.txt"}
    home = app.scratch / "home"
    home.mkdir()
    process, said = _start(app, [app.program, *(named.get(a, a) for a in arguments)],
                           _on_display(app, display, HOME=home, XDG_CONFIG_HOME=home / ".config",
                                       XDG_DATA_HOME=home / ".local/share"), "lost")
    try:
        reach(display)
        server.kill()
        server.wait()
        assert process.wait(timeout=20) == status
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert said.read_text(errors="replace") == LOST
    assert app.outputs() == []
    assert app.editor_calls() is None
