# ctest: wine.faults builds=windows labels=wine,gui fixtures=wine,display locks=display,wine-screen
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
from harness.texts import PROMPT as ASKED_LENGTH
from harness.texts import UNNAMABLE_REASON, UNREADABLE
from harness.texts import UNWRITABLE as UNWRITTEN

UNNAMABLE = "No word list can be named after this dictionary:"
LIST_IS_DICTIONARY = "It would replace the dictionary. Copy or rename the dictionary, and use that."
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


def run(wine, display, window_text, app, dictionary, length, after_yes=None, **variables):
    """Runs the program on the dictionary: the length typed into the input box, Yes to the
    question, OK to any other box. Returns the exit code, the texts of the other boxes, each
    once, and whether the length was asked. after_yes(process), when given, is called once the
    question has been answered."""
    told = []
    seen = set()
    asked = False
    answered = {}  # box: when it was answered
    end = time.monotonic() + SECONDS
    with wine.started(display, app, wine.command(app.program, wine.windows_path(dictionary)), **variables) as process:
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
            # A box answered a moment ago may still be listed beside the new one: the box to
            # answer is the one not seen before.
            listed = [t + "--\n" for t in texts.split("--\n") if t.strip()]
            new = [t for t in listed if t not in seen] or listed
            seen.update(listed)
            if any(ASKED_LENGTH in t for t in new):
                asked = True
                # The default selected and replaced by the length, then OK.
                display.xdotool("key", "End", "shift+Home", *str(length), "Return")
            else:
                told.extend(t for t in new if "found !" not in t and t not in told)
                display.xdotool("key", "Return")
                if any("found !" in t for t in new) and after_yes:
                    after_yes(process)
                    after_yes = None
            answered[box] = time.monotonic()
        code = process.wait()
        if code != 0 and not told:  # ended in failure without a word: what Wine said, for the report
            told.append(f"no box; Wine said: {process.wine_said()!r}")
        return code, told, asked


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
    code, told, asked = run(wine, display, window_text, app, dictionary, 5)
    assert code == 1, told
    assert not asked, "refused before the length is asked"
    assert len(told) == 1, told
    assert message(UNNAMABLE, wine.windows_path(dictionary), UNNAMABLE_REASON) + "\n" in told[0], told
    assert listing(app.app) == sorted(["nletter.exe", "SciTE.exe", "5_letter_wordsa", *others])
    for name, content in others.items():
        assert app.output(name).read_bytes() == content
    assert listing(app.output("5_letter_wordsa")) == []


def test_the_dictionary_is_never_replaced_by_its_own_list(wine, display, window_text, app):
    app.dictionary.write_text("LEX\n" + "".join(f"w{i:04d}\n" for i in range(96)))
    code, told, _ = run(wine, display, window_text, app, app.dictionary, 5)
    assert code == 0, told
    written = app.output("5_letter_wordsX19.txt")
    before = written.read_bytes()
    code, told, _ = run(wine, display, window_text, app, written, 5)
    assert code == 1, told
    assert len(told) == 1, told
    assert message(UNWRITTEN, wine.windows_path(written), LIST_IS_DICTIONARY) + "\n" in told[0], told
    assert written.read_bytes() == before


# --- Nothing lost --------------------------------------------------------------------------------

EARLIER = b"\xef\xbb\xbfan earlier list, kept whole"


@pytest.fixture
def large(app):
    """A dictionary of 600,000 five-letter words, and the list a whole run makes of it."""
    letters = "abcdefghijklmnopqrstuvwxyz"
    app.dictionary.write_text("LEX\n" + "".join(f"{letters[i % 26]}{letters[i // 26 % 26]}{letters[i // 676 % 26]}"
                                                 f"{letters[i // 17576 % 26]}{letters[i // 456976 % 26]}\n"
                                                 for i in range(600_000)))
    return app.dictionary


