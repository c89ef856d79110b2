# On the build's display, and on displays of its own that a window manager (openbox) manages, as
# on a desktop. It sweeps address-space limits with the windows shown (each run a whole
# dictionary of twenty million words): over a minute here, so room for a machine three times
# slower.
# ctest: gui.boxes builds=linux labels=gui fixtures=display locks=display timeout=300
# ctest: gui.boxes.managed builds=linux labels=gui args=--window-manager=openbox timeout=300
"""The real GTK windows on a virtual X display: each box shown by the dialog driver or by the
program itself, answered with real key presses, and photographed into the artifacts folder
(linux-*.png) for a person to look at."""


import contextlib
import os
import re
import subprocess
import time

import pytest

from harness.display import Deadline, on_display, open_dialogs, until
from harness.program import LIST_OF_3, bytes_of, contents
from harness.texts import HINT
from harness.texts import QUESTION_ARGUMENT as QUESTION

# The default length 3 replaced by 3, typed: the input box's answer on the main road.
TYPE_3 = "key End;key shift+Home;type 3;key Return"
# Message box styles: buttons in the low bits, the icon above them.
YES_NO_QUESTION = "0x24"
OK_INFORMATION = "0x40"
OK_CANCEL_WARNING = "0x31"
# The answers a message box gives.
IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7


@pytest.fixture
def start(start, display):
    """The shared start, once the boxes of earlier cases are gone from the shared display."""
    def start_on_display(command, env):
        display.no_boxes()
        return start(command, env)
    return start_on_display


@pytest.fixture
def driver(dialog_driver):
    return str(dialog_driver)


# --- The input box --------------------------------------------------------------------------------
# The buttons are reached by the tab order (the field, OK, Cancel, round again) and pressed with
# Space: Shift+Tab from the field reaches Cancel, Tab reaches OK. Enter presses the button that has
# the focus, as on Windows; in the field, the default (OK).
@pytest.mark.parametrize("name, actions, answer", [
    pytest.param("input-box", "key Return", "3", id="Enter gives the default"),
    pytest.param("typed", "key End;key shift+Home;type 5;key Return", "5", id="typing replaces the selected default"),
    pytest.param("escape", "key Escape", "", id="Escape cancels"),
    pytest.param("cancel", "key shift+Tab;key space", "", id="Cancel cancels"),
    pytest.param("ok", "key End;key shift+Home;type 12;key Tab;key space", "12", id="OK confirms"),
    pytest.param("emptied", "key End;key shift+Home;key BackSpace;key Return", "",
                 id="an emptied field gives the empty text"),
    pytest.param("tab-cancel", "key Tab;key Tab;key Return", "", id="Enter on a focused Cancel cancels"),
    pytest.param("tab-ok", "key Tab;key Return", "3", id="Enter on a focused OK confirms"),
])
def test_input_box(display, driver, name, actions, answer):
    out = display.drive([driver, "ask"], actions, shots=f"linux-{name}")
    assert out == f"answer=<{answer}>\n"


def test_input_box_placed_where_asked(display, driver, start):
    start([driver, "ask", "100", "50"], display.env)
    box = until(display.boxes, 20, "the input box on the screen")[0]
    until(lambda: display.frame_position(box) == "100,50", 10, "the box at 100,50")


@contextlib.contextmanager
def shown(*commands, env):
    """Boxes of dialog drivers shown side by side; any still running is stopped at the end."""
    processes = []
    try:
        for command in commands:
            processes.append(subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL))
        yield processes
    finally:
        for process in processes:
            if process.poll() is None:
                process.kill()
            process.communicate()


def test_two_boxes_at_once_are_answered_each_on_its_own(display, driver):
    # Two players' runs on one screen: each box takes its own keys and gives its own answer.
    display.no_boxes()
    with shown([driver, "ask"], env=display.env) as (first,):
        one = display.box()
        with shown([driver, "message", YES_NO_QUESTION, QUESTION], env=display.env) as (second,):
            display.press(display.box(one), "n")
            assert second.communicate(timeout=20)[0] == f"answer=<{IDNO}>\n".encode()
        assert first.poll() is None, "the input box is still asking"
        display.focus(one)
        display.act("type 8")
        display.press(one, "Return")
        assert first.communicate(timeout=20)[0] == b"answer=<8>\n"


