"""The Windows installer made from its script as scripts/package.sh makes it, from files of the
tests' choosing."""

import subprocess
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "packaging" / "windows" / "nletter.nsi"
IMAGES = SCRIPT.parent / "images.sh"


def make_installer(stage, version, arch, output):
    """Builds the installer of the files in STAGE as OUTPUT, its pictures beside OUTPUT; returns
    OUTPUT."""
    images = Path(output).parent / "images"
    made = subprocess.run([IMAGES, images], capture_output=True, text=True, timeout=60)
    assert made.returncode == 0, made.stdout + made.stderr
    made = subprocess.run(["makensis", "-V2", "-NOCD", f"-DVERSION={version}", f"-DARCH={arch}", f"-DSTAGE={stage}",
                           f"-DIMAGES={images}", f"-DOUTFILE={output}", SCRIPT], capture_output=True, text=True,
                          timeout=60)
    assert made.returncode == 0, made.stdout + made.stderr
    return output
