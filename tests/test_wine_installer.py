# The installer (made by the Linux build's package.make) in a prefix of its own, made fresh for
# each run; a test each case, each well within the usual limit, taking turns on the prefix.
# ctest: wine.installer builds=windows labels=wine,gui,package cases=silent,start_menu,upgrade,by_the_pages
# ctest:   fixtures=wine-installer,packages,display locks=display,wine-installer
"""The Windows installer as a user meets it (dist/nletter-*-windows-x86_64-setup.exe, made by
scripts/package.sh), under Wine in a prefix of the suite's own: CTest's wine-installer fixture
makes it fresh (`scripts/wine-env.sh fresh`); run by hand, the suite makes it when missing.

Installed silently and by its pages (keys); its shortcuts read back through the shell
(shell_link.exe), its registry values through reg, its pages' texts through window_text.exe; the
program started as Send To starts it, and as the Start menu does (the Open dialog, answered by
keys); an upgrade over an earlier version's installer, silently and by its pages, with files the
user changed and links in place of the program's files; a folder holding files it did not make
(the user's own, a zip unpacked there): kept byte for byte silently, refused by the pages; a
folder with a % in its path, under Program Files or in the Windows folder, refused; a folder it
cannot make or write to, or a disk too full for its files: said, exit code 2, nothing made and
no part of a file left, an earlier version put back as it was; a drive with nothing on it taken,
its root never the installer's; /D= taken as written (a / as \\, no
\\\\?\\) or refused, never replaced by another folder; uninstalled
silently and by its pages, the word lists removed by their names only, and only those written
since the install, and no folder that was there before. What is left on drive C: afterwards is compared with what was there before. Whatever a case installed is
removed after it, even when it failed, so that each case finds the prefix as the last left it."""

import contextlib
import os
import shutil
import subprocess
import time
import zipfile
from pathlib import Path

import pytest

from harness import require
from harness import wine as wine_module
from harness.display import Deadline, until
from harness.installer import make_installer
from harness.program import LIST_OF_3, WORDS

SOURCES = Path(__file__).resolve().parents[1]
DIST = Path(os.environ.get("NLETTER_DIST_DIR") or SOURCES / "dist").resolve()
TITLE = "N letter words"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\nletter"
OPEN_WITH_KEY = r"HKCU\Software\Classes\Applications\nletter.exe"
INSTALLED = ["LICENSE.txt", "README.txt", "THIRD-PARTY-NOTICES.txt", "nletter.exe", "uninstall.exe", "words.txt"]
TYPE_THREE = "key End;key shift+Home;type 3;key Return"
# Nothing here takes a minute; what does is hung.
SECONDS = 60


