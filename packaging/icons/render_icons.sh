#!/usr/bin/env bash
# Renders lexivane.svg into the PNG sizes that are installed beside it
# (lexivane-SIZE.png). Run it after changing the SVG and commit the PNGs with
# it; the build itself needs no SVG renderer. Needs rsvg-convert (Debian
# package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" lexivane.svg -o "lexivane-$size.png"
done
