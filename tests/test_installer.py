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
from pathlib import Path

import pytest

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
    for source, name, mode in ((build / "nletter", "nletter", 0o755), (build / "nletter-gtk.so", "nletter-gtk.so", 0o644),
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

    def __init__(self, build, root: Path):
        self.root = root
        self.home = root / "home of a user"
        (self.home / "Desktop").mkdir(parents=True)
        archive = os.environ.get("NLETTER_LINUX_ARCHIVE")
        self.unpacked = unpack(Path(archive), root) if archive else stage(build, root)
        self.data = self.home / ".local" / "share"
        self.app = self.data / "nletter"
        self.bin = self.home / ".local" / "bin"
        self.launcher = self.data / "applications" / "nletter.desktop"
        self.desktop_launcher = self.home / "Desktop" / "nletter.desktop"

    def run(self, script, *args, cwd=None, **variables):
        env = {"HOME": str(self.home), "PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
        env.update(variables)
        done = subprocess.run(["sh", str(script), *args], capture_output=True, text=True, env=env,
                              cwd=cwd or self.root, timeout=HANG_GUARD)
        return done.returncode, done.stdout + done.stderr

    def install(self, **variables):
        return self.run(self.unpacked / "install.sh", **variables)

    def installed(self, *args, **variables):
        return self.run(self.app / "install.sh", *args, **variables)

    def left(self):
        """Every entry under the home, as relative paths."""
        return sorted(str(p.relative_to(self.home)) for p in self.home.rglob("*"))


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


def _text_openers(user):
    """The programs registered for text files, as a file manager's "Open With" lists them."""
    listed = subprocess.run(["gio", "mime", "text/plain"], capture_output=True, text=True, timeout=HANG_GUARD,
                            env={"HOME": str(user.home), "PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"})
    registered = listed.stdout.split("Registered applications:")[-1].split("Recommended applications:")[0]
    return registered.split()


def test_open_with_lists_the_launcher_after_install_and_not_after_uninstall(user):
    if shutil.which("gio") is None or shutil.which("update-desktop-database") is None:
        pytest.skip("gio and update-desktop-database are not installed")
    assert "nletter.desktop" not in _text_openers(user)
    code, said = user.install()
    assert code == 0, said
    assert "nletter.desktop" in _text_openers(user)
    code, said = user.installed("--uninstall")
    assert code == 0, said
    assert "nletter.desktop" not in _text_openers(user)
    assert user.left() == ["Desktop"], "the desktop database made for the launcher goes with it"
