# ctest: e2e.nothing_lost builds=linux labels=e2e
"""Nothing lost, whatever stops a run: the Linux program interrupted at every point of a large
write, a link planted while it writes, dictionaries that come from pipes, /proc or a file still
being written, and the program without /proc. After each, the earlier list or the new one is
there whole, never neither and never one cut short, and the next run succeeds."""

import os
import shutil
import signal
import subprocess
import threading
import time
from pathlib import Path

import pytest

from harness.program import GTK_MODULE, message

BOM = b"\xef\xbb\xbf"
EARLIER = BOM + b"an earlier list, kept whole"
LIST = "5_letter_wordsX19.txt"
# Enough words that the write of the list takes a good part of the run.
WORD_COUNT = 1_500_000
# Interruptions per signal, spread over the whole run.
POINTS = 50


@pytest.fixture(autouse=True)
def linux_build(windows):
    if windows:
        pytest.skip("the Linux program; the Windows one is test_faults_wine.py")


def start(app, dictionary, answers="5\ny\n", **variables):
    """Starts the program on a terminal, its answers typed at once; HOME is the case's own."""
    env = app.env(path_rest="/usr/bin:/bin", HOME=app.scratch, **variables)
    typed = app.scratch / "answers"
    typed.write_text(answers)
    with open(typed, "rb") as answers_file:
        return subprocess.Popen([str(app.program), str(dictionary)], stdin=answers_file, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, cwd=app.scratch, env=env)


def drafts(app):
    return [name for name in app.outputs() if name != LIST]


@pytest.fixture(scope="module")
def large(tmp_path_factory):
    """A dictionary of 1.5 million five-letter words."""
    path = tmp_path_factory.mktemp("large") / "LEX19.txt"
    letters = "abcdefghijklmnopqrstuvwxyz"
    with open(path, "w") as file:
        file.write("LEX\n")
        file.writelines(f"{letters[i % 26]}{letters[i // 26 % 26]}{letters[i // 676 % 26]}"
                        f"{letters[i // 17576 % 26]}{letters[i // 456976 % 26]}\n" for i in range(WORD_COUNT))
    return path


@pytest.mark.parametrize("sig", [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL],
                         ids=["SIGINT", "SIGTERM", "SIGHUP", "SIGKILL"])
def test_an_interrupted_run_leaves_a_whole_list(app, large, sig):
    # One whole run first: the new list, and how long a run takes.
    began = time.monotonic()
    whole_run = start(app, large)
    whole_run.communicate(timeout=120)
    took = time.monotonic() - began
    assert whole_run.returncode == 0
    new = app.output(LIST).read_bytes()
    assert len(new) == len(BOM) + WORD_COUNT * 6 - 1
    outcomes = {"earlier": 0, "new": 0}
    for point in range(POINTS):
        app.output(LIST).write_bytes(EARLIER)
        process = start(app, large)
        time.sleep(took * 1.2 * point / POINTS)
        process.send_signal(sig)
        process.communicate(timeout=120)
        held = app.output(LIST).read_bytes()
        assert held in (EARLIER, new), f"a list cut short at {point}: {len(held)} bytes"
        outcomes["earlier" if held == EARLIER else "new"] += 1
        if sig != signal.SIGKILL:
            assert drafts(app) == [], f"a draft left at {point}"
    # A draft that a run killed outright left behind is removed by the next run, which succeeds.
    later = start(app, large)
    later.communicate(timeout=120)
    assert later.returncode == 0
    assert app.output(LIST).read_bytes() == new
    assert app.outputs() == [LIST]
    assert outcomes["earlier"] > 0, outcomes  # the points reached into the write


