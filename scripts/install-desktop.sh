#!/usr/bin/env bash
# Builds nletter from these sources and installs it for the current user, with the installer of
# the Linux package: the program in ~/.local/share/nletter/ (its word lists are written there),
# the command nletter in ~/.local/bin/, the launcher and the icon in the applications menu and
# on the desktop. Installs only what building and running need (compiler, CMake, Ninja, GTK 3,
# SciTE). To remove it: ~/.local/share/nletter/install.sh --uninstall
#   scripts/install-desktop.sh
set -euo pipefail
root=$(CDPATH= cd -- "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh --desktop
package=$(scripts/package.sh linux)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
tar -xzf "$package" -C "$unpacked"
sh "$unpacked"/nletter-*/install.sh
