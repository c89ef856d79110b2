"""The Windows build under Wine, in the scratch prefix that scripts/wine-env.sh keeps."""

import os
import subprocess
from pathlib import Path

SOURCES = Path(__file__).resolve().parents[2]
WINE64 = "/usr/lib/wine/wine64"


def root():
    return Path(os.environ.get("NLETTER_WINE_ROOT", SOURCES / "build" / "wine"))


def environment(extra=None):
    """The environment a Windows program runs in: Wine kept inside its scratch folder, quiet."""
    wine = root()
    env = dict(os.environ, HOME=str(wine / "home"), TMPDIR=str(wine / "tmp"), WINEPREFIX=str(wine / "prefix"),
               WINEARCH="win64", WINEDEBUG="-all", WINELOADER=WINE64,
               WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d")
    env.update(extra or {})
    return env


def start():
    """Makes the prefix when it is missing and starts the persistent server (quick when done)."""
    subprocess.run([str(SOURCES / "scripts" / "wine-env.sh"), "start"], env=dict(os.environ, NLETTER_WINE_ROOT=str(root())),
                   check=True, timeout=600, stdin=subprocess.DEVNULL, capture_output=True)


def windows_path(path):
    """A Linux path as the Windows program sees it, on Wine's drive Z:."""
    return "Z:" + str(path).replace("/", "\\")


def command(program, *args):
    return [WINE64, str(program), *map(str, args)]


def set_dpi(dpi):
    """The screen's dots per inch as Windows programs read them (the prefix's LogPixels)."""
    subprocess.run(command("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                           "/d", str(dpi), "/f"), env=environment(), stdin=subprocess.DEVNULL,
                   capture_output=True, timeout=60, check=True)