def test_a_link_planted_while_the_list_is_written_is_never_written_through(app, large):
    """A watcher in the program's folder turns every new name it sees into a link to a file of
    the user's, as fast as it can, all through the run."""
    victim = app.scratch / "victim.txt"
    stop = threading.Event()

    def plant():
        while not stop.is_set():
            for entry in os.scandir(app.app):
                if entry.name.startswith(("~", "5_")) and not entry.is_symlink():
                    try:
                        os.unlink(entry.path)
                        os.symlink(victim, entry.path)
                    except OSError:
                        pass

    for attempt in range(10):
        victim.write_bytes(b"the user's own file")
        app.output(LIST).write_bytes(EARLIER)
        watcher = threading.Thread(target=plant)
        watcher.start()
        try:
            process = start(app, large)
            process.communicate(timeout=120)
        finally:
            stop.set()
            watcher.join()
            stop.clear()
        assert victim.read_bytes() == b"the user's own file", f"written through at attempt {attempt}"
        for name in app.outputs():
            path = app.output(name)
            if path.is_symlink():
                path.unlink()


def test_two_runs_at_once_end_with_one_whole_list(app, large):
    runs = [start(app, large) for _ in range(2)]
    for run in runs:
        run.communicate(timeout=120)
    assert all(run.returncode in (0, 1) for run in runs)
    assert app.outputs() == [LIST]
    assert len(app.output(LIST).read_bytes()) == len(BOM) + WORD_COUNT * 6 - 1


def test_a_device_in_the_lists_place_is_left_alone(app):
    listed = app.output("3_letter_wordsX19.txt")
    try:
        os.mknod(listed, 0o666 | 0o020000, os.makedev(1, 3))  # a character device: /dev/null's
    except PermissionError:
        pytest.skip("devices can only be made by root")
    run = app.run(app.dictionary, answers="3\ny\n")
    assert run.status == 1, run.out
    assert "It is not a file but a pipe, a device or a socket." in run.out
    assert listed.is_char_device()
    assert app.outputs() == ["3_letter_wordsX19.txt"]


# --- Dictionaries read as they are -------------------------------------------------------------

def expected_count(content, n):
    """The words of n UTF-16 units after the first line, as the program counts them."""
    lines = content.split(b"\n")[1:]
    return sum(1 for line in lines if len(line.decode("utf-8", "replace").encode("utf-16-le")) == 2 * n)


def test_a_pipe_is_read_to_its_end(app):
    words = b"LEX\n" + b"".join(b"%05d\n" % i for i in range(20000))
    app.dictionary.write_bytes(words)
    # Process substitution: the program is handed /dev/fd/N, a pipe that says it holds nothing.
    run = subprocess.run(["bash", "-c", f'exec "$0" <(cat "$1")', str(app.program), str(app.dictionary)],
                         input=b"5\ny\n", capture_output=True, timeout=30, cwd=app.scratch,
                         env=app.env(path_rest="/usr/bin:/bin", HOME=app.scratch))
    out = run.stdout.decode() + run.stderr.decode()
    assert run.returncode == 0, out
    assert "20000 5-letter words found !" in out


@pytest.mark.parametrize("path, n", [("/proc/filesystems", 6), ("/proc/self/status", 8)])
def test_a_system_file_is_read_to_its_end(app, path, n):
    if not Path(path).exists():
        pytest.skip(f"no {path} here")
    content = Path(path).read_bytes() if path != "/proc/self/status" else None
    run = app.run(path, answers=f"{n}\nn\n")
    assert run.status == 0, run.out
    if content is not None:
        assert f"{expected_count(content, n)} {n}-letter words found !" in run.out
        assert expected_count(content, n) > 0
    else:  # the program's own status: not known beforehand, but never nothing
        assert f" {n}-letter words found !" in run.out and not run.out.startswith("0 ")


def test_a_dictionary_still_being_written_never_gives_a_wrong_count(app):
    """A writer appends whole lines of eight letters all through the run: a run that sees the
    file change says so, and one that does not counts what it read, never a line cut short."""
    growing = app.words / "growing.txt"
    growing.write_bytes(b"LEX\n" + b"abcdefgh\n" * 2_000_000)
    writer = subprocess.Popen(["python3", "-c", "import sys\nwith open(sys.argv[1], 'ab', buffering=0) as f:\n"
                               "    while True: f.write(b'abcdefgh\\n')", str(growing)])
    try:
        for attempt in range(5):
            run = app.run(growing, answers="3\nn\n", timeout=60)
            if run.status == 1:
                assert message("The dictionary cannot be read:", growing, "It changed while it was read. Try again "
                               "once it is complete, or use a copy.") in run.out
                assert "List words" not in run.out
            else:
                assert "0 3-letter words found !" in run.out, run.out
    finally:
        writer.kill()
        writer.wait()
    assert app.outputs() == []