def _icon_sizes(display, window):
    return set(re.findall(r"Icon \((\d+) x \d+\)", display.property(window, "_NET_WM_ICON")))


def test_every_box_carries_the_programs_icon_and_class(display, driver):
    """Docks and window lists show the program's own icon and match its class against the
    launcher's StartupWMClass."""
    display.no_boxes()
    with shown([driver, "ask"], [driver, "message", OK_INFORMATION, HINT], env=display.env):
        boxes = until(lambda: len(display.boxes()) == 2 and display.boxes(), 20, "both boxes on the screen")
        for box in boxes:
            assert {"16", "32", "48"} <= _icon_sizes(display, box)
            assert display.property(box, "WM_CLASS").split("=")[1].strip() == '"nletter", "nletter"'


# --- Message boxes --------------------------------------------------------------------------------
@pytest.mark.parametrize("name, actions, style, text, answer", [
    pytest.param("confirmation", "key Return", YES_NO_QUESTION, QUESTION, IDYES, id="question: Enter is Yes"),
    pytest.param("no", "key n", YES_NO_QUESTION, QUESTION, IDNO, id="question: No"),
    # Escape gives the safe answer: nothing is written.
    pytest.param("escape-no", "key Escape", YES_NO_QUESTION, QUESTION, IDNO, id="question: Escape is No"),
    # The desktop's order, No | Yes: No is left of the default Yes.
    pytest.param("tab-no", "key shift+Tab;key Return", YES_NO_QUESTION, QUESTION, IDNO,
                 id="question: Enter on a focused No is No"),
    # The buttons' mnemonics, as in every GTK program.
    pytest.param("alt-n", "key alt+n", YES_NO_QUESTION, QUESTION, IDNO, id="question: Alt+N is No"),
    pytest.param("alt-y", "key alt+y", YES_NO_QUESTION, QUESTION, IDYES, id="question: Alt+Y is Yes"),
    pytest.param("alt-c", "key alt+c", OK_CANCEL_WARNING, "Careful", IDCANCEL, id="warning: Alt+C is Cancel"),
    pytest.param("hint", "key Return", OK_INFORMATION, HINT, IDOK, id="hint: OK"),
    pytest.param("warning", "key Escape", OK_CANCEL_WARNING, "Careful", IDCANCEL,
                 id="warning with OK and Cancel: Escape is Cancel"),
])
def test_message_box(display, driver, name, actions, style, text, answer):
    out = display.drive([driver, "message", style, text], actions, shots=f"linux-{name}")
    assert out == f"answer=<{answer}>\n"


# --- The program itself ---------------------------------------------------------------------------
def test_the_main_road(app, display, start):
    process = start([app.program, app.dictionary], on_display(app, display))
    status = display.answer(process, TYPE_3, "key Return", shots="linux-program")
    output = app.output("3_letter_wordsX19.txt")
    assert status == 0
    assert bytes_of(output) == LIST_OF_3
    assert app.editor_calls() == f"<{output}> sizes 10\n"


