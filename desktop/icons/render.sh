#!/usr/bin/env bash
# Renders the PNG icons from the drawing (rsvg-convert, Debian's librsvg2-bin).
# The PNGs are kept in the tree so that building needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" vantor-protocol.svg -o "vantor-protocol-$size.png"
done
