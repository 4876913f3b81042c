#!/usr/bin/env bash
# Renders the program icon from its SVG source into the PNG sizes and the .ico
# that the programs embed. They are committed, so a build does not need this;
# run it after changing the SVG. Needs rsvg-convert (Debian package librsvg2-bin) and
# icotool (icoutils).
set -euo pipefail
cd "$(dirname "$0")/../src/ui/icons"

for size in 16 24 32 64; do
  rsvg-convert --width "$size" --height "$size" --output "tabulon-forge-$size.png" \
    tabulon-forge.svg
done

# The Windows program's icon: the four sizes in one .ico (icoutils).
icotool --create --output tabulon-forge.ico tabulon-forge-16.png tabulon-forge-24.png \
  tabulon-forge-32.png tabulon-forge-64.png
