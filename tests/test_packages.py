# ctest: package.install builds=linux labels=package fixtures=packages
"""The packages as a user gets them (made by scripts/package.sh): the icon's bitmaps drawn from
its SVG; the Linux archive installed, used, updated and uninstalled for a user whose home is a
scratch folder; the Windows zips' programs read back for their resources, version and symbols.

The packages are looked for in NLETTER_DIST_DIR, or else in dist/ of the sources."""

import hashlib
import os
import re
import struct
import subprocess
import tarfile
import zipfile
from pathlib import Path

import pytest

from harness.installer import make_installer
from harness.program import GTK_MODULE, LIST_OF_3

SOURCES = Path(__file__).resolve().parents[1]
DIST = Path(os.environ.get("NLETTER_DIST_DIR") or SOURCES / "dist").resolve()
ICONS = SOURCES / "assets" / "icon"
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def one_package(pattern):
    """The one package of that name: an older one left beside it would be a stale test."""
    found = sorted(DIST.glob(pattern))
    assert len(found) == 1, f"{DIST}/{pattern}: {[p.name for p in found] or 'none'}"
    return found[0]


def png_size(path):
    """The width and height of a PNG file, from its header."""
    header = Path(path).read_bytes()[:24]
    assert header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG"
    return struct.unpack(">II", header[16:24])


# --- The icon: its bitmaps are drawn from its SVG source ---------------------------------------------
@pytest.fixture(scope="module")
def drawn_icons(tmp_path_factory):
    folder = tmp_path_factory.mktemp("icons")
    subprocess.run([ICONS / "make-icons.sh", folder], check=True, capture_output=True, timeout=60)
    return folder


@pytest.mark.parametrize("size", ICON_SIZES)
def test_the_icon_bitmap_is_made_from_the_svg(drawn_icons, size):
    name = f"nletter-{size}.png"
    compared = subprocess.run(["compare", "-metric", "RMSE", ICONS / name, drawn_icons / name, "null:"],
                              capture_output=True, text=True, timeout=60)
    # "1234.5 (0.0188)": the part in brackets is the difference from 0 to 1. Renderers differ
    # by a few shades at the edges; a changed drawing differs by far more.
    difference = re.search(r"\((.*)\)", compared.stderr)
    assert difference, compared.stderr
    assert float(difference.group(1)) < 0.01


def test_every_icon_bitmap_is_checked():
    # A bitmap added beside the drawing needs its size in the list above.
    assert sorted(int(p.stem.split("-")[1]) for p in ICONS.glob("nletter-*.png")) == ICON_SIZES


def test_the_ico_holds_the_sizes_windows_asks_for():
    sizes = subprocess.run(["identify", "-format", "%wx%h ", ICONS / "nletter.ico"], capture_output=True, text=True,
                           timeout=60).stdout
    assert sizes == "16x16 24x24 32x32 48x48 64x64 256x256 "


# --- Linux: the archive -------------------------------------------------------------------------------
@pytest.fixture(scope="module")
def archive(tmp_path_factory):
    """The Linux archive unpacked: (its folder, the version in its name)."""
    tarball = one_package("nletter-*-linux-x86_64.tar.gz")
    name = tarball.name.removesuffix(".tar.gz")
    folder = tmp_path_factory.mktemp("archive")
    with tarfile.open(tarball) as tar:
        tar.extractall(folder)
    return folder / name, name.removeprefix("nletter-").removesuffix("-linux-x86_64")


@pytest.mark.parametrize("name", ["nletter", GTK_MODULE, "install.sh", "nletter.desktop", "README.txt", "LICENSE.txt",
                                  "THIRD-PARTY-NOTICES.txt", "words.txt", "icons/nletter.svg"])
def test_the_linux_archive_holds(archive, name):
    assert (archive[0] / name).is_file()


def test_the_linux_archive_texts(archive):
    unpacked, version = archive
    sections = subprocess.run(["readelf", "-S", unpacked / "nletter"], capture_output=True, text=True, check=True).stdout
    assert ".symtab" not in sections, "the program without symbols"
    assert "GCC RUNTIME LIBRARY EXCEPTION" in (unpacked / "THIRD-PARTY-NOTICES.txt").read_text(), \
        "the notice of what is linked in"
    assert f"nletter {version} " in (unpacked / "README.txt").read_text(), "the version in the text"
    assert_sample_dictionary(unpacked)


