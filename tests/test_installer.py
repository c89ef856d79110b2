# Some forty cases that each run the installer a few times: on a machine busy with other builds
# that takes longer than the usual limit (each run has its own hang guard).
# ctest: package.installer builds=linux labels=package timeout=300
"""The Linux installer (packaging/linux/install.sh) from an unpacked archive, for a user whose
home is a scratch folder: the ways an install, an update and an uninstall could write through
a link, act on the wrong folder, or leave something behind.

The archive is laid out here as scripts/package.sh lays it out, from the sources and the
build's program, so that the installer tried is the one in the sources. NLETTER_LINUX_ARCHIVE,
when it names a made archive (dist/nletter-*-linux-x86_64.tar.gz), has that one tried instead."""

import os
import shutil
import subprocess
import tarfile
import tempfile
from pathlib import Path

import pytest

from harness import require
from harness.program import GTK_MODULE, LIST_OF_3, WORDS

SOURCES = Path(__file__).resolve().parents[1]
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# The installer does nothing that takes long; a run that takes this many seconds is hung.
HANG_GUARD = 60


@pytest.fixture(autouse=True)
def linux_build(windows):
    if windows:
        pytest.skip("the installer is the Linux archive's")


def unpack(archive, folder):
    """Unpacks a made archive into the folder; returns the folder it holds."""
    with tarfile.open(archive) as packed:
        tops = {Path(name).parts[0] for name in packed.getnames()}
        assert len(tops) == 1, f"{archive} holds one folder: {sorted(tops)}"
        packed.extractall(folder)
    return folder / tops.pop()


def stage(build, folder):
    """Lays the archive's files out in the folder as scripts/package.sh does; returns the
    archive's own folder."""
    version = (build / "nletter-version.txt").read_text().strip()
    unpacked = folder / f"nletter-{version}-linux-x86_64"
    icons = unpacked / "icons"
    icons.mkdir(parents=True)
    linux = SOURCES / "packaging" / "linux"
    for source, name, mode in ((build / "nletter", "nletter", 0o755), (build / GTK_MODULE, GTK_MODULE, 0o644),
                               (linux / "install.sh", "install.sh", 0o755),
                               (linux / "nletter.desktop", "nletter.desktop", 0o644),
                               (SOURCES / "LICENSE", "LICENSE.txt", 0o644),
                               (SOURCES / "examples" / "words.txt", "words.txt", 0o644)):
        shutil.copyfile(source, unpacked / name)
        (unpacked / name).chmod(mode)
    readme = (linux / "README.txt").read_text().replace("@VERSION@", version)
    (unpacked / "README.txt").write_text(readme)
    # The notices are gathered from the build machine's licence files; the installer only copies them.
    (unpacked / "THIRD-PARTY-NOTICES.txt").write_text("notices\n")
    for name in ("nletter.svg", *(f"nletter-{size}.png" for size in ICON_SIZES)):
        shutil.copyfile(SOURCES / "assets" / "icon" / name, icons / name)
        (icons / name).chmod(0o644)
    return unpacked