@pytest.mark.parametrize("delay", [0.0, 0.05, 0.1, 0.2, 0.4, 0.8])
def test_a_run_killed_while_it_writes_leaves_a_whole_list(wine, display, window_text, app, large, delay):
    code, told, _ = run(wine, display, window_text, app, large, 5)
    assert code == 0, told
    listed = app.output("5_letter_wordsX19.txt")
    new = listed.read_bytes()
    listed.write_bytes(EARLIER)

    def kill(process):
        time.sleep(delay)
        process.kill()

    run(wine, display, window_text, app, large, 5, after_yes=kill)
    assert listed.read_bytes() in (EARLIER, new), f"a list of {listed.stat().st_size} bytes"
    # What a run ended outright left behind goes with the next run, which succeeds.
    code, told, _ = run(wine, display, window_text, app, large, 5)
    assert code == 0, told
    assert listed.read_bytes() == new
    assert listing(app.app) == ["5_letter_wordsX19.txt", "SciTE.exe", "nletter.exe"]


def test_an_earlier_list_held_open_with_delete_sharing(wine, display, window_text, file_holder, app):
    listed = app.output("3_letter_wordsX19.txt")
    listed.write_bytes(EARLIER)
    holder = subprocess.Popen(wine.command(file_holder, wine.windows_path(listed), "rwd"), env=wine.environment(),
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        assert holder.stdout.readline().strip() == b"held"
        code, told, _ = run(wine, display, window_text, app, app.dictionary, 3)
    finally:
        holder.stdin.close()
        holder.wait(timeout=SECONDS)
    # Replaced while held, or refused: either way one whole list stays once the holder lets go.
    assert listed.read_bytes() == (b"\xef\xbb\xbfcat\ndog" if code == 0 else EARLIER), told
    assert code == 0 or "Another program is using it." in told[-1], told
    assert listing(app.app) == ["3_letter_wordsX19.txt", "SciTE.exe", "nletter.exe"]


@pytest.mark.parametrize("name", ["con.txt", "aux", "Nul.dic.txt"])
def test_a_dictionary_with_a_device_name(wine, display, window_text, app, name):
    dictionary = app.words / name
    dictionary.write_bytes(b"LEX\ncat\ndog\n")
    code, told, asked = run(wine, display, window_text, app, dictionary, 3)
    assert code == 1, told
    assert not asked
    assert message(UNREADABLE, wine.windows_path(dictionary), "Windows keeps this name for a device. Rename the "
                   "dictionary (words.txt, say) and use it under its new name.") + "\n" in told[0], told


# The tag is whole characters in the code page of the locale's language: in 932 "ソア" is 83 5C
# 83 41, whose last three bytes would begin with the trail byte '\\'; in 936 "单词" is B5 A5 B4 CA.
@pytest.fixture(scope="module")
def locales(tmp_path_factory):
    """Japanese and Chinese locales of the suite's own (LOCPATH): Wine takes its code page from
    the locale, and without the locale itself it cannot read the names it is given."""
    folder = tmp_path_factory.mktemp("locales")
    for name in ("ja_JP", "zh_CN"):
        made = subprocess.run(["localedef", "-i", name, "-f", "UTF-8", str(folder / f"{name}.UTF-8")],
                              capture_output=True, timeout=120)
        if not (folder / f"{name}.UTF-8").is_dir():
            pytest.skip(f"no {name} locale can be made here: {made.stderr.decode(errors='replace')}")
    return folder


@pytest.mark.parametrize("stem, locale, tag", [
    ("ソア", "ja_JP.UTF-8", "ア"),
    ("表示", "ja_JP.UTF-8", "示"),
    ("单词", "zh_CN.UTF-8", "词"),
])
def test_a_double_byte_tag_is_whole_characters(wine, display, window_text, app, locales, stem, locale, tag):
    dictionary = app.words / f"{stem}.txt"
    dictionary.write_bytes(b"LEX\napple\nberry\n")
    code, told, _ = run(wine, display, window_text, app, dictionary, 5, LOCPATH=locales, LANG=locale, LC_ALL=locale)
    assert code == 0, told
    assert listing(app.app) == sorted([f"5_letter_words{tag}.txt", "SciTE.exe", "nletter.exe"])
