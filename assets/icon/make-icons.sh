#!/usr/bin/env bash
# Makes the icon's bitmaps from nletter.svg: the PNG sizes of the Linux icon theme, and the
# Windows .ico (the sizes Explorer and the task bar ask for, 256 stored as PNG). The results
# are kept beside the drawing, so that a build needs neither tool; run this after changing it.
#   assets/icon/make-icons.sh [OUTPUT_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
mkdir -p "$out"
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  rsvg-convert --width "$size" --height "$size" "$here/nletter.svg" --output "$out/nletter-$size.png"
done
ico_sizes=(16 24 32 48 64 256)
files=()
for size in "${ico_sizes[@]}"; do files+=("$out/nletter-$size.png"); done
# ImageMagick stores the 256 size as PNG in the .ico by itself.
convert "${files[@]}" "$out/nletter.ico"
