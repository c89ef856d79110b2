# ctest: e2e.processors builds=linux labels=e2e
"""The same run on one core, on two and on many: the Linux program on a terminal, its processor
count forced for the test, on a dictionary large enough to be read, selected and gathered in
many parts. The list's bytes, what the program says and its exit code are the same whatever
the count; a count that is no number, or none at all, is the machine's own."""

import random

import pytest

# Enough bytes for many parts of every kind: the read takes one for every 2 MiB (from 8 MiB),
# the selection one for every 2 MiB, the gathering one for every 16 Ki words.
DICTIONARY_BYTES = 40 << 20
COUNTS = ["1", "2", "15"]


@pytest.fixture(autouse=True)
def linux_build(windows):
    if windows:
        pytest.skip("the Linux program on a terminal")


@pytest.fixture(scope="module")
def dictionary_bytes():
    """Lines of one to twelve letters, some outside ASCII, some ill-formed, some ending in a
    carriage return, an empty one now and then: part boundaries fall inside characters, inside
    CR LF and on empty lines. Repeated blocks, each a little different, to reach the size fast."""
    generator = random.Random(38)
    pieces = ["a", "b", "c", "d", "e", "\u00e9", "\u0416", "\u20ac", "\U0001f600"]
    lines = []
    for _ in range(60000):
        word = "".join(generator.choice(pieces) for _ in range(generator.randint(1, 12))).encode()
        pick = generator.randrange(40)
        if pick == 0:
            word += b"\r"
        elif pick == 1:
            word = word[:-1] + b"\xff"
        elif pick == 2:
            word = b""
        lines.append(word)
    block = b"\n".join(lines) + b"\n"
    out = [b"LEX\n"]
    size = 4
    index = 0
    while size < DICTIONARY_BYTES:
        piece = block.replace(b"a", bytes([ord("a") + index % 20]), 1 + index % 7)
        out.append(piece)
        size += len(piece)
        index += 1
    out.append(b"last")  # the final piece, without a line feed
    return b"".join(out)


def run_with(app, dictionary, length, count):
    variables = {} if count is None else {"NLETTER_PROCESSORS_FOR_TESTING": count}
    result = app.run(dictionary, answers=f"{length}\ny\n", timeout=120, **variables)
    listed = app.output(f"{length}_letter_wordsX19.txt")
    written = listed.read_bytes() if listed.exists() else None
    if listed.exists():
        listed.unlink()
    return result.status, result.out, written


@pytest.mark.parametrize("length", [4, 5])
def test_one_two_and_fifteen_cores_give_the_same_list(app, dictionary_bytes, length):
    dictionary = app.words / "LEX_X19.txt"
    dictionary.write_bytes(dictionary_bytes)
    runs = {count: run_with(app, dictionary, length, count) for count in COUNTS + [None, "0", "many", "99999"]}
    status, out, written = runs["1"]
    assert status == 0, out
    assert written is not None and len(written) > 1 << 20, "the list is long enough to be gathered in parts"
    assert "-letter words found !" in out
    for count, (other_status, other_out, other_written) in runs.items():
        assert other_status == status, f"processors {count}: {other_out}"
        assert other_out == out, f"processors {count}"
        assert other_written == written, f"processors {count}: another list than on one core"