# --- Without /proc -------------------------------------------------------------------------------

def test_without_proc_no_module_is_loaded_by_name_and_no_list_written_elsewhere(app):
    if not shutil.which("unshare") or subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode:
        pytest.skip("no mount namespace can be made here")
    tmp_path = app.scratch / "start"
    tmp_path.mkdir()
    # Whatever a bare name would find along LD_LIBRARY_PATH: not a module at all.
    decoy = tmp_path / "decoy"
    decoy.mkdir()
    (decoy / GTK_MODULE).write_bytes(b"not a module")
    script = 'mount -t tmpfs none /proc && exec "$@"'
    run = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", str(app.program),
                          str(app.dictionary)], input=b"3\ny\n", capture_output=True, timeout=30, cwd=tmp_path,
                         env=app.env(path_rest="/usr/bin:/bin", HOME=tmp_path, DISPLAY=":4095",
                                     LD_LIBRARY_PATH=decoy))
    out = run.stdout.decode() + run.stderr.decode()
    assert "The windows cannot be shown (the program's own folder cannot be found). The questions are asked here." \
        in out, out
    assert "List words" not in out, "no question answered in vain"
    assert run.returncode == 1, out
    assert ("The word list has nowhere to go:\nnletter cannot find its own folder, where it writes its word lists.\n\n"
            "On Linux it finds its folder through /proc, which must be mounted.") in out, out
    assert sorted(p.name for p in tmp_path.iterdir()) == ["decoy"], "nothing written where the run started"
    assert app.outputs() == []


# --- What the program made it can always remove -------------------------------------------------

def test_lists_made_under_a_umask_without_write_still_give_way(app):
    """Under umask 222 a made file has no write permission, which counts as read-only: the
    program's own drafts and lists stay writable by their owner, so that none of its runs is
    refused by what an earlier one made, and no draft piles up."""
    for length in ("5", "5", "4"):
        run = subprocess.run(["sh", "-c", 'umask 222; exec "$0" "$1"', str(app.program), str(app.dictionary)],
                             input=f"{length}\ny\n".encode(), capture_output=True, timeout=30, cwd=app.scratch,
                             env=app.env(path_rest="/usr/bin:/bin", HOME=app.scratch))
        assert run.returncode == 0, run.stdout.decode() + run.stderr.decode()
    assert app.outputs() == ["4_letter_wordsX19.txt", "5_letter_wordsX19.txt"]


def test_a_file_size_limit_is_told_and_leaves_no_draft(app, large):
    app.output(LIST).write_bytes(EARLIER)
    run = app.run(large, answers="5\ny\n", prefix=["prlimit", f"--fsize={1 << 20}", "--"], timeout=60,
                  path_rest="/usr/bin:/bin")
    assert run.status == 1, run.out
    assert message("The word list cannot be written:", app.output(LIST), "It would be larger than a file may be here. "
                   "Lift the file size limit (ulimit -f), or put nletter on a disk that takes larger files.") in run.out
    assert app.output(LIST).read_bytes() == EARLIER
    assert app.outputs() == [LIST]


def test_a_dictionary_named_like_a_draft_beside_the_program_is_never_removed(app):
    dictionary = app.output("~nletter123456.tmp")
    dictionary.write_bytes(b"LEX\napple\nberry\n")
    run = app.run(dictionary, answers="5\ny\n", path_rest="/usr/bin:/bin")
    assert run.status == 0, run.out
    assert dictionary.read_bytes() == b"LEX\napple\nberry\n"
    assert sorted(app.outputs()) == ["5_letter_words456.txt", "~nletter123456.tmp"]
