"""Faults of the Windows program, tried under Wine on a virtual display: tags that Windows'
narrowing to code page 1252 turns into characters no file name may hold (best fit: U+2329 '<',
U+232A '>', U+02BA '"', U+2236 ':', U+2215 '/', U+2216 '\\'), and the dictionary as its own
output. The boxes are the system's own, answered with keys; what they say is read back by
window_text.exe."""

import os
import shutil
import subprocess
import time
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
BUILD = Path(os.environ.get("NLETTER_WIN64_BUILD", ROOT / "build" / "win64"))
WINE_ROOT = Path(os.environ.get("WINE_ROOT", ROOT / "build" / "wine"))
WINE64 = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"
TITLE = "N letter words"

needed = [BUILD / name for name in ("nletter.exe", "window_text.exe", "fake_editor.exe")]
pytestmark = pytest.mark.skipif(
    not all(p.exists() for p in needed) or not Path(WINE64).exists() or not shutil.which("Xvfb"),
    reason="needs the win64 build, wine64 and Xvfb")


def wine_environment(display):
    env = dict(os.environ)
    env.update(HOME=str(WINE_ROOT / "home"), TMPDIR=str(WINE_ROOT / "tmp"), WINEPREFIX=str(WINE_ROOT / "prefix"),
               WINEARCH="win64", WINEDEBUG="-all", WINELOADER=WINE64, DISPLAY=display,
               WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d")
    return env


class Wine:
    """A Wine of our own under WINE_ROOT with a persistent server, on a virtual display."""

    def __init__(self):
        for folder in ("home", "tmp"):
            (WINE_ROOT / folder).mkdir(parents=True, exist_ok=True)
        self.xvfb = None
        for number in range(211, 250):
            if Path(f"/tmp/.X11-unix/X{number}").exists() or Path(f"/tmp/.X{number}-lock").exists():
                continue
            self.display = f":{number}"
            self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                                          "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            break
        self.env = wine_environment(self.display)
        for _ in range(50):
            if self.xdotool("getdisplaygeometry").returncode == 0:
                break
            time.sleep(0.1)
        if not (WINE_ROOT / "prefix" / "system.reg").exists():
            self.quiet([WINE64, "wineboot", "-i"], 300)
            self.quiet([WINESERVER, "-w"], 120)
        self.quiet([WINESERVER, "-p"], 60)
        self.quiet([WINE64, "wineboot"], 120)

    def quiet(self, argv, limit):
        subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=limit)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=20)

    def boxes(self):
        found = self.xdotool("search", "--onlyvisible", "--name", f"^{TITLE}$").stdout.split()
        return found

    def box_texts(self):
        done = subprocess.run([WINE64, str(BUILD / "window_text.exe")], env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=30)
        return done.stdout.decode("utf-8", "replace").replace("\r", "")

    def run(self, program, dictionary, length):
        """Runs the program on the dictionary: the length typed into the input box, Yes to the
        question, OK to any other box. Returns the exit code and the texts of the other boxes."""
        process = subprocess.Popen([WINE64, str(program), windows_path(dictionary)], env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        told = []
        answered = {}
        deadline = time.monotonic() + 50
        while process.poll() is None and time.monotonic() < deadline:
            boxes = self.boxes()
            fresh = [b for b in boxes if time.monotonic() - answered.get(b, -10) > 3]
            if not fresh:
                time.sleep(0.1)
                continue
            box = fresh[0]
            time.sleep(0.3)  # Wine may map a window twice
            if self.xdotool("windowfocus", "--sync", box).returncode != 0:
                continue
            texts = self.box_texts()
            if "List words of which length ?" in texts:
                for action in (["key", "End"], ["key", "shift+Home"], ["type", str(length)], ["key", "Return"]):
                    self.xdotool(*action)
                    time.sleep(0.1)
            else:
                if "found !" not in texts and texts not in told:
                    told.append(texts)
                self.xdotool("key", "Return")
            answered[box] = time.monotonic()
            time.sleep(0.2)
        if process.poll() is None:
            process.kill()
        return process.wait(timeout=20), told

    def close(self):
        self.quiet([WINESERVER, "-k"], 20)
        self.quiet([WINESERVER, "-w"], 20)
        for leftover in (WINE_ROOT / "tmp").glob(".wine-*"):
            shutil.rmtree(leftover, ignore_errors=True)
        if self.xvfb:
            self.xvfb.kill()
            self.xvfb.wait()


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


@pytest.fixture(scope="module")
def wine():
    running = Wine()
    yield running
    running.close()


@pytest.fixture
def app(tmp_path):
    """The program in a folder of its own, with a stand-in editor beside it."""
    folder = tmp_path / "app"
    folder.mkdir()
    shutil.copy2(BUILD / "nletter.exe", folder / "nletter.exe")
    shutil.copy2(BUILD / "fake_editor.exe", folder / "SciTE.exe")
    return folder


def listing(folder):
    return sorted(p.name for p in folder.iterdir())


@pytest.mark.parametrize("stem", [
    "LEX\u2329\u2329\u2329",   # <<<
    "LEX\u232a\u232a\u232a",   # >>>: as a pattern, matches other lists
    "LEX\u02ba\u02ba\u02ba",   # """
    "LEXa\u2236b",             # a:b
    "LEXa\u2215b",             # a/b: into a folder
    "LEXa\u2216b",             # a\b: into a folder
])
def test_a_tag_narrowed_to_characters_no_name_may_hold(wine, app, tmp_path, stem):
    others = {"5_letter_wordsabc.txt": b"another list", "5_letter_wordsxyz.txt": b"and another"}
    for name, content in others.items():
        (app / name).write_bytes(content)
    (app / "5_letter_wordsa").mkdir()
    dictionary = tmp_path / f"{stem}.txt"
    dictionary.write_bytes(b"LEX\napple\nberry\n")
    code, told = wine.run(app / "nletter.exe", dictionary, 5)
    assert code == 1, told
    assert len(told) == 1, told
    assert "The word list cannot be written:\n" + windows_path(app) + "\\5_letter_words" in told[0], told
    assert "\n\nThe system does not accept this name.\n" in told[0], told
    assert listing(app) == sorted(["nletter.exe", "SciTE.exe", "5_letter_wordsa", *others])
    for name, content in others.items():
        assert (app / name).read_bytes() == content
    assert listing(app / "5_letter_wordsa") == []


def test_the_dictionary_is_never_replaced_by_its_own_list(wine, app, tmp_path):
    dictionary = tmp_path / "LEX19.txt"
    dictionary.write_text("LEX\n" + "".join(f"w{i:04d}\n" for i in range(96)))
    code, told = wine.run(app / "nletter.exe", dictionary, 5)
    assert code == 0, told
    written = app / "5_letter_wordsX19.txt"
    before = written.read_bytes()
    code, told = wine.run(app / "nletter.exe", written, 5)
    assert code == 1, told
    assert len(told) == 1, told
    assert ("The word list cannot be written:\n" + windows_path(written) + "\n\nIt would replace the dictionary.\n"
            in told[0]), told
    assert written.read_bytes() == before
