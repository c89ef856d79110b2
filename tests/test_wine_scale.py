# Displays of its own; the prefix's screen settings it shares (wine-screen).
# ctest: wine.scale builds=windows labels=wine,gui fixtures=wine locks=wine-screen
"""The Windows build under Wine on a normal and on a high-density screen: 96 and 192 dpi (the
prefix's LogPixels, as Windows' display settings write it), each on a display of its own size.
The boxes are answered with keys; screenshots are kept as scale-wine-*.png for a person to look
at. The prefix goes back to 96 dpi after each case, even one that failed."""


import pytest

from harness.program import LIST_OF_3, bytes_of

TYPE_THREE = "key End;key shift+Home;type 3;key Return"
SCREENS = {96: "1280x800", 192: "2560x1600"}
# Nothing a Windows program does here takes a minute; a run that does is hung.
SECONDS = 60


@pytest.fixture
def screen(wine, new_display):
    """screen(dpi): the prefix set to that dpi and a display of the matching size; the prefix is
    back at 96 dpi when the case ends, however it ended (every other suite expects 96)."""
    def at(dpi):
        wine.set_dpi(dpi)
        return new_display(SCREENS[dpi])
    try:
        yield at
    finally:
        wine.set_dpi(96)


def started(wine, display, app):
    """The program on the usual dictionary under Wine on the display."""
    return wine.started(display, app, wine.command(app.program, wine.windows_path(app.dictionary)))


def numbers(text, separator):
    return tuple(int(n) for n in text.split(separator))


def input_box_size(wine, app, display):
    """The input box's width and height in pixels; the run is then ended with Escape."""
    with started(wine, display, app) as process:
        box = display.box()
        size = numbers(display.geometry(box), "x")
        display.press(box, "Escape")
        assert process.wait(timeout=SECONDS) == 0
    return size


@pytest.mark.parametrize("dpi", [96, 192], ids=["96dpi", "192dpi"])
def test_the_main_road(wine, app, screen, dpi):
    display = screen(dpi)
    with started(wine, display, app) as process:
        box = display.box()
        width, height = numbers(display.geometry(box), "x")
        x, y = numbers(display.position(box), ",")
        status = display.answer(process, TYPE_THREE, "key Return", f"scale-wine-{dpi}dpi", seconds=SECONDS)
    screen_width, screen_height = numbers(SCREENS[dpi], "x")
    assert 0 <= x and x + width <= screen_width and 0 <= y and y + height <= screen_height, "the box on the screen"
    assert status == 0
    output = app.output("3_letter_wordsX19.txt")
    assert bytes_of(output) == LIST_OF_3
    assert app.editor_calls() == f"<{wine.windows_path(output)}> sizes 10\n"


def test_the_input_box_grows_with_the_dpi(wine, app, screen):
    # How large exactly depends on the machine's fonts; twice the dpi is well over one and a half
    # times the size in each direction wherever the box is laid out in dialog units.
    width_96, height_96 = input_box_size(wine, app, screen(96))
    width_192, height_192 = input_box_size(wine, app, screen(192))
    assert width_192 >= 1.5 * width_96 and height_192 >= 1.5 * height_96, \
        f"{width_96}x{height_96} at 96 dpi, {width_192}x{height_192} at 192"
