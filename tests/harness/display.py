"""A virtual X display and the program's boxes on it, driven by keys (never by coordinates:
where a control sits in pixels depends on the machine's fonts).

As a command, CTest's display fixture: `display.py start STATE_FOLDER` starts an Xvfb that
outlives the command and notes its name and process in STATE_FOLDER; `display.py stop
STATE_FOLDER` ends it.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TITLE = "^N letter words$"


class Deadline(AssertionError):
    """Something awaited did not happen in its time."""


class ScreenshotFailed(RuntimeError):
    """import could not photograph the screen: told as that, never as a file found missing
    later."""


def until(condition, seconds, what, pause=0.1):
    """Returns the first true value of condition() within the time, or fails saying what did
    not happen."""
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= end:
            raise Deadline(f"{what}: not within {seconds} s")
        time.sleep(pause)


def start_xvfb(size="1280x800", detach=False):
    """Starts Xvfb on a display number of its choosing; returns (process, ':N') once it
    answers. It keeps its resources (xrdb) when the last client leaves."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size}x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, start_new_session=detach)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()  # written once the server accepts clients
    if not number:
        process.kill()
        raise RuntimeError("Xvfb did not start")
    name = f":{number}"
    until(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=name),
                                 capture_output=True).returncode == 0, 10, f"display {name} answers")
    return process, name


def root_property(name, atom):
    """What xprop says of a property of the display's root window."""
    return subprocess.run(["xprop", "-root", atom], env=dict(os.environ, DISPLAY=name), capture_output=True,
                          text=True, timeout=30).stdout