def assert_sample_dictionary(folder):
    """The sample dictionary to try first: the sources' own, line feeds kept, named in the
    README with the list it gives."""
    assert (folder / "words.txt").read_bytes() == (SOURCES / "examples" / "words.txt").read_bytes()
    readme = (folder / "README.txt").read_text()
    assert "words.txt" in readme and "5_letter_wordsrds.txt" in readme


# --- Linux: install for a user ------------------------------------------------------------------------
class User:
    """A user whose home is a scratch folder (with a blank in its path, as the launcher must
    quote it) with a desktop folder, on a terminal without a display. The editor is found and
    closes at once."""

    def __init__(self, scratch, home_name="home of a user"):
        self.scratch = scratch
        self.home = scratch / home_name
        (self.home / "Desktop").mkdir(parents=True)
        editor = scratch / "bin" / "SciTE"
        editor.parent.mkdir()
        editor.write_text("#!/bin/sh\nexit 0\n")
        editor.chmod(0o755)
        self.data = self.home / ".local" / "share"
        self.app = self.data / "nletter"

    def run(self, *command, answers=b"", **variables):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME", "XDG_CONFIG_HOME")}
        env.update(HOME=str(self.home), PATH=f"{self.home}/.local/bin:{self.scratch}/bin:/usr/bin:/bin", **variables)
        return subprocess.run(list(command), input=answers, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              env=env, cwd=self.scratch, timeout=60)

    def install(self, unpacked):
        return self.run("sh", unpacked / "install.sh")

    def uninstall(self, *options):
        return self.run("sh", self.app / "install.sh", "--uninstall", *options)

    def make_a_list(self):
        """A run through the link on the PATH, on a dictionary of the scratch folder."""
        (self.scratch / "LEX19.txt").write_bytes(b"LEX\ncat\ndog\nbird\n")
        return self.run(self.home / ".local" / "bin" / "nletter", self.scratch / "LEX19.txt", answers=b"3\ny\n")

    def left(self, files_only=False):
        """What is in the home, as find lists it: ./ and the relative path."""
        found = []
        for parent, folders, files in os.walk(self.home):
            for name in files + folders:
                path = Path(parent, name)
                if not files_only or path.is_symlink() or path.is_file():
                    found.append("./" + str(path.relative_to(self.home)))
        return sorted(found)


@pytest.fixture(scope="module")
def installed(archive, tmp_path_factory):
    """The archive installed for a user: (the user, what install.sh did)."""
    user = User(tmp_path_factory.mktemp("user"))
    return user, user.install(archive[0])


def test_install_for_a_user(installed):
    user, result = installed
    assert result.returncode == 0, result.stdout.decode(errors="replace")
    hint = user.run("nletter", answers=b"")
    assert hint.returncode == 0, "nletter without a dictionary, no display"
    assert b"Drag and drop" in hint.stdout, "the hint on the terminal"
    listed = user.make_a_list()
    assert listed.returncode == 0, listed.stdout.decode(errors="replace")
    assert (user.app / "3_letter_wordsX19.txt").read_bytes() == LIST_OF_3, \
        "the list written beside the program, not the link"
    # The sample, as the README and the installer tell the user to try it.
    assert f"nletter '{user.app}/words.txt'" in result.stdout.decode()
    sample = user.run(user.home / ".local" / "bin" / "nletter", user.app / "words.txt", answers=b"5\ny\n")
    assert sample.returncode == 0 and b"96 5-letter words found !" in sample.stdout
    assert f"The word list is in\n{user.app}/5_letter_wordsrds.txt" in sample.stdout.decode()


@pytest.mark.parametrize("size", ICON_SIZES)
def test_the_installed_icon(installed, size):
    user, _ = installed
    assert png_size(user.data / "icons" / "hicolor" / f"{size}x{size}" / "apps" / "nletter.png") == (size, size)


def test_the_installed_scalable_icon(installed):
    assert (installed[0].data / "icons" / "hicolor" / "scalable" / "apps" / "nletter.svg").is_file()


