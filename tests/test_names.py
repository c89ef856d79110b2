# ctest: e2e.names builds=linux labels=e2e
"""Names through the real program on Linux, without a display: a dictionary, and the program's
own folder, whose names hold quotes, backslashes before quotes or at the end, blanks, tabs or
bytes that are not UTF-8. Each must name the same file from start to end: the dictionary read
is the one named (and no stray file appears beside it), the list is written into the program's
folder, and the terminal says so (no editor is started without a display; the windows' tests
give the editor such names).

Names are bytes from start to end (os.fsencode): a name that is not UTF-8 must reach the
program, and come back from it, unaltered."""

import os
import re
import subprocess

import pytest

from harness.program import LIST_OF_3, WORDS


def listing(folder):
    """Every name under the folder, as bytes."""
    names = []
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            names.append(os.path.relpath(os.path.join(parent, name), folder))
    return sorted(names)


def run_case(app, program, dictionary):
    """Runs the program installed at PROGRAM on the dictionary, answering 3 and Yes, and checks
    the whole trip of both names."""
    os.makedirs(os.path.dirname(dictionary), exist_ok=True)
    with open(dictionary, "wb") as file:
        file.write(WORDS)
    beside = listing(os.path.dirname(dictionary))
    app.install(os.fsdecode(os.path.dirname(program)))

    # Not app.run: what the program prints is kept as bytes, so that the list's name in it is
    # the name on the disk.
    result = subprocess.run([program, dictionary], input=b"3\ny\n", stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=20, cwd=app.scratch, env=app.env())
    out = result.stdout
    shown = out.decode(errors="backslashreplace")
    assert result.returncode == 0, shown
    assert b"2 3-letter words found !" in out, "the dictionary named is the one read:\n" + shown
    assert listing(os.path.dirname(dictionary)) == beside, "nothing new beside the dictionary"
    named = re.search(rb'dump to "(.*)" \?', out)
    assert named, shown
    output = os.path.join(os.path.dirname(program), named.group(1))
    with open(output, "rb") as file:
        assert file.read() == LIST_OF_3, "the list in the program's folder"
    assert not os.path.exists(app.editor_log), "no editor without a display"
    assert out.rstrip(b"\n").split(b"\n")[-2] == b"The word list is in", shown


@pytest.mark.parametrize("name", [
    b'"quotedX19.txt',
    b'sp dir/a"b cX19.txt',
    b'back\\"slashX19.txt',
    b'two\\\\"X19.txt',
    b"sp tailX19.txt\\",
    b"tailX19.txt\\\\",
    b"tab\tX19.txt",
    b"lat\xe9X19.txt",
    b"\xff\xfe dir/X19.txt",
    b'caf\xc3\xa9 "q" X19.txt',
], ids=["a leading quote", "a quote and a space in one argument", "a backslash before a quote",
        "two backslashes before a quote", "a trailing backslash, in an argument that needs quotes",
        "trailing backslashes, no quotes needed", "a tab", "a byte that is not UTF-8",
        "in a folder not UTF-8, with a space", "well-formed UTF-8 with quotes"])
def test_a_dictionary_named(app, name):
    scratch = os.fsencode(app.scratch)
    run_case(app, os.path.join(scratch, b"app", b"nletter"), os.path.join(scratch, b"words", name))


@pytest.mark.parametrize("name", [
    b'app "q"',
    b'"lead',
    b'a\\"b',
    b"bs\\",
    b"tab\tdir",
    b"\xff",
    b'lat\xe9 "x"',
], ids=["quotes and a space", "a leading quote", "a backslash before a quote", "a trailing backslash", "a tab",
        "a byte that is not UTF-8", "not UTF-8, with quotes and a space"])
def test_a_program_folder_named(app, name):
    scratch = os.fsencode(app.scratch)
    run_case(app, os.path.join(scratch, name, b"nletter"), os.path.join(scratch, b"words", b"LEX19.txt"))