class Prefix:
    """The suite's Wine prefix: runs Windows programs in it and reads what they left. Every
    program runs on the suite's display, windows or not: the prefix's desktop process, started
    by the first program that needs it, stays on the display that program had, and a program
    with windows cannot show them on another."""

    def __init__(self, folder, shell_link, display):
        self.folder = Path(folder)
        self.drive_c = self.folder / "prefix" / "drive_c"
        self.shell_link = shell_link
        self.env = wine_module.environment({"DISPLAY": display.name}, self.folder)

    def run(self, program, *args):
        result = subprocess.run(wine_module.command(program, *args), env=self.env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=SECONDS)
        result.text = result.stdout.decode(errors="replace").replace("\r", "")
        return result

    def start(self, program, *args, cwd=None):
        return subprocess.Popen(wine_module.command(program, *args), env=self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @property
    def profile(self):
        """The user's folder, C:\\users\\NAME."""
        users = [p for p in (self.drive_c / "users").iterdir() if p.name != "Public" and not p.is_symlink()]
        assert len(users) == 1, users
        return users[0]

    def unix(self, windows):
        """The Linux path of a path on C: or Z:."""
        drive, rest = windows[:2].upper(), windows[3:].replace("\\", "/")
        return self.drive_c / rest if drive == "C:" else Path("/") / rest

    def windows(self, path):
        path = Path(path)
        if path.is_relative_to(self.drive_c):
            return "C:\\" + str(path.relative_to(self.drive_c)).replace("/", "\\")
        return wine_module.windows_path(path)

    def registry(self, key):
        """A key and its subkeys as {subkey (relative, '' for the key): {value name: value}}, or
        None when there is no such key. The default value is named ''."""
        for _ in range(3):
            result = self.run("reg", "query", key, "/s")
            said = result.text + result.stderr.decode(errors="replace")
            # Under load Wine now and then ends reg before it prints anything (exit 1, nothing
            # said): that is no answer, and reg is asked again.
            if result.returncode == 0 or said.strip():
                break
        if result.returncode != 0:
            # Only a key that is not there is None: reg failing for another reason (a busy
            # prefix) would let a wait for the key's removal end before it.
            assert "Unable to find" in said, f"reg query {key}: exit {result.returncode}: {said}"
            return None
        full = "HKEY_CURRENT_USER" + key[len("HKCU"):]
        found, current = {}, None
        for line in result.text.splitlines():
            if line.upper().startswith("HKEY_"):
                current = found.setdefault(line[len(full):].lstrip("\\"), {})
            elif line.startswith("    ") and current is not None:
                name, _, rest = line.strip().partition("    ")
                kind, _, value = rest.strip().partition("    ")
                current["" if name == "(Default)" else name] = int(value, 16) if kind == "REG_DWORD" else value
        return found

    def texts(self, window_text, title):
        """The texts of the visible controls of the windows titled TITLE (the installer's pages
        and its boxes), one a line."""
        result = self.run(window_text, title)
        assert result.returncode == 0, result.text
        return result.text

    def texts_once_there(self, window_text, title, words):
        """The texts of the windows titled TITLE once they hold WORDS: a page just shown is
        still being filled."""
        found = []
        try:
            return until(lambda: found.append(self.texts(window_text, title)) or
                         (found[-1] if words in found[-1].replace("\n", " ") else None), SECONDS, f"'{words}' shown",
                         pause=0.3)
        except Deadline:
            raise AssertionError(f"'{words}' never in the texts of {title}: {found[-1:]}") from None

    def links(self, *paths):
        """What the shell reads in each shortcut: {target, arguments, icon, folder}."""
        result = self.run(self.shell_link, *(self.windows(p) for p in paths))
        assert result.returncode == 0, result.text
        return [dict(line.split("=", 1) for line in block.strip().splitlines())
                for block in result.text.split("--\n") if block.strip()]

    def files(self):
        """Every file and folder on drive C: outside the system's folder and the temporary one,
        and in the home folder (the desktop and the documents are links to it)."""
        found = set()
        for top, name in ((self.drive_c, "C:"), (self.folder / "home", "home")):
            for parent, folders, names in os.walk(top):
                relative = Path(parent).relative_to(top)
                if relative.parts[:1] == ("windows",) or relative.parts[2:3] == ("Temp",):
                    continue
                found.update(f"{name}/{relative / entry}" for entry in folders + names)
        return found

    def wait_uninstalled(self):
        """The uninstaller runs from a copy of itself, after the one started has ended: the
        entry it removes last says it is done."""
        until(lambda: self.registry(UNINSTALL_KEY) is None, SECONDS, "the uninstaller done", pause=0.3)

    def start_uninstaller(self, folder, *options):
        """Starts the uninstaller of the install in FOLDER; returns once the one started has
        handed over to its copy (which keeps no output of ours open)."""
        assert self.start(Path(folder) / "uninstall.exe", *options).wait(SECONDS) == 0

    def uninstall(self, folder, *options):
        """The uninstaller of the install in FOLDER, silently, to its end."""
        self.start_uninstaller(folder, "/S", *options)
        self.wait_uninstalled()


def one_package(pattern):
    found = sorted(DIST.glob(pattern))
    if not found:
        require.made(DIST / pattern, "scripts/package.sh windows")
    assert len(found) == 1, f"{DIST}/{pattern}: {[p.name for p in found]}"
    return found[0]


@pytest.fixture(scope="module")
def setup():
    return one_package("nletter-*-windows-x86_64-setup.exe")


@pytest.fixture(scope="module")
def version(setup):
    return setup.name.removeprefix("nletter-").removesuffix("-windows-x86_64-setup.exe")


@pytest.fixture(scope="module")
def unpacked_zip(tmp_path_factory):
    """The files of the x86_64 zip, which the installer installs."""
    package = one_package("nletter-*-windows-x86_64.zip")
    folder = tmp_path_factory.mktemp("zip")
    with zipfile.ZipFile(package) as archive:
        archive.extractall(folder)
    return folder / package.name.removesuffix(".zip")


@pytest.fixture(scope="module")
def prefix(windows, build, display, tmp_path_factory):
    if not windows:
        pytest.skip("only the Windows build runs under Wine")
    folder = Path(os.environ.get("NLETTER_WINE_INSTALLER_ROOT", SOURCES / "build" / "wine-installer"))
    wine_module.start(folder)
    copy = tmp_path_factory.mktemp("shell_link") / "shell_link.exe"
    copy.write_bytes((build / "shell_link.exe").read_bytes())
    return Prefix(folder, copy, display)


@pytest.fixture
def clean(prefix):
    """What drive C: holds before the case; after it, whatever it installed is uninstalled."""
    before = prefix.files()
    yield before
    entry = prefix.registry(UNINSTALL_KEY)
    if entry is not None:
        prefix.uninstall(prefix.unix(entry[""]["InstallLocation"]), "/REMOVEWORDLISTS")


def default_folder(prefix):
    return prefix.profile / "AppData" / "Local" / "Programs" / "nletter"


def new_files(prefix, before):
    return sorted(prefix.files() - before)


def relative(prefix, *paths):
    return sorted(f"C:/{Path(p).relative_to(prefix.drive_c)}" for p in paths)


def window(display, pattern, seconds=30):
    """The id of the visible window whose name matches, once there."""
    def find():
        found = display.xdotool("search", "--onlyvisible", "--name", pattern).split()
        return found[0] if found else None
    try:
        return until(find, seconds, f"a window named {pattern}", pause=0.2)
    except Deadline:
        display.screenshot("installer-window-missing")
        raise


def press_until(display, window_id, key, done, what):
    """Presses a key in a window until done() is true: a key given while the window still
    takes the focus is lost, so it is given again."""
    for _ in range(10):
        display.focus(window_id)
        display.xdotool("key", key)
        try:
            until(done, 5, what, pause=0.2)
            return
        except Deadline:
            continue
    raise Deadline(f"{what}: {key} never took effect")


def kilobytes(*files):
    """The space the files take as the installer counts it: each in KB, rounded up."""
    return sum(-(-Path(f).stat().st_size // 1024) for f in files)


def assert_entries(prefix, folder, version, kept=()):
    """The Apps & features entry and the Open with entry for a program installed in FOLDER,
    where the files KEPT are the user's."""
    exe = prefix.windows(folder / "nletter.exe")
    entry = prefix.registry(UNINSTALL_KEY)
    assert entry is not None, "the Apps & features entry"
    values = entry[""]
    assert values["DisplayName"] == f"nletter ({TITLE})"
    assert values["DisplayVersion"] == version
    assert values["Publisher"] == "The nletter developers"
    assert values["DisplayIcon"] == f'"{exe}",0'
    assert values["InstallLocation"] == prefix.windows(folder)
    assert values["UninstallString"] == f'"{prefix.windows(folder / "uninstall.exe")}"'
    assert values["QuietUninstallString"] == f'"{prefix.windows(folder / "uninstall.exe")}" /S'
    assert values["NoModify"] == 1 and values["NoRepair"] == 1, "no modify or repair"
    assert values["EstimatedSize"] == kilobytes(*(folder / name for name in INSTALLED if name not in kept)), \
        "the space the installer's own files take, in KB"

    open_with = prefix.registry(OPEN_WITH_KEY)
    assert open_with is not None, "offered in Open with"
    assert open_with[""]["FriendlyAppName"] == TITLE
    assert open_with[r"shell\open\command"][""] == f'"{exe}" "%1"'
    assert open_with["DefaultIcon"][""] == f'"{exe}",0'
    assert open_with["SupportedTypes"] == {".txt": ""}
    text_files = prefix.registry(r"HKCU\Software\Classes\.txt")
    assert "nletter" not in repr(text_files), "no default program taken for .txt files"


def assert_shortcut(link, folder, arguments):
    exe = folder + "\\nletter.exe"
    assert link == {"target": exe, "arguments": arguments, "icon": exe + ",0", "folder": folder}


# --- Silently, with the default folder --------------------------------------------------------------

def test_silent_install_send_to_and_uninstall(prefix, clean, setup, version, unpacked_zip, display, tmp_path):
    before = clean
    assert prefix.run(setup, "/S").returncode == 0
    folder = default_folder(prefix)
    assert sorted(p.name for p in folder.iterdir()) == INSTALLED
    for name in INSTALLED:
        if name != "uninstall.exe":
            assert (folder / name).read_bytes() == (unpacked_zip / name).read_bytes(), name

    shell_folders = prefix.profile / "AppData" / "Roaming" / "Microsoft" / "Windows"
    start_menu = shell_folders / "Start Menu" / "Programs" / f"{TITLE}.lnk"
    send_to = shell_folders / "SendTo" / f"{TITLE}.lnk"
    start_link, send_link = prefix.links(start_menu, send_to)
    assert_shortcut(start_link, prefix.windows(folder), "--choose")
    assert_shortcut(send_link, prefix.windows(folder), "")
    assert not (prefix.profile / "Desktop" / f"{TITLE}.lnk").exists(), "no desktop shortcut unless asked"
    assert_entries(prefix, folder, version)

    # Send To starts the shortcut's target with its arguments and the file's path.
    dictionary = tmp_path / "LEX19.txt"
    dictionary.write_bytes(WORDS)
    display.no_boxes()
    process = prefix.start(send_link["target"], *send_link["arguments"].split(), prefix.windows(dictionary))
    try:
        # Length 3, Yes, then the box saying SciTE is missing (there is none here).
        assert display.answer(process, TYPE_THREE, "key Return", "installer-send-to", seconds=SECONDS) == 0
    finally:
        if process.poll() is None:
            process.kill()
    assert (folder / "3_letter_wordsX19.txt").read_bytes() == LIST_OF_3, "the list beside the installed program"

    prefix.uninstall(folder)
    assert new_files(prefix, before) == relative(prefix, folder.parent, folder, folder / "3_letter_wordsX19.txt"), \
        "nothing of the program left but its list"
    assert prefix.registry(OPEN_WITH_KEY) is None

    # Installed again over the folder the list kept, and removed with the lists: the list, older
    # than this install, is not known to be one of its own, nor is the folder, which was there
    # before it; both stay.
    assert prefix.run(setup, "/S").returncode == 0
    assert (folder / "3_letter_wordsX19.txt").read_bytes() == LIST_OF_3
    prefix.uninstall(folder, "/REMOVEWORDLISTS")
    assert new_files(prefix, before) == relative(prefix, folder.parent, folder, folder / "3_letter_wordsX19.txt")
    # The case's own leftovers, so that the next finds C: as it was.
    (folder / "3_letter_wordsX19.txt").unlink()
    folder.rmdir()
    folder.parent.rmdir()


def unpack_zip(package, folder):
    """The zip unpacked into FOLDER as Explorer unpacks it: the files keep the zip's times."""
    with zipfile.ZipFile(package) as archive:
        for info in archive.infolist():
            if info.is_dir():
                continue
            target = folder / Path(info.filename).name
            target.write_bytes(archive.read(info))
            stamp = time.mktime(info.date_time + (0, 0, -1))
            os.utime(target, (stamp, stamp))


def kept_told(output):
    """The names a silent install says it kept, from what it wrote on standard output."""
    return sorted(line.split(" as it is")[0].rsplit("\\", 1)[1] for line in output.splitlines()
                  if line.startswith("Kept "))


# A folder with files of the installer's names that it did not make: the zip unpacked there (its
# files with the zip's times, as the installer's would have, README.txt and words.txt then
# changed), or a README and a word list of the user's own. Every byte of theirs is kept, the rest
# installed, the names kept told; the uninstaller leaves them.
USERS_README = b"My notes on the lists\r\n"
USERS_WORDS = b"WORDS\nmyword\n"


@pytest.mark.parametrize("zip_first", [True, False], ids=["unpacked_zip", "own_files"])
def test_silent_install_keeps_every_file_it_did_not_make(prefix, clean, setup, version, unpacked_zip, tmp_path,
                                                          zip_first):
    before = clean
    chosen = tmp_path / "Words"
    chosen.mkdir()
    if zip_first:
        unpack_zip(one_package("nletter-*-windows-x86_64.zip"), chosen)
    (chosen / "README.txt").write_bytes(USERS_README)
    (chosen / "words.txt").write_bytes(USERS_WORDS)
    users = {p.name: p.read_bytes() for p in chosen.iterdir()}
    (chosen / "3_letter_wordsX19.txt").write_bytes(LIST_OF_3)

    installed = prefix.run(setup, "/S", "/D=" + prefix.windows(chosen))
    assert installed.returncode == 0, installed.text
    assert kept_told(installed.text) == sorted(users), "the files kept, named"
    for name, content in users.items():
        assert (chosen / name).read_bytes() == content, f"{name} kept byte for byte"
    for name in set(INSTALLED) - set(users) - {"uninstall.exe"}:
        assert (chosen / name).read_bytes() == (unpacked_zip / name).read_bytes(), f"{name} installed"
    assert sorted(p.name for p in chosen.iterdir()) == sorted(INSTALLED + ["3_letter_wordsX19.txt"])
    assert_entries(prefix, chosen, version, kept=users)

    # The list was there before the install: the user's too, whatever its name.
    prefix.uninstall(chosen, "/REMOVEWORDLISTS")
    assert {p.name: p.read_bytes() for p in chosen.iterdir()} == {**users, "3_letter_wordsX19.txt": LIST_OF_3}, \
        "the user's files left, and only they"
    assert new_files(prefix, before) == []


def test_silent_uninstall_from_a_copy_of_the_folder_removes_nothing(prefix, clean, setup, version, tmp_path):
    # The folder copied with its times, as the installer left it: its uninstaller (run in
    # place, as its copy in the temporary folder would be) touches neither the copy nor the install.
    installed = tmp_path / "Installed"
    assert prefix.run(setup, "/S", "/D=" + prefix.windows(installed)).returncode == 0
    copy = tmp_path / "Copy"
    shutil.copytree(installed, copy)
    files = {folder: {p.name: p.read_bytes() for p in folder.iterdir()} for folder in (installed, copy)}
    entry = prefix.registry(UNINSTALL_KEY)
    assert prefix.run(copy / "uninstall.exe", "/S", "_?=" + prefix.windows(copy)).returncode == 2
    for folder, content in files.items():
        assert {p.name: p.read_bytes() for p in folder.iterdir()} == content, folder.name
    assert prefix.registry(UNINSTALL_KEY) == entry, "the install's entry kept"
    assert prefix.registry(OPEN_WITH_KEY) is not None
    shutil.rmtree(copy)


def test_silent_install_over_an_uninstall_exe_of_another_installs_nothing(prefix, clean, setup, tmp_path):
    # The uninstaller cannot be written but over the user's file: nothing is made at all.
    before = clean
    chosen = tmp_path / "Tools"
    chosen.mkdir()
    (chosen / "uninstall.exe").write_bytes(b"another program's uninstaller")
    (chosen / "README.txt").write_bytes(USERS_README)
    installed = prefix.run(setup, "/S", "/D=" + prefix.windows(chosen))
    assert installed.returncode == 2
    assert "uninstall.exe is not the one setup installed there: nothing was installed" in installed.text
    assert {p.name: p.read_bytes() for p in chosen.iterdir()} == {
        "uninstall.exe": b"another program's uninstaller", "README.txt": USERS_README}
    assert prefix.registry(UNINSTALL_KEY) is None
    assert new_files(prefix, before) == []


def short_name(prefix, folder):
    """The 8.3 name Windows gives a folder of drive C: (Wine makes its own), as dir /x shows it."""
    listing = prefix.run("cmd", "/c", "dir", "/x", "C:\\").text
    for line in listing.splitlines():
        words = line.split()
        if "<DIR>" in words and line.endswith(" " + folder) and len(words) > words.index("<DIR>") + 1:
            return words[words.index("<DIR>") + 1]
    raise AssertionError(f"no short name of C:\\{folder} in {listing}")


# The shell would expand a % in the Open with command, the program's path among it; Program
# Files and the Windows folder are not the user's, by whatever name they are reached. (Wine
# quotes an argument with a blank, which /D= does not take: Program Files by its short name.)
@pytest.mark.parametrize("name,why", [
    ("100%", "has a % in its path"), ("%PATH%", "has a % in its path"), ("a%1b", "has a % in its path"),
    ("Program Files", "where Windows keeps the programs of every user"),
    ("windows", "in the Windows folder"), ("users\\..\\windows", "in the Windows folder"),
])
def test_silent_install_refuses_a_folder_it_cannot_take(prefix, clean, setup, tmp_path, name, why):
    before = clean
    if "%" in name:
        parent = tmp_path / name
        chosen = prefix.windows(parent / "nletter")
    else:
        parent = prefix.drive_c / name.replace("\\", "/") / "nletter-refused"
        chosen = "C:\\" + (short_name(prefix, name) if " " in name else name) + "\\nletter-refused"
    refused = prefix.run(setup, "/S", "/D=" + chosen)
    assert refused.returncode == 2
    assert why in refused.text, refused.text
    assert not parent.exists(), "no folder made"
    assert prefix.registry(UNINSTALL_KEY) is None
    assert prefix.registry(OPEN_WITH_KEY) is None
    assert new_files(prefix, before) == []


def assert_nothing_made(prefix, before, result, why):
    """A silent install that ended with exit code 2, saying WHY on its output, and made nothing:
    no file, no entry, no shortcut."""
    assert result.returncode == 2, result.text
    assert why in result.text, result.text
    assert prefix.registry(UNINSTALL_KEY) is None, "no Apps & features entry"
    assert prefix.registry(OPEN_WITH_KEY) is None, "no Open with entry"
    assert not default_folder(prefix).exists(), "nothing put in the default folder instead"
    assert new_files(prefix, before) == [], "no shortcut, no file"


@contextlib.contextmanager
def immutable(folder):
    """FOLDER, made, where nothing may be written while inside the block (even by root)."""
    folder.mkdir()
    if subprocess.run(["chattr", "+i", folder], capture_output=True).returncode != 0:
        pytest.skip("the file system takes no immutable folder (chattr +i)")
    try:
        yield folder
    finally:
        subprocess.run(["chattr", "-i", folder], check=True)


# A folder Windows will not make, or one where no file may be written: the install says why and
# takes back what it made, the entries and the folders it created among them.
@pytest.mark.parametrize("case", ["long_name", "file_in_the_way", "unwritable"])
def test_silent_install_that_cannot_write_makes_nothing(prefix, clean, setup, tmp_path, case):
    before = clean
    with contextlib.ExitStack() as stack:
        if case == "long_name":
            chosen, why = tmp_path / "Made" / ("n" * 300), "Setup cannot make the folder"
        elif case == "file_in_the_way":
            (tmp_path / "Made").mkdir()
            (tmp_path / "Made" / "notes").write_bytes(b"the user's notes")
            chosen, why = tmp_path / "Made" / "notes" / "nletter", "Setup cannot make the folder"
        else:
            chosen = stack.enter_context(immutable(tmp_path / "Made"))
            why = "Setup cannot write "
        result = prefix.run(setup, "/S", "/D=" + prefix.windows(chosen))
        assert_nothing_made(prefix, before, result, why)
        assert "nothing was installed" in result.text, result.text
    if case == "long_name":
        assert not (tmp_path / "Made").exists(), "the folder it made on the way, taken back"
    else:
        assert [p.name for p in (tmp_path / "Made").iterdir()] == ([] if case == "unwritable" else ["notes"])


def test_silent_install_after_the_folder_was_deleted_by_hand_takes_back_its_failure(prefix, clean, setup,
                                                                                    tmp_path):
    # The entry of an install whose folder is gone is no install: a failure takes back what it
    # made, that entry with it, and records nothing of its own in it.
    chosen = tmp_path / "Made" / "nletter"
    assert prefix.run(setup, "/S", "/D=" + prefix.windows(chosen)).returncode == 0
    shutil.rmtree(chosen)
    if subprocess.run(["chattr", "+i", chosen.parent], capture_output=True).returncode != 0:
        pytest.skip("the file system takes no immutable folder (chattr +i)")
    try:
        result = prefix.run(setup, "/S", "/D=" + prefix.windows(chosen))
    finally:
        subprocess.run(["chattr", "-i", chosen.parent], check=True)
    assert result.returncode == 2, result.text
    assert "Setup cannot make the folder" in result.text, result.text
    assert prefix.registry(UNINSTALL_KEY) is None, "no entry left"
    # The first install's shortcuts, which the deleted folder's uninstaller can no longer remove.
    programs = prefix.profile / "AppData" / "Roaming" / "Microsoft" / "Windows"
    for link in (programs / "Start Menu" / "Programs" / f"{TITLE}.lnk", programs / "SendTo" / f"{TITLE}.lnk"):
        link.unlink(missing_ok=True)
    assert prefix.run("reg", "delete", OPEN_WITH_KEY, "/f").returncode == 0
    assert new_files(prefix, clean) == []


# /D= as the user wrote it: a / stands for \, and \\?\ before a path names the same folder,
# which Apps & features keeps by its plain name (and its uninstaller, then, removes).
@pytest.mark.parametrize("case", ["slashes", "a_slash_among_backslashes", "long_path_prefix"])
def test_silent_install_goes_where_the_folder_named_is(prefix, clean, setup, tmp_path, case):
    before = clean
    if case == "slashes":
        chosen = tmp_path / "Words2" / "nl"
        named = prefix.windows(chosen).replace("\\", "/")
    elif case == "a_slash_among_backslashes":
        chosen = tmp_path / "Words2" / "sub" / "nl"
        named = prefix.windows(tmp_path / "Words2") + "/sub/nl"
    else:
        chosen = tmp_path / "Words3"
        named = "\\\\?\\" + prefix.windows(chosen)
    result = prefix.run(setup, "/S", "/D=" + named)
    assert result.returncode == 0, result.text
    assert sorted(p.name for p in chosen.iterdir()) == INSTALLED
    assert not default_folder(prefix).exists()
    assert prefix.registry(UNINSTALL_KEY)[""]["InstallLocation"] == prefix.windows(chosen)
    prefix.uninstall(chosen)
    assert not (tmp_path / chosen.relative_to(tmp_path).parts[0]).exists(), "the folders it made, removed"
    assert new_files(prefix, before) == []


def test_silent_uninstall_of_an_install_recorded_with_a_long_path_prefix(prefix, clean, setup, tmp_path):
    # As an earlier setup kept /D=\\?\C:\Words3: the uninstaller knows it for its own folder.
    before = clean
    chosen = tmp_path / "Words3"
    assert prefix.run(setup, "/S", "/D=" + prefix.windows(chosen)).returncode == 0
    changed = prefix.run("reg", "add", UNINSTALL_KEY, "/v", "InstallLocation", "/d", "\\\\?\\" + prefix.windows(chosen),
                         "/f")
    assert changed.returncode == 0, changed.text
    prefix.uninstall(chosen)
    assert not chosen.exists(), "the install removed"
    assert new_files(prefix, before) == []


# A /D= that names no folder one could install into: said, and nothing put elsewhere instead.
@pytest.mark.parametrize("named,why", [
    ("Q:\\nl", "is on Q:, which is not there"),
    ("C:\\", "is the root of C:"),
    ("C:/", "is the root of C:"),
    ("C:\\.", "is the root of C:"),
    ("C:\\x\\..", "is the root of C:"),
    ("c:\\Windows\\..\\.\\", "is the root of c:"),
    ("\\\\.\\C:\\nl", "is a device's name"),
    ("nl", "is not a full path"),
    ("C:nl", "is not a full path"),
    ("C:\\a<b", "holds <, which no folder's name may hold"),
], ids=["no_such_drive", "drive_root", "drive_root_slash", "drive_root_dot", "drive_root_dots",
    "drive_root_dots_and_dot", "device", "relative", "drive_relative", "bad_character"])
def test_silent_install_refuses_a_folder_named_wrong(prefix, clean, setup, named, why):
    assert_nothing_made(prefix, clean, prefix.run(setup, "/S", "/D=" + named), why)


def test_silent_install_on_an_empty_drive_makes_only_its_folder(prefix, clean, setup, version, tmp_path):
    # A drive with nothing on it (a Wine drive of an empty folder) is there; its root is not setup's.
    devices = prefix.folder / "prefix" / "dosdevices"
    letter = next(f"{c}:" for c in "rstuvwxyjklmnop" if not os.path.lexists(devices / f"{c}:"))
    drive = tmp_path / "drive"
    drive.mkdir()
    (devices / letter).symlink_to(drive)
    try:
        result = prefix.run(setup, "/S", f"/D={letter.upper()}\\nl")
        assert result.returncode == 0, result.text
        assert (drive / "nl" / "nletter.exe").exists()
        assert prefix.registry(UNINSTALL_KEY)[""]["MadeFolders"] == f"{letter.upper()}\\nl", "the root not made"
        # By the drive's name, which the install knows.
        assert prefix.start(f"{letter.upper()}\\nl\\uninstall.exe", "/S").wait(SECONDS) == 0
        prefix.wait_uninstalled()
        assert list(drive.iterdir()) == []
    finally:
        (devices / letter).unlink()


# A folder of the user's that was there before (their Favorites, holding one word list of a
# list's name) is not the install's: neither it nor that list goes with the uninstall. Only a
# list written after the install does.
@pytest.mark.parametrize("case", ["lists_removed", "folder_emptied"])
def test_silent_uninstall_keeps_a_folder_and_a_list_that_were_there_before(prefix, clean, setup, tmp_path, case):
    before = clean
    chosen = tmp_path / "Favorites"
    chosen.mkdir()
    (chosen / "3_letter_wordsX19.txt").write_bytes(b"the user's own list")
    assert prefix.run(setup, "/S", "/D=" + prefix.windows(chosen)).returncode == 0
    (chosen / "5_letter_wordsX19.txt").write_bytes(b"a list written since")
    if case == "lists_removed":
        prefix.uninstall(chosen, "/REMOVEWORDLISTS")
        assert {p.name: p.read_bytes() for p in chosen.iterdir()} == {"3_letter_wordsX19.txt": b"the user's own list"}
    else:
        # The user's list moved out: the folder, empty at the uninstall, is still theirs.
        (chosen / "3_letter_wordsX19.txt").unlink()
        (chosen / "5_letter_wordsX19.txt").unlink()
        prefix.uninstall(chosen)
        assert chosen.is_dir() and not any(chosen.iterdir()), "the user's folder left"
    assert new_files(prefix, before) == []


def test_silent_removal_of_the_lists_takes_the_programs_names_only(prefix, clean, setup, tmp_path):
    """The lists the program writes (a number, _letter_words, a tag of up to three characters,
    .txt) go with /REMOVEWORDLISTS; the user's files that merely look alike, folders and links
    stay, and so does a link's target."""
    before = clean
    chosen = tmp_path / "Lists"
    lists = ["3_letter_wordsX19.txt", "-3_letter_wordsX19.txt", "12_letter_words.txt", "5_letter_wordsa_b.txt"]
    others = ["my_letter_words_notes.txt", "Scrabble_letter_words.txt", "3_letter_wordsLONG.txt",
              "_letter_wordsX19.txt", "x3_letter_wordsX19.txt", "3_letter_words X19.txt.txt"]
    assert prefix.run(setup, "/S", "/D=" + prefix.windows(chosen)).returncode == 0
    for name in lists + others:
        (chosen / name).write_bytes(name.encode())
    (chosen / "4_letter_wordsdir.txt").mkdir()
    (chosen / "4_letter_wordsdir.txt" / "inside.txt").write_bytes(b"inside")
    elsewhere = tmp_path / "elsewhere.txt"
    elsewhere.write_bytes(b"the user's own")
    (chosen / "6_letter_wordslnk.txt").symlink_to(elsewhere)

    prefix.uninstall(chosen, "/REMOVEWORDLISTS")
    assert sorted(p.name for p in chosen.iterdir()) == sorted(others + ["4_letter_wordsdir.txt",
                                                                       "6_letter_wordslnk.txt"])
    for name in others:
        assert (chosen / name).read_bytes() == name.encode(), name
    assert (chosen / "4_letter_wordsdir.txt" / "inside.txt").read_bytes() == b"inside"
    assert (chosen / "6_letter_wordslnk.txt").is_symlink() and elsewhere.read_bytes() == b"the user's own"
    assert new_files(prefix, before) == []


# --- The Start menu's entry: the Open dialog asks for the dictionary ---------------------------------

def open_dialogs(display):
    return display.xdotool("search", "--onlyvisible", "--name", "^Choose a dictionary$").split()


def test_the_start_menu_entry_asks_for_the_dictionary(prefix, clean, setup, display, tmp_path):
    assert prefix.run(setup, "/S").returncode == 0
    folder = default_folder(prefix)
    start_menu = prefix.profile / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs"
    (link,) = prefix.links(start_menu / f"{TITLE}.lnk")
    dictionary = tmp_path / "LEX19.txt"
    dictionary.write_bytes(WORDS)
    display.no_boxes()
    # As the Start menu starts it: the shortcut's target with its arguments, in its folder.
    process = prefix.start(link["target"], *link["arguments"].split(), cwd=prefix.unix(link["folder"]))
    try:
        dialog = until(lambda: open_dialogs(display), 30, "the Open dialog on the screen")[0]
        display.focus(dialog)
        time.sleep(0.5)  # a window just mapped may not yet take keys
        display.screenshot("installer-start-menu-open-dialog")
        # The path typed into the name field, then Enter (again if the key was lost).
        display.act(f"type {prefix.windows(dictionary)}")
        press_until(display, dialog, "Return", lambda: not open_dialogs(display), "the Open dialog answered")
        # Length 3, Yes, then the box saying SciTE is missing.
        assert display.answer(process, TYPE_THREE, "key Return", seconds=SECONDS) == 0
    finally:
        if process.poll() is None:
            process.kill()
    assert (folder / "3_letter_wordsX19.txt").read_bytes() == LIST_OF_3, "the list beside the installed program"


# --- An upgrade, in a folder of the user's choice ---------------------------------------------------

# What the earlier version's files hold where they differ from this one's.
EARLIER = {"README.txt": b"nletter 0.9.0\r\n", "words.txt": b"WORDS\ncat\n", "LICENSE.txt": b"MIT 0.9.0\r\n"}


def earlier_installer(unpacked_zip, folder):
    """An installer of version 0.9.0 made from the same script, with a README, a sample and a
    licence of its own, and its program the same but for one byte more at the end (which no
    Windows reads)."""
    stage = folder / "stage"
    stage.mkdir()
    for file in unpacked_zip.iterdir():
        (stage / file.name).write_bytes(EARLIER.get(file.name, file.read_bytes()))
    (stage / "nletter.exe").write_bytes((unpacked_zip / "nletter.exe").read_bytes() + b"\0")
    return make_installer(stage, "0.9.0", "x86_64", folder / "nletter-0.9.0-windows-x86_64-setup.exe")


def test_upgrade_keeps_the_word_lists_then_removal_leaves_nothing(prefix, clean, setup, version, unpacked_zip,
                                                                    tmp_path):
    before = clean
    earlier = earlier_installer(unpacked_zip, tmp_path)
    # Neither folder there yet. (Wine quotes an argument with a blank, and /D= is only
    # recognised unquoted: hence none.)
    chosen = tmp_path / "MyPrograms" / "nletter"
    assert prefix.run(earlier, "/S", "/D=" + prefix.windows(chosen)).returncode == 0
    assert (chosen / "README.txt").read_bytes() == b"nletter 0.9.0\r\n"
    assert prefix.registry(UNINSTALL_KEY)[""]["DisplayVersion"] == "0.9.0"
    (chosen / "3_letter_wordsX19.txt").write_bytes(LIST_OF_3)
    (chosen / "5_letter_wordsrds.txt").write_bytes(b"\xef\xbb\xbfwords")

    assert prefix.run(setup, "/S").returncode == 0, "the upgrade"
    assert (chosen / "README.txt").read_bytes() == (unpacked_zip / "README.txt").read_bytes(), \
        "the upgrade installed where the earlier version is"
    assert not default_folder(prefix).exists()
    assert (chosen / "3_letter_wordsX19.txt").read_bytes() == LIST_OF_3, "the lists kept"
    assert (chosen / "5_letter_wordsrds.txt").read_bytes() == b"\xef\xbb\xbfwords"
    assert_entries(prefix, chosen, version)

    prefix.uninstall(chosen, "/REMOVEWORDLISTS")
    assert not (tmp_path / "MyPrograms").exists(), "the folders the installer made, removed"
    assert new_files(prefix, before) == [], "nothing at all left"
    assert prefix.registry(OPEN_WITH_KEY) is None


def test_upgrade_of_an_install_that_recorded_no_time_removes_its_lists_by_their_names(prefix, clean, setup,
                                                                                       unpacked_zip, tmp_path):
    # An older setup recorded no time since which the lists are the install's: those written
    # before the update are the install's by their names, as that setup's uninstaller took them.
    earlier = earlier_installer(unpacked_zip, tmp_path)
    chosen = tmp_path / "Apps" / "nletter"
    assert prefix.run(earlier, "/S", "/D=" + prefix.windows(chosen)).returncode == 0
    removed = prefix.run("reg", "delete", UNINSTALL_KEY, "/v", "ListsSince", "/f")
    assert removed.returncode == 0, removed.text
    (chosen / "3_letter_wordsX19.txt").write_bytes(LIST_OF_3)
    os.utime(chosen / "3_letter_wordsX19.txt", (time.time() - 60, time.time() - 60))
    assert prefix.run(setup, "/S").returncode == 0, "the update"
    assert "ListsSince" not in prefix.registry(UNINSTALL_KEY)[""]
    prefix.uninstall(chosen, "/REMOVEWORDLISTS")
    assert not (tmp_path / "Apps").exists(), "the list removed, and the folders with it"


def test_upgrade_with_another_folder_named_says_where_it_goes(prefix, clean, setup, version, unpacked_zip,
                                                             tmp_path):
    earlier = earlier_installer(unpacked_zip, tmp_path)
    chosen = tmp_path / "Apps" / "nletter"
    assert prefix.run(earlier, "/S", "/D=" + prefix.windows(chosen)).returncode == 0
    other = tmp_path / "Other"
    result = prefix.run(setup, "/S", "/D=" + prefix.windows(other))
    assert result.returncode == 0, result.text
    assert (f"nletter 0.9.0 is installed in {prefix.windows(chosen)}: the update goes there, beside its word "
            f"lists, not into {prefix.windows(other)}.") in result.text, result.text
    assert not other.exists()
    assert prefix.registry(UNINSTALL_KEY)[""]["DisplayVersion"] == version


def test_upgrade_keeps_what_the_user_changed_and_writes_through_no_link(prefix, clean, setup, unpacked_zip,
                                                                       tmp_path):
    """A file of the program's that the user changed is theirs: the upgrade installs the rest and
    the uninstaller leaves it. A link in place of a file is replaced or left, never written
    through: its target, a file of the user's elsewhere, stays as it was."""
    earlier = earlier_installer(unpacked_zip, tmp_path)
    chosen = tmp_path / "Apps" / "nletter"
    assert prefix.run(earlier, "/S", "/D=" + prefix.windows(chosen)).returncode == 0
    earlier_program = (chosen / "nletter.exe").read_bytes()
    mine = tmp_path / "Mine"
    mine.mkdir()
    # The sample, edited (the same size, so that only its time tells).
    (chosen / "words.txt").write_bytes(b"WORDS\ndog\n")
    # The README as installed, with a second name of the user's elsewhere (a hard link).
    os.link(chosen / "README.txt", mine / "README.txt")
    # The program moved elsewhere, a symbolic link in its place.
    (chosen / "nletter.exe").rename(mine / "nletter.exe")
    (chosen / "nletter.exe").symlink_to(mine / "nletter.exe")
    # The licence replaced by a symbolic link to a file of the user's.
    (mine / "notes.txt").write_bytes(b"the user's notes")
    (chosen / "LICENSE.txt").unlink()
    (chosen / "LICENSE.txt").symlink_to(mine / "notes.txt")
    # A link of the name the upgrade moves an earlier file to.
    (mine / "aside.txt").write_bytes(b"the user's other notes")
    (chosen / "~nletter-setup.old").symlink_to(mine / "aside.txt")

    assert prefix.run(setup, "/S").returncode == 0, "the upgrade"
    assert (chosen / "words.txt").read_bytes() == b"WORDS\ndog\n", "the edited sample kept"
    assert (chosen / "README.txt").read_bytes() == (unpacked_zip / "README.txt").read_bytes(), "the rest installed"
    assert (chosen / "THIRD-PARTY-NOTICES.txt").read_bytes() == (unpacked_zip / "THIRD-PARTY-NOTICES.txt").read_bytes()
    assert (mine / "README.txt").read_bytes() == EARLIER["README.txt"], "nothing written through a hard link"
    assert (mine / "nletter.exe").read_bytes() == earlier_program, "nothing written through a symbolic link"
    assert (mine / "notes.txt").read_bytes() == b"the user's notes"
    assert (mine / "aside.txt").read_bytes() == b"the user's other notes"
    # The program's link pointed at the program as installed: replaced by the new one, or left.
    program = chosen / "nletter.exe"
    assert program.is_symlink() or program.read_bytes() == (unpacked_zip / "nletter.exe").read_bytes()
    assert (chosen / "LICENSE.txt").is_symlink(), "the link to the user's file left"

    # The uninstaller removes what an upgrade stopped midway left under that name: not a link.
    if not (chosen / "~nletter-setup.old").is_symlink():
        (chosen / "~nletter-setup.old").symlink_to(mine / "aside.txt")
    prefix.uninstall(chosen, "/REMOVEWORDLISTS")
    left = sorted(p.name for p in chosen.iterdir())
    assert "words.txt" in left and (chosen / "words.txt").read_bytes() == b"WORDS\ndog\n", "the edited sample left"
    assert (chosen / "LICENSE.txt").is_symlink(), "the link left"
    assert set(left) <= {"words.txt", "LICENSE.txt", "nletter.exe", "~nletter-setup.old"}, "the rest removed"
    assert (mine / "README.txt").read_bytes() == EARLIER["README.txt"]
    assert (mine / "nletter.exe").read_bytes() == earlier_program
    assert (mine / "notes.txt").read_bytes() == b"the user's notes"
    assert (mine / "aside.txt").read_bytes() == b"the user's other notes"


def test_upgrade_over_a_link_named_uninstall_exe_installs_nothing(prefix, clean, setup, unpacked_zip, tmp_path):
    # The uninstaller cannot be written but through the link: the upgrade stops before it begins.
    earlier = earlier_installer(unpacked_zip, tmp_path)
    chosen = tmp_path / "Apps" / "nletter"
    assert prefix.run(earlier, "/S", "/D=" + prefix.windows(chosen)).returncode == 0
    uninstaller = (chosen / "uninstall.exe").read_bytes()
    notes = tmp_path / "notes.txt"
    notes.write_bytes(b"the user's notes")
    (chosen / "uninstall.exe").unlink()
    (chosen / "uninstall.exe").symlink_to(notes)
    try:
        assert prefix.run(setup, "/S").returncode == 2
        assert notes.read_bytes() == b"the user's notes"
        assert (chosen / "uninstall.exe").is_symlink()
        assert (chosen / "README.txt").read_bytes() == EARLIER["README.txt"], "nothing installed"
        assert prefix.registry(UNINSTALL_KEY)[""]["DisplayVersion"] == "0.9.0"
    finally:
        # The earlier uninstaller back, for the case's clean-up.
        (chosen / "uninstall.exe").unlink()
        (chosen / "uninstall.exe").write_bytes(uninstaller)


@contextlib.contextmanager
def small_disk(folder):
    """FOLDER, made, a file system of its own (a tmpfs) whose size the block may set with
    resize(bytes): a disk that fills up."""
    if os.geteuid() != 0:
        pytest.skip("skipped: a disk that fills up (a tmpfs mounted) needs root")
    folder.mkdir()
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", folder], check=True)

    def resize(size):
        subprocess.run(["mount", "-o", f"remount,size={size}", folder], check=True)

    try:
        yield resize
    finally:
        subprocess.run(["umount", folder], check=True)


def used(folder):
    stats = os.statvfs(folder)
    return (stats.f_blocks - stats.f_bfree) * stats.f_frsize


# A disk too full for the new program: the part of it written is deleted, and over an earlier
# install the earlier program put back, which its shortcuts start; a second run once there is
# room installs as over any earlier install.
@pytest.mark.parametrize("case", ["fresh", "update"])
def test_silent_install_on_a_full_disk_leaves_no_part_of_a_file(prefix, clean, setup, version, unpacked_zip,
                                                               tmp_path, case):
    before = clean
    disk = tmp_path / "disk"
    with small_disk(disk) as resize:
        chosen = disk / "nletter"
        if case == "update":
            earlier = earlier_installer(unpacked_zip, tmp_path)
            assert prefix.run(earlier, "/S", "/D=" + prefix.windows(chosen)).returncode == 0
            earlier_files = {p.name: p.read_bytes() for p in chosen.iterdir()}
        # Room for half the new program.
        resize(used(disk) + (unpacked_zip / "nletter.exe").stat().st_size // 2)
        result = prefix.run(setup, "/S", "/D=" + prefix.windows(chosen))
        assert result.returncode == 2, result.text
        assert f"Setup cannot write {prefix.windows(chosen / 'nletter.exe')}" in result.text, result.text
        if case == "fresh":
            assert_nothing_made(prefix, before, result, "nothing was installed")
            assert list(disk.rglob("*")) == [], "no part of the program left"
            return
        assert "the earlier version's nletter.exe stays in place" in result.text, result.text
        assert {p.name: p.read_bytes() for p in chosen.iterdir()} == earlier_files, "the earlier install as it was"
        assert prefix.registry(UNINSTALL_KEY)[""]["DisplayVersion"] == "0.9.0"
        links = prefix.links(prefix.profile / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu"
                             / "Programs" / f"{TITLE}.lnk")
        assert links[0]["target"] == prefix.windows(chosen / "nletter.exe")

        resize("4m")
        result = prefix.run(setup, "/S")
        assert result.returncode == 0, result.text
        assert "Kept" not in result.text, result.text
        assert (chosen / "nletter.exe").read_bytes() == (unpacked_zip / "nletter.exe").read_bytes()
        assert_entries(prefix, chosen, version)
        prefix.uninstall(chosen)
        assert not chosen.exists()


# --- By its pages, into a folder of the user's own files --------------------------------------------

@contextlib.contextmanager
def setup_pages(prefix, setup, display):
    """Starts the installer on the display and gives its pages the keyboard; yields the process
    and the pages' window. An installer the case leaves running is killed."""
    display.no_boxes()
    installer = prefix.start(setup)
    try:
        pages = window(display, "^nletter .* Setup")
        display.focus(pages)
        time.sleep(0.5)  # a window just mapped may not yet take keys
        yield installer, pages
    finally:
        if installer.poll() is None:
            installer.kill()

def space_shown(texts):
    """The space in KB a components page says, from its "Space required: 1.2 MB" line."""
    line = next(line for line in texts.splitlines() if line.startswith("Space required: "))
    number, unit = line.removeprefix("Space required: ").split()
    return float(number) * {"KB": 1, "MB": 1024}[unit]


def test_install_and_uninstall_by_the_pages(prefix, clean, setup, version, display, window_text, tmp_path):
    before = clean
    chosen = tmp_path / "Tools"
    chosen.mkdir()
    (chosen / "notes.txt").write_bytes(b"the user's own")
    with setup_pages(prefix, setup, display) as (installer, pages):
        # The components: the desktop shortcut (the list's second line) ticked, then Next; the
        # folder: its field is selected, typed over, then Install.
        display.act("key Down;key space")
        display.screenshot("installer-components")
        display.act("key Return")
        display.screenshot("installer-folder")
        display.act(f"type {prefix.windows(chosen)};key Return")
        until(lambda: prefix.registry(UNINSTALL_KEY) is not None and (chosen / "uninstall.exe").exists(), SECONDS,
              "installed")
        time.sleep(1)  # for the picture alone: the last page drawn
        display.screenshot("installer-finish")
        # Finish, with "Try it on the sample dictionary" ticked: the program starts on words.txt.
        press_until(display, pages, "Return", lambda: installer.poll() is not None, "the installer ended")
    assert installer.wait() == 0
    assert sorted(p.name for p in chosen.iterdir()) == sorted(INSTALLED + ["notes.txt"])

    # The sample: length 5, Yes, then the box saying SciTE is missing.
    input_box = display.box()
    display.act("key End;key shift+Home;type 5;key Return")
    question = display.box(other_than=input_box)
    display.screenshot("installer-try-question")
    display.press(question, "Return")
    display.press(display.box(other_than=(input_box, question)), "Return")
    until(lambda: not display.boxes(), SECONDS, "the sample's boxes closed")
    sample = (chosen / "5_letter_wordsrds.txt").read_bytes()
    assert sample.startswith(b"\xef\xbb\xbf") and len(sample[3:].split(b"\n")) == 96, "the 96 five-letter words"

    desktop = prefix.profile / "Desktop" / f"{TITLE}.lnk"
    assert_shortcut(prefix.links(desktop)[0], prefix.windows(chosen), "")
    assert_entries(prefix, chosen, version)

    # The uninstaller by its pages: the word lists' box left empty, Uninstall, then Close.
    prefix.start_uninstaller(chosen)
    pages = window(display, "^nletter .* Uninstall")
    display.focus(pages)
    display.screenshot("uninstaller-components")
    # The space its files take (the list's box is not ticked), to the tenth NSIS shows.
    texts = prefix.texts_once_there(window_text, f"nletter {version} Uninstall", "Space required: ")
    assert texts.splitlines().count(TITLE) == 1 and "Word lists" in texts.splitlines(), "the components by name"
    shown, own = space_shown(texts), kilobytes(*(chosen / name for name in INSTALLED))
    assert abs(shown - own) <= (0.1 * 1024 if shown >= 1024 else 0.1) + 0.5, (shown, own, texts)
    display.xdotool("key", "Return")
    prefix.wait_uninstalled()
    press_until(display, pages, "Return",
                lambda: not display.xdotool("search", "--onlyvisible", "--name", "^nletter .* Uninstall").strip(),
                "the uninstaller closed")
    assert sorted(p.name for p in chosen.iterdir()) == ["5_letter_wordsrds.txt", "notes.txt"], \
        "the user's folder kept, with their file and the list"
    assert not desktop.exists()
    assert new_files(prefix, before) == [], "nothing else left"


def refusal(display, pages):
    """The ids of the installer's boxes other than its pages."""
    found = display.xdotool("search", "--onlyvisible", "--name", "^nletter .* Setup$").split()
    return [w for w in found if w != pages]


# The folder page says why and stays; the installer, left, has installed nothing, and the user's
# files in the folder are as they were, byte for byte.
@pytest.mark.parametrize("case", ["percent", "program_files", "windows", "unpacked_zip"])
def test_by_the_pages_a_folder_it_cannot_take_is_refused(prefix, clean, setup, version, display, window_text,
                                                          tmp_path, case):
    before = clean
    users = {}
    if case == "percent":
        made, chosen = tmp_path / "100%", prefix.windows(tmp_path / "100%" / "nletter")
        why = ["has a % in its path"]
    elif case == "unpacked_zip":
        folder = tmp_path / "Words"
        folder.mkdir()
        unpack_zip(one_package("nletter-*-windows-x86_64.zip"), folder)
        (folder / "README.txt").write_bytes(USERS_README)
        (folder / "words.txt").write_bytes(USERS_WORDS)
        users = {p.name: p.read_bytes() for p in folder.iterdir()}
        made, chosen = None, prefix.windows(folder)
        why = ["holds files setup did not install there: nletter.exe, README.txt, LICENSE.txt, "
               "THIRD-PARTY-NOTICES.txt, words.txt."]
    else:
        parent = {"program_files": "Program Files", "windows": "windows"}[case]
        made, chosen = prefix.drive_c / parent / "nletter-refused", f"C:\\{parent}\\nletter-refused"
        why = {"program_files": ["in C:\\Program Files, where Windows keeps the programs of every user"],
               "windows": ["in the Windows folder"]}[case]
    with setup_pages(prefix, setup, display) as (installer, pages):
        display.act("key Return")
        display.act(f"type {chosen};key Return")
        box = until(lambda: refusal(display, pages), SECONDS, "the folder refused")[0]
        for words in why:
            prefix.texts_once_there(window_text, f"nletter {version} Setup", words)
        display.screenshot(f"installer-folder-refused-{case}")
        press_until(display, box, "Return", lambda: box not in refusal(display, pages), "the refusal closed")
        assert installer.poll() is None, "the folder page stays"
        # Cancel, and Yes to leaving.
        press_until(display, pages, "Escape", lambda: refusal(display, pages), "the question to leave")
        press_until(display, refusal(display, pages)[0], "Return", lambda: installer.poll() is not None,
                    "the installer ended")
    if made is not None:
        assert not made.exists()
    else:
        assert {p.name: p.read_bytes() for p in Path(prefix.unix(chosen)).iterdir()} == users, "every byte kept"
    assert prefix.registry(UNINSTALL_KEY) is None
    assert new_files(prefix, before) == []


def test_by_the_pages_a_slash_typed_is_taken_as_a_backslash(prefix, clean, setup, version, display, tmp_path):
    # NSIS itself would drop the / and install into ...\Pgsub.
    before = clean
    chosen = tmp_path / "Pg" / "sub"
    with setup_pages(prefix, setup, display) as (installer, pages):
        display.act("key Return")
        display.act(f"type {prefix.windows(tmp_path / 'Pg')}/sub;key Return")
        until(lambda: prefix.registry(UNINSTALL_KEY) is not None and (chosen / "uninstall.exe").exists(), SECONDS,
              "installed")
        # Finish: "Try it" is ticked, and the program asks for a length; Escape leaves it.
        press_until(display, pages, "Return", lambda: installer.poll() is not None, "the installer ended")
        display.press(display.box(), "Escape")
        until(lambda: not display.boxes(), SECONDS, "the sample's box closed")
    assert installer.wait() == 0
    assert sorted(p.name for p in chosen.iterdir()) == INSTALLED
    assert sorted(p.name for p in tmp_path.iterdir()) == ["Pg"]
    assert_entries(prefix, chosen, version)
    prefix.uninstall(chosen)
    assert not (tmp_path / "Pg").exists()
    assert new_files(prefix, before) == []


def test_by_the_pages_a_folder_it_cannot_make_is_told_in_a_box(prefix, clean, setup, version, display, window_text,
                                                                tmp_path):
    before = clean
    chosen = tmp_path / "Made" / ("n" * 300)
    with setup_pages(prefix, setup, display) as (installer, pages):
        display.act("key Return")
        display.act(f"type {prefix.windows(chosen)};key Return")
        box = until(lambda: refusal(display, pages), SECONDS, "the failure told")[0]
        prefix.texts_once_there(window_text, f"nletter {version} Setup", "nothing was installed")
        press_until(display, box, "Return", lambda: installer.poll() is not None, "the installer ended")
    assert installer.wait() == 2
    assert not (tmp_path / "Made").exists()
    assert prefix.registry(UNINSTALL_KEY) is None and prefix.registry(OPEN_WITH_KEY) is None
    assert new_files(prefix, before) == []


def test_by_the_pages_an_update_says_what_it_updates(prefix, clean, setup, version, unpacked_zip, display,
                                                     window_text, tmp_path):
    """Over an earlier version the first page names both versions and its button updates (the
    folder page is not shown); the finish page names the file kept as the user changed it."""
    earlier = earlier_installer(unpacked_zip, tmp_path)
    chosen = tmp_path / "Apps" / "nletter"
    assert prefix.run(earlier, "/S", "/D=" + prefix.windows(chosen)).returncode == 0
    (chosen / "words.txt").write_bytes(b"WORDS\ndog\n")
    with setup_pages(prefix, setup, display) as (installer, pages):
        texts = prefix.texts_once_there(window_text, f"nletter {version} Setup", f"Update nletter 0.9.0 to {version}")
        assert f"Installed: nletter 0.9.0. New: nletter {version}." in texts, texts
        assert f"nletter 0.9.0 is installed in {prefix.windows(chosen)}." in texts.replace("\n", " "), texts
        assert "&Update" in texts.splitlines(), "the button says what it does"
        assert texts.splitlines().count(TITLE) == 1 and "Desktop shortcut" in texts.splitlines(), \
            "the components by name"
        display.screenshot("installer-update")
        display.act("key Return")
        until(lambda: (chosen / "README.txt").read_bytes() == (unpacked_zip / "README.txt").read_bytes()
              and prefix.registry(UNINSTALL_KEY)[""]["DisplayVersion"] == version, SECONDS, "updated")
        # The finish page, once drawn, says which file was kept.
        prefix.texts_once_there(window_text, f"nletter {version} Setup", "Kept as they were, as yours: words.txt.")
        display.screenshot("installer-update-finish")
        # Finish: "Try it" is ticked, and the program asks for a length; Escape leaves it.
        press_until(display, pages, "Return", lambda: installer.poll() is not None, "the installer ended")
        display.press(display.box(), "Escape")
        until(lambda: not display.boxes(), SECONDS, "the sample's box closed")
    assert installer.wait() == 0
    assert (chosen / "words.txt").read_bytes() == b"WORDS\ndog\n", "the changed sample kept"
    assert_entries(prefix, chosen, version, kept=["words.txt"])
