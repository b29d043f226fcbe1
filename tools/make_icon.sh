#!/usr/bin/env bash
# Draws the program's icon from its own picture (samples/zavo.gif): the sun over the grid,
# framed as a desktop window with its title bar, at the sizes of the icon theme. The PNGs are
# kept in packaging/icons/; run this again after changing the picture.
# Usage: tools/make_icon.sh   (needs ImageMagick)
set -euo pipefail
cd "$(dirname "$0")/.."
out=packaging/icons
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The whole picture, at 4:3 as the 320x200 screen shows it.
convert samples/zavo.gif -filter box -resize '224x168!' "$work/inside.png"
# A window of the desktop: black outline, grey frame, blue title bar with its controls.
convert -size 256x256 xc:none \
  -fill black -draw 'rectangle 8,23 247,233' \
  -fill '#AAAAAA' -draw 'rectangle 10,25 245,231' \
  -fill '#0000AA' -draw 'rectangle 16,31 239,55' \
  -fill '#AAAAAA' -draw 'rectangle 20,35 38,51' -draw 'rectangle 199,35 215,51' \
  -draw 'rectangle 219,35 235,51' \
  -fill black -draw 'rectangle 203,42 211,44' -draw 'rectangle 223,42 231,44' \
  -draw 'rectangle 226,39 228,47' -draw 'polygon 29,37 25,42 33,42' -draw 'polygon 29,49 25,44 33,44' \
  "$work/inside.png" -geometry +16+59 -composite \
  "$work/master.png"
for size in 16 32 48 64 128 256; do
  convert "$work/master.png" -filter box -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time "$out/zavo-$size.png"
done
echo "icons in $out"