@pytest.mark.parametrize("chosen", [False, True], ids=["a dropped dictionary", "one chosen in the Open dialog"])
def test_the_windows_write_nothing_anywhere_but_the_list(app, display, chosen):
    # GTK has settings, caches and a record of recent files of its own: a run with windows leaves
    # the home folder, the folder it starts in and the temporary folder as they were.
    places = {name: app.scratch / name for name in ("home", "start", "tmp")}
    for folder in places.values():
        folder.mkdir()
        (folder / "mine.txt").write_bytes(b"the user's")
    before = {name: contents(folder) for name, folder in places.items()}
    home = places["home"]
    env = on_display(app, display, HOME=home, TMPDIR=places["tmp"], XDG_CONFIG_HOME=home / ".config",
                     XDG_CACHE_HOME=home / ".cache", XDG_DATA_HOME=home / ".local/share",
                     XDG_STATE_HOME=home / ".local/state", GSETTINGS_BACKEND="memory")
    display.no_boxes()
    process = subprocess.Popen([app.program, *(["--choose"] if chosen else [app.dictionary])], env=env,
                               cwd=places["start"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        if chosen:
            (dialog,) = until(lambda: open_dialogs(display), 20, "the Open dialog on the screen")
            display.focus(dialog)
            time.sleep(0.5)  # a dialog just mapped may not yet take keys
            display.act(f"key ctrl+l;sleep 0.5;type {app.dictionary}")
            for _ in range(5):
                display.act("key Return")
                with contextlib.suppress(Deadline):
                    until(lambda: not open_dialogs(display), 3, "the Open dialog gone")
                    break
        assert display.answer(process, TYPE_3, "key Return") == 0
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert app.outputs() == ["3_letter_wordsX19.txt"]
    after = {name: contents(folder) for name, folder in places.items()}
    if chosen:
        # GTK's Open dialog keeps the chosen file among the desktop's recent files, as in every
        # other GTK program, and makes the folders of its settings and cache: GTK's, not ours.
        gtks = {".cache", ".config", ".config/gtk-3.0", ".local", ".local/share", ".local/share/recently-used.xbel"}
        made = set(after["home"]) - set(before["home"])
        assert made <= gtks, made
        for name in made:
            del after["home"][name]
    assert after == before


def test_the_answered_boxes_leave_the_screen_while_the_editor_runs(app, display, start):
    # An editor that stays open until it is let go: the program waits for it all that time.
    started, release = app.scratch / "editor.started", app.scratch / "editor.release"
    editor = app.bin / "SciTE"
    editor.write_text('#!/bin/sh\ntouch "$EDITOR_STARTED"\nwhile [ ! -e "$EDITOR_RELEASE" ]; do sleep 0.1; done\n')
    editor.chmod(0o755)
    process = start([app.program, app.dictionary],
                    on_display(app, display, EDITOR_STARTED=started, EDITOR_RELEASE=release))
    input_box = display.box()
    display.press(input_box, "Return")  # the default length, 3
    display.press(display.box(input_box), "Return")  # Yes
    until(started.exists, 20, "the editor started")
    display.no_boxes()
    assert process.poll() is None, "the program waits for its editor"
    release.touch()
    assert process.wait(timeout=20) == 0
    assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3


# A box whose window is destroyed from outside (a tool, a window manager, the session ending)
# ends the run as its safe answer would, never a crash: the input box as Cancel, the question as
# No. Memory given back is filled with a pattern (and GLib takes all of it from malloc), so that
# a freed box used again shows.
@pytest.mark.parametrize("answered_first", [0, 1], ids=["the input box", "the question"])
def test_a_box_destroyed_from_outside_ends_the_run_as_its_safe_answer(app, display, start, answered_first):
    process = start([app.program, app.dictionary], on_display(app, display, MALLOC_PERTURB_="165", G_SLICE="always-malloc"))
    box = display.box()
    for _ in range(answered_first):
        display.press(box, "Return")
        box = display.box(box)
    display.xdotool("windowclose", box, check=True)
    assert process.wait(timeout=20) == 0
    assert app.output("3_letter_wordsX19.txt").exists() is False
    assert app.editor_calls() is None


# --- Endings with a message -----------------------------------------------------------------------
def test_a_missing_dictionary_ends_after_an_error_box(app, display, start, artifacts):
    absent = app.scratch / "absent.txt"
    shot = artifacts / "linux-unreadable-dictionary-message.png"
    shot.unlink(missing_ok=True)  # one of an earlier run would not show this one's box
    process = start([app.program, absent], on_display(app, display))
    assert display.answer(process, "", "key Return", shots="linux-unreadable-dictionary") == 1
    assert not absent.exists(), "not created"
    assert shot.exists(), "the box was shown"  # (a shot import failed to take fails as that)


def _unwritable_earlier_list(app, env):
    output = app.output("3_letter_wordsX19.txt")
    output.write_bytes(b"an earlier list")
    output.chmod(0o444)


def _no_editor_on_the_path(app, env):
    # Nothing but an empty folder: an editor installed on the machine would be found.
    nothing = app.scratch / "nothing"
    nothing.mkdir()
    env["PATH"] = str(nothing)


def _stand_in_openers(app, env, codes):
    """Only stand-ins for the desktop's openers on the PATH (no SciTE), each exiting with its code
    and logging how it was started to opener.log."""
    openers = app.scratch / "openers"
    openers.mkdir()
    for name, code in codes.items():
        script = openers / name
        script.write_text(f'#!/bin/sh\nprintf \'%s\\n\' "${{0##*/}} $*" >>"$OPENER_LOG"\nexit {code}\n')
        script.chmod(0o755)
    env.update(PATH=str(openers), OPENER_LOG=str(app.scratch / "opener.log"))


def _failing_openers(app, env):
    _stand_in_openers(app, env, {"xdg-open": 3, "gio": 2})


# The default length, Yes, then the box that ends the run: photographed and closed with Enter.
@pytest.mark.parametrize("shot, prepare, status, written", [
    pytest.param("linux-unwritable-list", _unwritable_earlier_list, 1, b"an earlier list",
                 id="a read-only earlier list is kept as it was"),
    pytest.param("linux-no-editor", _no_editor_on_the_path, 0, LIST_OF_3,
                 id="without an editor or an opener the list is written and the user told"),
    pytest.param("linux-no-opener", _failing_openers, 0, LIST_OF_3,
                 id="when the openers fail too, the user is told"),
])
def test_an_ending_with_a_last_box(app, display, start, shot, prepare, status, written):
    env = on_display(app, display)
    prepare(app, env)
    assert _yes_then_the_last_box(display, start([app.program, app.dictionary], env), shot) == status
    assert bytes_of(app.output("3_letter_wordsX19.txt")) == written
    assert app.editor_calls() is None


# --- Too little memory for the words, with the windows shown ---------------------------------------
# Twenty million one-letter words under address-space limits above what the program takes while
# its input box is up (GTK, its fonts and its threads among it, brought up before the dictionary
# is read, and only where they have room). Wherever the input box came up, the run either has
# room for everything (No is answered) or ends after the box that says what found no room: what
# the words took is given back before that box, which needs memory of its own, so it is never a
# crash instead.
def _vm_size_mib(pid):
    with open(f"/proc/{pid}/status") as file:
        return next(int(line.split()[1]) for line in file if line.startswith("VmSize:")) >> 10


def test_the_memory_refusal_shows_its_box(app, display, start):
    dictionary = app.words / "onesX19.txt"
    dictionary.write_bytes(b"header\n" + b"a\n" * 20_000_000)
    env = on_display(app, display)
    # Measured under a limit too: the allocator then keeps every thread to one arena, and the
    # program takes less address space than without one.
    probe = start(["prlimit", f"--as={1 << 30}", "--", app.program, dictionary], env)
    display.box()
    size = _vm_size_mib(probe.pid)
    probe.kill()
    probe.wait()
    endings = {}
    for limit in range(size + 40, size + 201, 15):
        display.no_boxes()
        process = start(["prlimit", f"--as={limit << 20}", "--", app.program, dictionary], env)
        try:
            input_box = display.box(seconds=10)
        except AssertionError:
            process.kill()  # too little room for the windows themselves: not the program's to tell
            process.wait()
            continue
        display.xdotool("key", "End", "shift+Home", "1")
        display.press(input_box, "Return")
        second = display.box(input_box)
        display.press(second, "Escape")  # No to the question; OK to a refusal
        endings[limit] = process.wait(timeout=30)
    assert endings and set(endings.values()) <= {0, 1}, endings
    assert 1 in endings.values(), f"no limit left too little room for the words: {endings}"
    assert app.outputs() == []


# --- Where the list opens ---------------------------------------------------------------------
def _yes_to_both(display, process):
    input_box = display.box()
    display.press(input_box, "Return")
    display.press(display.box(input_box), "Return")
    return process.wait(timeout=20)


def _yes_then_the_last_box(display, process, shot):
    """The default length, Yes, and the box that follows, kept as SHOT and answered with Return;
    returns the exit code."""
    input_box = display.box()
    display.press(input_box, "Return")
    question = display.box(input_box)
    display.press(question, "Return")
    last = display.box(question)
    display.screenshot(shot)
    display.press(last, "Return")
    return process.wait(timeout=20)


# Without SciTE the list opens with the desktop's application for text files: xdg-open, else gio
# open. xdg-open's 0 is the list handed over, and the run ends with no box of its own; its 3 (no
# application found), or no xdg-open at all, has gio open tried. Any other ending (a viewer closed
# with Escape passes its 1 on; xdg-open's generic mode makes every failure its own 4; a signal)
# says nothing sure: no second opener is tried, which could open the list twice, and the box says
# where the list is, as when nothing opens it.
@pytest.mark.parametrize("codes, started, told", [
    pytest.param({"xdg-open": 0, "gio": 0}, ["xdg-open {list}"], False, id="xdg-open"),
    pytest.param({"xdg-open": 3, "gio": 0}, ["xdg-open {list}", "gio open {list}"], False,
                 id="xdg-open finds no application: gio open"),
    pytest.param({"xdg-open": 1, "gio": 0}, ["xdg-open {list}"], True,
                 id="a viewer closed with Escape: opened once, and told"),
    pytest.param({"xdg-open": 4, "gio": 0}, ["xdg-open {list}"], True,
                 id="xdg-open's own failure: opened once, and told"),
    pytest.param({"xdg-open": "$(kill -KILL $$)", "gio": 0}, ["xdg-open {list}"], True,
                 id="xdg-open killed: opened once, and told"),
    pytest.param({"gio": 0}, ["gio open {list}"], False, id="gio open alone"),
])
def test_without_scite_the_desktops_opener_opens_the_list(app, display, start, codes, started, told):
    env = on_display(app, display)
    _stand_in_openers(app, env, codes)
    run = start([app.program, app.dictionary], env)
    if told:
        assert _yes_then_the_last_box(display, run, "linux-opener-failed") == 0
    else:
        assert _yes_to_both(display, run) == 0
    output = app.output("3_letter_wordsX19.txt")
    assert bytes_of(output) == LIST_OF_3
    assert (app.scratch / "opener.log").read_text().splitlines() == [line.format(list=output) for line in started]
    assert display.boxes() == [], "no box after the list was handed over"


# The real xdg-open of xdg-utils in its generic mode (no desktop named), whose default application
# for text files cannot be started: it ends with its own 4 whatever the reason. The run tells where
# the list is and tries no second opener (a stand-in gio logs whether it was started).
def test_the_real_xdg_open_that_cannot_start_the_application_leaves_the_user_told(app, display, start):
    tools = app.scratch / "tools"  # the system's programs, but neither SciTE nor gio
    tools.mkdir()
    for entry in os.scandir("/usr/bin"):
        if entry.name not in ("SciTE", "scite", "gio"):
            (tools / entry.name).symlink_to(entry.path)
    assert (tools / "xdg-open").exists(), "xdg-utils is not installed"
    (tools / "gio").write_text('#!/bin/sh\nprintf \'%s\\n\' "gio $*" >>"$OPENER_LOG"\n')
    (tools / "gio").chmod(0o755)
    home = app.scratch / "home"
    (home / ".config").mkdir(parents=True)
    (home / ".config" / "mimeapps.list").write_text("[Default Applications]\ntext/plain=broken.desktop\n")
    (home / ".local" / "share" / "applications").mkdir(parents=True)
    (home / ".local" / "share" / "applications" / "broken.desktop").write_text(
        f"[Desktop Entry]\nType=Application\nName=Broken\nExec={app.scratch}/no-such-viewer %f\n"
        "MimeType=text/plain;\n")
    env = {k: v for k, v in on_display(app, display).items()
           if not k.startswith(("XDG_", "DBUS_")) and k not in ("DESKTOP_SESSION", "KDE_FULL_SESSION",
                                                                 "GNOME_DESKTOP_SESSION_ID", "BROWSER")}
    env.update(PATH=str(tools), HOME=str(home), XDG_DATA_DIRS="/usr/share", OPENER_LOG=str(app.scratch / "opener.log"))
    assert _yes_then_the_last_box(display, start([app.program, app.dictionary], env), "linux-real-xdg-open-failed") == 0
    assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3
    assert not (app.scratch / "opener.log").exists(), "no second opener"
    assert display.boxes() == []


# A desktop that opens text files with nletter itself (its launcher says it opens them, and no
# other application was chosen) starts the program's launcher on the list it was handed: that
# run tells where the list is, and asks for no length as if the list were a dictionary.
def test_a_desktop_that_opens_text_files_with_nletter_gets_where_the_list_is(app, display, start):
    env = on_display(app, display)
    _no_editor_on_the_path(app, env)
    opener = app.scratch / "nothing" / "xdg-open"
    log = app.scratch / "launcher.log"
    # As the launcher's Exec= line starts it, waited for, as xdg-open waits for an application.
    opener.write_text(f'#!/bin/sh\n"{app.program}" --choose "$1"\necho "exit $?" >>"{log}"\n')
    opener.chmod(0o755)
    assert _yes_then_the_last_box(display, start([app.program, app.dictionary], env), "linux-handed-back") == 0
    assert log.read_text() == "exit 0\n"
    assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3
    assert app.editor_calls() is None


def test_an_editor_installed_as_scite_answers_to_SciTE(app, display, start):
    (app.bin / "SciTE").rename(app.bin / "scite")
    env = on_display(app, display)
    env["PATH"] = str(app.bin)
    assert _yes_to_both(display, start([app.program, app.dictionary], env)) == 0
    assert app.editor_calls() == f"<{app.output('3_letter_wordsX19.txt')}> sizes 10\n"


# A program of a name the run starts, left in the folder the run was started from (a downloads
# folder), is never the one started, even where the PATH names that folder (an empty entry, "."):
# the editor, or the desktop's opener, is the one in a folder of the PATH named in full.
@pytest.mark.parametrize("openers", [None, {"xdg-open": 0, "gio": 0}], ids=["the editor", "the desktop's opener"])
def test_no_program_is_started_from_the_folder_the_run_started_in(app, display, start, monkeypatch, openers):
    here = app.scratch / "downloads"
    here.mkdir()
    planted_log = app.scratch / "planted.log"
    for name in ("SciTE", "scite", "xdg-open", "gio"):
        (here / name).write_text(f'#!/bin/sh\necho "{name} $*" >>"{planted_log}"\n')
        (here / name).chmod(0o755)
    env = on_display(app, display)
    if openers:
        _stand_in_openers(app, env, openers)
    else:
        env["PATH"] = str(app.bin)
    env["PATH"] = f":.:{env['PATH']}:"
    monkeypatch.chdir(here)
    assert _yes_to_both(display, start([app.program, app.dictionary], env)) == 0
    output = app.output("3_letter_wordsX19.txt")
    assert not planted_log.exists(), planted_log.read_text()
    if openers:
        assert (app.scratch / "opener.log").read_text() == f"xdg-open {output}\n"
        assert app.editor_calls() is None
    else:
        assert app.editor_calls() == f"<{output}> sizes 10\n"


# The editor gets the list's very path, whatever the program's folder holds: its name reaches
# the editor through a command line written and split by the same rules.
@pytest.mark.parametrize("folder", [b'app "q"', b'a\\"b', b"lat\xe9 x"],
                         ids=["quotes and a space", "a backslash before a quote", "a byte that is not UTF-8"])
def test_the_editor_gets_the_lists_path_whatever_the_folder(app, display, start, folder):
    program = app.install(os.fsdecode(os.path.join(os.fsencode(app.scratch), folder)))
    assert _yes_to_both(display, start([program, app.dictionary], on_display(app, display))) == 0
    output = os.path.join(os.fsencode(program.parent), b"3_letter_wordsX19.txt")
    assert app.editor_log.read_bytes() == b"<" + output + b"> sizes 10\n"


# An editor that dies (it is started only with a display): the list stays written, exit 0.
@pytest.mark.parametrize("signal_name", ["SEGV", "KILL"])
def test_an_editor_that_dies_leaves_the_list_written(app, display, start, signal_name):
    editor = app.bin / "SciTE"
    editor.unlink()
    editor.write_text(f"#!/bin/sh\nkill -{signal_name} $$\n")
    editor.chmod(0o755)
    assert _yes_to_both(display, start([app.program, app.dictionary], on_display(app, display))) == 0
    assert bytes_of(app.output("3_letter_wordsX19.txt")) == LIST_OF_3
    assert display.boxes() == [], "a dead editor was started: no message"
