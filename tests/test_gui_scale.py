# Displays of its own, of two sizes and scales; again with a window manager (openbox).
# ctest: gui.scale builds=linux labels=gui
# ctest: gui.scale.managed builds=linux labels=gui args=--window-manager=openbox
"""The Linux program's windows on a normal and on a high-density screen: 96 and 192 dpi, told by
Xft.dpi (as the desktops' display settings write it) or by GDK_SCALE without it. Each case has a
display of its own, of its own size and X resources, and answers the real program's boxes with
keys; screenshots go to the artifacts folder as scale-*.png for a person to look at. With SciTE
installed, a last case opens the word list in it (scale-linux-word-list.png)."""

import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

import pytest

from harness import require
from harness.display import until
from harness.program import LIST_OF_3, bytes_of

SOURCES = Path(__file__).resolve().parents[1]

# A stand-in editor that notes the file it was given and stays open until it is let go, so that
# the screen can be looked at while the program waits for it.
EDITOR = '#!/bin/sh\nprintf "%s\\n" "$1" >"$EDITOR_LOG"\nwhile [ ! -e "$EDITOR_RELEASE" ]; do sleep 0.1; done\n'


def set_resources(display, resources):
    """Sets X resources (xrdb lines) on a display before a program opens it."""
    subprocess.run(["xrdb", "-nocpp", "-merge"], input=resources.encode(), env=display.env, check=True, timeout=30)


def desktop_env(app, display, **variables):
    """The environment of the program started from a desktop on the display: no scale of the
    machine's own, only the one the case gives."""
    env = dict(app.env(), DISPLAY=display.name)
    for inherited in ("GDK_SCALE", "GDK_DPI_SCALE"):
        env.pop(inherited, None)
    env.update({name: str(value) for name, value in variables.items()})
    return env


# An input box of 150 by 100 dialog units, 2 pixels each at 96 dpi, times the scale of its text.
# Xft.dpi wins over GDK_SCALE; GDK_SCALE counts without it.
@pytest.mark.parametrize("name, screen, input_box_size, resources, variables", [
    pytest.param("linux-96dpi", "1280x800", "300x200", "", {}, id="96 dpi"),
    pytest.param("linux-192dpi", "2560x1600", "600x400", "Xft.dpi: 192", {}, id="Xft.dpi 192"),
    pytest.param("linux-xft-over-gdk", "1280x800", "300x200", "Xft.dpi: 96", {"GDK_SCALE": 2},
                 id="Xft.dpi 96 wins over GDK_SCALE 2"),
    pytest.param("linux-gdk-scale-2", "2560x1600", "600x400", "", {"GDK_SCALE": 2}, id="GDK_SCALE 2 alone"),
    # Large text alone: the box grows with its text.
    pytest.param("linux-gdk-dpi-scale-1.25", "1280x800", "375x250", "", {"GDK_DPI_SCALE": 1.25},
                 id="GDK_DPI_SCALE 1.25"),
    pytest.param("linux-gdk-dpi-scale-1.6", "1280x800", "480x320", "", {"GDK_DPI_SCALE": 1.6}, id="GDK_DPI_SCALE 1.6"),
    pytest.param("linux-120dpi", "1600x1000", "375x250", "Xft.dpi: 120", {}, id="Xft.dpi 120"),
])
def test_the_main_road_at_a_scale(app, new_display, start, name, screen, input_box_size, resources, variables):
    display = new_display(screen)
    if resources:
        set_resources(display, resources + "\n")
    editor_log, release = app.scratch / "editor.log", app.scratch / "editor.release"
    (app.bin / "SciTE").write_text(EDITOR)
    (app.bin / "SciTE").chmod(0o755)
    env = desktop_env(app, display, EDITOR_LOG=editor_log, EDITOR_RELEASE=release, **variables)
    process = start([app.program, app.dictionary], env)

    input_box = display.box()
    assert display.geometry(input_box) == input_box_size
    # Docks match the class against a launcher's StartupWMClass.
    assert input_box in display.xdotool("search", "--class", "^nletter$").split(), "the class nletter"
    display.screenshot(f"scale-{name}-input-box")
    display.act("type 3")
    display.press(input_box, "Return")
    confirmation = display.box(input_box)
    display.screenshot(f"scale-{name}-confirmation")
    display.press(confirmation, "Return")

    until(editor_log.exists, 20, "the editor started")
    list_path = app.output("3_letter_wordsX19.txt")
    assert editor_log.read_text() == f"{list_path}\n"
    # The program now waits for the editor: its boxes must be gone from the screen.
    display.no_boxes()
    assert process.poll() is None, "the program waits for its editor"
    release.touch()
    assert process.wait(timeout=20) == 0
    assert bytes_of(list_path) == LIST_OF_3


def test_the_list_opens_in_scite(app, new_display, start, tmp_path):
    """The result as a user sees it: the list open in the real editor."""
    require.tool("SciTE")
    display = new_display("1280x800")
    shutil.copy(SOURCES / "examples" / "words.txt", app.dictionary)
    # SciTE keeps its settings under HOME: a scratch one. The PATH is the machine's, without the
    # stand-in editor.
    home = tmp_path / "home"
    home.mkdir()
    env = desktop_env(app, display, HOME=home, XDG_CONFIG_HOME=home / ".config", PATH=os.environ["PATH"])
    process = start([app.program, app.dictionary], env)

    input_box = display.box()
    display.act("type 5")
    display.press(input_box, "Return")
    display.press(display.box(input_box), "Return")

    def scite():
        return display.xdotool("search", "--onlyvisible", "--class", "^scite$").split()

    editor = until(scite, 20, "SciTE on the screen")[0]
    until(lambda: "5_letter_wordsX19.txt" in display.xdotool("getwindowname", editor), 20,
          "SciTE shows the list")
    time.sleep(1)  # the picture only: SciTE fills its window after naming it
    display.screenshot("scale-linux-word-list", window=editor)
    editor_pid = int(display.xdotool("getwindowpid", editor, check=True))
    os.kill(editor_pid, signal.SIGTERM)
    assert process.wait(timeout=20) == 0, "the exit code once SciTE is closed"
