"""What a case cannot do without, and that the test command provides: the tools that
scripts/install-deps.sh installs, the programs the build makes, the packages that
scripts/package.sh makes. A case that lacks one fails and says what is missing: a skip would let
the run pass with the case never tried."""

import shutil
from pathlib import Path

import pytest


def tool(*names):
    """Fails the case unless each of the commands is on the PATH."""
    missing = [name for name in names if shutil.which(name) is None]
    if missing:
        pytest.fail(f"{', '.join(missing)} not found on the PATH: scripts/install-deps.sh installs it", pytrace=False)


def made(path, by):
    """Fails the case unless PATH exists; BY says what makes it."""
    if not Path(path).exists():
        pytest.fail(f"{path} is missing: {by} makes it", pytrace=False)
    return Path(path)
