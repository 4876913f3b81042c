#!/usr/bin/env bash
# Renders the program icon from its SVG source into the PNG sizes that the
# program embeds. The PNGs are committed, so a build does not need this; run it
# after changing the SVG. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../src/ui/icons"

for size in 16 24 32 64; do
  rsvg-convert --width "$size" --height "$size" --output "tabulon-forge-$size.png" \
    tabulon-forge.svg
done
