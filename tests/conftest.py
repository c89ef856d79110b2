"""Fixtures of the black-box suites. Each suite is run on one build:
    /usr/bin/python3 -m pytest -c tests/pytest.ini --build-dir=build/linux tests/test_terminal.py
(CTest does it: cmake/tests.cmake). Every case works in a temporary folder of its own."""

import os
import shutil
import subprocess
from pathlib import Path

import pytest
from _pytest.runner import call_and_report, show_test_item

from harness import display as display_module
from harness import require
from harness import wine as wine_module
from harness.program import GTK_MODULE, Installation

SOURCES = Path(__file__).resolve().parents[1]


def pytest_addoption(parser):
    parser.addoption("--build-dir", required=True, help="the build folder whose programs are tried")
    parser.addoption("--window-manager", choices=["none", "openbox"], default="none",
                     help="whether the suite's displays have a window manager")
    parser.addoption("--cases", help="the words, comma-separated, that share the file's cases out between "
                     "CTest's tests (its \"cases=\"): each case's name holds exactly one")
    parser.addoption("--case", help="with --cases: only the cases whose names hold this one")


def pytest_collection_modifyitems(config, items):
    """One CTest test's share of a file split by --cases: a case that no share or two would run
    stops the run, so that a renamed case cannot go untried."""
    words = config.getoption("--cases")
    if not words:
        return
    words = words.split(",")
    case = config.getoption("--case")
    if case not in words:
        raise pytest.UsageError(f"--case {case} is none of --cases {words}")
    for item in items:
        held = [word for word in words if word in item.name]
        if len(held) != 1:
            raise pytest.UsageError(f"{item.nodeid} holds {held or 'none'} of the cases {words} in its name: "
                                    "rename it, or change the file's \"cases=\" line")
    config.hook.pytest_deselected(items=[item for item in items if case not in item.name])
    items[:] = [item for item in items if case in item.name]


# A case whose Windows program Xvfb refused its display is run again, a few times at most, with
# fresh fixtures of its own: the program never ran. Nothing else is run again, and what a dropped
# try found is printed whole, so that a fault met on the way is still seen.
DISPLAY_TRIES = 3


def _refused(reports):
    return [r for r in reports if r.failed and wine_module.DisplayRefused.__name__ in
            str(getattr(getattr(r, "longrepr", None), "reprcrash", None) or "")]


@pytest.hookimpl(tryfirst=True)
def pytest_runtest_protocol(item, nextitem):
    item.ihook.pytest_runtest_logstart(nodeid=item.nodeid, location=item.location)
    for attempt in range(1, DISPLAY_TRIES + 1):
        # pytest's own steps, but that the teardown is decided once the case's outcome is known:
        # a case to be run again keeps the fixtures of its module and session (a teardown up to
        # the next item's parents, here its own).
        if hasattr(item, "_request") and not item._request:
            item._initrequest()
        reports = [call_and_report(item, "setup", log=False)]
        if reports[0].passed:
            if item.config.getoption("setupshow", False):
                show_test_item(item)
            if not item.config.getoption("setuponly", False):
                reports.append(call_and_report(item, "call", log=False))
        again = attempt < DISPLAY_TRIES and _refused(reports)
        reports.append(call_and_report(item, "teardown", log=False, nextitem=item.parent if again else nextitem))
        if hasattr(item, "_request"):
            item._request = False
            item.funcargs = None
        if not again:
            break
        reporter = item.config.pluginmanager.get_plugin("terminalreporter")
        if reporter:
            reporter.write_line(f"{item.nodeid}: Xvfb refused the program its display; the case runs again "
                                f"({attempt + 1} of {DISPLAY_TRIES}). What the try found:")
            for report in again:
                reporter.write_line(str(report.longrepr))
    for report in reports:
        item.ihook.pytest_runtest_logreport(report=report)
    item.ihook.pytest_runtest_logfinish(nodeid=item.nodeid, location=item.location)
    return True


@pytest.fixture(scope="session")
def window_manager(request):
    """Whether the suite's displays are managed: "openbox" or "none"."""
    return request.config.getoption("--window-manager")


def _managed(name, window_manager, started):
    """Starts the window manager asked for on a display; its process joins those to stop."""
    if window_manager == "none":
        return None
    process = display_module.start_window_manager(name)
    started.append(process)
    return process


def _stop(processes):
    for process in reversed(processes):
        display_module.stop(process)