class User:
    """A user with a home of their own (and a desktop folder), the archive unpacked in it."""

    def __init__(self, build, root: Path, home_name="home of a user"):
        self.root = root
        self.home = root / home_name
        (self.home / "Desktop").mkdir(parents=True)
        archive = os.environ.get("NLETTER_LINUX_ARCHIVE")
        self.unpacked = unpack(Path(archive), root) if archive else stage(build, root)
        self.data = self.home / ".local" / "share"
        self.app = self.data / "nletter"
        self.bin = self.home / ".local" / "bin"
        self.launcher = self.data / "applications" / "nletter.desktop"
        self.desktop_launcher = self.home / "Desktop" / "nletter.desktop"
        # How the scripts are started: as this user, or as another one (see other_user).
        self.as_user = ()

    def run(self, script, *args, cwd=None, **variables):
        env = {"HOME": str(self.home), "PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
        env.update(variables)
        # None takes a variable out of the environment.
        env = {name: value for name, value in env.items() if value is not None}
        done = subprocess.run([*self.as_user, "sh", str(script), *args], capture_output=True, text=True, env=env,
                              cwd=cwd or self.root, timeout=HANG_GUARD)
        return done.returncode, done.stdout + done.stderr

    def install(self, **variables):
        return self.run(self.unpacked / "install.sh", **variables)

    def installed(self, *args, **variables):
        return self.run(self.app / "install.sh", *args, **variables)

    def left(self):
        """Every entry under the home, as relative paths."""
        return sorted(str(p.relative_to(self.home)) for p in self.home.rglob("*"))

    def record(self):
        """The lines of the install's record."""
        return (self.app / ".install-record").read_text().splitlines()


def snapshot(folder):
    """Every entry under the folder, never through a link: a file's bytes and mode, a link's
    target, a folder's mode."""
    found = {}
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            path = Path(parent, name)
            info = path.lstat()
            if path.is_symlink():
                found[path] = ("link", os.readlink(path))
            elif path.is_dir():
                found[path] = ("folder", info.st_mode)
            else:
                found[path] = ("file", path.read_bytes(), info.st_mode)
    return found


@pytest.fixture
def user(build, tmp_path):
    return User(build, tmp_path)


def test_a_command_link_to_a_folder_is_not_written_through(user):
    folder = user.home / "tools"
    folder.mkdir()
    (folder / "nletter").write_text("a file of the user's")
    user.bin.mkdir(parents=True)
    (user.bin / "nletter").symlink_to(folder)
    code, said = user.install()
    assert code == 0, said
    assert "left as it is" in said
    assert (folder / "nletter").read_text() == "a file of the user's"
    assert sorted(p.name for p in folder.iterdir()) == ["nletter"]
    assert os.readlink(user.bin / "nletter") == str(folder)


def test_the_installed_copy_uninstalls_where_it_was_installed(user):
    data = user.root / "elsewhere"
    code, said = user.install(XDG_DATA_HOME=str(data))
    assert code == 0, said
    assert (data / "applications" / "nletter.desktop").exists()
    code, said = user.run(data / "nletter" / "install.sh", "--uninstall")
    assert code == 0, said
    assert "nletter is removed." in said
    assert not (data / "nletter").exists()
    assert not (data / "applications" / "nletter.desktop").exists()
    assert not list(data.rglob("nletter*")), list(data.rglob("*"))
    assert not (user.bin / "nletter").is_symlink()


def test_a_program_folder_that_is_a_link_keeps_the_lists_and_the_uninstaller(user):
    lists = user.home / "lists"
    lists.mkdir()
    user.data.mkdir(parents=True)
    user.app.symlink_to(lists)
    code, said = user.install()
    assert code == 0, said
    (lists / "5_letter_wordsX19.txt").write_text("a list")
    code, said = user.installed("--uninstall")
    assert code == 0, said
    assert "Your word lists stay in" in said
    assert (lists / "5_letter_wordsX19.txt").exists()
    assert (lists / "install.sh").exists()
    assert not (lists / "nletter").exists()
    code, said = user.installed("--uninstall", "--remove-word-lists")
    assert code == 0, said
    assert "nletter is removed." in said
    assert list(lists.iterdir()) == []


def test_a_relative_data_folder_is_ignored(user):
    work = user.root / "work"
    work.mkdir()
    code, said = user.install(XDG_DATA_HOME="relative")
    assert code == 0, said
    assert not list(user.root.glob("**/relative")), "nothing under a relative folder"
    assert (user.app / "nletter").exists()
    assert (user.bin / "nletter").resolve() == (user.app / "nletter").resolve()
    assert f'Exec="{user.app}/nletter" --choose %f' in user.launcher.read_text()


OLDER_LAUNCHER = """[Desktop Entry]
Type=Application
Name=N letter words
Comment=Drop a dictionary here to list its words of one length
Exec="{app}/nletter" %f
Icon=accessories-dictionary
Terminal=false
Categories=Utility;Game;
MimeType=text/plain;
"""


def test_the_launcher_of_an_older_install_is_replaced_and_removed(user):
    for launcher in (user.launcher, user.desktop_launcher):
        launcher.parent.mkdir(parents=True, exist_ok=True)
        launcher.write_text(OLDER_LAUNCHER.format(app=user.app))
    code, said = user.install()
    assert code == 0, said
    for launcher in (user.launcher, user.desktop_launcher):
        text = launcher.read_text()
        assert "Icon=accessories-dictionary" not in text and "Icon=nletter\n" in text, launcher
    code, said = user.installed("--uninstall")
    assert code == 0, said
    assert not user.launcher.exists() and not user.desktop_launcher.exists()


def test_another_users_home_is_refused(user):
    # Root with the user's HOME, as sudo -E gives it: the home belongs to someone else.
    if os.geteuid() != 0:
        pytest.skip("only root can give the home to another user")
    os.chown(user.home, 4321, 4321)
    code, said = user.install()
    assert code == 1, said
    assert "run install.sh as the user it is for" in said
    assert user.left() == ["Desktop"]


def test_a_desktop_launcher_linked_to_the_menus_is_kept(user):
    code, said = user.install()
    assert code == 0, said
    user.desktop_launcher.unlink()
    user.desktop_launcher.symlink_to(user.launcher)
    code, said = user.install()
    assert code == 0, said
    assert user.desktop_launcher.is_symlink()
    assert "StartupWMClass=nletter" in user.launcher.read_text()


def test_the_installed_copy_updates_its_install(user):
    code, said = user.install()
    assert code == 0, said
    icon = user.data / "icons" / "hicolor" / "scalable" / "apps" / "nletter.svg"
    icon.unlink()
    user.launcher.unlink()
    code, said = user.installed()
    assert code == 0, said
    assert "is missing" not in said
    assert icon.exists() and user.launcher.exists()
    code, said = user.installed("--uninstall")
    assert code == 0, said
    assert user.left() == ["Desktop"]


def test_an_exported_cdpath_changes_nothing(user):
    # cd prints the folder it found through CDPATH, which must not become part of a path.
    code, said = user.run(user.unpacked.relative_to(user.root) / "install.sh", CDPATH=str(user.root))
    assert code == 0, said
    assert (user.app / "nletter").exists()
    assert f'Exec="{user.app}/nletter" --choose %f' in user.launcher.read_text()


def test_without_gtk_the_user_is_told_how_to_get_it(user):
    # A system without GTK 3, as the dynamic loader would report it for the windows' module
    # (GTK cannot be taken off this machine for the test: ldd is made to say so).
    tools = user.root / "tools"
    tools.mkdir()
    ldd = tools / "ldd"
    ldd.write_text('#!/bin/sh\ncase "$1" in *.so) echo "\tlibgtk-3.so.0 => not found" ;; esac\n'
                   'echo "\tlibc.so.6 => /lib/libc.so.6"\n')
    ldd.chmod(0o755)
    status, said = user.install(PATH=f"{tools}:/usr/bin:/bin")
    assert status == 0, said
    assert "nletter's windows need GTK 3, and this system lacks libgtk-3.so.0" in said
    assert "the questions come on the terminal" in said and "sudo apt install libgtk-3-0" in said
    assert (user.app / "nletter").exists(), "installed all the same: it runs on the terminal"
    # A program that cannot start at all is not installed.
    ldd.write_text('#!/bin/sh\necho "\tlibc.so.6 => not found"\n')
    (user.app / "nletter").unlink()
    status, said = user.install(PATH=f"{tools}:/usr/bin:/bin")
    assert status == 1 and "nletter cannot start here: this system lacks libc.so.6" in said, said
    assert not (user.app / "nletter").exists()


# A library that is there but older than the program needs (the C++ library of GCC 11, an older C
# library) stops the program as surely as a missing one; the loader says so on standard error, in
# either quoting of the glibc versions.
@pytest.mark.parametrize("told", [
    "./nletter: /lib/x86_64-linux-gnu/libstdc++.so.6: version `GLIBCXX_3.4.30' not found (required by ./nletter)",
    "./nletter: /lib/x86_64-linux-gnu/libc.so.6: version 'GLIBC_2.34' not found (required by ./nletter)",
], ids=["backquoted", "quoted"])
def test_a_library_older_than_the_program_needs_stops_the_install(user, told):
    tools = user.root / "tools"
    tools.mkdir()
    ldd = tools / "ldd"
    ldd.write_text(f'#!/bin/sh\necho "\tlibc.so.6 => /lib/libc.so.6"\ncat >&2 <<\'TOLD\'\n{told}\nTOLD\n')
    ldd.chmod(0o755)
    status, said = user.install(PATH=f"{tools}:/usr/bin:/bin")
    version = told.split("version ")[1][1:].split("'")[0]
    assert status == 1 and f"nletter cannot start here: this system lacks {version} (of " in said, said
    assert not (user.app / "nletter").exists()


# --- Only its own files -----------------------------------------------------------------------------
def test_the_record_names_what_the_install_made(user):
    (user.home / ".local").mkdir()  # the user's already: not the install's to remove
    code, said = user.install()
    assert code == 0, said
    record = user.record()
    assert record[0] == f"program {user.app}"
    assert f"folder {user.home}/.local" not in record
    for line in (f"folder {user.bin}", f"command {user.bin}/nletter", f"file {user.app}/nletter",
                 f"icon {user.data}/icons/hicolor/16x16/apps/nletter.png", f"launcher {user.launcher}",
                 f"desktop {user.desktop_launcher}"):
        assert line in record
    assert not list(user.home.rglob(".nletter.*")), "nothing left beside what was replaced"
    code, said = user.installed("--uninstall")
    assert code == 0, said
    assert user.left() == [".local", "Desktop"]


def _pasted(command, user, path):
    """What a shell does with a command the installer printed, pasted as it is."""
    return subprocess.run(["sh", "-c", f"{command} </dev/null"], capture_output=True, text=True, timeout=HANG_GUARD,
                          env={"HOME": str(user.home), "PATH": path, "LC_ALL": "C.UTF-8"})


# The commands the installer prints work as printed, pasted into a shell, whatever the home's
# path holds ($, a backtick, quotes, a backslash are the shell's own): the command to try the
# program by its full path until its folder is on the PATH, and the uninstall's advice.
@pytest.mark.parametrize("on_path, home_name", [
    (False, "home of a user"), (True, "home of a user"),
    (False, "it's $HOME `true` \"q\" back\\slash"),
], ids=["off the PATH", "on the PATH", "a home the shell would read"])
def test_the_commands_printed_work_as_printed(build, tmp_path, on_path, home_name):
    user = User(build, tmp_path, home_name=home_name)
    path = f"{user.bin}:/usr/bin:/bin" if on_path else "/usr/bin:/bin"
    code, said = user.install(PATH=path)
    assert code == 0, said
    (line,) = [line for line in said.splitlines() if line.startswith("Try it on the sample dictionary: ")]
    tried = _pasted(line.split(": ", 1)[1], user, path)
    assert "List words of which length" in tried.stdout + tried.stderr, (line, tried)
    (user.app / "5_letter_wordsrds.txt").write_text("a list")
    code, said = user.installed("--uninstall")
    assert code == 0, said
    (line,) = [line for line in said.splitlines() if line.endswith(" removes them too.")]
    removed = _pasted(line.removesuffix(" removes them too."), user, path)
    assert removed.returncode == 0, (line, removed)
    assert not (user.app / "5_letter_wordsrds.txt").exists()


@pytest.mark.parametrize("link", ["absolute", "relative"])
def test_through_a_link_the_installed_copy_acts_on_its_install(user, link):
    code, said = user.install()
    assert code == 0, said
    tools = user.home / "bin"
    tools.mkdir()
    for name in ("words.txt", "README.txt", "LICENSE.txt"):
        (tools / name).write_text(f"the user's own {name}")
    setup = tools / "nletter-setup"
    setup.symlink_to(user.app / "install.sh" if link == "absolute" else "../.local/share/nletter/install.sh")
    user.launcher.unlink()
    code, said = user.run(setup)
    assert code == 0, said
    assert user.launcher.is_file(), "the repair puts back the install's launcher"
    assert f'Exec="{user.app}/nletter" --choose %f' in user.launcher.read_text()
    code, said = user.run(setup, "--uninstall")
    assert code == 0, said
    assert "nletter is removed." in said
    assert user.left() == ["Desktop", "bin", "bin/LICENSE.txt", "bin/README.txt", "bin/nletter-setup",
                           "bin/words.txt"]
    for name in ("words.txt", "README.txt", "LICENSE.txt"):
        assert (tools / name).read_text() == f"the user's own {name}"


@pytest.mark.parametrize("copied", ["the script", "the whole program folder"])
def test_a_copy_that_belongs_to_no_install_changes_nothing(user, copied):
    code, said = user.install()
    assert code == 0, said
    (user.app / "5_letter_wordsX19.txt").write_text("a list")
    stray = user.home / "stuff"
    if copied == "the script":
        stray.mkdir()
        shutil.copy2(user.app / "install.sh", stray / "install.sh")
    else:
        shutil.copytree(user.app, stray, symlinks=True)
    for name in ("words.txt", "README.txt", "LICENSE.txt", "5_letter_wordsABC.txt"):
        (stray / name).write_text(f"the user's own {name}")
    before = snapshot(user.root)
    for args in ((), ("--uninstall",), ("--uninstall", "--remove-word-lists")):
        code, said = user.run(stray / "install.sh", *args)
        assert code == 1, (args, said)
        assert f"{stray} is not an nletter install (no record there names it)" in said
        assert "nothing was changed" in said and "removed" not in said
        assert snapshot(user.root) == before, args


UNFIT_HOMES = {
    "a line feed": "home\nof a user",
    "a carriage return": "home\rof a user",
    "a tab": "home\tof a user",
    "a byte that is not UTF-8": os.fsdecode(b"home \xe9 of a user"),
}


@pytest.mark.parametrize("where", ["HOME", "XDG_DATA_HOME"])
@pytest.mark.parametrize("unfit", UNFIT_HOMES)
def test_a_home_a_launcher_cannot_hold_is_refused(build, tmp_path, unfit, where):
    if where == "HOME":
        user = User(build, tmp_path, home_name=UNFIT_HOMES[unfit])
        variables = {}
    else:
        user = User(build, tmp_path)
        variables = {"XDG_DATA_HOME": str(tmp_path / UNFIT_HOMES[unfit])}
    before = snapshot(tmp_path)
    for args in ((), ("--uninstall",)):
        code, said = user.run(user.unpacked / "install.sh", *args, **variables)
        assert code == 1, said
        assert f"The path of {'your home folder (HOME)' if where == 'HOME' else where} holds a line feed, " \
               "another control character or a byte that is not UTF-8" in said
        assert snapshot(tmp_path) == before, "nothing made"


@pytest.mark.parametrize("home, told", [(None, "HOME is not set, so install.sh cannot tell where your home folder is"),
                                        ("", "HOME is not set"),
                                        ("home of a user", "HOME (home of a user) is not the full path of a folder")])
def test_without_a_full_home_path_nothing_is_made(user, home, told):
    before = snapshot(user.root)
    for script, args in ((user.unpacked / "install.sh", ()), (user.unpacked / "install.sh", ("--uninstall",))):
        code, said = user.run(script, *args, HOME=home)
        assert code == 1, said
        assert told in said and "parameter not set" not in said
        assert snapshot(user.root) == before


def test_a_colon_in_the_home_path_is_told(build, tmp_path):
    # A launcher holds it; the PATH cannot.
    user = User(build, tmp_path, home_name="home:of a user")
    code, said = user.install()
    assert code == 0, said
    assert f"{user.bin} cannot be on your PATH, as a colon in its path would split it" in said
    assert f'Exec="{user.app}/nletter" --choose %f' in user.launcher.read_text()


def earlier_install(user):
    """The install an earlier version left: the same files, no record, the folders it made
    listed in .made-folders (all but the icons' folder beside the program, which it made
    without noting). It wrote no default for text files: here the desktop has none to keep."""
    no_system_launchers = user.root / "no system launchers"
    no_system_launchers.mkdir()
    code, said = user.install(XDG_DATA_DIRS=str(no_system_launchers))
    assert code == 0, said
    record = user.app / ".install-record"
    folders = [line.removeprefix("folder ") for line in record.read_text().splitlines()
               if line.startswith("folder ") and line != f"folder {user.app}/icons"]
    (user.app / ".made-folders").write_text("".join(f"{folder}\n" for folder in folders))
    record.unlink()
    (user.app / ".install-sums").unlink()


@pytest.mark.parametrize("how", ["updated, then uninstalled", "uninstalled by the new archive's script"])
def test_an_install_of_an_earlier_version_without_a_record(user, how):
    earlier_install(user)
    (user.app / "5_letter_wordsX19.txt").write_text("a list")
    (user.app / "notes.txt").write_text("the user's own notes")
    if how == "updated, then uninstalled":
        code, said = user.install()
        assert code == 0, said
        assert not (user.app / ".made-folders").exists(), "its folders are in the record now"
        assert f"folder {user.app}/icons" in user.record() and f"folder {user.bin}" in user.record()
        uninstaller = user.app / "install.sh"
    else:
        # The earlier install is left as an earlier one: its own copy of the script goes on by
        # its own list of folders.
        uninstaller = user.unpacked / "install.sh"
    code, said = user.run(uninstaller, "--uninstall", "--remove-word-lists")
    assert code == 0, said
    # The user's notes keep the folder, and are not taken for word lists the advice would remove.
    assert f"Files of yours stay in {user.app}, as they are." in said
    assert "remove-word-lists" not in said
    assert (user.app / "notes.txt").read_text() == "the user's own notes"
    assert not (user.app / "5_letter_wordsX19.txt").exists()
    (user.app / "notes.txt").unlink()
    code, said = user.run(uninstaller, "--uninstall")
    assert code == 0, said
    assert user.left() == ["Desktop"], "the folders the earlier install made are gone too"


def test_a_file_an_earlier_install_did_not_list_is_the_users(user):
    # An earlier version had no sample dictionary: a words.txt beside its program is the user's.
    earlier_install(user)
    script = user.app / "install.sh"
    text = script.read_text()
    listed = next(line for line in text.splitlines() if line.startswith("program_files="))
    script.write_text(text.replace(listed, listed.replace(" words.txt", "")))
    (user.app / "words.txt").write_text("the user's own words")
    code, said = user.install()
    assert code == 1, said
    assert f"{user.app} holds files that an install of nletter did not put there: words.txt" in said
    code, said = user.run(user.unpacked / "install.sh", "--uninstall")
    assert code == 0, said
    assert (user.app / "words.txt").read_text() == "the user's own words"
    assert sorted(p.name for p in user.app.iterdir()) == [".made-folders", "install.sh", "words.txt"]


def test_a_program_folder_of_someone_elses_is_not_installed_over(user):
    # Files of the same names in the program folder, where no install of nletter put them.
    user.app.mkdir(parents=True)
    (user.app / "README.txt").write_text("the user's own README")
    (user.app / "words.txt").write_text("the user's own words")
    before = snapshot(user.root)
    code, said = user.install()
    assert code == 1, said
    assert f"{user.app} holds files that an install of nletter did not put there: README.txt words.txt" in said
    assert snapshot(user.root) == before
    code, said = user.run(user.unpacked / "install.sh", "--uninstall")
    assert code == 1 and f"There is no nletter install in {user.app}: nothing was changed." in said, said
    assert snapshot(user.root) == before


@pytest.mark.parametrize("repaired_first", [False, True], ids=["uninstalled", "repaired, then uninstalled"])
def test_what_is_no_longer_the_installs_is_left(user, repaired_first):
    code, said = user.install()
    assert code == 0, said
    theme = user.data / "icons" / "hicolor"
    mine = user.home / "pictures" / "mine.png"
    mine.parent.mkdir()
    mine.write_bytes(b"the user's picture")
    icon = theme / "16x16" / "apps" / "nletter.png"
    icon.unlink()
    icon.symlink_to(mine)
    (theme / "scalable" / "apps" / "other.svg").write_text("another program's icon")
    user.launcher.write_text("[Desktop Entry]\nType=Application\nName=The user's own\nExec=true\n")
    precious = user.home / "precious.txt"
    precious.write_text("the user's own text")
    (user.app / "5_letter_wordsX19.txt").symlink_to(precious)
    (user.app / "notes.txt").write_text("the user's own notes")
    theirs = (icon, mine, theme / "scalable" / "apps" / "other.svg", user.launcher, precious,
              user.app / "5_letter_wordsX19.txt", user.app / "notes.txt")
    before = snapshot(user.home)

    if repaired_first:
        code, said = user.installed()
        assert code == 0, said
        assert f"Note: {icon} is not nletter's own: left as it is." in said
        assert f"Note: {user.launcher} is not nletter's own: left as it is." in said
    code, said = user.installed("--uninstall", "--remove-word-lists")
    assert code == 0, said
    after = snapshot(user.home)
    assert {path: after.get(path) for path in theirs} == {path: before[path] for path in theirs}
    assert not (user.bin / "nletter").is_symlink() and not user.desktop_launcher.exists()
    assert not (theme / "32x32").exists() and not (user.app / "nletter").exists()
    # What is left of the install is what the record names now: this script and its folders.
    assert sorted(p.name for p in user.app.iterdir()) == [".install-record", ".install-sums", "5_letter_wordsX19.txt",
                                                          "install.sh", "notes.txt"]
    assert not [line for line in user.record() if line.split(" ", 1)[0] not in ("program", "file", "folder")]


def test_the_repair_makes_only_what_the_record_names(user):
    (user.home / "Desktop").rmdir()
    code, said = user.install()
    assert code == 0, said
    (user.home / "Desktop").mkdir()
    code, said = user.installed()
    assert code == 0, said
    assert not user.desktop_launcher.exists(), "no launcher where the install made none"


def test_an_install_stopped_midway_is_removed_whole(user):
    # A file of the user's where the install needs a folder stops it after the program, the
    # command and most icons are made: each was recorded before it was made.
    theme = user.data / "icons" / "hicolor"
    theme.mkdir(parents=True)
    (theme / "scalable").write_text("the user's own file")
    code, said = user.install()
    assert code != 0, said
    assert (user.app / "nletter").is_file() and (theme / "16x16" / "apps" / "nletter.png").is_file()
    code, said = user.installed("--uninstall")
    assert code == 0, said
    assert "nletter is removed." in said
    assert user.left() == [".local", ".local/share", ".local/share/icons", ".local/share/icons/hicolor",
                           ".local/share/icons/hicolor/scalable", "Desktop"]
    assert (theme / "scalable").read_text() == "the user's own file"


def test_a_draft_left_by_a_killed_run_goes_with_the_program(user):
    code, said = user.install()
    assert code == 0, said
    (user.app / "~nletter0a1b2c.tmp").write_bytes(b"half a list")
    (user.app / "~nletter-notes.tmp").write_bytes(b"a file of the user's")
    code, said = user.installed("--uninstall")
    assert code == 0, said
    assert sorted(p.name for p in user.app.iterdir()) == [".install-record", ".install-sums", "install.sh",
                                                          "~nletter-notes.tmp"]


def test_a_file_the_user_changed_in_the_install_is_theirs(user):
    """A sample dictionary the user edited stays, on update as on uninstall, and the update goes on
    with the rest; so does a file whose name only looks like a word list's."""
    code, said = user.install()
    assert code == 0, said
    (user.app / "words.txt").write_text("header\nmy own words\n")
    (user.app / "5_letter_wordsabc.txt").write_bytes(b"a list")
    (user.app / "my_letter_words_notes.txt").write_text("notes of the user's")
    (user.app / "5_letter_words_my_notes.txt").write_text("more notes of the user's")
    # Names no run can write: a tag of bytes that are no text, one of control characters, a
    # number no length has.
    not_lists = [os.fsdecode(b"5_letter_words\xff\xff\xff\xff\xff\xff.txt"), os.fsdecode(b"5_letter_wordsab\xff\xfe\xfd.txt"),
                 "5_letter_words\n\n.txt", "99999999999999999999999_letter_wordsab.txt"]
    for name in not_lists:
        (user.app / name).write_text("the user's")
    # The update updates the rest, and a later update again.
    readme = user.unpacked / "README.txt"
    readme.write_text(readme.read_text() + "A newer version's README.\n")
    (user.app / "nletter-gtk.so").unlink()
    for _ in range(2):
        code, said = user.install()
        assert code == 0, said
        assert f"Note: {user.app}/words.txt was changed after nletter put it there, so it is yours: kept as it is." in said
        assert "did not put there" not in said
        assert (user.app / "words.txt").read_text() == "header\nmy own words\n"
        assert (user.app / "README.txt").read_text() == readme.read_text()
        assert (user.app / "nletter-gtk.so").is_file()
    code, said = user.installed("--uninstall", "--remove-word-lists")
    assert code == 0, said
    assert (user.app / "words.txt").read_text() == "header\nmy own words\n"
    assert (user.app / "my_letter_words_notes.txt").read_text() == "notes of the user's"
    assert (user.app / "5_letter_words_my_notes.txt").read_text() == "more notes of the user's"
    for name in not_lists:
        assert (user.app / name).read_text() == "the user's", repr(name)
    assert not (user.app / "5_letter_wordsabc.txt").exists()


def _text_openers(user, desktop):
    """The programs registered for text files, as a file manager's "Open With" lists them."""
    listed = subprocess.run(["gio", "mime", "text/plain"], capture_output=True, text=True, timeout=HANG_GUARD,
                            env={"HOME": str(user.home), "PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8", **desktop})
    registered = listed.stdout.split("Registered applications:")[-1].split("Recommended applications:")[0]
    return registered.split()


def test_open_with_lists_the_launcher_after_install_and_not_after_uninstall(user):
    require.tool("gio", "update-desktop-database")
    # A desktop of the user's launchers alone, where no application is chosen for text files.
    empty = user.root / "no system launchers"
    empty.mkdir()
    desktop = {"XDG_DATA_DIRS": str(empty), "XDG_CONFIG_DIRS": str(empty)}
    assert "nletter.desktop" not in _text_openers(user, desktop)
    code, said = user.install(**desktop)
    assert code == 0, said
    assert "nletter.desktop" in _text_openers(user, desktop)
    # The desktop would take the launcher for text files: the user is told how to choose another.
    assert "so they would open in N letter words" in said
    code, said = user.installed("--uninstall", **desktop)
    assert code == 0, said
    assert "nletter.desktop" not in _text_openers(user, desktop)
    assert user.left() == ["Desktop"], "the desktop database made for the launcher goes with it"


# --- Opening a text file through the launcher -------------------------------------------------------
# The launcher's command line quotes the program's path only where its rules need it (a blank or
# another character they reserve): Debian 12's xdg-open, outside GNOME, KDE and Xfce, cannot run a
# quoted program. GLib runs either.
LAUNCHER_HOMES = {"a plain path": ("home", False), "a blank": ("home of a user", True),
                  "a tilde and a hash": ("home~#1", True)}


def _launcher_environment(user, **variables):
    """A terminal of the user's outside any known desktop, which nletter asks its questions on:
    no X display, and a Wayland one where no compositor listens (xdg-open reads the associations
    only where a display is named)."""
    env = {"HOME": str(user.home), "PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8",
           "WAYLAND_DISPLAY": str(user.root / "no compositor here")}
    env.update(variables)
    return env


@pytest.mark.parametrize("home", LAUNCHER_HOMES)
def test_a_text_file_opens_through_the_installed_launcher(build, tmp_path, home):
    require.tool("gio", "desktop-file-validate")
    home_name, quoted = LAUNCHER_HOMES[home]
    user = User(build, tmp_path, home_name=home_name)
    code, said = user.install()
    assert code == 0, said
    program = f'"{user.app}/nletter"' if quoted else f"{user.app}/nletter"
    assert f"Exec={program} --choose %f" in user.launcher.read_text().splitlines()
    validated = subprocess.run(["desktop-file-validate", user.launcher], capture_output=True, text=True,
                               timeout=HANG_GUARD)
    assert validated.returncode == 0, validated.stdout + validated.stderr
    dictionary = user.root / "my LEX19.txt"
    dictionary.write_bytes(WORDS)
    # GLib gives the program no input: it reads the file and asks, and the end of input cancels.
    launched = subprocess.run(["gio", "launch", user.launcher, dictionary], capture_output=True, text=True,
                              env=_launcher_environment(user), timeout=HANG_GUARD)
    assert launched.returncode == 0, launched.stderr
    assert "List words of which length ? [3]" in launched.stderr, launched.stderr
    assert "Choose a dictionary" not in launched.stderr and "cannot be read" not in launched.stderr
    if quoted:
        return
    # The user chooses nletter for text files, then opens one: xdg-open waits for the run, which
    # asks on the terminal.
    require.tool("xdg-open", "xdg-mime")
    env = _launcher_environment(user, XDG_CURRENT_DESKTOP="")
    chosen = subprocess.run(["xdg-mime", "default", "nletter.desktop", "text/plain"], capture_output=True,
                            text=True, env=env, timeout=HANG_GUARD)
    assert chosen.returncode == 0, chosen.stderr
    opened = subprocess.run(["xdg-open", dictionary], input="3\ny\n", capture_output=True, text=True, env=env,
                            timeout=HANG_GUARD)
    assert opened.returncode == 0, opened.stdout + opened.stderr
    assert (user.app / "3_letter_wordsX19.txt").read_bytes() == LIST_OF_3, opened.stderr


# --- The default application for text files -----------------------------------------------------------
# The launcher offers nletter for text files; the default for them stays what it was, whichever
# tool asks (GLib's gio, xdg-utils' xdg-mime in its generic mode), and the uninstall takes back
# exactly what the install wrote. xdg-mime splits the data folders' paths at blanks: the user's
# home and the system's folders have none here.
@pytest.fixture
def desktop_user(build, tmp_path):
    return User(build, tmp_path, home_name="home")


class Desktop:
    """A system with two applications for text files of its own (the first listed is the default
    where none is chosen), and no other: its launchers, their database, its own list of defaults."""

    def __init__(self, user, system_list=None):
        self.user = user
        self.data = user.root / "system-data"
        self.config = user.root / "system-config"
        self.config.mkdir()
        for name in ("an-editor.desktop", "viewer.desktop"):
            _declaring(self.data / "applications", name, types="text/plain;")
        subprocess.run(["update-desktop-database", self.data / "applications"], check=True, timeout=HANG_GUARD)
        if system_list is not None:
            (self.config / "mimeapps.list").write_text(system_list)
        self.env = {"XDG_DATA_DIRS": str(self.data), "XDG_CONFIG_DIRS": str(self.config), "XDG_CURRENT_DESKTOP": ""}

    def tool(self, *command, **variables):
        done = subprocess.run(list(command), capture_output=True, text=True, timeout=HANG_GUARD,
                              env={"HOME": str(self.user.home), "PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8",
                                   **self.env, **variables})
        assert done.returncode == 0, done.stderr
        return done.stdout

    def defaults(self, **variables):
        """The default for text files as gio and as xdg-mime answer it."""
        told = self.tool("gio", "mime", "text/plain", **variables).splitlines()[0]
        return told.rsplit(": ", 1)[-1], self.tool("xdg-mime", "query", "default", "text/plain", **variables).strip()

    def offered(self, **variables):
        """The applications offered for text files, as a file manager's "Open With" lists them."""
        listed = self.tool("gio", "mime", "text/plain", **variables)
        return listed.split("Registered applications:")[-1].split("Recommended applications:")[0].split()


DEFAULT_CASES = {
    # (the user's mimeapps.list, the system's, whether XDG_CONFIG_HOME names another folder)
    "no list and no default chosen": (None, None, False),
    "no default chosen, XDG_CONFIG_HOME elsewhere": (None, None, True),
    "an empty list": ("", None, False),
    "a default chosen": ("[Default Applications]\ntext/plain=viewer.desktop;\n\n"
                         "[Added Associations]\ntext/plain=viewer.desktop;\n", None, False),
    "defaults for other types": ("# mine\n[Default Applications]\nimage/png=viewer.desktop;\n", None, False),
    "a list of no defaults, its last line unended": ("[Added Associations]\nimage/png=viewer.desktop;", None, False),
    "defaults for other types, the last line unended": ("[Default Applications]\nimage/png=viewer.desktop;", None, False),
    # A default chosen that does not take: its line gives way to the pin, and comes back byte for byte.
    "a default chosen whose launcher is gone": ("[Default Applications]\ntext/plain = gone.desktop; \t\n"
                                                 "image/png=viewer.desktop;", None, False),
    "a default chosen that names none": ("# mine\n[Default Applications]\ntext/plain=\n", None, False),
    "a default chosen for the whole system": (None, "[Default Applications]\ntext/plain=viewer.desktop;\n", False),
}


@pytest.mark.parametrize("case", DEFAULT_CASES)
def test_the_default_for_text_files_stays_as_it_was(desktop_user, case):
    user = desktop_user
    require.tool("gio", "xdg-mime", "update-desktop-database")
    user_list, system_list, elsewhere = DEFAULT_CASES[case]
    desktop = Desktop(user, system_list)
    config = user.root / "config-elsewhere" if elsewhere else user.home / ".config"
    variables = {"XDG_CONFIG_HOME": str(config)} if elsewhere else {}
    listed = config / "mimeapps.list"
    if user_list is not None:
        config.mkdir(parents=True)
        listed.write_text(user_list)
    before = desktop.defaults(**variables)
    assert "nletter.desktop" not in before
    home_before = user.left()
    code, said = user.install(**desktop.env, **variables)
    assert code == 0, said
    assert desktop.defaults(**variables) == before
    assert "nletter.desktop" in desktop.offered(**variables)
    assert "would open in N letter words" not in said
    code, said = user.installed("--uninstall", **desktop.env, **variables)
    assert code == 0, said
    assert desktop.defaults(**variables) == before
    assert user.left() == home_before, "the uninstall took back what the install wrote"
    if user_list is None:
        assert not listed.exists()
    else:
        assert listed.read_text() == user_list, "the list as it was, byte for byte"


# A default chosen between the install and the uninstall, by a file manager (gio) or by
# xdg-mime, is the user's: it stays, in place of the pin and of a default the pin replaced.
@pytest.mark.parametrize("chosen_before", [None, "[Default Applications]\ntext/plain=gone.desktop;\n"],
                         ids=["no list", "a default whose launcher is gone"])
@pytest.mark.parametrize("chooser", [("gio", "mime", "text/plain", "viewer.desktop"),
                                     ("xdg-mime", "default", "viewer.desktop", "text/plain")], ids=["gio", "xdg-mime"])
def test_a_default_chosen_since_the_install_stays(desktop_user, chooser, chosen_before):
    user = desktop_user
    require.tool("gio", "xdg-mime", "update-desktop-database")
    desktop = Desktop(user)
    if chosen_before:
        (user.home / ".config").mkdir()
        (user.home / ".config" / "mimeapps.list").write_text(chosen_before)
    assert desktop.defaults() == ("an-editor.desktop", "an-editor.desktop")
    code, said = user.install(**desktop.env)
    assert code == 0, said
    desktop.tool(*chooser)
    code, said = user.installed("--uninstall", **desktop.env)
    assert code == 0, said
    assert desktop.defaults() == ("viewer.desktop", "viewer.desktop")
    assert "text/plain=viewer.desktop" in (user.home / ".config" / "mimeapps.list").read_text()


# A list GLib cannot read as it is takes no pin: the pin is taken back out, and the user is told
# that nletter may now open text files, and how to choose another.
@pytest.mark.parametrize("unread", ["\ufeff[Default Applications]\nimage/png=viewer.desktop;\n",
                                    "text/plain=viewer.desktop;\n[Added Associations]\nimage/png=viewer.desktop;"],
                         ids=["a byte-order mark", "a key before any section"])
def test_a_list_the_desktop_cannot_read_is_left_as_it_is(desktop_user, unread):
    user = desktop_user
    require.tool("gio", "xdg-mime", "update-desktop-database")
    desktop = Desktop(user)
    listed = user.home / ".config" / "mimeapps.list"
    listed.parent.mkdir()
    listed.write_bytes(unread.encode())
    code, said = user.install(**desktop.env)
    assert code == 0, said
    assert f"the default they had, an-editor.desktop, does not take in\n{listed}," in said
    assert "gio mime text/plain an-editor.desktop" in said
    assert "no application is chosen" not in said
    assert listed.read_bytes() == unread.encode()
    assert not [line for line in user.record() if line.startswith("pin-")]
    code, said = user.installed("--uninstall", **desktop.env)
    assert code == 0, said
    assert listed.read_bytes() == unread.encode()


# A list that is a link (to the user's own copy kept elsewhere) is never written through, nor
# replaced by a file: the install says that the default could not be kept.
def test_a_list_that_is_a_link_is_not_written_through(desktop_user):
    user = desktop_user
    require.tool("gio", "xdg-mime", "update-desktop-database")
    desktop = Desktop(user)
    kept = user.root / "dotfiles" / "mimeapps.list"
    kept.parent.mkdir()
    kept.write_text("[Added Associations]\nimage/png=viewer.desktop;\n")
    (user.home / ".config").mkdir()
    (user.home / ".config" / "mimeapps.list").symlink_to(kept)
    code, said = user.install(**desktop.env)
    assert code == 0, said
    assert "the default they had, an-editor.desktop, cannot be written" in said
    assert "  gio mime text/plain an-editor.desktop" in said
    assert (user.home / ".config" / "mimeapps.list").is_symlink()
    assert kept.read_text() == "[Added Associations]\nimage/png=viewer.desktop;\n"
    code, said = user.installed("--uninstall", **desktop.env)
    assert code == 0, said
    assert kept.read_text() == "[Added Associations]\nimage/png=viewer.desktop;\n"


# An install made before the installer kept the default for text files left its launcher as the
# default (here: one made where the system had no application for them). The update answers the
# default as it was without that launcher, and keeps it; one the user gave to nletter stays.
@pytest.mark.parametrize("chosen", [None, "nletter.desktop"], ids=["none chosen", "nletter chosen"])
def test_an_update_over_an_install_that_kept_no_default(desktop_user, chosen):
    user = desktop_user
    require.tool("gio", "xdg-mime", "update-desktop-database")
    desktop = Desktop(user)
    nothing = user.root / "no system launchers"
    nothing.mkdir()
    code, said = user.install(XDG_DATA_DIRS=str(nothing), XDG_CONFIG_DIRS=str(nothing))
    assert code == 0, said
    assert not (user.home / ".config" / "mimeapps.list").exists()
    assert desktop.defaults() == ("nletter.desktop", "nletter.desktop"), "as such an install left it"
    if chosen:
        desktop.tool("gio", "mime", "text/plain", chosen)
    expected = (chosen, chosen) if chosen else ("an-editor.desktop", "an-editor.desktop")
    code, said = user.install(**desktop.env)
    assert code == 0, said
    assert desktop.defaults() == expected
    assert "no application is chosen" not in said and "would now open" not in said, said
    code, said = user.installed("--uninstall", **desktop.env)
    assert code == 0, said
    assert desktop.defaults() == (("an-editor.desktop", "an-editor.desktop") if chosen else expected)


# A list or a settings folder that its owner may not write. Root writes anywhere: as root, the
# installer runs as nobody, in a folder of nobody's own outside the case's (which only root may
# enter).
@pytest.fixture
def other_user(build):
    if os.geteuid() != 0:
        root = Path(tempfile.mkdtemp(prefix="nletter-other-user-"))
        yield User(build, root, home_name="home")
        shutil.rmtree(root)
        return
    require.tool("setpriv")
    root = Path(tempfile.mkdtemp(prefix="nletter-other-user-"))
    root.chmod(0o755)
    try:
        user = User(build, root, home_name="home")
        user.as_user = ("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--")
        yield user
    finally:
        subprocess.run(["chmod", "-R", "u+w", root], check=False)
        shutil.rmtree(root)


def _as_other_user(user, *paths):
    if user.as_user:
        subprocess.run(["chown", "-R", "65534:65534", user.root, *paths], check=True, timeout=HANG_GUARD)


OTHERS_DEFAULTS = "[Default Applications]\nimage/png=viewer.desktop;\n"


# The list as it was, its mode too; where the folder cannot be written, the install says so in
# its note alone, and the uninstall ends all the same.
@pytest.mark.parametrize("case", ["a read-only list", "a read-only settings folder"])
def test_a_list_its_owner_may_not_write(other_user, case):
    user = other_user
    require.tool("gio", "xdg-mime", "update-desktop-database")
    desktop = Desktop(user)
    config = user.home / ".config"
    config.mkdir()
    listed = config / "mimeapps.list"
    listed.write_text(OTHERS_DEFAULTS)
    _as_other_user(user)
    if case == "a read-only list":
        listed.chmod(0o444)
    else:
        config.chmod(0o555)
    home_before = user.left()
    code, said = user.install(**desktop.env)
    assert code == 0, said
    assert "mktemp" not in said and "denied" not in said, said
    if case == "a read-only list":
        assert desktop.defaults() == ("an-editor.desktop", "an-editor.desktop")
    else:
        assert "cannot be written\ninto " + str(listed) + " (its folder cannot be written)" in said
    code, said = user.installed("--uninstall", **desktop.env)
    assert code == 0, said
    assert user.left() == home_before
    assert listed.read_text() == OTHERS_DEFAULTS
    assert listed.stat().st_mode & 0o777 == (0o444 if case == "a read-only list" else 0o644)


# The settings folder made read-only between the install and the uninstall: the uninstall says
# that the line it wrote stays, and removes all else it made.
def test_a_pin_that_cannot_be_taken_out(other_user):
    user = other_user
    require.tool("gio", "xdg-mime", "update-desktop-database")
    desktop = Desktop(user)
    _as_other_user(user)
    code, said = user.install(**desktop.env)
    assert code == 0, said
    config = user.home / ".config"
    config.chmod(0o555)
    code, said = user.installed("--uninstall", **desktop.env)
    assert code == 0, said
    assert "the default for text files\nthat the install wrote there stays: text/plain=an-editor.desktop;" in said
    assert user.left() == [".config", ".config/mimeapps.list", "Desktop"]
    assert desktop.defaults() == ("an-editor.desktop", "an-editor.desktop")


# --- The desktop database ---------------------------------------------------------------------------
def _declaring(folder, name, types="text/x-mine;"):
    """A launcher of another program's in the applications folder."""
    launcher = folder / name
    launcher.parent.mkdir(parents=True, exist_ok=True)
    launcher.write_text(f"[Desktop Entry]\nType=Application\nName={name}\nExec=true %f\n"
                        + (f"MimeType={types}\n" if types else ""))


DATABASE_CASES = {
    # update-desktop-database reads the folders inside too: the launcher is in it as sub-mine.desktop.
    "a launcher in a folder inside declares types": (False, "sub/mine.desktop", "text/x-mine=sub-mine.desktop;"),
    # A database of the user's, there before the install, stays (refreshed), though it lists nothing now.
    "the database was there before": (True, None, None),
    # The install's own, and nothing is left that would be in it.
    "a launcher that declares no types": (False, "plain.desktop", None),
}


@pytest.mark.parametrize("case", DATABASE_CASES)
def test_the_uninstall_keeps_a_desktop_database_others_need(user, case):
    if shutil.which("update-desktop-database") is None:
        pytest.skip("update-desktop-database is not installed")
    there_before, other, listed = DATABASE_CASES[case]
    applications = user.launcher.parent
    database = applications / "mimeinfo.cache"
    if there_before:
        applications.mkdir(parents=True)
        database.write_text("[MIME Cache]\n")
    code, said = user.install()
    assert code == 0, said
    assert "=nletter.desktop;" in database.read_text()
    if other:
        _declaring(applications, other, types="text/x-mine;" if listed else None)
    code, said = user.installed("--uninstall")
    assert code == 0, said
    if there_before or listed:
        assert database.is_file(), "the database stays"
        assert "nletter.desktop" not in database.read_text(), "refreshed: the launcher is no longer in it"
        if listed:
            assert listed in database.read_text()
    else:
        assert not database.exists(), "the install's own database goes when nothing would be in it"
        assert (applications / other).is_file()


# --- Paths ------------------------------------------------------------------------------------------
PERCENT_CASES = {
    "XDG_DATA_HOME": lambda user: {"XDG_DATA_HOME": str(user.root / "pct%x")},
    "HOME": lambda user: {"HOME": str(user.root / "home%of a user")},
    "a link in XDG_DATA_HOME leading to one": lambda user: {"XDG_DATA_HOME": str(user.root / "data")},
}


@pytest.mark.parametrize("where", PERCENT_CASES)
def test_a_percent_sign_in_the_programs_path_is_refused(user, where):
    # GLib looks for the program of a launcher's Exec key without undoing its %%: no such launcher loads.
    (user.root / "home%of a user").mkdir()
    (user.root / "da%ta").mkdir()
    (user.root / "data").symlink_to("da%ta")
    variables = PERCENT_CASES[where](user)
    before = snapshot(user.root)
    code, said = user.install(**variables)
    assert code == 1, said
    told = "your home folder (HOME)" if where == "HOME" else "XDG_DATA_HOME"
    assert f"The path of the program folder, {user.root}/" in said and f"(from {told}), holds a %, and the desktop " \
           "cannot start a program from a folder whose path holds one" in said
    assert "nothing was changed" in said
    assert snapshot(user.root) == before, "nothing made"


def test_a_percent_sign_in_the_home_alone_is_installed(user):
    # The program goes where XDG_DATA_HOME says: the launcher names no % then.
    home = user.root / "home%of a user"
    (home / "Desktop").mkdir(parents=True)
    code, said = user.install(HOME=str(home), XDG_DATA_HOME=str(user.data))
    assert code == 0, said
    assert f'Exec="{user.app}/nletter" --choose %f' in user.launcher.read_text()


def _spelling(user, how):
    """HOME as it may be written for the same home folder."""
    home = str(user.home)
    link = user.root / "link to the home"
    if not link.is_symlink():
        link.symlink_to(user.home.name)
    return {"as it is": home, "with a trailing slash": home + "/", "with doubled slashes": home.replace("/", "//") + "//",
            "with a dot": f"{user.root}/./{user.home.name}/.", "through a link": str(link)}[how]


@pytest.mark.parametrize("first, then", [("with a trailing slash", "as it is"), ("as it is", "with a trailing slash"),
                                         ("with doubled slashes", "with a dot"), ("through a link", "as it is"),
                                         ("as it is", "through a link")])
def test_an_update_finds_its_install_however_home_is_written(user, first, then):
    code, said = user.install(HOME=_spelling(user, first))
    assert code == 0, said
    (user.app / "words.txt").write_text("my own words\n")
    code, said = user.install(HOME=_spelling(user, then))
    assert code == 0, said
    assert "kept as it is" in said and "did not put there" not in said
    # Each path is written once, in one way: the home's own.
    record = user.record()
    assert len(record) == len(set(record))
    assert all(f" {user.home}/" in f"{line}/" for line in record), record
    assert f'Exec="{user.app}/nletter" --choose %f' in user.launcher.read_text()
    assert os.readlink(user.bin / "nletter") == f"{user.app}/nletter"
    code, said = user.installed("--uninstall", HOME=_spelling(user, first))
    assert code == 0, said
    assert not (user.app / "nletter").exists() and not (user.bin / "nletter").is_symlink()
    assert (user.app / "words.txt").read_text() == "my own words\n"
    (user.app / "words.txt").unlink()
    code, said = user.installed("--uninstall", HOME=_spelling(user, then))
    assert code == 0, said
    assert user.left() == ["Desktop"]


@pytest.mark.parametrize("how", ["with doubled slashes", "through a link"])
def test_a_record_written_as_home_was_spelt_then_is_read_as_the_same(user, how):
    # An earlier version wrote the record and the checksums with the paths as HOME spelt them.
    code, said = user.install()
    assert code == 0, said
    spelt = _spelling(user, how).rstrip("/") + "/"
    for name in (".install-record", ".install-sums"):
        path = user.app / name
        path.write_text(path.read_text().replace(f"{user.home}/", spelt))
    (user.app / "words.txt").write_text("my own words\n")
    code, said = user.install()
    assert code == 0, said
    assert "kept as it is" in said
    code, said = user.installed("--uninstall")
    assert code == 0, said
    assert (user.app / "words.txt").read_text() == "my own words\n", "still known for the user's by its checksum"
    assert not (user.app / "nletter").exists() and not user.launcher.exists()
