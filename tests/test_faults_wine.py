"""Faults of the Windows program, tried under Wine on a virtual display: tags that Windows'
narrowing to code page 1252 turns into characters no file name may hold (best fit: U+2329 '<',
U+232A '>', U+02BA '"', U+2236 ':', U+2215 '/', U+2216 '\\'), and the dictionary as its own
output. The boxes are the system's own, answered with keys; what they say is read back by
window_text.exe."""

import subprocess
import time

import pytest

from harness.display import Deadline
from harness.program import message

UNWRITTEN = "The word list cannot be written:"
REFUSED_NAME = ("The system does not accept this name. Rename the dictionary so that its name ends with letters "
                "or digits, such as words-en1.txt.")
LIST_IS_DICTIONARY = "It would replace the dictionary. Copy or rename the dictionary, and use that."
ASKED_LENGTH = "List words of which length ?"
# A run takes a few seconds (Wine, without a window manager, holds each box it closes for two);
# one that takes half a minute is hung.
SECONDS = 30


def box_texts(wine, display, window_text, process):
    """The texts of the program's boxes now on the screen: each control's text on a line, '--'
    after each box. A box just mapped may not be listed yet: it is read again until one is, or
    the program has ended."""
    end = time.monotonic() + 20
    while True:
        done = subprocess.run(wine.command(window_text), env=wine.environment({"DISPLAY": display.name}),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=SECONDS)
        text = done.stdout.decode("utf-8", "replace").replace("\r", "")
        if text.strip("-\n") or process.poll() is not None:
            return text
        if time.monotonic() > end:
            raise Deadline("a box's text read from the screen: not within 20 s")
        time.sleep(0.2)


def run(wine, display, window_text, app, dictionary, length):
    """Runs the program on the dictionary: the length typed into the input box, Yes to the
    question, OK to any other box. Returns the exit code and the texts of the other boxes, each
    once."""
    told = []
    answered = {}  # box: when it was answered
    end = time.monotonic() + SECONDS
    with wine.started(display, app, wine.command(app.program, wine.windows_path(dictionary))) as process:
        while process.poll() is None:
            if time.monotonic() > end:
                raise Deadline(f"the program ended within {SECONDS} s")
            # A box just answered can stay a moment while it closes: it is only answered again
            # (its key lost) after a while.
            fresh = [b for b in display.boxes() if time.monotonic() - answered.get(b, -10) > 3]
            if not fresh:
                time.sleep(0.1)
                continue
            box = fresh[0]
            # Reading the texts takes a moment, long enough for Wine to have mapped the box for
            # good (it may map a window twice).
            texts = box_texts(wine, display, window_text, process)
            if subprocess.run(["xdotool", "windowfocus", "--sync", box], env=display.env, capture_output=True,
                              timeout=30).returncode != 0:
                continue  # replaced or gone: read again
            if ASKED_LENGTH in texts:
                # The default selected and replaced by the length, then OK.
                display.xdotool("key", "End", "shift+Home", *str(length), "Return")
            else:
                if "found !" not in texts and texts not in told:
                    told.append(texts)
                display.xdotool("key", "Return")
            answered[box] = time.monotonic()
        return process.wait(), told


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
def test_a_tag_narrowed_to_characters_no_name_may_hold(wine, display, window_text, app, stem):
    others = {"5_letter_wordsabc.txt": b"another list", "5_letter_wordsxyz.txt": b"and another"}
    for name, content in others.items():
        app.output(name).write_bytes(content)
    app.output("5_letter_wordsa").mkdir()
    dictionary = app.words / f"{stem}.txt"
    dictionary.write_bytes(b"LEX\napple\nberry\n")
    code, told = run(wine, display, window_text, app, dictionary, 5)
    assert code == 1, told
    assert len(told) == 1, told
    assert UNWRITTEN + "\n" + wine.windows_path(app.app) + "\\5_letter_words" in told[0], told
    assert "\n\n" + REFUSED_NAME + "\n" in told[0], told
    assert listing(app.app) == sorted(["nletter.exe", "SciTE.exe", "5_letter_wordsa", *others])
    for name, content in others.items():
        assert app.output(name).read_bytes() == content
    assert listing(app.output("5_letter_wordsa")) == []


def test_the_dictionary_is_never_replaced_by_its_own_list(wine, display, window_text, app):
    app.dictionary.write_text("LEX\n" + "".join(f"w{i:04d}\n" for i in range(96)))
    code, told = run(wine, display, window_text, app, app.dictionary, 5)
    assert code == 0, told
    written = app.output("5_letter_wordsX19.txt")
    before = written.read_bytes()
    code, told = run(wine, display, window_text, app, written, 5)
    assert code == 1, told
    assert len(told) == 1, told
    assert message(UNWRITTEN, wine.windows_path(written), LIST_IS_DICTIONARY) + "\n" in told[0], told
    assert written.read_bytes() == before