@pytest.mark.parametrize("where", ["applications menu", "desktop"])
def test_the_launcher_is_valid(installed, where):
    user, _ = installed
    launcher = user.data / "applications" / "nletter.desktop" if where == "applications menu" \
        else user.home / "Desktop" / "nletter.desktop"
    validated = subprocess.run(["desktop-file-validate", launcher], capture_output=True, text=True, timeout=60)
    assert validated.returncode == 0, validated.stdout + validated.stderr
    if where == "desktop":
        assert launcher.stat().st_mode & 0o100, "runnable on the desktop"


def test_the_launcher_entries(installed):
    user, _ = installed
    lines = (user.data / "applications" / "nletter.desktop").read_text().splitlines()
    # The installed program on the file dropped or opened with it; from the menu, the Open dialog.
    assert f'Exec="{user.app}/nletter" --choose %f' in lines
    assert "StartupWMClass=nletter" in lines, "matches the windows' class"
    assert "Icon=nletter" in lines, "the icon of the theme"
    assert "MimeType=text/plain;" in lines, "offered under Open With for text files"


# The install leaves the default for text files as this system had it, whichever tool asks; once
# the user chooses nletter for them, xdg-open outside the known desktops (where it reads the
# associations only with a display named: a Wayland one where no compositor listens, so that the
# questions come on the terminal) starts the launcher on a text file. xdg-mime splits the data
# folders' paths at blanks: this home has none.
def test_the_default_for_text_files_and_one_opened_with_xdg_open(archive, tmp_path):
    user = User(tmp_path, home_name="home")
    desktop = {"XDG_CURRENT_DESKTOP": "", "WAYLAND_DISPLAY": str(tmp_path / "no compositor here")}

    def defaults():
        told = user.run("gio", "mime", "text/plain", **desktop).stdout.decode().splitlines()[0]
        return told, user.run("xdg-mime", "query", "default", "text/plain", **desktop).stdout

    before = defaults()
    assert b"nletter" not in before[1]
    assert user.install(archive[0]).returncode == 0
    assert defaults() == before
    assert user.run("xdg-mime", "default", "nletter.desktop", "text/plain", **desktop).returncode == 0
    (user.scratch / "LEX19.txt").write_bytes(b"LEX\ncat\ndog\nbird\n")
    opened = user.run("xdg-open", user.scratch / "LEX19.txt", answers=b"3\ny\n", **desktop)
    assert opened.returncode == 0, opened.stdout.decode(errors="replace")
    assert (user.app / "3_letter_wordsX19.txt").read_bytes() == LIST_OF_3


# --- Linux: update, uninstall -------------------------------------------------------------------------
def test_update_and_uninstall(archive, tmp_path):
    user = User(tmp_path)
    assert user.install(archive[0]).returncode == 0
    assert user.make_a_list().returncode == 0

    assert user.install(archive[0]).returncode == 0, "an update over the install"
    assert (user.app / "3_letter_wordsX19.txt").is_file(), "the update keeps the word list"

    assert user.uninstall().returncode == 0
    assert user.left(files_only=True) == ["./.local/share/nletter/.install-record",
                                          "./.local/share/nletter/.install-sums",
                                          "./.local/share/nletter/3_letter_wordsX19.txt",
                                          "./.local/share/nletter/install.sh"], \
        "only the word list and the means to remove it are left"
    assert user.uninstall("--remove-word-lists").returncode == 0
    assert user.left() == ["./Desktop"], "the word lists removed too"

    # Never used, so no word list: a plain uninstall leaves nothing.
    assert user.install(archive[0]).returncode == 0
    assert user.uninstall().returncode == 0
    assert user.left() == ["./Desktop"]


# --- Windows: the zips --------------------------------------------------------------------------------
@pytest.fixture(scope="module", params=["x86_64", "x86"])
def windows_zip(request, tmp_path_factory):
    """A Windows zip unpacked: (its folder, its architecture)."""
    package = one_package(f"nletter-*-windows-{request.param}.zip")
    folder = tmp_path_factory.mktemp(request.param)
    with zipfile.ZipFile(package) as archive:
        archive.extractall(folder)
    return folder / package.name.removesuffix(".zip"), request.param


def objdump(*options):
    return subprocess.run(["x86_64-w64-mingw32-objdump", *options], capture_output=True, text=True, check=True,
                          timeout=60).stdout


