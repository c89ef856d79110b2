#!/usr/bin/env bash
# Makes the installer's pictures from the program's icon, for nletter.nsi (-DIMAGES=FOLDER):
#   wizard.bmp  164x314, the finish page's side picture
#   header.bmp  150x57, the corner of every other page
# as 24-bit BMPs without alpha, which is what NSIS shows. The same icon gives the same bytes and
# the same time.
#   packaging/windows/images.sh FOLDER
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 FOLDER" >&2; exit 2; }
icons=$(CDPATH= cd -- "$(dirname "$0")/../../assets/icon" && pwd)
out=$1
mkdir -p "$out"
# Each picture is written beside its name and moved over it, so that a run stopped half-way
# leaves no half picture for makensis to take.
picture() {  # picture NAME WIDTH HEIGHT ICON_SIZE GRAVITY OFFSET
  local name=$1 width=$2 height=$3 size=$4 gravity=$5 offset=$6
  convert -size "${width}x${height}" xc:white "$icons/nletter-$size.png" -gravity "$gravity" \
    -geometry "$offset" -composite -background white -alpha remove -alpha off -type TrueColor \
    "BMP3:$out/$name.bmp.new"
  # The installer keeps its files' times: a fixed one, so that the same icon gives the same
  # installer whenever the pictures were made.
  touch -d '2000-01-01 00:00:00 UTC' "$out/$name.bmp.new"
  mv -f "$out/$name.bmp.new" "$out/$name.bmp"
}
picture wizard 164 314 128 center +0-40
picture header 150 57 48 east +6+0