@pytest.fixture(scope="session")
def build(request):
    return Path(request.config.getoption("--build-dir")).resolve()


@pytest.fixture(scope="session")
def windows(build):
    """Whether the build is the Windows one (its programs run under Wine)."""
    return (build / "nletter.exe").exists()


@pytest.fixture(scope="session")
def artifacts(request, build, window_manager):
    """Where screenshots are kept for a person to look at: a folder of this run's own, which
    CTest names for each of its tests (build/artifacts/TEST), so that suites run side by side,
    the same file among them with other options, never meet in a name. A run by hand gets one
    named by its build, files, window manager and case."""
    named = os.environ.get("NLETTER_ARTIFACTS")
    if named:
        folder = Path(named)
    else:
        files = sorted({Path(str(arg).split("::")[0]).stem for arg in request.config.args})
        words = [build.name, *files, window_manager, request.config.getoption("--case") or ""]
        folder = SOURCES / "build" / "artifacts" / "by-hand" / ".".join(filter(None, words))
    folder.mkdir(parents=True, exist_ok=True)
    return folder


@pytest.fixture
def app(build, windows, tmp_path):
    """A fresh installation of the program under the case's temporary folder."""
    return Installation(build, tmp_path, windows=windows)


@pytest.fixture(scope="session")
def wine(windows):
    """The Wine prefix and its server (CTest's wine fixture starts them; a run by hand too)."""
    if not windows:
        pytest.skip("only the Windows build runs under Wine")
    wine_module.start()
    return wine_module


@pytest.fixture(scope="session")
def display(artifacts, window_manager):
    """The virtual display the suite's windows are shown on: the one CTest's display fixture
    started, or else one of the suite's own (always, with a window manager)."""
    state = os.environ.get("NLETTER_DISPLAY_FILE")
    if state and Path(state).exists() and window_manager == "none":
        yield display_module.Display(Path(state).read_text().strip(), artifacts)
        return
    process, name = display_module.start_xvfb()
    started = [process]
    try:
        yield display_module.Display(name, artifacts, _managed(name, window_manager, started))
    finally:
        _stop(started)


@pytest.fixture
def new_display(artifacts, window_manager):
    """A display of the case's own, for a screen of another size or resources of its own:
    new_display(size) starts one (with the suite's window manager, unless managed=False, or with
    the one named by manager=); it ends with the case."""
    started = []

    def start(size="1280x800", managed=True, manager=None):
        process, name = display_module.start_xvfb(size)
        started.append(process)
        manager = _managed(name, manager or (window_manager if managed else "none"), started)
        return display_module.Display(name, artifacts, manager)

    yield start
    _stop(started)



@pytest.fixture
def start():
    """Starts programs in the background: start(command, env) returns the process. Whatever is
    still running when the case ends is stopped, so that no box of it is left for the next."""
    started = []

    def start(command, env):
        process = subprocess.Popen([str(part) for part in command], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(process)
        return process

    yield start
    for process in started:
        if process.poll() is None:
            process.kill()
        process.wait()


def _copy_of_tool(build, windows, tmp_path_factory, name):
    """A test program of the build, copied as the program is: a build in the tree while a suite
    runs would otherwise replace it under the cases' feet."""
    name = f"{name}.exe" if windows else name
    require.made(build / name, "the build")
    copy = tmp_path_factory.mktemp(name) / name
    shutil.copy(build / name, copy)
    if not windows and (build / GTK_MODULE).exists():  # the windows it shows come from beside it
        shutil.copy(build / GTK_MODULE, copy.parent / GTK_MODULE)
    return copy


@pytest.fixture(scope="session")
def dialog_driver(build, windows, tmp_path_factory):
    """The dialog driver: shows one box and prints the answer."""
    return _copy_of_tool(build, windows, tmp_path_factory, "dialog_driver")


@pytest.fixture(scope="session")
def window_text(build, windows, tmp_path_factory):
    """The Windows reader of the boxes' texts on the screen (Wine's boxes cannot be read from
    Linux)."""
    if not windows:
        pytest.skip("the boxes' texts are read on Windows only")
    return _copy_of_tool(build, windows, tmp_path_factory, "window_text")


@pytest.fixture(scope="session")
def file_holder(build, windows, tmp_path_factory):
    """A Windows program that holds a file open with a chosen sharing, as another program would."""
    if not windows:
        pytest.skip("Windows' sharing is tried on Windows only")
    return _copy_of_tool(build, windows, tmp_path_factory, "file_holder")