def test_the_windows_zip_texts(windows_zip):
    folder, _ = windows_zip
    for name in ["nletter.exe", "README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"]:
        assert (folder / name).is_file(), name
    assert b"\r\n" in (folder / "README.txt").read_bytes(), "texts with CR LF line ends"
    notices = (folder / "THIRD-PARTY-NOTICES.txt").read_text()
    assert "mingw-w64" in notices, "the MinGW-w64 runtime in the notices"
    assert "GCC RUNTIME LIBRARY EXCEPTION" in notices, "the GCC runtime exception in the notices"
    assert_sample_dictionary(folder)


def test_the_windows_program(windows_zip, archive):
    folder, _ = windows_zip
    exe = folder / "nletter.exe"
    # The resource types at the top of the resource tree: icon (3, 14), version (16), manifest (24).
    types = re.findall(r"^[0-9a-f]{3}   Entry: ID: 0x0*([0-9a-f]*),", objdump("-p", exe), re.MULTILINE)
    assert types == ["3", "e", "10", "18"]
    header = objdump("-f", exe)
    assert "HAS_SYMS" not in header and "HAS_DEBUG" not in header, "no symbols, no debugging information"
    # The version resource's strings are UTF-16: the value follows its key.
    texts = subprocess.run(["strings", "-el", exe], capture_output=True, text=True, check=True).stdout.splitlines()
    assert "FileVersion" in texts
    assert texts[texts.index("FileVersion") + 1] == archive[1], "the file version is the package's"
    assert b'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' in exe.read_bytes(), \
        "the manifest asks for the current controls"


# --- Windows: the installers --------------------------------------------------------------------------
# The 64-bit one is installed and used under Wine (test_wine_installer.py); the 32-bit one cannot run
# here, so both are read back: the installer's own code and the program inside are of the package's
# architecture, the files are the zip's byte for byte, and the same files give the same installer.
FORMATS = {"x86_64": "pei-x86-64", "x86": "pei-i386"}


def epoch():
    """The time package.sh gives the installers' files: the last commit's."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    return int(subprocess.run(["git", "-C", SOURCES, "log", "-1", "--format=%ct"], capture_output=True, text=True,
                              check=True, timeout=60).stdout)


def test_the_windows_installer_holds_the_zips_files(windows_zip, tmp_path):
    folder, arch = windows_zip
    setup = one_package(f"nletter-*-windows-{arch}-setup.exe")
    assert f"file format {FORMATS[arch]}" in objdump("-f", setup), "the installer's own code"
    listing = subprocess.run(["7z", "l", "-slt", setup], capture_output=True, text=True, check=True, timeout=60).stdout
    # The archive's own entry comes first, then one after "----------" for each file.
    entries = listing.split("\n----------\n", 1)[1]
    paths = sorted(line.removeprefix("Path = ") for line in entries.splitlines() if line.startswith("Path = "))
    files = sorted(p.name for p in folder.iterdir())
    assert [p for p in paths if not p.startswith("$PLUGINSDIR/")] == sorted(files + ["uninstall.exe"])
    subprocess.run(["7z", "x", f"-o{tmp_path}", setup, *files], capture_output=True, check=True, timeout=60)
    for name in files:
        assert (tmp_path / name).read_bytes() == (folder / name).read_bytes(), name
    assert f"file format {FORMATS[arch]}" in objdump("-f", tmp_path / "nletter.exe"), "the program inside"


def test_the_windows_installer_is_made_again_byte_for_byte(windows_zip, tmp_path):
    folder, arch = windows_zip
    setup = one_package(f"nletter-*-windows-{arch}-setup.exe")
    version = setup.name.removeprefix("nletter-").removesuffix(f"-windows-{arch}-setup.exe")
    # The zip's files, unpacked elsewhere (another path, another day) with the commit's time.
    for file in folder.iterdir():
        os.utime(file, (epoch(), epoch()))
    again = make_installer(folder, version, arch, tmp_path / setup.name)
    # Compared by digest: a difference of bytes this long would take pytest minutes to show.
    assert hashlib.sha256(again.read_bytes()).hexdigest() == hashlib.sha256(setup.read_bytes()).hexdigest(), \
        "other bytes than the package's (was it made at the last commit?)"
