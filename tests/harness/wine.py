"""The Windows build under Wine, in the scratch prefix that scripts/wine-env.sh keeps."""

import functools
import os
import subprocess
import tempfile
from contextlib import contextmanager
from pathlib import Path

SOURCES = Path(__file__).resolve().parents[2]
SCRIPT = SOURCES / "scripts" / "wine-env.sh"


def root():
    return Path(os.environ.get("NLETTER_WINE_ROOT", SOURCES / "build" / "wine"))


@functools.lru_cache(maxsize=None)
def _variables(folder):
    """Wine's variables for a scratch folder, as scripts/wine-env.sh sets them for its own runs."""
    printed = subprocess.run([str(SCRIPT), "environment"], env=dict(os.environ, NLETTER_WINE_ROOT=str(folder)),
                             check=True, timeout=60, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    return dict(pair.split("=", 1) for pair in printed.stdout.split("\0") if pair)


def environment(extra=None, folder=None):
    """The environment a Windows program runs in: Wine kept inside its scratch folder (the shared
    one unless another is named), quiet."""
    env = dict(os.environ, **_variables(Path(folder) if folder else root()))
    env.update(extra or {})
    return env


def start(folder=None):
    """Makes the prefix when it is missing and starts the persistent server (quick when done)."""
    subprocess.run([str(SCRIPT), "start"],
                   env=dict(os.environ, NLETTER_WINE_ROOT=str(folder or root())),
                   check=True, timeout=600, stdin=subprocess.DEVNULL, capture_output=True)


def windows_path(path):
    """A Linux path as the Windows program sees it, on Wine's drive Z:."""
    return "Z:" + str(path).replace("/", "\\")


def command(program, *args):
    return [_variables(root())["WINELOADER"], str(program), *map(str, args)]


# What Wine says when a program of its could not reach the X server: a thread's connection
# refused ends the program at once, and none for the process leaves it without windows (its boxes
# then answer nothing). Either way the program never ran as a user's would.
DISPLAY_REFUSED = ("x11drv: Can't open display", "no driver could be loaded")
# Wine quiet but for those diagnostics.
DIAGNOSTICS = "-all,err+winediag"


class DisplayRefused(Exception):
    """Xvfb refused a Windows program its connection (it resets one now and then when many
    clients connect at once): the case did not try the program, and is run again."""


def refused_display(said):
    """Raises DisplayRefused when what Wine printed says the program had no display."""
    if any(text in said for text in DISPLAY_REFUSED):
        raise DisplayRefused(said.strip())


@contextmanager
def started(display, app, command, **variables):
    """Starts a Windows command under Wine on the display, in the case's folder, once the boxes of
    an earlier case are gone; the stand-in editor logs to the case's log. It is killed if the case
    leaves it running. When the program got no display, DisplayRefused is raised once it has
    ended, whatever the case found meanwhile."""
    display.no_boxes()
    env = environment({"DISPLAY": display.name, "NLETTER_EDITOR_LOG": str(app.editor_log), "WINEDEBUG": DIAGNOSTICS,
                       **{name: str(value) for name, value in variables.items()}})
    # What Wine itself says is kept outside the case's folders, whose contents the cases check.
    with tempfile.TemporaryFile() as said:
        process = subprocess.Popen([str(part) for part in command], env=env, cwd=app.scratch,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=said)

        def wine_said():
            said.seek(0)
            return said.read().decode("utf-8", "replace")
        process.wine_said = wine_said
        try:
            yield process
        finally:
            if process.poll() is None:
                process.kill()
            process.wait()
            refused_display(process.wine_said())


def set_dpi(dpi):
    """The screen's dots per inch as Windows programs read them (the prefix's LogPixels). Wine
    now and then ends a program as it starts: the setting, the same however often it is made,
    is tried once more before the failure is told, with what reg said."""
    for _ in range(2):
        done = subprocess.run(command("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                                      "REG_DWORD", "/d", str(dpi), "/f"), env=environment(),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if done.returncode == 0:
            return
    said = (done.stdout + done.stderr).decode("utf-8", "replace").strip()
    raise RuntimeError(f"LogPixels {dpi} not set: reg ended with exit code {done.returncode}: {said!r}")
