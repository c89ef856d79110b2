# The prefix's screen settings are shared by every Windows window: the suites that show windows
# take turns (wine-screen).
# ctest: wine.processors builds=windows labels=wine,gui fixtures=wine,display locks=display,wine-screen
"""The Windows build under Wine on one core, on two and on many: its processor count forced for
the test, on a dictionary large enough to be read, selected and gathered in many parts. The
list is the same, byte for byte, whatever the count, and holds the words of the length."""

import random

import pytest

from harness.program import bytes_of

# The input box: its default replaced by 5, then OK; Yes in the question.
TYPE_FIVE = "key End;key shift+Home;type 5;key Return"
SECONDS = 120
# Enough bytes for many parts: the read takes one for every 2 MiB (from 8 MiB), the selection
# one for every 2 MiB, the gathering one for every 16 Ki words.
DICTIONARY_BYTES = 24 << 20


def words_of(seed):
    """Lines of one to nine letters, some outside ASCII, all well-formed, so that the words of a
    length are plain to count here."""
    generator = random.Random(seed)
    pieces = ["a", "b", "c", "d", "e", "f", "\u00e9", "\u0416", "\u20ac", "\U0001f600"]
    lines = ["".join(generator.choice(pieces) for _ in range(generator.randint(1, 9))) for _ in range(80000)]
    block = ("\n".join(lines) + "\n").encode()
    return lines * (DICTIONARY_BYTES // len(block) + 1), b"LEX\n" + block * (DICTIONARY_BYTES // len(block) + 1)


def test_one_two_and_fifteen_cores_give_the_same_list(wine, display, app):
    lines, data = words_of(38)
    dictionary = app.words / "LEX_X19.txt"
    dictionary.write_bytes(data)
    expected = sorted(line for line in lines if len(line.encode("utf-16-le")) == 10)
    lists = {}
    for count in ["1", "2", "15"]:
        command = wine.command(app.program, wine.windows_path(dictionary))
        with wine.started(display, app, command, NLETTER_PROCESSORS_FOR_TESTING=count) as process:
            status = display.answer(process, TYPE_FIVE, "key Return", seconds=SECONDS)
        assert status == 0, f"processors {count}"
        output = app.output("5_letter_wordsX19.txt")
        lists[count] = bytes_of(output)
        output.unlink()
    written = lists["1"]
    assert written.startswith(b"\xef\xbb\xbf")
    assert sorted(written[3:].decode().split("\n")) == expected
    assert lists["2"] == written, "another list on two cores than on one"
    assert lists["15"] == written, "another list on fifteen cores than on one"
