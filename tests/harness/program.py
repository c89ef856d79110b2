"""The built program as a user meets it: in a folder of its own, the stand-in editor on the PATH
(or, for Windows, beside it), a dictionary somewhere else, answers typed on its input."""

import contextlib
import hashlib
import os
import re
import shutil
import stat
import subprocess
import tempfile
from dataclasses import dataclass
from pathlib import Path

# The words of the usual dictionary, and the list it gives for the length 3: the byte-order
# mark, cat, dog.
WORDS = b"LEX\ncat\ndog\nbird\n"
LIST_OF_3 = bytes.fromhex("efbbbf6361740a646f67")


SOURCES = Path(__file__).resolve().parents[2]
# The sample dictionary, and the list every build writes of it for the length 5: the shuffle
# starts from the same state in every run, on every system, so the Linux and the Windows program
# must both write exactly this.
SAMPLE = SOURCES / "examples" / "words.txt"
SAMPLE_LIST_OF_5 = SOURCES / "tests" / "expected" / "words-length-5.expected"


def _gtk_module_name():
    """The file name the program looks for its windows' module by, from its own source (where
    the build names the module's file from too)."""
    header = (SOURCES / "src" / "dialogs" / "gtk_module.h").read_text()
    found = re.search(r'kGtkModuleName = "([^"]+)"', header)
    assert found, "src/dialogs/gtk_module.h names the windows' module nowhere"
    return found[1]


# The Linux program's windows: a module it loads from its own folder when a display opens.
GTK_MODULE = _gtk_module_name()


def message(first_line, path, reason):
    """A failure as the program tells it: the first line, the full path, a blank line, the
    reason."""
    return f"{first_line}\n{path}\n\n{reason}"


def bytes_of(path):
    """A file's bytes, or None when there is no such file."""
    try:
        return Path(path).read_bytes()
    except (FileNotFoundError, IsADirectoryError, NotADirectoryError):
        return None


@dataclass
class Run:
    status: int
    out: str  # standard output and error together, decoded leniently
    raw: bytes = b""  # the same as the program wrote them


class Installation:
    """A fresh installation under a scratch folder: the program in app/, the stand-in editor
    named SciTE in bin/ (put on the PATH by run), a words/ folder for dictionaries."""

    def __init__(self, build, scratch, windows=False):
        self.build = Path(build)
        self.scratch = Path(scratch)
        self.windows = windows
        self.app = self.scratch / "app"
        self.bin = self.scratch / "bin"
        self.words = self.scratch / "words"
        for folder in (self.app, self.bin, self.words):
            folder.mkdir(parents=True, exist_ok=True)
        self.program = self.install(self.app)
        editor = self.build / ("fake_editor.exe" if windows else "fake_editor")
        # Windows finds SciTE.exe beside the program; Linux finds SciTE on the PATH.
        shutil.copy(editor, self.app / "SciTE.exe" if windows else self.bin / "SciTE")
        self.editor_log = self.scratch / "editor.log"
        self.dictionary = self.words / "LEX19.txt"
        self.dictionary.write_bytes(WORDS)

    def install(self, folder):
        """Puts a copy of the program into a folder; returns its path."""
        folder = Path(folder)
        folder.mkdir(parents=True, exist_ok=True)
        name = "nletter.exe" if self.windows else "nletter"
        shutil.copy(self.build / name, folder / name)
        if not self.windows:  # its windows, loaded from beside it
            shutil.copy(self.build / GTK_MODULE, folder / GTK_MODULE)
        return folder / name

    def editor_calls(self):
        """The stand-in editor's log: one line a start, or None when it never ran."""
        try:
            return self.editor_log.read_bytes().decode(errors="replace").replace("\r", "")
        except FileNotFoundError:
            return None

    def outputs(self, folder=None):
        """What is in the program's folder besides the program (and its stand-in editor)."""
        mine = {"nletter", "nletter.exe", GTK_MODULE, "SciTE.exe"}
        return sorted(p.name for p in (folder or self.app).iterdir() if p.name not in mine)

    def output(self, name):
        return self.app / name

    def env(self, path_rest=None, **variables):
        """The environment of a run on a terminal: no display, a Western locale unless the
        variables say otherwise, the stand-in editor first on the PATH."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(LC_ALL="C.UTF-8", LC_CTYPE="", LANG="C.UTF-8", NLETTER_EDITOR_LOG=str(self.editor_log),
                   NLETTER_EDITOR_SLEEP_MS="0")
        env["PATH"] = f"{self.bin}:{os.environ['PATH'] if path_rest is None else path_rest}"
        env.update({k: str(v) for k, v in variables.items()})
        return env

    def run(self, *args, answers="", timeout=20, cwd=None, path_rest=None, program=None, prefix=(), **variables):
        """Runs the program on a terminal with the answers on its input; arguments may be
        paths, text or bytes. Returns the exit code and what it printed."""
        command = [*prefix, str(program or self.program), *(os.fsencode(a) if isinstance(a, Path) else a for a in args)]
        result = subprocess.run(command, input=answers.encode() if isinstance(answers, str) else answers,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout,
                                cwd=cwd or self.scratch, env=self.env(path_rest, **variables))
        return Run(result.returncode, result.stdout.decode(errors="replace"), result.stdout)


def contents(folder, leaving_out=()):
    """Everything under a folder, for telling whether a run changed anything there: each entry's
    kind, bytes' digest (or a link's target), modification time and mode, by its path relative to
    the folder. Entries under the first-level names in leaving_out are passed over."""
    folder = Path(folder)
    found = {}
    for path in sorted(folder.rglob("*")):
        relative = path.relative_to(folder)
        if relative.parts[0] in leaving_out:
            continue
        info = path.lstat()
        if path.is_symlink():
            what = os.readlink(path)
        elif path.is_file():
            what = hashlib.sha1(path.read_bytes()).hexdigest()
        else:
            what = stat.S_IFMT(info.st_mode)
        found[str(relative)] = (what, info.st_mtime_ns, info.st_mode)
    return found


@contextlib.contextmanager
def installation_of_another_user(build, prefix, owns_all):
    """From root: an installation in a fresh folder, its home owned by a user number of the
    run's own (whom no other process counts against; two runs as nobody at once would share
    nobody's limits), and the prefix that runs a command as that user. With OWNS_ALL the user
    owns the whole installation (permissions hold for a user, not for root); else only the home,
    the rest being readable. Yields (installation, home, prefix)."""
    import pytest

    if not shutil.which("setpriv"):
        pytest.skip("setpriv, to run as another user, is missing")
    folder = Path(tempfile.mkdtemp(prefix=prefix))
    try:
        folder.chmod(0o755)
        installation = Installation(build, folder)
        home = folder / "home"
        home.mkdir()
        user = 2_000_000_000 + os.getpid() % 1_000_000
        for path in (folder, *folder.rglob("*")) if owns_all else (home,):
            os.chown(path, user, user)
        yield installation, home, ("setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", "--")
    finally:
        for path in folder.rglob("*"):  # the folders a case locked, opened again for the removal
            if path.is_dir() and not path.is_symlink():
                path.chmod(0o755)
        shutil.rmtree(folder)
