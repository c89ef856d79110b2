#!/usr/bin/env bash
# Installs nletter for the current user on a Linux desktop: the program in a folder of its own
# (its word lists are written there), and a launcher in the applications menu and on the
# desktop, so that a dictionary can be dropped on its icon.
#   scripts/install-desktop.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh --with-editor
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/linux nletter >/dev/null

home_folder=${XDG_DATA_HOME:-$HOME/.local/share}/nletter
mkdir -p "$home_folder" "${XDG_DATA_HOME:-$HOME/.local/share}/applications"
install -m 0755 build/linux/nletter "$home_folder/nletter"
launcher=${XDG_DATA_HOME:-$HOME/.local/share}/applications/nletter.desktop
cat >"$launcher" <<DESKTOP
[Desktop Entry]
Type=Application
Name=N letter words
Comment=Drop a dictionary here to list its words of one length
Exec="$home_folder/nletter" %f
Icon=accessories-dictionary
Terminal=false
Categories=Utility;Game;
MimeType=text/plain;
DESKTOP
desktop=$(xdg-user-dir DESKTOP 2>/dev/null || echo "$HOME/Desktop")
if [ -d "$desktop" ]; then
  install -m 0755 "$launcher" "$desktop/nletter.desktop"
  # GNOME asks before it runs a launcher it has not been told to trust.
  command -v gio >/dev/null && gio set "$desktop/nletter.desktop" metadata::trusted true 2>/dev/null || true
fi
echo "nletter is installed in $home_folder; its launcher is $launcher"
