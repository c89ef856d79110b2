# ctest: wine.dialogs builds=windows labels=wine,gui fixtures=wine,display locks=display,wine-screen
"""Each of the program's boxes under Wine on a virtual display, shown alone by the dialog driver
(the harness's copy of the build's dialog_driver.exe) and answered with real key presses; the driver prints the
answer the program would get."""

import pytest

from harness.texts import QUESTION_ARGUMENT as QUESTION


@pytest.mark.parametrize("shots, actions, arguments, answer", [
    ("box-enter", "key Return", ["ask"], "3"),
    ("box-typed", "key End;key shift+Home;type 5;key Return", ["ask"], "5"),
    ("box-escape", "key Escape", ["ask"], ""),
    # Alt+F4 is the close box's command (the system menu's Close) from the keyboard.
    ("box-close", "key alt+F4", ["ask"], ""),
    # Cancel by the tab order: Shift+Tab from the field goes round to it, Space presses it.
    ("box-cancel", "key shift+Tab;key space", ["ask"], ""),
    ("yes", "key Return", ["message", "0x24", QUESTION], "6"),
    ("no", "key n", ["message", "0x24", QUESTION], "7"),
    ("ok", "key Return", ["message", "0x40", "Drag and drop"], "1"),
], ids=["input box: Enter gives the default", "input box: typing replaces the default", "input box: Escape cancels",
        "input box: closing the window cancels", "input box: Cancel", "question: Yes", "question: No", "hint: OK"])
def test_each_box_answers_as_the_keys_say(wine, display, dialog_driver, shots, actions, arguments, answer):
    printed = display.drive(wine.command(dialog_driver, *arguments), actions, f"wine-{shots}",
                            env=wine.environment({"DISPLAY": display.name, "WINEDEBUG": wine.DIAGNOSTICS}))
    wine.refused_display(printed)
    # Wine's own diagnostics, kept for the check above, are not the driver's.
    printed = "".join(line for line in printed.splitlines(True) if ":err:winediag:" not in line)
    assert printed == f"answer=<{answer}>\n"
