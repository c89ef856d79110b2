# ctest: wine.names builds=windows labels=wine,gui fixtures=wine,display locks=display,wine-screen
"""Names through the Windows build under Wine, on a virtual display: a command line that starts
with a control character, made by a parent program as any program may make it, and the program,
its dictionary and its stand-in editor in folders with Cyrillic names. The boxes are answered
with keys: the length 3, then Yes."""

import shutil

import pytest

from harness.program import LIST_OF_3, bytes_of

TYPE_THREE = "key End;key shift+Home;type 3;key Return"
# Nothing a Windows program does here takes a minute; a run that does is hung.
SECONDS = 60


@pytest.fixture(scope="module")
def command_line_parent(build, tmp_path_factory):
    """command_line_parent.exe, copied as the program is: a build in the tree while the suite
    runs would otherwise replace it under the cases' feet."""
    copy = tmp_path_factory.mktemp("parent") / "command_line_parent.exe"
    shutil.copy(build / "command_line_parent.exe", copy)
    return copy


def answer_three_and_yes(wine, display, app, command, shots, program):
    """Runs the command (which starts the program), answers 3 and Yes, and checks that the
    dictionary was read, and that the list and the editor's argument name the file in the
    program's own folder."""
    with wine.started(display, app, command) as process:
        status = display.answer(process, TYPE_THREE, "key Return", shots, seconds=SECONDS)
    output = program.parent / "3_letter_wordsX19.txt"
    assert status == 0
    assert bytes_of(output) == LIST_OF_3, "the dictionary read, the list written beside the program"
    assert app.outputs(program.parent) == ["3_letter_wordsX19.txt"]
    assert app.editor_calls() == f"<{wine.windows_path(output)}> sizes 10\n"


# The program's name is that character and the rest of the first word; argument 1 is the
# dictionary.
@pytest.mark.parametrize("first", [9, 1], ids=["tab", "0x01"])
def test_a_command_line_that_starts_with_a_control_character(wine, display, command_line_parent, app, first):
    command = wine.command(command_line_parent, wine.windows_path(app.program), first,
                           f"nletter.exe {wine.windows_path(app.dictionary)}")
    answer_three_and_yes(wine, display, app, command, f"wine-names-first-character-{first}", app.program)


def test_cyrillic_folders(wine, display, app):
    folder = app.scratch / "Папка"
    program = app.install(folder / "Программа")
    shutil.copy(app.build / "fake_editor.exe", program.parent / "SciTE.exe")
    dictionary = folder / "Словари" / "LEX19.txt"
    dictionary.parent.mkdir()
    shutil.copy(app.dictionary, dictionary)
    command = wine.command(program, wine.windows_path(dictionary))
    answer_three_and_yes(wine, display, app, command, "wine-names-Cyrillic-folders", program)