def start_window_manager(name):
    """Starts openbox on the display with its own default settings (none of the machine's user)
    and returns its process once it manages the display."""
    settings = tempfile.mkdtemp(prefix="openbox-")
    env = dict(os.environ, DISPLAY=name, XDG_CONFIG_HOME=settings, XDG_CACHE_HOME=settings, XDG_DATA_HOME=settings)
    process = subprocess.Popen(["openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"], env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    process.settings = settings
    until(lambda: "window id" in root_property(name, "_NET_SUPPORTING_WM_CHECK"), 20, f"openbox manages {name}")
    return process


def stop(process):
    """Ends a process the harness started (a display, a window manager) and removes the
    settings folder it was given, if any."""
    if process.poll() is None:
        process.terminate()
    process.wait()
    settings = getattr(process, "settings", None)
    if settings:
        shutil.rmtree(settings, ignore_errors=True)


class Display:
    """The boxes titled "N letter words" on one X display."""

    def __init__(self, name, artifacts=None, window_manager=None):
        self.name = name
        self.artifacts = Path(artifacts) if artifacts else None
        self.env = dict(os.environ, DISPLAY=name)
        self.window_manager = window_manager  # its process, when one manages the display

    def property(self, window, atom):
        """What xprop says of one property of a window."""
        return subprocess.run(["xprop", "-id", window, atom], env=self.env, capture_output=True, text=True,
                              timeout=30).stdout

    def frame_position(self, window):
        """Where the window's frame is ("x,y"): the window itself where no window manager frames
        it. A window placed at (x, y) has its frame there, title bar and all, as on Windows."""
        # xwininfo, not xdotool: xdotool counts a frame's offset twice.
        info = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True,
                              timeout=30).stdout
        x, y = (int(re.search(rf"Absolute upper-left {axis}:\s+(-?\d+)", info).group(1)) for axis in "XY")
        extents = self.property(window, "_NET_FRAME_EXTENTS")
        if "=" in extents:
            left, _, top, _ = (int(n) for n in extents.split("=")[1].split(","))
            x, y = x - left, y - top
        return f"{x},{y}"

    def xdotool(self, *args, check=False):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def boxes(self):
        """The ids of the program's visible boxes. xdotool says nothing found and no display
        alike (exit code 1): only an empty error output is an empty screen. Xvfb now and then
        resets a connection when many clients come at once, so a failed one is tried again."""
        for _ in range(5):
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", TITLE], env=self.env,
                                    capture_output=True, text=True, timeout=30)
            if result.returncode == 0 or not result.stderr.strip():
                return result.stdout.split()
            time.sleep(0.1)
        raise RuntimeError(f"display {self.name}: {result.stderr.strip()}")

    def box(self, other_than=(), seconds=20):
        """Waits for a box other than those given (the ones just answered), gives it the
        keyboard and returns its id."""
        other_than = {other_than} if isinstance(other_than, str) else set(other_than)
        found = until(lambda: [b for b in self.boxes() if b not in other_than], seconds, "a new box on the screen")
        self.focus(found[0])
        time.sleep(0.3)  # a box just mapped may not yet take keys
        return found[0]

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    def no_boxes(self, seconds=10):
        """Waits until the boxes of an earlier case are gone, so that keys go to the new ones."""
        until(lambda: not self.boxes(), seconds, "the boxes gone")

    def press(self, window, key):
        """Presses a key in a box until it took effect: the box is gone, or another one came.
        A key that arrives while the box still takes the focus is lost, so it is given again."""
        for _ in range(5):
            self.focus(window)
            self.xdotool("key", key)
            try:
                until(lambda: window not in self.boxes() or set(self.boxes()) - {window}, 3, "the key taken")
                return
            except Deadline:
                continue
        raise Deadline(f"{key} in box {window}: never taken")

    def act(self, actions):
        """Actions are xdotool commands separated by ';' (key Return; type 12), given to the
        window that has the keyboard."""
        for action in filter(None, (a.strip() for a in actions.split(";"))):
            self.xdotool(*action.split(" ", 1) if action.startswith("type ") else action.split())
            time.sleep(0.1)

    def geometry(self, window):
        out = self.xdotool("getwindowgeometry", window)
        for line in out.splitlines():
            if "Geometry:" in line:
                return line.split("Geometry:")[1].strip()
        return None

    def position(self, window):
        out = self.xdotool("getwindowgeometry", window)
        for line in out.splitlines():
            if "Position:" in line:
                return line.split("Position:")[1].split("(")[0].strip()
        return None

    def screenshot(self, name, window="root"):
        """Keeps what the screen shows as ARTIFACTS/NAME.png, for a person to look at, and
        returns its path. The folder is the suite's own (the artifacts fixture), so that suites
        side by side never take or remove each other's. A shot import could not take fails
        with what import said; as Xvfb now and then resets a connection when many clients
        come at once, it is tried a few times first."""
        if not self.artifacts:
            return None
        self.artifacts.mkdir(parents=True, exist_ok=True)
        path = self.artifacts / f"{name}.png"
        for _ in range(3):
            taken = subprocess.run(["import", "-window", window, str(path)], env=self.env, capture_output=True,
                                   timeout=30)
            if taken.returncode == 0:
                return path
            time.sleep(0.2)
        said = taken.stderr.decode(errors="replace").strip() or f"exit code {taken.returncode}, nothing said"
        raise ScreenshotFailed(f"import could not photograph {window} on display {self.name} as {path}: {said}")

    def answer(self, process, input_actions, message_actions, shots=None, seconds=60):
        """Answers a program's boxes until it ends: the input box with input_actions, each
        message box with message_actions. The input box is the first box when input_actions are
        given, and is known again by its size. An answer a box did not take (a key lost while
        it took the focus; Wine may replace a window by a new one) is simply given again, so
        actions must bear repeating. The first sight of each kind of box is kept as
        SHOTS-input-box.png and SHOTS-message.png. Returns the exit code."""
        input_size = None
        last, last_time = None, 0.0
        shot = set()
        end = time.monotonic() + seconds
        while process.poll() is None:
            if time.monotonic() > end:
                process.kill()
                process.wait()
                raise Deadline(f"the program ended within {seconds} s")
            boxes = self.boxes()
            # A box just answered can stay a moment while it closes: answering it again then
            # would answer the next box. It is only answered again after a while.
            if not boxes or (boxes[0] == last and time.monotonic() - last_time < 3):
                time.sleep(0.1)
                continue
            window = boxes[0]
            time.sleep(0.3)  # let it settle: Wine may map a window twice
            if subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env,
                              capture_output=True, timeout=30).returncode != 0:
                continue
            size = self.geometry(window)
            if input_size is None and input_actions:
                input_size = size
            kind = "input-box" if input_actions and size == input_size else "message"
            if shots and kind not in shot:
                self.screenshot(f"{shots}-{kind}")
                shot.add(kind)
            self.act(input_actions if kind == "input-box" else message_actions)
            last, last_time = window, time.monotonic()
            time.sleep(0.2)
        return process.wait()

    def drive(self, command, actions, shots=None, env=None):
        """Starts a program that shows boxes (the dialog driver), answers each with actions and
        returns what it printed."""
        self.no_boxes()
        process = subprocess.Popen(command, env=dict(env or self.env, DISPLAY=self.name), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            self.answer(process, actions, actions, shots)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        return process.stdout.read().decode(errors="replace").replace("\r", "")


def _start_command(state):
    state.mkdir(parents=True, exist_ok=True)
    process, name = start_xvfb(detach=True)
    (state / "name").write_text(name)
    (state / "pid").write_text(str(process.pid))
    print(f"display {name}, process {process.pid}")


def _stop_command(state):
    try:
        pid = int((state / "pid").read_text())
        os.kill(pid, signal.SIGTERM)
    except (FileNotFoundError, ValueError, ProcessLookupError):
        pass
    for leftover in ("name", "pid"):
        (state / leftover).unlink(missing_ok=True)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        sys.exit("usage: display.py start|stop STATE_FOLDER")
    (_start_command if sys.argv[1] == "start" else _stop_command)(Path(sys.argv[2]))


def on_display(app, display, **variables):
    """The environment of the program run from a desktop: the case's display, the stand-in
    editor first on the PATH."""
    return dict(app.env(**variables), DISPLAY=display.name)


def open_dialogs(display):
    """The Open dialogs ("Choose a dictionary") on the display."""
    return display.xdotool("search", "--onlyvisible", "--name", "^Choose a dictionary$").split()
